#pragma once

class CMemoryStream;

/// A zone of a zone group.
class CContainerZone_
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 4;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_zone = 0;
};
