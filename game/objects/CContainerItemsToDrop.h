#pragma once

class CMemoryStream;

/// An object to drop and its threshold.
class CContainerItemsToDrop
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_threshold = 0;
    int m_object = 0;
};
