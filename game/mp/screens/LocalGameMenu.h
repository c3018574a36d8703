#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The hub of local multiplayer in the main-menu movie, registered as "LocalGameMenu": create a
/// game, join one (the Wi-Fi or the Bluetooth screen by the match's transport kind), change the
/// nickname, back. A nickname shorter than 2 characters opens the change-name screen at once.
class LocalGameMenu : public MenuState
{
public:
    LocalGameMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;

    /// Sets the title text, shows or hides the title clip and every button of the screen.
    void ShowTexts(bool show);

private:
    bool m_bLabelsPending = true;
    bool m_bClosing = false;
};
} // namespace Menus
