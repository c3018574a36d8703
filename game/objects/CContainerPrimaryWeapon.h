#pragma once

class CMemoryStream;

/// A primary weapon of a weapon variation.
class CContainerPrimaryWeapon
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Weapon template id.
    int m_weapon = 0;
    /// Cumulative weight; rises along the list.
    int m_weight = 0;
};
