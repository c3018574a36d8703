#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerFilter.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The animation of an ordinary animated object: its animation library, the clip it starts with,
/// how that clip plays, the animator layout (two mixed slots, cross-fades) and the filter sets of
/// the mixed slots.
class CComponentAnimated : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them or a list count is
    /// negative or larger than the bytes left could hold (logged).
    bool Load(CMemoryStream* stream);

    /// The animation library file; empty: the object is not animated.
    vitrel::core::stringc animationFile;
    /// The clip played at start; empty: clip 0.
    vitrel::core::stringc defaultClip;
    float defaultSpeed = 1.0f;
    bool defaultLoop = false;
    /// Two independent slots joined by a mixer.
    bool mixing = false;
    /// A second controller per slot for cross-fades.
    bool blending = false;
    /// Consecutive pairs form one filter set (slot 0's filter, slot 1's filter).
    std::vector<CContainerFilter> filters;
    unsigned char reserved = 0;
    /// Refresh a moving collision mesh after every update.
    bool updateCollision = false;
    /// False: the animators sample key frames without interpolating.
    bool interpolateKeys = true;
};
