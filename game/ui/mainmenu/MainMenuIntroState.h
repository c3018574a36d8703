#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The intro screen of the main-menu movie, registered as "MMIntro".
class MainMenuIntroState : public MenuState
{
public:
    MainMenuIntroState();
};
} // namespace Menus
