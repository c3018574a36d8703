#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The splash screen of the main-menu movie, registered as "MainMenuFlashScreen": a tap anywhere
/// replaces it with the intro of the hub that follows. While it is shown the menu background
/// stands still.
class MainMenuFlashScreen : public MenuState
{
public:
    MainMenuFlashScreen();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
};
} // namespace Menus
