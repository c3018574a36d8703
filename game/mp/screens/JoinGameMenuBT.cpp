#include "game/mp/screens/JoinGameMenuBT.h"

namespace Menus
{
JoinGameMenuBT::JoinGameMenuBT() : MenuState("JoinGameMenuBT") {}
} // namespace Menus
