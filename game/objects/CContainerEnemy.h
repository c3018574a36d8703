#pragma once

class CMemoryStream;

/// An enemy of a spawn wave.
class CContainerEnemy
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 12;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_values[3] = {};
};
