#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerSounds.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// A projectile's settings (component 28).
class CComponentProjectile : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The projectile does not fly: it is put at the end point and stays there.
    bool m_stationary = false;
    /// Damage carried by the travel events (times the launch's damage scale).
    float m_damage = 0.0f;
    /// World units per second.
    int m_speed = 0;
    /// Distance ahead of the start point at which the flight begins.
    int m_launchOffset = 0;
    /// Radius of the travel events' capsule, times the current scale.
    int m_radius = 0;
    /// Scale growth per second, in thousandths (each axis).
    int m_growthRate = 0;
    /// Clip played once at launch, then the clip looped after it.
    vitrel::core::stringc m_launchClip;
    vitrel::core::stringc m_flightClip;
    /// Lowering of the Z velocity per ms, per ms.
    float m_gravity = 0.0f;
    /// Turn rate toward a homing target, per second.
    float m_homingRate = 0.0f;
    /// Effect spawned when the projectile dies; empty: none.
    vitrel::core::stringc m_deathEffect;
    /// One of these plays when the projectile dies.
    std::vector<CContainerSounds> m_deathSounds;
    bool m_hasTrail = false;
    /// Read and kept; nothing uses it.
    vitrel::core::stringc m_name;
    /// Node of the projectile's model that carries the trail.
    vitrel::core::stringc m_trailNode;
    /// Read and kept; nothing uses it.
    float m_value2 = 0.0f;
};
