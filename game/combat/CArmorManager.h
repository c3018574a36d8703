#pragma once

class CMemoryStream;

/// The body armour a player owns and wears: the owned count of armour types 0 to 2, the worn type
/// (4 = none) and the protection left in it. The progress owns one for the local player and each
/// match participant one of their own. Armour changes are told to the HUD through the HUD services.
/// Main thread only.
class CArmorManager
{
public:
    static constexpr int ARMOR_TYPES = 3;
    static constexpr int ARMOR_NONE = 4;

    /// Full protection of a fresh armour of type 0, 1, 2.
    static const float s_fArmorResistance[ARMOR_TYPES];

    /// Nothing owned, nothing worn.
    CArmorManager();

    /// Takes any worn armour off; with `wear`, puts on the best owned one (types 2, 1, 0 in this
    /// order). True when one is worn.
    bool ActivateArmor(bool wear);
    /// Puts on armour `type` with its full protection and tells the HUD. With `checkOwned`, an
    /// armour of which none is owned is refused (false); without it the HUD is told only that none
    /// is worn. A type outside 0 to 2 is refused.
    bool ActivateSpecificArmor(int type, bool checkOwned);
    /// Takes `damage` from the worn armour's protection; at 0 or below the armour is destroyed.
    /// Returns the protection left.
    float DecreaseArmor(float damage);
    /// The worn armour is used up: one armour of its type fewer, then nothing is worn. With none
    /// worn no count changes.
    void DestroyArmor();
    /// Nothing worn, no protection.
    void DeactivateArmor();

    bool IsArmorActive() const { return activeArmorType != ARMOR_NONE; }
    bool IsArmorDestroyed() const { return armorDestroyed; }
    int GetActiveArmorType() const { return activeArmorType; }
    float GetArmorAmount() const { return armorAmount; }
    /// The owned count of `type` (0 to 2); 0 for any other type.
    int GetArmorCount(int type) const;
    /// The full protection of `type` (0 to 2); 0 for any other type.
    static float GetArmorResistance(int type);

    /// Sets the owned count of `type` (0 to 2); other types are ignored.
    void SetArmorCount(int type, int count);
    /// Sets the worn type; a value outside 0 to 2 means none.
    void SetActiveArmorType(int type);
    void SetArmorAmount(float amount) { armorAmount = amount; }

    /// Not destroyed, no protection, nothing worn, nothing owned.
    void Reset();
    /// The three counts as 12 raw bytes, little-endian.
    bool Save(CMemoryStream& stream) const;
    /// Reads the 12 bytes written by `Save`; false (counts unchanged) when the stream is short.
    bool Load(CMemoryStream& stream);

    /// The worn armour was used up; cleared by activation and reset.
    bool armorDestroyed = false;
    /// Protection left in the worn armour.
    float armorAmount = 0.0f;
    int armorCounts[ARMOR_TYPES] = {};
    /// Worn type 0 to 2, or `ARMOR_NONE`.
    int activeArmorType = ARMOR_NONE;
};
