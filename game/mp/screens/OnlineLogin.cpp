#include "game/mp/screens/OnlineLogin.h"

namespace Menus
{
OnlineLogin::OnlineLogin() : MenuState("OnlineLogin") {}
} // namespace Menus
