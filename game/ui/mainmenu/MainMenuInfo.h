#pragma once

#include "game/ui/menus/MenuState.h"

#include <deque>

/// Clip names of the code buttons: "btn_cheat1" and "btn_cheat2" of the information screen,
/// "btn_cheat3" of the credits screen. Writable, read when the screens are built.
extern char cheatButton1Name[11];
extern char cheatButton2Name[11];
extern char cheatButton3Name[11];

namespace Menus
{
/// The information screen, registered as "MainMenuInfo": leads to the credits, to the game's web
/// page and back. Two buttons without a visible function take a tap code that switches the cheats
/// on (every campaign level unlocked).
class MainMenuInfo : public MenuState
{
public:
    /// Codes recorded by the two code buttons.
    static constexpr int CODE_BUTTON_1 = 1;
    static constexpr int CODE_BUTTON_2 = 2;
    /// Taps remembered, oldest dropped first.
    static constexpr std::size_t TAP_HISTORY = 20;

    MainMenuInfo();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;

    /// Records a tap of code button `code` and switches the cheats on when the history ends with
    /// the unlock sequence.
    void ProcessInputCheats(int code);
    /// Switches the cheats on (in memory only) and unlocks every campaign level.
    void EnableCheats();
    /// Opens the game's web page in the platform's browser.
    void OpenTwitterPage();

    const std::deque<int>& GetTapHistory() const { return m_tapHistory; }

private:
    std::deque<int> m_tapHistory;
};
} // namespace Menus
