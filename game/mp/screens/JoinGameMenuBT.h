#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The Bluetooth join-game screen, registered as "JoinGameMenuBT".
class JoinGameMenuBT : public MenuState
{
public:
    JoinGameMenuBT();
};
} // namespace Menus
