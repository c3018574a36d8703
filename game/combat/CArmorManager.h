#pragma once

class CMemoryStream;

/// The armour a player owns and wears: the owned count of armour types 0 to 2 and the worn type
/// (4 = none). The economy owns one for the local player. Main thread only.
class CArmorManager
{
public:
    static constexpr int ARMOR_TYPES = 3;
    static constexpr int ARMOR_NONE = 4;

    CArmorManager();

    /// The owned count of `type` (0 to 2); 0 for any other type.
    int GetArmorCount(int type) const;
    /// Sets the owned count of `type` (0 to 2); other types are ignored.
    void SetArmorCount(int type, int count);
    /// The worn armour type, `ARMOR_NONE` when none is worn.
    int GetActiveArmorType() const { return m_activeArmor; }

    /// No armour owned, none worn.
    void Reset();
    /// The three counts as 12 raw bytes, little-endian.
    bool Save(CMemoryStream& stream) const;
    /// Reads the 12 bytes written by `Save`; false (counts unchanged) when the stream is short.
    bool Load(CMemoryStream& stream);

private:
    int m_counts[ARMOR_TYPES];
    int m_activeArmor;
};
