#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// A level ambient entry.
class CContainerAmbient
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 10;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    int m_value1 = 0;
    int m_value2 = 0;
};
