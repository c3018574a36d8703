#pragma once

#include "engine/core/vector3d.h"

class CMemoryStream;

/// One cover point of an object, in the object's own space.
class CContainerCoverPoint
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 31;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Position in the object's own space.
    vitrel::core::vector3d<float> m_position;
    /// Yaw in degrees; the facing is (−sin, cos, 0) of it, then turned by the object's rotation.
    float m_facing = 0.0f;
    /// Kept, unused.
    float m_spare1 = 0.0f;
    /// Kept, unused.
    float m_spare2 = 0.0f;
    /// Sets cover-point flag bit 1.
    bool m_flag1 = false;
    /// Sets cover-point flag bit 2.
    bool m_flag2 = false;
    /// Sets cover-point flag bit 4.
    bool m_flag3 = false;
    /// Half-width of the protected cone in radians; the cover point keeps its cosine.
    float m_angle = 0.0f;
};
