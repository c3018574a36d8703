#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main menu shown on the first start, registered as "MainMenuFirstTime".
class MainMenuFirstTimeState : public MenuState
{
public:
    MainMenuFirstTimeState();
};
} // namespace Menus
