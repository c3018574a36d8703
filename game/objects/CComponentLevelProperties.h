#pragma once

#include "engine/core/vitrelString.h"
#include "engine/video/SColor.h"
#include "game/objects/CContainerAmbient.h"
#include "game/objects/CContainerAmmo.h"
#include "game/objects/CContainerGroup.h"
#include "game/objects/CContainerSounds__.h"
#include "game/objects/CContainerWeaponVariation.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Level-wide settings, kept for the whole level.
class CComponentLevelProperties : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The ammunition set a single-player level starts with: the first of the list, or null when
    /// the record holds none (the weapon manager then hands out no starting ammunition).
    const CContainerAmmo* GetStartingAmmunition() const;

    int m_value = 0;
    vitrel::video::SColor m_fogColor;
    float m_fogStart = 0.0f;
    float m_fogEnd = 0.0f;
    /// Near fade distance.
    float m_fadeNear = 0.0f;
    /// Far fade distance.
    float m_fadeFar = 0.0f;
    vitrel::core::stringc m_name;
    std::vector<CContainerSounds__> m_sounds;
    std::vector<CContainerAmbient> m_ambients;
    /// Weapon template ids the player starts a single-player level with.
    std::vector<int> m_startingWeapons;
    /// Starting ammunition sets; only the first is used.
    std::vector<CContainerAmmo> m_ammunition;
    /// Random weapon sets, chosen by index.
    std::vector<CContainerWeaponVariation> m_weaponVariations;
    std::vector<CContainerGroup> m_zoneGroups;
    /// Switches the collision debug mode on at level start.
    bool m_debugCollision = false;
    float m_values[4] = {};
};
