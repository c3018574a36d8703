#pragma once

namespace Menus
{
/// Marks the next summary screen ("IgmSummaryScreen") as the summary of a multiplayer match on
/// map `map`, played online or not.
void MakeMultiplayerSummary(int map, bool online);
/// Reads and clears the mark: true, with the map and the online flag, when the next summary is a
/// multiplayer one.
bool TakeMultiplayerSummary(int& map, bool& online);
} // namespace Menus
