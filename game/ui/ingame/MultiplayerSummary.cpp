/*
 * Keeps the map and online flag of one multiplayer summary until they are taken, which works once;
 * a newer mark replaces an older one.
 */
#include "game/ui/ingame/MultiplayerSummary.h"

namespace
{
bool s_pending = false;
int s_map = -1;
bool s_online = false;
} // namespace

namespace Menus
{
void MakeMultiplayerSummary(int map, bool online)
{
    s_pending = true;
    s_map = map;
    s_online = online;
}

bool TakeMultiplayerSummary(int& map, bool& online)
{
    // The caller's variables are left untouched in this case.
    if (!s_pending)
        return false;
    map = s_map;
    online = s_online;
    s_pending = false;
    return true;
}
} // namespace Menus
