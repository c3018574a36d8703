#pragma once

// The level files of the demo data set and the archives that hold them.

#include "tools/lvc/LvcWriter.h"

#include <string>

namespace demodata
{

/// The Lua sources of the demo level's spawn points and triggers.
struct MissionScripts
{
    /// The start and the checkpoint: the level's music.
    std::string start;
    /// The hint trigger by the door: checkpoint, hint, objective.
    std::string hint;
    /// The exit trigger in the yard: ends the mission.
    std::string exit;
};

/// A campaign level of the demo set: two rooms joined by a door, as DemoLevelLayout.h plans them,
/// with the level's `name` and its fog colour (red, green, blue). The campaign's levels share the
/// plan and the scripts and differ in their names, texts, loading pictures and light.
lvc::LvcWriter MissionLevel(const MissionScripts& scripts, const std::string& name = "fpp_mission_01",
                            const int fog[3] = nullptr);
/// "main_menu.lvc": the room the main menu shows behind its screens.
lvc::LvcWriter MenuLevel();

} // namespace demodata
