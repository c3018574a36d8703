#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The credits screen, registered as "MainMenuCredits".
class MainMenuCredits : public MenuState
{
public:
    MainMenuCredits();
};
} // namespace Menus
