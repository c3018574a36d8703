#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One bone of an animation filter: the bone's scene-node name (with or without the "-node"
/// suffix) and the mask weight given to it. A plain value.
class CContainerFilterNode
{
public:
    /// The fewest bytes one element occupies in a stream (an empty name and the weight).
    static constexpr int kMinBytes = 6;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc nodeName;
    float weight = 0.0f;
};
