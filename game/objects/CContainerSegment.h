#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One scenery piece of a highway.
class CContainerSegment
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 6;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_sceneFile;
    /// Instances of the scene the highway builds.
    int m_instances = 0;
};
