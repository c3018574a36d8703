#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// A fire sound: outdoor and indoor names.
class CContainerSounds_
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 4;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_outdoor;
    vitrel::core::stringc m_indoor;
};
