#include "game/mp/screens/OnlineInviteFriendsMenu.h"

namespace Menus
{
OnlineInviteFriendsMenu::OnlineInviteFriendsMenu() : MenuState("OnlineInviteFriendsMenu") {}
} // namespace Menus
