#pragma once

#include <cstdint>

namespace qoro
{

/// Three floats: a position, velocity or direction.
struct QoroVector3f
{
    float x;
    float y;
    float z;
};

/// Emitter 3D parameters 0 to 7: the relative flag, then maximum distance, reference distance,
/// rolloff factor, cone inner and outer angles (degrees), cone outer gain and a stored-only value.
struct Qoro3DEmitterParameters
{
    int32_t relative;
    float maxDistance;
    float referenceDistance;
    float rolloffFactor;
    float coneInnerAngle;
    float coneOuterAngle;
    float coneOuterGain;
    float stored;
};

} // namespace qoro
