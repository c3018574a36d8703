#pragma once

#include "game/ui/mainmenu/MainMenuState.h"

namespace Menus
{
/// The main menu shown while no campaign is saved, registered as "MainMenuFirstTime": information,
/// the online service's web page, options, new game and multiplayer. Opening it locks every
/// campaign level but the first unless cheats are on.
class MainMenuFirstTimeState : public MainMenuState
{
public:
    MainMenuFirstTimeState();

    void GotFocus() override;

protected:
    void OnNewGame() override;
    bool IsFirstTime() const override { return true; }
};
} // namespace Menus
