#pragma once

// The demo set's multiplayer map: the campaign's two rooms with the door taken out and one team's
// spawn points in each room.

#include "tools/lvc/LvcWriter.h"

#include <cstdint>

namespace demodata
{

/// The map the create screen offers first, under the file name the multiplayer level table gives
/// it, and its loading picture (asked for as "loadingMP02.tga", served from the PowerVR file of
/// that name). Its string pack, "PoorUrban", is the campaign's second level's: the map shows none
/// of its texts.
constexpr const char* kMultiplayerLevelFile = "MP_03_pu_mission.lvc";
constexpr const char* kMultiplayerLoadingPicture = "loadingMP02.pvr";

/// Six spawn points a team: team 1's (the cops') in room A, facing the doorway, ids
/// `kFirstCopsSpawnPoint` on; team 2's in the yard, facing back, ids `kFirstGangSpawnPoint` on.
constexpr int kTeamSpawnPoints = 6;
constexpr std::int32_t kFirstCopsSpawnPoint = 110;
constexpr std::int32_t kFirstGangSpawnPoint = 120;

/// The map's level file.
lvc::LvcWriter MultiplayerLevel();

} // namespace demodata
