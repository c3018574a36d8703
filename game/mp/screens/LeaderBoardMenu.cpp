#include "game/mp/screens/LeaderBoardMenu.h"

namespace Menus
{
LeaderBoardMenu::LeaderBoardMenu() : MenuState("LeaderBoardMenu") {}
} // namespace Menus
