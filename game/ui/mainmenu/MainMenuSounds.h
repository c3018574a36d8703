#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu sound options screen, registered as "MainMenuSounds".
class MainMenuSounds : public MenuState
{
public:
    MainMenuSounds();
};
} // namespace Menus
