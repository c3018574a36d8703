#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu advanced options screen, registered as "MainMenuAdvanced".
class MainMenuAdvanced : public MenuState
{
public:
    MainMenuAdvanced();
};
} // namespace Menus
