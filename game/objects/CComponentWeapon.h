#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerSounds_.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// A weapon's settings.
class CComponentWeapon : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// A value of the script enumeration "WeaponType".
    int m_weaponType = 0;
    int m_animationGroup = 0;
    /// Carried in both hands.
    bool m_dual = false;
    float m_damageMin = 0.0f;
    float m_damageMax = 0.0f;
    int m_fireRate = 0;
    int m_alternateFireRate = 0;
    int m_reloadTime = 0;
    int m_bulletTimeReloadTime = 0;
    float m_runSpeedFactor = 0.0f;
    float m_bulletTimeRunSpeedFactor = 0.0f;
    float m_values[5] = {};
    /// Bullets per shot.
    int m_pellets = 0;
    int m_upgradeItem = 0;
    int m_bulletObject = 0;
    /// Percent chance of a bullet without spread.
    int m_accuracy = 0;
    /// Degrees.
    float m_spread = 0.0f;
    int m_clipSize = 0;
    int m_range = 0;
    int m_pickupObject = 0;
    int m_ammunitionObject = 0;
    vitrel::core::stringc m_name;
    int m_muzzleEffect = 0;
    int m_bulletTimeMuzzleEffect = 0;
    int m_shellEffect = 0;
    vitrel::core::stringc m_name2;
    vitrel::core::stringc m_name3;
    std::vector<CContainerSounds_> m_fireSounds;
    /// Not empty: the weapon counts as a shotgun.
    vitrel::core::stringc m_shotgun;
    vitrel::core::stringc m_outdoorTailSound;
    vitrel::core::stringc m_indoorTailSound;
};
