#pragma once

class CMemoryStream;

/// A relation entry of a soldier.
class CContainerRelations
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value1 = 0;
    int m_value2 = 0;
};
