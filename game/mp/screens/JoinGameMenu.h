#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The join-game screen, registered as "JoinGameMenu".
class JoinGameMenu : public MenuState
{
public:
    JoinGameMenu();
};
} // namespace Menus
