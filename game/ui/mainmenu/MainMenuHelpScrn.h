#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu help screen, registered as "MainMenuHelpScrn".
class MainMenuHelpScrn : public MenuState
{
public:
    MainMenuHelpScrn();
};
} // namespace Menus
