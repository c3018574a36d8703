#pragma once

#include <algorithm>
#include <vector>

class CMemoryStream;
class CWeaponComponent;

/// The player's arsenal in a level. This form holds the snapshot type that the saved progress
/// carries from one level to the next and the current weapon that the HUD asks about.
class CWeaponManager
{
public:
    static constexpr int BULLET_CATEGORIES = 10;

    /// A snapshot of an arsenal: owned weapon ids in slot order and the ammunition per bullet
    /// category 0 to 9.
    class WeaponsState
    {
    public:
        WeaponsState() { Reset(); }

        /// No weapons, every count 0.
        void Reset();
        /// Big-endian int32: the weapon count, the ids, the ten counts.
        bool Save(CMemoryStream& stream) const;
        /// Empties the state, then reads what `Save` wrote. False, the state left empty, when the
        /// stream is short or the count is negative or larger than the data left.
        bool Load(CMemoryStream& stream);

        bool operator==(const WeaponsState& other) const
        {
            return m_weaponIds == other.m_weaponIds &&
                   std::equal(m_ammo, m_ammo + BULLET_CATEGORIES, other.m_ammo);
        }

        std::vector<int> m_weaponIds;
        int m_ammo[BULLET_CATEGORIES];
    };

    /// The sniper rifle's weapon id.
    static constexpr int kSniperWeaponId = 9120;

    /// The current weapon's component, or null when no weapon is held.
    CWeaponComponent* GetCurrentWeaponComponent() const { return m_currentWeapon; }
    /// True when the current weapon is a sniper weapon (weapon type 5).
    bool CurrentWeaponIsSniper() const;
    /// Makes `weapon` (not owned; null for none) the current weapon.
    void SetCurrentWeaponComponent(CWeaponComponent* weapon) { m_currentWeapon = weapon; }

    /// The checkpoint block (big-endian ints): the owned weapons' count, then {weapon id, loaded
    /// rounds} per weapon, the current weapon's type (−1 without one), the ten reserve counts.
    /// This form owns no weapon list, so the count is 0.
    void SaveSave(CMemoryStream& stream) const;
    /// Reads the block: the weapons it lists are read past (this form owns none), the reserve
    /// counts are restored. False, the reserve unchanged, when the block is cut off or its count
    /// is negative or larger than the data left (logged).
    bool SaveLoad(CMemoryStream& stream);

    /// Reserve rounds by bullet category.
    int m_reserveAmmo[BULLET_CATEGORIES] = {};

private:
    CWeaponComponent* m_currentWeapon = nullptr;
};
