#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;

namespace Menus
{
/// The main-menu confirmation dialog, registered as "MainMenuConfirm": one message with one or two
/// buttons over the screen that opened it. The kind (set after the dialog is pushed) selects the
/// message, the buttons and what each answer does; an answer the kind does not list leaves the
/// dialog open.
class MainMenuConfirm : public MenuState
{
public:
    /// The answers: the yes, no, ok and later buttons.
    enum EAnswer
    {
        ANSWER_YES = 0,
        ANSWER_NO = 1,
        ANSWER_OK = 2,
        ANSWER_LATER = 3
    };

    /// Message kinds for what the player picked but the game's data set cannot give: each shows
    /// its message with OK, which closes the dialog over the screen that opened it.
    enum EUnavailableKind
    {
        KIND_LEVEL_MISSING = 31,
        KIND_LEVEL_LOCKED = 32,
        KIND_MAP_MISSING = 33,
        KIND_LANGUAGE_MISSING = 34,
        KIND_NO_WEB_PAGE = 35,
        KIND_NO_MUSIC_BOX = 36
    };

    /// The network message of a lost or refused connection (the lobby's, or a local join that lost
    /// its host or could not connect): its OK leads back to the online login.
    static constexpr int KIND_NO_CONNECTION = 20;

    MainMenuConfirm();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Stores the kind, labels yes and no, and shows the kind's buttons (yes and no for 27, 28 and
    /// 30; ok for the other kinds in use). The dialog must be the top screen.
    void SetConfirmActionType(int type);
    int GetConfirmActionType() const { return m_confirmActionType; }
    /// Writes the kind's message into "txt_message", centred vertically in "messagebox_bg".
    void ShowConfirmText();
    /// Carries out the current kind's action for `answer` (an `EAnswer`).
    void DetermineAndDoPropperAction(int answer);

    /// Pushes the dialog and gives it `type` and its message; false (logged, nothing else done)
    /// when the dialog did not become the top screen.
    static bool Open(int type);

    /// The message string of a kind in use, -1 for any other.
    static int MessageStringId(int type);

protected:
    /// The confirmation kind; 0 until one is set.
    int m_confirmActionType = 0;

private:
    FlashButton* m_yes = nullptr;
    FlashButton* m_no = nullptr;
    FlashButton* m_later = nullptr;
    FlashButton* m_ok = nullptr;
};
} // namespace Menus
