/*
 * Keeps the player's money, won-level bits and bought flags, and stores them in one block with the
 * data of the armour and bullets managers. Nothing in that block names its fields, so `Save` and
 * `Load` must go through them in the same order. Whether an item is usable comes from owned armour
 * for items 0 to 5, and otherwise from a bought flag or a level requirement, both indexed by item
 * minus 24.
 */
#include "game/shop/CUpgradesManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/shop/MpProfile.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"

#include <climits>
#include <cstring>

CUpgradesManager::CUpgradesManager()
    : m_pArmorManager(new CArmorManager()), m_pBulletsManager(new CBulletsManager())
{
    // `m_bought` has no initializer of its own, so this call gives the flags their first defined
    // values; it needs both managers to exist already.
    Reset();
}

// Defined here because the header only forward-declares the two managers, and `unique_ptr` needs
// their full types to delete them.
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
    // The call stands before `&& ok`, so the later parts are still written after a failure and the
    // result remembers it.
    ok = stream.WriteInt(static_cast<int>(m_uWonLevels)) && ok;
    ok = m_pArmorManager->Save(stream) && ok;
    ok = m_pBulletsManager->Save(stream) && ok;
    return stream.WriteData(m_bought, sizeof m_bought) && ok;
}

bool CUpgradesManager::Load(CMemoryStream& stream)
{
    int money = 0;
    int wonLevels = 0;
    // Both integers go into locals first, so a failed read here leaves the money and won levels as
    // they were.
    if (!stream.Read(money) || !stream.Read(wonLevels))
        return false;
    // The values are taken as stored: a negative money or stock only makes nothing affordable.
    m_iMoney = money;
    m_uWonLevels = static_cast<unsigned int>(wonLevels);
    return m_pArmorManager->Load(stream) && m_pBulletsManager->Load(stream) &&
           stream.ReadData(m_bought, sizeof m_bought);
}

void CUpgradesManager::GiveMoney(int n)
{
    // Rewards and awards saturate rather than wrap; nothing takes the money below 0.
    const long long sum = static_cast<long long>(m_iMoney) + n;
    // With 5 coins, n = -8 gives 0, not -3.
    m_iMoney = static_cast<int>(sum < 0 ? 0 : sum > INT_MAX ? INT_MAX : sum);
}

bool CUpgradesManager::CanAffordItem(int item) const
{
    return item >= 0 && item < ITEM_COUNT && m_iMoney >= GetItemCost(item);
}

bool CUpgradesManager::HasBoughtItem(int item) const
{
    const int index = item - FIRST_UNLOCK_ITEM;
    return index >= 0 && index < BOUGHT_FLAGS && m_bought[index] != 0;
}

const int CUpgradesManager::LEVEL_REQUIREMENTS_ONLINE[BOUGHT_FLAGS] = {
    99, 99, 99, 99, 99, 99, 70, 1,  17, 7,  33, 13, 39, 21, 48, 59, 25, 42, 15, 45, 11, 36, 3,
    19, 5,  23, 1,  9,  30, 27, 12, 24, 35, 14, 20, 38, 22, 32, 41, 7,  18, 29, 5,  16, 26};

bool CUpgradesManager::IsUnlockAvailable(int item, int level, bool)
{
    constexpr int kFirstLevelUnlock = 30;
    const int index = item - FIRST_UNLOCK_ITEM;
    // Items 24 to 29 are cut off before the table is read; item 33 has index 9 and needs level 7.
    return item >= kFirstLevelUnlock && index < BOUGHT_FLAGS && LEVEL_REQUIREMENTS_ONLINE[index] <= level;
}

bool CUpgradesManager::IsItemUnlocked(int item, int level) const
{
    constexpr int kArmorItems = 6;
    if (item >= 0 && item < kArmorItems)
        return m_pArmorManager->GetArmorCount(item / 2) > 0;
    if (level <= 0)
    {
        int experience = MpProfile::Singleton ? MpProfile::Singleton->m_iExperience : 0;
        if (MpManager::InMultiplayerGame())
            if (const MpPlayer* local = MpManager::Singleton->GetLocalMpPlayer())
                experience = local->m_experience;
        level = MpManager::MP_GetPlayerLevel(experience);
    }
    // Items 6 to 23 fail both tests, so they are never reported as unlocked.
    return HasBoughtItem(item) || IsUnlockAvailable(item, level);
}

bool CUpgradesManager::IsXMagUnlocked(int category) const
{
    // The mapping is not in step with the item order: categories 5 and 6 use item 27, while 7 uses
    // 26.
    switch (category)
    {
    case 1:
    case 2:
        return HasBoughtItem(24);
    case 3:
    case 4:
        return HasBoughtItem(25);
    case 5:
    case 6:
        return HasBoughtItem(27);
    case 7:
        return HasBoughtItem(26);
    case 8:
        return HasBoughtItem(28);
    case 9:
        return HasBoughtItem(29);
    default:
        return false;
    }
}

int CUpgradesManager::SyncValues(bool, bool, int&, int&, int&, int&, int&, int&, int&, int&, int&, int&, int&,
                                 int&, int&, int&, int&, int&)
{
    return 0;
}
