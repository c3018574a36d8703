/*
 * Writes the static fields that tell the next summary screen which kind of game has just ended.
 */
#include "game/ui/ingame/SummaryKind.h"

namespace Menus
{
void MakeSingleplayerSummary()
{
    SummaryKind::s_bIsSingleplayerGame = true;
}

void MakeMultiplayerSummary(int map, bool online)
{
    SummaryKind::s_bIsSingleplayerGame = false;
    SummaryKind::s_bIsOnlineGame = online;
    SummaryKind::s_nMultiplayerLevel = map;
}
} // namespace Menus
