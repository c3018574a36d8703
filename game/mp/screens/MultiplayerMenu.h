#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The multiplayer menu, registered as "MultiplayerMenu".
class MultiplayerMenu : public MenuState
{
public:
    MultiplayerMenu();
};
} // namespace Menus
