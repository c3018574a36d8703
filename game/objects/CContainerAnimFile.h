#pragma once

#include "game/objects/CContainerLayouts.h"

/// An animation file name.
class CContainerAnimFile : public CContainerFileName
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerAnimFile"); }
};
