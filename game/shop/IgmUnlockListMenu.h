#pragma once

#include "game/shop/IgmShopListMenu.h"

#include <cstddef>

struct sShopItemDescription;

namespace Menus
{
/// One unlock list of the shop (pistols, shotguns, SMGs, assault rifles or skills): the rows of its
/// unlock table with each item's name, description, cost and owned mark, stepped with two arrows.
/// Tapping a row that can still be bought asks the confirmation dialog to buy it (kind 4), tells
/// the player the money is short (kind 15) or, on the skills list, that the previous tier must be
/// owned first (kind 16). Owned rows and rows outside the list's zone are disabled.
class IgmUnlockListMenu : public IgmShopListMenu
{
public:
    /// Text buffer sizes, terminator included: a stat label or value (the "x2" marker included),
    /// the owned-mark text on the weapon and skill lists, a name or description, a cost.
    static constexpr std::size_t STAT_TEXT_SIZE = 32;
    static constexpr std::size_t WEAPON_OWNED_TEXT_SIZE = 104;
    static constexpr std::size_t SKILL_OWNED_TEXT_SIZE = 64;
    static constexpr std::size_t ROW_TEXT_SIZE = 1024;
    static constexpr std::size_t PRICE_TEXT_SIZE = 16;

    void SetItemTexts() override;
    void ShowConfirmDialog(int eventId) override;

    /// The description of a weapon row: "<label 1>: <value 3>\n<label 2>: <value 2>" with "x2" after
    /// value 2 on dual rows; each label and value (with the marker) cut to 31 bytes, the whole to
    /// `size` - 1 bytes, always at a UTF-8 character boundary.
    static void ComposeWeaponDescription(char* out, std::size_t size, const char* label1, const char* value3,
                                         const char* label2, const char* value2, bool dual);
    /// Font scale of a row description for `language`: weapon lists 0.8 in Japanese; the skills
    /// list 0.7 in Japanese and Korean, 0.9 in French and Italian; 1.0 otherwise.
    static float DescriptionScale(bool skills, int language);

protected:
    /// `descriptions` gives the weapon statistics of row i; null on the skills list.
    IgmUnlockListMenu(const SShopListDesc& desc, const sShopItemDescription* (*descriptions)(int index));

    /// A refused step back (during a finger slide or a step) still refreshes the arrows.
    void StepList(bool forward) override;
    /// "sfx_menu_confirm" before unwinding to the shop hub, after pushing a side-bar screen.
    ESideBarSound SideBarSound(int eventId) const override;

private:
    bool IsSkillsList() const { return m_descriptions == nullptr; }

    const sShopItemDescription* (*m_descriptions)(int index);
};
} // namespace Menus
