#pragma once

#include "game/objects/CContainerLayouts.h"

/// A grenade sound name.
class CContainerGrenadeSound : public CContainerSoundName
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerGrenadeSound"); }
};
