#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One hit body of a targetable actor: a capsule, or a sphere when its length is 0.
class CContainerCapsule
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 46;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Length along the body's local Z axis; 0 makes the body a sphere.
    float m_length = 0.0f;
    float m_radius = 0.0f;
    /// Position relative to the actor when the body follows no bone.
    vitrel::core::vector3d<float> m_offset;
    /// Euler degrees of a capsule that follows no bone.
    vitrel::core::vector3d<float> m_rotation;
    /// Damage factor in multiplayer; also the body's priority in the ray test.
    float m_mpDamageFactor = 0.0f;
    /// Damage factor in single player.
    float m_spDamageFactor = 0.0f;
    /// Node the body follows; empty: placed by offset and rotation.
    vitrel::core::stringc m_boneName;
    /// Only bodies of the component's body set are built.
    int m_bodySet = 0;
};
