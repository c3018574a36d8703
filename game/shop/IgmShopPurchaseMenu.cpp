/*
 * Fills the rows of a purchase page and opens the right dialog when one is tapped. SetItemTexts
 * walks the descriptor's table and derives each movie field from the row's clip name, while the
 * SPurchaseTexts flags choose the variations between pages. ShowConfirmDialog maps the event id
 * back to a row and asks the upgrades manager whether the player can pay. Both cope with a missing
 * manager.
 */
#include "game/shop/IgmShopPurchaseMenu.h"

#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopItemTables.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/WidgetText.h"

#include <string>

namespace
{
constexpr int kLanguageJapanese = 5;
constexpr int kLanguageKorean = 6;
constexpr int kArmourSuffixId = 1351;
constexpr int kSoldTextId = 1155;

// Returns null while there is no progress singleton, so callers must test the result.
const CUpgradesManager* Economy()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}
} // namespace

namespace Menus
{

IgmShopPurchaseMenu::IgmShopPurchaseMenu(const SShopListDesc& desc, const SPurchaseTexts& texts)
    : IgmShopListMenu(desc), m_texts(texts)
{
}

void IgmShopPurchaseMenu::SetItemTexts()
{
    FlashManager* ui = FlashManager::GetInstance();
    const int language = GetGameLanguage();
    const CUpgradesManager* economy = Economy();

    // Suffix and sold text are the same for every row, so they are fetched once before the loop;
    // they stay empty on pages that do not use them.
    char suffix[16] = "";
    if (m_texts.armourSuffix)
        CopyWidgetString(suffix, sizeof(suffix), kArmourSuffixId, false);
    char sold[kMenuTextSize] = "";
    if (m_texts.soldMarks)
        CopyWidgetString(sold, sizeof(sold), kSoldTextId, false);

    for (int i = 0; i < GetDesc().rows; ++i)
    {
        const sShopItemInfo* row = GetDesc().row(i);
        if (!row)
            continue;
        const std::string& clip = row->clipName;

        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof(text), row->nameStringId, false);
        if (m_texts.armourSuffix)
        {
            // Composed within the same 1024 bytes, cut on a whole character.
            const std::string name = std::string(text) + " " + suffix;
            GXCharToChar(text, sizeof(text), name.c_str(), false);
        }
        // Field names are built from the clip name: a clip "abc" gives "txt_abc_name",
        // "txt_abc_desc" and "txt_abc_price". Renaming a clip in the table therefore needs
        // matching names in the movie.
        const std::string nameField = "txt_" + clip + "_name";
        ui->SetText(nameField.c_str(), text, false);
        ui->SetVisible(nameField.c_str(), true, false);

        CopyWidgetString(text, sizeof(text), row->descStringId, false);
        const std::string descField = "txt_" + clip + "_desc";
        ui->SetText(descField.c_str(), text, false);
        ui->SetVisible(descField.c_str(), true, false);

        char price[16];
        // The length passed is 15 for a 16-byte buffer, which keeps one byte for the terminator.
        FormatNumber(price, CUpgradesManager::GetItemCost(row->itemId), static_cast<int>(sizeof(price)) - 1,
                     true);
        const std::string priceField = "txt_" + clip + "_price";
        if (m_texts.correctedPrice)
        {
            const bool japanese = language == kLanguageJapanese;
            ui->SetTextWithCorrection(priceField.c_str(), price, false, japanese ? -70.0f : 1.0f,
                                      japanese ? 0.86f : 1.0f);
        }
        else
        {
            ui->SetText(priceField.c_str(), price, false);
        }
        ui->SetVisible(priceField.c_str(), true, false);

        if (!m_texts.soldMarks)
            continue;
        // With no manager the row counts as not buyable, so its sold mark is shown.
        const bool buyable = economy != nullptr && economy->IsItemAvailableForPurchase(row->itemId);
        ui->SetVisible((clip + "_sold").c_str(), !buyable, false);
        const std::string soldField = "txt_" + clip + "_sold";
        // The skip affects only the sold text; the mark clip has already been updated. Nothing
        // else may be added after this point for rows that lack the field.
        if (m_texts.correctedPrice && !ui->FindElement(soldField.c_str()))
            continue;
        ui->SetVisible(soldField.c_str(), !buyable, false);
        // Korean text is drawn at 0.8 of the size, other languages at full size.
        ui->SetTextScaled(soldField.c_str(), sold, false, language == kLanguageKorean ? 0.8f : 1.0f);
    }
}

void IgmShopPurchaseMenu::ShowConfirmDialog(int eventId)
{
    sShopItemInfo row;
    // Ids outside the table, or of a missing row, open no dialog.
    if (!RowForEvent(eventId, row))
        return;
    const int item = row.itemId;
    const CUpgradesManager* economy = Economy();
    // A missing manager is treated like a lack of money, so the tap leads to the second dialog and
    // never to a purchase.
    const bool affordable = economy != nullptr && economy->CanAffordItem(item);

    if (affordable)
        OpenConfirmation(ConfrimForActionMenuState::KIND_BUY_ITEM, item);
    else
        OpenConfirmation(ConfrimForActionMenuState::KIND_NOT_ENOUGH_MONEY);
}

} // namespace Menus
