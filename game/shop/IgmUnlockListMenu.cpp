/*
 * Fills the rows of an unlock list and decides which dialog a tapped row opens. The same class
 * serves weapons and skills, told apart by whether a statistics getter was given; weapon rows
 * without a description string get one composed from their statistics. Texts and owned marks are
 * written to clips whose names are built from each row's stem. Prices and ownership come from the
 * upgrades manager, and without a progress record the rows show as owned and nothing can be
 * bought.
 */
#include "game/shop/IgmUnlockListMenu.h"

#include "engine/os/Printer.h"
#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopItemTables.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/WidgetText.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kFirstStatLabel = 624;
constexpr int kSecondStatLabel = 626;
constexpr int kOwnedText = 1155;

// May return null, so callers must check the result before use.
CUpgradesManager* Economy()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}

/// Appends `text` to the string in `out` (`size` bytes), cut at a character boundary; false when it
/// did not fit whole.
bool Append(char* out, std::size_t size, const char* text)
{
    const std::size_t used = std::strlen(out);
    // No room is left beyond the terminator, so only an empty text still counts as fitting.
    if (used + 1 >= size)
        return text[0] == '\0';
    // Compared before the copy, with the terminator counted: with 30 of 32 bytes used, one more
    // byte fits whole and two do not.
    const bool whole = std::strlen(text) < size - used;
    GXCharToChar(out + used, size - used, text, false);
    return whole;
}
} // namespace

namespace Menus
{

IgmUnlockListMenu::IgmUnlockListMenu(const SShopListDesc& desc,
                                     const sShopItemDescription* (*descriptions)(int index))
    : IgmShopListMenu(desc), m_descriptions(descriptions)
{
}

IgmShopScreen::ESideBarSound IgmUnlockListMenu::SideBarSound(int eventId) const
{
    switch (eventId)
    {
    case EVENT_SHOP:
        return SIDEBAR_SOUND_FIRST;
    case EVENT_OPTIONS:
    case EVENT_RESTART:
    case EVENT_LOADOUT:
    case EVENT_INVITE_FRIENDS:
        return SIDEBAR_SOUND_LAST;
    default:
        return SIDEBAR_SOUND_NONE;
    }
}

// Only a step back is held up while the list slides or scrolls; a forward step, or a missing list,
// goes straight to the base class.
void IgmUnlockListMenu::StepList(bool forward)
{
    FlashArrowMenu* list = GetList();
    if (!forward && list != nullptr && (list->IsSlideingNow() || m_bScrolling))
    {
        list->RefreshMenuButtons();
        return;
    }
    IgmShopListMenu::StepList(forward);
}

void IgmUnlockListMenu::ComposeWeaponDescription(char* out, std::size_t size, const char* label1,
                                                 const char* value3, const char* label2, const char* value2,
                                                 bool dual)
{
    if (size == 0)
        return;
    // Append looks for the end of the existing string, so the buffer must start out terminated.
    out[0] = '\0';
    char first[STAT_TEXT_SIZE];
    char firstValue[STAT_TEXT_SIZE];
    char second[STAT_TEXT_SIZE];
    char secondValue[STAT_TEXT_SIZE];
    GXCharToChar(first, sizeof first, label1, false);
    GXCharToChar(firstValue, sizeof firstValue, value3, false);
    GXCharToChar(second, sizeof second, label2, false);
    GXCharToChar(secondValue, sizeof secondValue, value2, false);
    // Added to the shortened copy, so the marker shares the 31 bytes: "12" becomes "12x2", while a
    // value that already fills them leaves no room for it.
    if (dual)
        Append(secondValue, sizeof secondValue, "x2");
    // Labels A and B with values 5 and 12 on a dual row give "A: 5", a line break, then "B: 12x2".
    for (const char* piece :
         {static_cast<const char*>(first), ": ", static_cast<const char*>(firstValue), "\n",
          static_cast<const char*>(second), ": ", static_cast<const char*>(secondValue)})
    {
        // After a cut piece the rest is left out rather than squeezed into what remains.
        if (!Append(out, size, piece))
            break;
    }
}

float IgmUnlockListMenu::DescriptionScale(bool skills, int language)
{
    // Korean keeps full size on weapon lists and shrinks only on the skills list.
    if (!skills)
        return language == ELANG_JP ? 0.8f : 1.0f;
    if (language == ELANG_JP || language == ELANG_KR)
        return 0.7f;
    if (language == ELANG_FR || language == ELANG_IT)
        return 0.9f;
    return 1.0f;
}

void IgmUnlockListMenu::SetItemTexts()
{
    FlashManager* ui = FlashManager::GetInstance();
    const CUpgradesManager* economy = Economy();
    const bool skills = IsSkillsList();
    const int language = GetGameLanguage();

    char label1[STAT_TEXT_SIZE];
    char label2[STAT_TEXT_SIZE];
    char owned[WEAPON_OWNED_TEXT_SIZE];
    // Both labels and the owned text are the same for all rows, so they are fetched once before
    // the loop.
    CopyWidgetString(label1, sizeof label1, kFirstStatLabel, false);
    CopyWidgetString(label2, sizeof label2, kSecondStatLabel, false);
    CopyWidgetString(owned, skills ? SKILL_OWNED_TEXT_SIZE : WEAPON_OWNED_TEXT_SIZE, kOwnedText, false);

    const CStrings* strings = UI_GetCurrentStrings();
    // Falls back to an empty string when no string table is loaded, because the composing code
    // needs a real string rather than null.
    auto text = [strings](int id) { return strings != nullptr ? strings->GetString(id) : ""; };

    for (int i = 0; i < GetDesc().rows; ++i)
    {
        const sShopItemInfo* found = GetDesc().row(i);
        if (found == nullptr)
            continue;
        // Working on a copy frees the rest of the pass from the pointer the getter returned.
        const sShopItemInfo row = *found;
        // A stem "x" leads to the clips "txt_x_name", "txt_x_desc", "txt_x_price", "x_sold" and
        // "txt_x_sold", so it must match the names in the movie.
        const std::string& stem = row.clipName;
        char buffer[ROW_TEXT_SIZE];

        const std::string nameClip = "txt_" + stem + "_name";
        CopyWidgetString(buffer, sizeof buffer, row.nameStringId, false);
        ui->SetText(nameClip.c_str(), buffer, false);
        ui->SetVisible(nameClip.c_str(), true, false);

        const std::string descClip = "txt_" + stem + "_desc";
        // Clears the name left over from above, so a row with neither description nor statistics
        // shows an empty text instead of its name again.
        buffer[0] = '\0';
        if (row.descStringId != -1)
            CopyWidgetString(buffer, sizeof buffer, row.descStringId, false);
        else if (!skills)
        {
            // Statistics are looked up by the same index as the row, so both tables must keep the
            // same order.
            const sShopItemDescription* stats = m_descriptions(i);
            if (stats != nullptr)
                ComposeWeaponDescription(buffer, sizeof buffer, label1, text(stats->stringId3), label2,
                                         text(stats->stringId2), stats->dual != 0);
        }
        ui->SetTextScaled(descClip.c_str(), buffer, false, DescriptionScale(skills, language));
        ui->SetVisible(descClip.c_str(), true, false);

        const std::string priceClip = "txt_" + stem + "_price";
        char price[PRICE_TEXT_SIZE];
        FormatNumber(price, CUpgradesManager::GetItemCost(row.itemId), static_cast<int>(sizeof price) - 1,
                     true);
        ui->SetText(priceClip.c_str(), price, false);
        ui->SetVisible(priceClip.c_str(), true, false);

        // A missing record counts as owned, in line with ShowConfirmDialog, which refuses to sell
        // in that case.
        const bool isOwned = economy == nullptr || !economy->IsItemAvailableForPurchase(row.itemId);
        const std::string soldClip = stem + "_sold";
        const std::string soldText = "txt_" + stem + "_sold";
        ui->SetVisible(soldClip.c_str(), isOwned, false);
        ui->SetVisible(soldText.c_str(), isOwned, false);
        ui->SetTextScaled(soldText.c_str(), owned, false, language == ELANG_KR ? 0.8f : 1.0f);
    }
}

void IgmUnlockListMenu::ShowConfirmDialog(int eventId)
{
    sShopItemInfo row;
    if (!RowForEvent(eventId, row))
        return;
    const CUpgradesManager* economy = Economy();
    if (economy == nullptr)
    {
        vitrel::os::Printer::log("Unlocks: no progress record, nothing can be bought", vitrel::ELL_WARNING);
        return;
    }
    const int item = row.itemId;
    // The lock is tested before the money, so a skill that is both locked and too expensive
    // reports the missing tier.
    if (IsSkillsList() && economy->IsItemLockedForPurchase(item))
        OpenConfirmation(ConfrimForActionMenuState::KIND_SKILL_REQUIRED, item);
    else if (economy->CanAffordItem(item))
        OpenConfirmation(ConfrimForActionMenuState::KIND_BUY_ITEM, item);
    else
        OpenConfirmation(ConfrimForActionMenuState::KIND_NOT_ENOUGH_MONEY);
}

} // namespace Menus
