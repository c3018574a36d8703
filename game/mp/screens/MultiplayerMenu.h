#pragma once

#include "game/mp/screens/MpHubMenu.h"

namespace Menus
{
/// The multiplayer menu of the main-menu movie, registered as "MultiplayerMenu": online (the login
/// screen), local Wi-Fi or Bluetooth (the local-game screen with that transport kind), back. Its
/// texts stay hidden while the widget animates in; back plays the widget's "fade_out" and pops once
/// no menu widget animates any more.
class MultiplayerMenu : public MpHubMenu
{
public:
    MultiplayerMenu();

    void GotFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void ShowTexts(bool show) override;

protected:
    /// Hides the faded-out widget at once, then pops.
    void PopClosed() override;

private:
    /// Starts "fade_out" on the screen's own widget clip, when the movie has one.
    void PlayWidgetFadeOut();
};
} // namespace Menus
