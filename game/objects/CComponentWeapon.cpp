/*
 * Loads a weapon's settings: handling, damage and timing first, then ammunition and related
 * objects, then names, effects and sounds.
 */
#include "game/objects/CComponentWeapon.h"

#include "game/objects/CRecordReader.h"

bool CComponentWeapon::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentWeapon");
    reader.Read(m_weaponType);
    reader.Read(m_animationGroup);
    reader.Read(m_dual);
    // The minimum precedes the maximum, and the two are stored without being compared or swapped.
    reader.Read(m_damageMin);
    reader.Read(m_damageMax);
    reader.Read(m_fireRate);
    reader.Read(m_alternateFireRate);
    reader.Read(m_reloadTime);
    // Reload time, run speed factor and muzzle effect each come as a pair, with the ordinary value
    // first and the bullet-time value right after it.
    reader.Read(m_bulletTimeReloadTime);
    reader.Read(m_runSpeedFactor);
    reader.Read(m_bulletTimeRunSpeedFactor);
    reader.Read(m_values);
    reader.Read(m_pellets);
    reader.Read(m_upgradeItem);
    reader.Read(m_bulletObject);
    reader.Read(m_accuracy);
    reader.Read(m_spread);
    reader.Read(m_clipSize);
    reader.Read(m_range);
    reader.Read(m_pickupObject);
    reader.Read(m_ammunitionObject);
    reader.Read(m_name);
    reader.Read(m_muzzleEffect);
    reader.Read(m_bulletTimeMuzzleEffect);
    reader.Read(m_shellEffect);
    reader.Read(m_name2);
    reader.Read(m_name3);
    reader.ReadList(m_fireSounds);
    // These last three fields follow a list, so their place in the stream depends on how many fire
    // sounds were stored.
    reader.Read(m_shotgun);
    reader.Read(m_outdoorTailSound);
    reader.Read(m_indoorTailSound);
    return reader.Ok();
}
