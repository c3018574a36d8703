#pragma once

#include <string>
#include <vector>

class CWeaponManager;

namespace Menus
{
/// The HUD's weapon switcher: one icon per owned weapon, the current one marked. This form keeps
/// the arsenal it follows, the icons it rebuilt last and the weapon it shows as current; drawing
/// and touch selection come with the HUD's weapon widgets.
class WeaponSwitcher
{
public:
    /// One owned weapon as the switcher shows it.
    struct Icon
    {
        int weaponId = 0;
        /// The weapon's flash icon name.
        std::string flashIcon;

        bool operator==(const Icon& other) const
        {
            return weaponId == other.weaponId && flashIcon == other.flashIcon;
        }
    };

    /// Follows `weapons` (not owned; null for none) and rebuilds the icons.
    void Init(CWeaponManager* weapons);
    /// Rebuilds the icons from the arsenal's weapons, in its (weapon type) order; none without one.
    void UpdateInstantly();
    /// Shows weapon `weaponId` as the current one.
    void SwitchTo(int weaponId) { m_currentWeaponId = weaponId; }

    CWeaponManager* GetWeaponManager() const { return m_weapons; }
    const std::vector<Icon>& GetIcons() const { return m_icons; }
    /// The weapon last switched to; −1 before any.
    int GetCurrentWeaponId() const { return m_currentWeaponId; }

private:
    CWeaponManager* m_weapons = nullptr;
    std::vector<Icon> m_icons;
    int m_currentWeaponId = -1;
};
} // namespace Menus
