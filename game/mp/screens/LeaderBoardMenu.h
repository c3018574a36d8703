#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The online leaderboard, registered as "LeaderBoardMenu".
class LeaderBoardMenu : public MenuState
{
public:
    LeaderBoardMenu();
};
} // namespace Menus
