#pragma once

#include "game/objects/CContainerLayouts.h"

/// An interactive music and the state to put it in, for one crossing direction.
class CContainerSoundsFront : public CContainerMusicState
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerSoundsFront"); }
};
