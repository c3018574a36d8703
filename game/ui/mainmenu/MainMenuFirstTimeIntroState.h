#pragma once

#include "game/ui/mainmenu/MainMenuIntroState.h"

namespace Menus
{
/// The intro screen shown while no campaign is saved, registered as "MMIntroFirstTime": the same
/// intro with its own widget and sound, followed by "MainMenuFirstTime".
class MainMenuFirstTimeIntroState : public MainMenuIntroState
{
public:
    MainMenuFirstTimeIntroState();
};
} // namespace Menus
