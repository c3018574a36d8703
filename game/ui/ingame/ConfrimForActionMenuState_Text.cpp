// The messages of the confirmation dialog: one text per kind, built in bounded buffers.
#include "game/ui/ingame/ConfrimForActionMenuState.h"

#include "engine/os/Printer.h"
#include "game/combat/CArmorManager.h"
#include "game/mp/MpManager.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/objects/SLevelUpAwards.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/WidgetText.h"
#include "flashrt/utf8.h"

#include <cstring>

namespace
{
// Compared with GetGameLanguage() in two places: it puts the question before the armour note, and
// it puts a line break instead of a space before a skill name.
constexpr int kLanguageJapanese = 5;

constexpr int kRestartLevelId = 122;
constexpr int kRestartCheckpointId = 123;
constexpr int kQuitId = 121;
constexpr int kBuyId = 829;
constexpr int kPurchaseDoneId = 1152;
constexpr int kPurchaseDoneMpId = 1311;
constexpr int kPurchaseFailedId = 1153;
constexpr int kNotEnoughMoneyId = 1041;
constexpr int kSkillRequiredId = 1161;
constexpr int kLevelUpTitleId = 1290;
constexpr int kLevelId = 758;
constexpr int kUnlockedItemId = 1067;
constexpr int kGivenItemId = 1068;
constexpr int kArmorLostId = 1036;

/// The single string of each kind whose text is one pack string and nothing else.
struct SPlainText
{
    int kind;
    int stringId;
};
// ComposeText searches this table before its switch, so a kind listed here never reaches the
// switch. A kind whose text needs a second part or a condition belongs in the switch instead.
const SPlainText kPlainTexts[] = {
    {Menus::ConfrimForActionMenuState::KIND_BUY_ITEM, kBuyId},
    {Menus::ConfrimForActionMenuState::KIND_PURCHASE_FAILED, kPurchaseFailedId},
    {Menus::ConfrimForActionMenuState::KIND_INVITATION_SENT, 1306},
    {Menus::ConfrimForActionMenuState::KIND_CONNECTION_LOST, 249},
    {Menus::ConfrimForActionMenuState::KIND_LOGGED_IN_ELSEWHERE, 1273},
    {Menus::ConfrimForActionMenuState::KIND_LOCAL_CONNECTION_LOST, 1285},
    {Menus::ConfrimForActionMenuState::KIND_HOST_ENDED_GAME, 250},
};

/// Appends `text` to the string in `out` (`size` bytes), cut before a character that does not fit
/// whole, so the result stays valid UTF-8.
void append(char* out, std::size_t size, const char* text)
{
    // The zero-size test comes first because strlen below needs a terminated string in `out`;
    // callers empty the buffer before their first append. A null `text` adds nothing.
    if (size == 0 || !text)
        return;
    const std::size_t used = std::strlen(out);
    if (used + 1 >= size)
        return;
    std::size_t n = std::strlen(text);
    // One byte is kept for the terminator. With size 8 and 3 bytes used, room is 4, so a 6-byte
    // text is cut to 4 bytes or fewer and the terminator lands at index 7 at the latest.
    const std::size_t room = size - 1 - used;
    if (n > room)
    {
        // Back up to the first byte of the character that was cut.
        n = static_cast<std::size_t>(
            flashrt::utf8_char_start(text, static_cast<int>(n), static_cast<int>(room)));
    }
    std::memcpy(out + used, text, n);
    out[used + n] = '\0';
}

void appendString(char* out, std::size_t size, int stringId)
{
    char text[Menus::kMenuTextSize];
    CopyWidgetString(text, sizeof(text), stringId, false);
    append(out, size, text);
}

void appendNumber(char* out, std::size_t size, int value)
{
    char number[32];
    FormatNumber(number, value, 31, true);
    append(out, size, number);
}

// Missing shop services or a missing armour manager count as no armour, so ComposeText then shows
// the question without the note.
bool wearsArmor()
{
    IShopServices* saved = IShopServices::Get();
    CArmorManager* armor = saved ? saved->GetArmorManager() : nullptr;
    return armor && armor->IsArmorActive();
}

} // namespace

namespace Menus
{

// Indexed directly by item id, so the order is data: inserting an entry shifts the name of each
// later item. Items 0 to 23 share names in pairs (0 and 1 both give 861); from item 24 (852) on,
// each has its own.
const int ConfrimForActionMenuState::itemDescriptions[ITEM_COUNT] = {
    861, 861, 863, 863, 865, 865, 836, 836, 838, 838, 840, 840, 842, 842, 1302, 1302, 844, 844,
    846, 846, 848, 848, 850, 850, 852, 853, 854, 855, 856, 857, 649, 629, 643,  913,  916, 914,
    917, 915, 918, 650, 644, 646, 632, 647, 637, 645, 630, 639, 641, 642, 635,  631,  640, 638,
    943, 945, 948, 951, 953, 956, 927, 929, 932, 919, 921, 924, 935, 937, 940};

void ConcatenateArmorLostMessage(char* out, std::size_t size, const char* question, const char* note)
{
    if (size == 0)
        return;
    // Emptied before either part is read, so `question` and `note` must not lie in `out`. That is
    // why ComposeText loads them into buffers of its own.
    out[0] = '\0';
    const bool japanese = GetGameLanguage() == kLanguageJapanese;
    // Whichever part comes second is the one cut when the buffer runs out: the question, or the
    // note in Japanese.
    append(out, size, japanese ? question : note);
    append(out, size, "\n");
    append(out, size, japanese ? note : question);
}

bool ConfrimForActionMenuState::ComposeText(char* out, std::size_t size) const
{
    if (size == 0)
        return false;
    // Each append looks for the end of the string already in `out`, so it must start empty. A kind
    // without text returns false and leaves this empty string behind.
    out[0] = '\0';
    const int kind = m_confirmActionType;
    for (const SPlainText& plain : kPlainTexts)
    {
        if (plain.kind == kind)
        {
            appendString(out, size, plain.stringId);
            return true;
        }
    }
    switch (kind)
    {
    case KIND_RESTART_LEVEL:
    case KIND_RESTART_CHECKPOINT:
    case KIND_QUIT_TO_MAIN_MENU:
    {
        // The three kinds differ only in their question; the armour check and the joining below
        // are shared.
        const int questionId = kind == KIND_RESTART_LEVEL        ? kRestartLevelId
                               : kind == KIND_RESTART_CHECKPOINT ? kRestartCheckpointId
                                                                 : kQuitId;
        char question[kMenuTextSize];
        CopyWidgetString(question, sizeof(question), questionId, false);
        if (!wearsArmor())
        {
            append(out, size, question);
            return true;
        }
        char note[kMenuTextSize];
        CopyWidgetString(note, sizeof(note), kArmorLostId, false);
        ConcatenateArmorLostMessage(out, size, question, note);
        return true;
    }
    case KIND_PURCHASE_DONE:
        appendString(out, size, kPurchaseDoneId);
        // The extra paragraph depends on the wanted item, so SetWantedItemId has to come before
        // the text is composed. In multiplayer, item 2 gets both strings and item 3 only the
        // first.
        if (MpManager::InMultiplayerGame() &&
            (m_wantedItemId == 0 || m_wantedItemId == 2 || m_wantedItemId == 4))
        {
            append(out, size, "\n\n");
            appendString(out, size, kPurchaseDoneMpId);
        }
        return true;
    case KIND_NOT_ENOUGH_MONEY:
    {
        // Only the first sentence: up to and including the first full stop of the text's first
        // 1024 bytes, the whole (bounded) text when it has none.
        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof(text), kNotEnoughMoneyId, false);
        // The stop itself is kept, and the byte after it is at worst the terminator, so the write
        // stays inside the buffer. "Too dear. Get more?" becomes "Too dear." In UTF-8 the byte for
        // '.' never occurs inside a longer character, so the cut cannot split one.
        if (char* stop = std::strchr(text, '.'))
            stop[1] = '\0';
        append(out, size, text);
        return true;
    }
    case KIND_SKILL_REQUIRED:
        appendString(out, size, kSkillRequiredId);
        append(out, size, GetGameLanguage() == kLanguageJapanese ? "\n" : " ");
        {
            IShopServices* economy = IShopServices::Get();
            const int skill = economy ? economy->GetSkillReqFromShopID(m_wantedItemId) : -1;
            // The shop's answer is used directly as a string id. A negative one, also chosen when
            // there are no services, adds no name after the sentence and its separator.
            if (skill >= 0)
                appendString(out, size, skill);
            return true;
        }
    case KIND_LEVELS_GAINED:
        ComposeLevelUpText(out, size);
        return true;
    default:
        return false;
    }
}

// Appends without clearing, so the caller must have emptied `out`. The level number and the awards
// both come from m_firstLevel, which keeps the notice to one level at a time.
void ConfrimForActionMenuState::ComposeLevelUpText(char* out, std::size_t size) const
{
    appendString(out, size, kLevelUpTitleId);
    append(out, size, "\n");
    appendString(out, size, kLevelId);
    append(out, size, " ");
    appendNumber(out, size, m_firstLevel);

    IShopServices* economy = IShopServices::Get();
    const SLevelUpAwards awards =
        economy ? economy->GetAwardsForLevel(m_firstLevel, m_online) : SLevelUpAwards();
    const auto itemName = [](int item) -> int
    {
        // Award ids come from outside this class, so the range check keeps them from reading past
        // the table. Item 14 gives string 1302; item 69 is logged and gives -1, which the callers
        // treat as "leave this award out".
        if (item >= 0 && item < ITEM_COUNT)
            return itemDescriptions[item];
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Level-up notice: award item %d has no name; skipped",
                                  item);
        return -1;
    };
    for (int unlocked : {awards.weaponUnlock, awards.skillUnlock})
    {
        // -1 means no unlock at this level. It is skipped before itemName, which would otherwise
        // log a warning for it.
        if (unlocked == -1)
            continue;
        const int name = itemName(unlocked);
        // The name is looked up before anything is appended, so an award without one leaves no
        // heading or blank line behind.
        if (name < 0)
            continue;
        append(out, size, "\n\n");
        appendString(out, size, kUnlockedItemId);
        append(out, size, " ");
        appendString(out, size, name);
    }
    if (awards.awardItem != -1)
    {
        const int name = itemName(awards.awardItem);
        if (name >= 0)
        {
            append(out, size, "\n\n");
            appendString(out, size, kGivenItemId);
            append(out, size, " ");
            appendString(out, size, name);
            // The count is written only above 1: an amount of 3 adds " x" and the number, an
            // amount of 1 shows just the name.
            if (awards.awardAmount > 1)
            {
                append(out, size, " x");
                appendNumber(out, size, awards.awardAmount);
            }
        }
    }
}

void ConfrimForActionMenuState::ShowConfirmText()
{
    FlashManager* ui = FlashManager::GetInstance();
    char text[kMenuTextSize];
    // When the kind has no text, "txt_message" is not rewritten, but the centring and showing
    // below still run.
    if (ComposeText(text, sizeof(text)))
        ui->SetText("txt_message", text, false);
    if (m_confirmActionType == KIND_QUIT_TO_MAIN_MENU)
        for (const char* clip : {"txt_mainmenu_HUD", "btn_maimmenu_igm", "txt_retry_HUD"})
            ui->SetVisible(clip, false, false);

    // Centre the message vertically in the box's background.
    const int height = ui->GetTextHeight("txt_message");
    vitrel::core::rect<int> box;
    int x = 0;
    int y = 0;
    // If the box or the text cannot be measured, the message stays where it is and is still shown.
    // The x read here is written back unchanged, as only y is adjusted.
    if (m_background.GetBounds(box) && ui->GetPosition("txt_message", x, y))
    {
        const int top = box.UpperLeftCorner.Y;
        const int bottom = box.LowerRightCorner.Y;
        // With a box from 100 to 300 and a text 60 high, y is 100 + (200 - 60) / 2 = 170. A text
        // 240 high gives 80, so it overhangs the box equally above and below.
        ui->SetPosition("txt_message", x, top + (bottom - top - height) / 2);
    }
    ui->SetVisible("txt_message", true, false);
}

} // namespace Menus
