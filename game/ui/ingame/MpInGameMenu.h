#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

class FlashDeathMatchTable;

namespace Menus
{
/// The multiplayer in-game menu, registered as "MpInGameMenu": the pause menu of a match (the
/// match goes on underneath) and its end-of-match scoreboard. Shows the live scoreboard with
/// buttons to resume, invite friends, open the armory, the options and the shop, and to leave.
/// When the end-of-match game state is on top it switches once into its end mode: buttons
/// disabled, online it leaves for the summary by itself when the countdown ends, offline only the
/// main-menu button stays usable.
class MpInGameMenu : public MenuState
{
public:
    MpInGameMenu();
    /// The widgets (the scoreboard included) are deleted by the base.
    ~MpInGameMenu() override;

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;
    /// Returns true and does nothing else.
    int Notify(const MenuWidget* widget, int code) override;

    FlashDeathMatchTable* GetScoreTable() const { return m_pScoreTable; }
    bool IsMatchOver() const { return m_bMatchOver; }

private:
    /// Leaving for the main menu: the summary after the match's end, a confirmation before it.
    void LeaveMatch();

    /// The scoreboard; also in the widget list, which owns it.
    FlashDeathMatchTable* m_pScoreTable = nullptr;
    /// Position of the invite-friends button in the widget list.
    int m_iInviteButtonIndex = 1;
    bool m_bMatchOver = false;
    FlashCharacter m_addFriendText;
};
} // namespace Menus
