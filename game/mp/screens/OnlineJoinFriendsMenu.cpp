#include "game/mp/screens/OnlineJoinFriendsMenu.h"

namespace Menus
{
OnlineJoinFriendsMenu::OnlineJoinFriendsMenu() : MenuState("OnlineJoinFriendsMenu") {}
} // namespace Menus
