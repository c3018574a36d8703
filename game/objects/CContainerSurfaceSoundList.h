#pragma once

#include "game/objects/CContainerLayouts.h"

/// A footstep sound name.
class CContainerSurfaceSoundList : public CContainerSoundName
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerSurfaceSoundList"); }
};
