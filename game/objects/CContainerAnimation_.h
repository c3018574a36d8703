#pragma once

#include "game/objects/CContainerLayouts.h"

/// An animation name and a value.
class CContainerAnimation_ : public CContainerNamedValue<float>
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerAnimation_"); }
};
