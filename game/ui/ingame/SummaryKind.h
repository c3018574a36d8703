#pragma once

namespace Menus
{
/// Which debriefing the summary screen ("IgmSummaryScreen") shows next: the end of a single-player
/// level or of a multiplayer match. Set before the screen is pushed, by the level's end and the
/// multiplayer in-game menu, which sit below the screen's library. Main thread only.
struct SummaryKind
{
    /// True initially and whenever the summary screen is constructed.
    inline static bool s_bIsSingleplayerGame = true;
    inline static bool s_bIsOnlineGame = true;
    /// The match's map index.
    inline static int s_nMultiplayerLevel = 0;
};

/// The next summary is that of a single-player level.
void MakeSingleplayerSummary();
/// The next summary is that of a multiplayer match on map `map`, played online or not.
void MakeMultiplayerSummary(int map, bool online);
} // namespace Menus
