#pragma once

#include "game/objects/CContainerMetaZone.h"
#include "game/objects/CContainerZone_.h"

#include <vector>

class CMemoryStream;

/// A group of zones.
class CContainerGroup
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerZone_> m_zones;
    std::vector<CContainerMetaZone> m_metaZones;
};
