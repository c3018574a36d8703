#include "game/mp/screens/OnlinePaging.h"

#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"

#include <cstdio>

namespace Menus
{
namespace OnlinePaging
{
std::string JoinPlayerText()
{
    int experience = 0;
    if (ZentraManager::Singleton)
        if (const ZentraLeaderBoard* board = ZentraManager::Singleton->GetLeaderBoard())
            experience = board->getCurrentPlayerLeaderboardXP();
    char text[20] = {};
    std::snprintf(text, sizeof(text), "%d|%d|%d", 0, 0, experience);
    return text;
}
} // namespace OnlinePaging
} // namespace Menus
