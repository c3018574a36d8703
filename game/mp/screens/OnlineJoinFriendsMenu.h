#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The join-a-friend screen, registered as "OnlineJoinFriendsMenu".
class OnlineJoinFriendsMenu : public MenuState
{
public:
    OnlineJoinFriendsMenu();
};
} // namespace Menus
