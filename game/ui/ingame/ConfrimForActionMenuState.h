#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <cstddef>

class FlashButton;

namespace Menus
{
/// The in-game confirmation dialog, registered as "ConfrimForActionMenuState": the one modal
/// message box of the in-game movie. A requester pushes it, sets the confirmation kind and the data
/// the kind needs, then asks it to show the kind's text; the kind decides the text, the buttons
/// and what each answer does. Its data stays from one use to the next.
class ConfrimForActionMenuState : public MenuState
{
public:
    /// Confirmation kinds.
    enum
    {
        KIND_RESTART_LEVEL = 1,
        KIND_RESTART_CHECKPOINT = 2,
        KIND_QUIT_TO_MAIN_MENU = 3,
        KIND_BUY_ITEM = 4,
        KIND_PURCHASE_DONE = 9,
        KIND_PURCHASE_FAILED = 10,
        KIND_NOT_ENOUGH_MONEY = 15,
        KIND_SKILL_REQUIRED = 16,
        KIND_LEVELS_GAINED = 18,
        KIND_INVITATION_SENT = 22,
        KIND_CONNECTION_LOST = 24,
        KIND_LOGGED_IN_ELSEWHERE = 25,
        KIND_LOCAL_CONNECTION_LOST = 26,
        KIND_HOST_ENDED_GAME = 27
    };
    /// Answers.
    enum
    {
        ANSWER_YES = 0,
        ANSWER_NO = 1,
        ANSWER_OK = 2
    };
    /// Shop items that have a name in the level-up text: 0 to `ITEM_COUNT` - 1.
    static constexpr int ITEM_COUNT = 69;
    /// Name string ids of the shop items, by item id.
    static const int itemDescriptions[ITEM_COUNT];

    ConfrimForActionMenuState();

    /// Keeps the kind and shows its buttons (yes and no, or OK; yes and no for an unknown kind).
    void SetConfirmActionType(int kind);
    /// Writes the message of the current kind into "txt_message" and centres it in the box.
    void ShowConfirmText();
    void SetWantedItemId(int id) { m_wantedItemId = id; }
    /// The multiplayer levels still to announce (kind 18) and whether the match was online.
    void LevelsGained(int first, int last, bool online);
    /// Carries out `answer` (ANSWER_…) for the current kind.
    void DetermineAndDoPropperAction(int answer);

    int GetConfirmActionType() const { return m_confirmActionType; }
    int GetWantedItemId() const { return m_wantedItemId; }
    int GetFirstLevel() const { return m_firstLevel; }
    int GetLastLevel() const { return m_lastLevel; }

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

    /// The message of the current kind as `ShowConfirmText` writes it, in `out` (`size` bytes, cut
    /// on a whole UTF-8 character). False for a kind that has no text.
    bool ComposeText(char* out, std::size_t size) const;

private:
    /// Appends the level-up text of the first level to `out`.
    void ComposeLevelUpText(char* out, std::size_t size) const;
    void CloseDialog();

    int m_confirmActionType = 0;
    int m_wantedItemId = 0;
    int m_firstLevel = 0;
    int m_lastLevel = 0;
    bool m_online = false;
    FlashButton* m_btnYes = nullptr;
    FlashButton* m_btnNo = nullptr;
    FlashButton* m_btnOk = nullptr;
    FlashCharacter m_background;
};

/// Joins the armour-lost `note` to `question` into `out` (`size` bytes, cut on a whole character):
/// the note, a line break, then the question; in Japanese the question first.
void ConcatenateArmorLostMessage(char* out, std::size_t size, const char* question, const char* note);

/// Opens the confirmation dialog with `kind`: pushes it, names the wanted item `item` (none when
/// negative), sets the kind and shows its text.
void OpenConfirmation(int kind, int item = -1);
} // namespace Menus
