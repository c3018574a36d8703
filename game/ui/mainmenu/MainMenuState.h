#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main menu, registered as "MainMenu".
class MainMenuState : public MenuState
{
public:
    MainMenuState();
};
} // namespace Menus
