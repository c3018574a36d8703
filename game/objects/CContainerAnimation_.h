#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// An animation name and a value.
class CContainerAnimation_
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 6;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    float m_value = 0.0f;
};
