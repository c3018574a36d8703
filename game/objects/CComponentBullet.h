#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"
#include <vector>

class CMemoryStream;

/// A bullet's settings: its speeds, its tracer, the surfaces it passes and its explosion.
class CComponentBullet : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Texture of the tracer.
    vitrel::core::stringc m_textureName;
    /// Flight speeds, world units per second, out of and in bullet time.
    int m_speed = 0;
    int m_bulletTimeSpeed = 0;
    /// The tracer's half width is 8 × this value.
    int m_tracerWidth = 0;
    /// Tracer length in world units; also how far a new bullet is advanced at launch.
    int m_tracerLength = 0;
    /// Surfaces a bullet may pass through.
    int m_maxSurfaces = 0;
    /// Surface types (`ECollisionTypes`) a bullet passes through.
    std::vector<int> m_passableTypes;
    /// Read and kept; nothing uses it.
    int m_unused1 = 0;
    /// Object template of the explosion effect; 0 or less: no explosion.
    int m_explosionObject = 0;
    /// Radius of the splash damage, world units.
    int m_splashRadius = 0;
    /// Splash damage at the radius and at the centre.
    float m_splashEdgeDamage = 0.0f;
    float m_splashCenterDamage = 0.0f;
    /// Read and kept; nothing uses it.
    bool m_unused2 = false;
};
