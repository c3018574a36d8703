#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The create-game screen, registered as "CreateGameMenu".
class CreateGameMenu : public MenuState
{
public:
    CreateGameMenu();
};
} // namespace Menus
