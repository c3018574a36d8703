#include "game/combat/CWeaponManager.h"

#include "engine/io/CMemoryStream.h"
#include "game/combat/CWeaponComponent.h"

void CWeaponManager::WeaponsState::Reset()
{
    m_weaponIds.clear();
    std::fill(m_ammo, m_ammo + BULLET_CATEGORIES, 0);
}

bool CWeaponManager::WeaponsState::Save(CMemoryStream& stream) const
{
    bool ok = stream.Write(m_weaponIds);
    for (int count : m_ammo)
        ok = stream.WriteInt(count) && ok;
    return ok;
}

bool CWeaponManager::WeaponsState::Load(CMemoryStream& stream)
{
    Reset();
    // The stream refuses a negative count or one beyond the data left, before allocating.
    if (!stream.Read(m_weaponIds))
        return false;
    for (int& count : m_ammo)
    {
        if (!stream.Read(count))
        {
            Reset();
            return false;
        }
    }
    return true;
}

bool CWeaponManager::CurrentWeaponIsSniper() const
{
    return m_currentWeapon && m_currentWeapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper;
}
