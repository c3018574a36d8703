#include "game/mp/screens/OnlineServerList.h"

namespace Menus
{
OnlineServerList::OnlineServerList() : MenuState("OnlineServerList") {}
} // namespace Menus
