#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu controls screen, registered as "MainMenuControls".
class MainMenuControls : public MenuState
{
public:
    MainMenuControls();
};
} // namespace Menus
