#pragma once

// The level files of the demo data set and the archives that hold them.

#include "tools/lvc/LvcWriter.h"

#include <string>

namespace demodata
{

/// The Lua sources of the demo level's two triggers.
struct MissionScripts
{
    /// The hint trigger by the door: checkpoint, hint, objective.
    std::string hint;
    /// The exit trigger in the yard: ends the mission.
    std::string exit;
};

/// "fpp_mission_01.lvc": two rooms joined by a door, as DemoLevelLayout.h plans them.
lvc::LvcWriter MissionLevel(const MissionScripts& scripts);
/// "main_menu.lvc": the room the main menu shows behind its screens.
lvc::LvcWriter MenuLevel();

} // namespace demodata
