#pragma once

#include "game/objects/CContainerLayouts.h"

/// A zone of a zone group.
class CContainerZone_ : public CContainerZoneNumber
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerZone_"); }
};
