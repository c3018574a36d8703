#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One hit shape.
class CContainerCapsule
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 46;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// 0 makes the shape a sphere.
    float m_length = 0.0f;
    float m_radius = 0.0f;
    vitrel::core::vector3d<float> m_position;
    vitrel::core::vector3d<float> m_rotation;
    float m_bodyValues[2] = {};
    /// Node the shape follows; empty: placed by position and rotation.
    vitrel::core::stringc m_node;
    /// Built only for the targetable component's current set.
    int m_set = 0;
};
