#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The intro screen shown on the first start, registered as "MMIntroFirstTime".
class MainMenuFirstTimeIntroState : public MenuState
{
public:
    MainMenuFirstTimeIntroState();
};
} // namespace Menus
