#include "game/shop/CUpgradesManager.h"

#include "engine/io/CMemoryStream.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"

#include <cstring>

CUpgradesManager::CUpgradesManager()
    : m_pArmorManager(new CArmorManager()), m_pBulletsManager(new CBulletsManager())
{
    Reset();
}

CUpgradesManager::~CUpgradesManager() = default;

void CUpgradesManager::Reset()
{
    m_iMoney = 0;
    m_uWonLevels = 0;
    m_pArmorManager->Reset();
    m_pBulletsManager->Reset();
    std::memset(m_bought, 0, sizeof m_bought);
}

bool CUpgradesManager::Save(CMemoryStream& stream) const
{
    bool ok = stream.WriteInt(m_iMoney);
    ok = stream.WriteInt(static_cast<int>(m_uWonLevels)) && ok;
    ok = m_pArmorManager->Save(stream) && ok;
    ok = m_pBulletsManager->Save(stream) && ok;
    return stream.WriteData(m_bought, sizeof m_bought) && ok;
}

bool CUpgradesManager::Load(CMemoryStream& stream)
{
    int money = 0;
    int wonLevels = 0;
    if (!stream.Read(money) || !stream.Read(wonLevels))
        return false;
    m_iMoney = money;
    m_uWonLevels = static_cast<unsigned int>(wonLevels);
    return m_pArmorManager->Load(stream) && m_pBulletsManager->Load(stream) &&
           stream.ReadData(m_bought, sizeof m_bought);
}

void CUpgradesManager::GiveRewardAchievement()
{
    const int n = ACHIEVEMENT_REWARD;
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->GetTrophyManager()->OnMoneyReceived(n);
    GiveMoney(n);
}

bool CUpgradesManager::HasBoughtItem(int item) const
{
    const int index = item - FIRST_UNLOCK_ITEM;
    return index >= 0 && index < BOUGHT_FLAGS && m_bought[index] != 0;
}

int CUpgradesManager::SyncValues(bool, bool, int&, int&, int&, int&, int&, int&, int&, int&, int&, int&, int&,
                                 int&, int&, int&, int&, int&)
{
    return 0;
}
