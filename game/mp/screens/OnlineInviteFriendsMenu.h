#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The invite-friends screen of the multiplayer in-game menu, registered as "OnlineInviteFriendsMenu".
class OnlineInviteFriendsMenu : public MenuState
{
public:
    OnlineInviteFriendsMenu();
};
} // namespace Menus
