#include "game/combat/CWeaponManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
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

void CWeaponManager::SaveSave(CMemoryStream& stream) const
{
    stream.WriteInt(0);
    stream.WriteInt(m_currentWeapon ? m_currentWeapon->GetWeaponType() : -1);
    for (int count : m_reserveAmmo)
        stream.WriteInt(count);
}

bool CWeaponManager::SaveLoad(CMemoryStream& stream)
{
    int count = 0;
    if (!stream.Read(count))
        return false;
    // Each weapon takes 8 bytes; a count the data cannot hold is damage, not a long loop.
    if (count < 0 || count > (stream.GetSize() - stream.GetPos()) / 8)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "arsenal checkpoint: bad weapon count %d", count);
        return false;
    }
    int value = 0;
    for (int i = 0; i < 2 * count; ++i)
        if (!stream.Read(value))
            return false;
    int currentType = 0;
    if (!stream.Read(currentType))
        return false;
    int reserve[BULLET_CATEGORIES] = {};
    for (int& ammo : reserve)
        if (!stream.Read(ammo))
            return false;
    std::copy(reserve, reserve + BULLET_CATEGORIES, m_reserveAmmo);
    return true;
}
