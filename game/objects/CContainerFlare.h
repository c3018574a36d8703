#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One flare billboard of a lens flare: its texture and the values handed with it to the billboard.
class CContainerFlare
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 11;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Texture file name.
    vitrel::core::stringc m_texture;
    /// Handed to the billboard.
    bool m_flag = false;
    /// Handed to the billboard.
    float m_value1 = 0.0f;
    /// Handed to the billboard.
    float m_value2 = 0.0f;
};
