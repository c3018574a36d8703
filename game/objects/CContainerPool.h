#pragma once

class CMemoryStream;

/// One object pool of a level.
class CContainerPool
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 12;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The object template the pool holds.
    int m_templateId = 0;
    /// Objects created when the pool initialises.
    int m_initialCount = 0;
    /// The count compared against when objects are handed out.
    int m_limit = 0;
};
