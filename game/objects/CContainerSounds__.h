#pragma once

#include "game/objects/CContainerLayouts.h"

/// A level sound name.
class CContainerSounds__ : public CContainerSoundName
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerSounds__"); }
};
