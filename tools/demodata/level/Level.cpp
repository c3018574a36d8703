// The level area of the demo data set: "levels.qva" with the campaign's two levels and the main
// menu's level, and the location archives with their meshes.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demodata/level/LevelFiles.h"
#include "tools/demodata/level/LevelGeometry.h"
#include "tools/demodata/level/MultiplayerLevel.h"
#include "tools/qvapack/CQvaPacker.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace demodata
{

namespace
{

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

/// The whole of the input file `name` of this area; false (logged) when it cannot be read.
bool ReadInput(const std::string& name, std::string& text)
{
    const std::string path = InputPath("level/" + name);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in)
    {
        std::fprintf(stderr, "demodata: cannot read %s\n", path.c_str());
        return false;
    }
    text = content.str();
    return true;
}

bool Write(const CQvaPacker& packer, const std::string& dataDir, const char* name)
{
    std::string error;
    if (packer.writeFile(dataDir + "/" + name, error))
        return true;
    std::fprintf(stderr, "demodata: cannot write %s: %s\n", name, error.c_str());
    return false;
}

} // namespace

bool WriteLevel(const std::string& dataDir)
{
    MissionScripts scripts;
    if (!ReadInput("fpp_mission_01_start.lua", scripts.start) ||
        !ReadInput("fpp_mission_01_hint.lua", scripts.hint) ||
        !ReadInput("fpp_mission_01_exit.lua", scripts.exit))
        return false;

    CQvaPacker levels;
    levels.addFile(kMissionLevelFile, Text(MissionLevel(scripts).Write()));
    // The campaign goes on in the second level: the same plan and scripts in a dusk light.
    const int duskFog[3] = {90, 80, 110};
    levels.addFile(kSecondLevelFile, Text(MissionLevel(scripts, "pu_mission", duskFog).Write()));
    levels.addFile(kMenuLevelFile, Text(MenuLevel().Write()));
    levels.addFile(kMultiplayerLevelFile, Text(MultiplayerLevel().Write()));

    const float sky[4] = {0.40f, 0.60f, 0.90f, 1.0f};
    const float ground[4] = {0.35f, 0.33f, 0.30f, 1.0f};
    CQvaPacker mission;
    mission.addFile(kRoomAScene, Text(RoomScene(0)));
    mission.addFile(kRoomBScene, Text(RoomScene(1)));
    mission.addFile(kSkyScene, Text(SkyScene(sky, ground)));
    mission.addFile(kDoorScene, Text(DoorScene()));
    mission.addFile(kBarrelScene, Text(BarrelScene()));

    // The menu's sky is a dusk, darker than the level's.
    const float dusk[4] = {0.20f, 0.22f, 0.40f, 1.0f};
    CQvaPacker menu;
    menu.addFile(kMenuRoomScene, Text(MenuRoomScene()));
    menu.addFile(kMenuSkyScene, Text(SkyScene(dusk, ground)));

    bool ok = Write(levels, dataDir, kLevelsArchive);
    ok = Write(mission, dataDir, kMissionLocationArchive) && ok;
    return Write(menu, dataDir, kMenuLocationArchive) && ok;
}

} // namespace demodata
