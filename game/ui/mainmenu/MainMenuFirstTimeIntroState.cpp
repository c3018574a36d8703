/*
 * Only passes its names and numbers to MainMenuIntroState, which supplies the behaviour.
 */
#include "game/ui/mainmenu/MainMenuFirstTimeIntroState.h"

namespace Menus
{
MainMenuFirstTimeIntroState::MainMenuFirstTimeIntroState()
    : MainMenuIntroState("MMIntroFirstTime", 30, "sfx_taurus_reload_st", "MainMenuFirstTime")
{
}
} // namespace Menus
