#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The splash screen of the main-menu movie, registered as "MainMenuFlashScreen".
class MainMenuFlashScreen : public MenuState
{
public:
    MainMenuFlashScreen();
};
} // namespace Menus
