#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// An interactive music and the state to put it in.
class CContainerSoundsFront
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 4;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_music;
    vitrel::core::stringc m_state;
};
