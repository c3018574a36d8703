#pragma once

#include "game/objects/CContainerLayouts.h"

/// A collision link: a name and a value.
class CContainerCollisionLink : public CContainerNamedValue<int>
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerCollisionLink"); }
};
