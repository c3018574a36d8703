#pragma once

class CMemoryStream;

/// Starting ammunition of one bullet category.
class CContainerBulletCategory
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// A value of the script enumeration "BulletCategory".
    int m_category = 0;
    int m_amount = 0;
};
