#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The information screen, registered as "MainMenuInfo".
class MainMenuInfo : public MenuState
{
public:
    MainMenuInfo();
};
} // namespace Menus
