#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The multiplayer menu of the main-menu movie, registered as "MultiplayerMenu": online (the login
/// screen), local Wi-Fi or Bluetooth (the local-game screen with that transport kind), back. Its
/// texts stay hidden while the widget animates in; back plays the widget's "fade_out" and pops once
/// no menu widget animates any more.
class MultiplayerMenu : public MenuState
{
public:
    MultiplayerMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    /// Sets the title text, shows or hides the title clip and every button of the screen.
    void ShowTexts(bool show);

    bool IsClosing() const { return m_bClosing; }

private:
    /// Starts "fade_out" on the screen's own widget clip, when the movie has one.
    void PlayWidgetFadeOut();

    bool m_bClosing = false;
    bool m_bTextsPending = true;
};
} // namespace Menus
