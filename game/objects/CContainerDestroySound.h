#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One sound label a destroyable may play when it is destroyed.
class CContainerDestroySound
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 2;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_sound;
};
