#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The multiplayer in-game menu, registered as "MpInGameMenu".
class MpInGameMenu : public MenuState
{
public:
    MpInGameMenu();
};
} // namespace Menus
