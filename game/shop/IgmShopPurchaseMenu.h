#pragma once

#include "game/shop/IgmShopListMenu.h"

namespace Menus
{
/// The family of the shop's purchase screens (bullets, explosive bullets, armour, specials,
/// extended magazines): a list of one item table whose rows show name, description and price, and
/// on some screens a sold mark; tapping a row asks the confirmation dialog to buy it (kind 4), or
/// tells the player the money is short (kind 15).
class IgmShopPurchaseMenu : public IgmShopListMenu
{
public:
    /// What the family's members write differently.
    struct SPurchaseTexts
    {
        /// The name is followed by a blank and the text of string 1351.
        bool armourSuffix;
        /// The price goes through `SetTextWithCorrection` (-70 and 0.86 in Japanese, 1 and 1
        /// otherwise), and the sold text field is written only where the movie has it.
        bool correctedPrice;
        /// Rows show a sold mark when the economy no longer sells their item.
        bool soldMarks;
    };

    void SetItemTexts() override;
    void ShowConfirmDialog(int eventId) override;

protected:
    IgmShopPurchaseMenu(const SShopListDesc& desc, const SPurchaseTexts& texts);

private:
    SPurchaseTexts m_texts;
};
} // namespace Menus
