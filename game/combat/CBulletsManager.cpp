#include "game/combat/CBulletsManager.h"

#include "engine/io/CMemoryStream.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "saves store these counts as they lie in memory, which must be little-endian");

CBulletsManager::CBulletsManager()
{
    Reset();
}

int CBulletsManager::GetExplosiveBulletCountInternal(int e) const
{
    return e >= 0 && e < EXPLOSIVE_CATEGORIES ? m_explosive[e] : 0;
}

void CBulletsManager::SetExplosiveBulletCount(int e, int count)
{
    if (e >= 0 && e < EXPLOSIVE_CATEGORIES)
        m_explosive[e] = count;
}

int CBulletsManager::GetPremiumAmmoCount(int c) const
{
    return c >= 0 && c < BULLET_CATEGORIES ? m_premium[c] : 0;
}

void CBulletsManager::SetRegularBullets(int c, int count)
{
    if (c >= 0 && c < BULLET_CATEGORIES)
        m_premium[c] = count;
}

void CBulletsManager::Reset()
{
    std::memset(m_explosive, 0, sizeof m_explosive);
    std::memset(m_premium, 0, sizeof m_premium);
}

bool CBulletsManager::Save(CMemoryStream& stream) const
{
    return stream.WriteData(m_explosive, sizeof m_explosive) && stream.WriteData(m_premium, sizeof m_premium);
}

bool CBulletsManager::Load(CMemoryStream& stream)
{
    int explosive[EXPLOSIVE_CATEGORIES];
    int premium[BULLET_CATEGORIES];
    if (!stream.ReadData(explosive, sizeof explosive) || !stream.ReadData(premium, sizeof premium))
        return false;
    std::memcpy(m_explosive, explosive, sizeof explosive);
    std::memcpy(m_premium, premium, sizeof premium);
    return true;
}
