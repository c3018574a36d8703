#pragma once

#include "tools/gol/GolWriter.h"

#include <string>
#include <vector>

/// The demo data set: every archive the game mounts at start-up and the intro, written from the
/// inputs under tools/demodata/inputs/ and from geometry, textures, movies and sounds made in code.
/// Each area writes its own archives into `dataDir` (the run folder's "app/native/data/") and
/// returns false, with a logged line, when it could not.
namespace demodata
{

/// The path of `relative` below the committed inputs folder tools/demodata/inputs/.
inline std::string InputPath(const std::string& relative)
{
    return std::string(DEMODATA_INPUT_DIR) + "/" + relative;
}

/// Every area's archives, in the order the command writes them; false when one area failed (the
/// others are still written).
bool WriteAll(const std::string& dataDir);

/// "strings.qva", "effects.qva" and "menu_hud.qva": string packs, fonts, the menu, HUD and
/// loading movies.
bool WriteMenus(const std::string& dataDir);
/// The location archives and "levels.qva": the demo level and the main menu's background level.
bool WriteLevel(const std::string& dataDir);
/// The object templates of the things the demo level places with records of its own (door,
/// collision, scenery, barrel, triggers, objective, lights), for the object library.
std::vector<testsupport::GolTemplate> LevelTemplates();
/// "actors.qva", "weapons.qva", "entities.qva" and "automat.qva": characters, weapons, object
/// templates and behaviour automata.
bool WriteActors(const std::string& dataDir);
/// "sounds_hi.qvza", "effects.bin", "particlesystems.qva" and the intro "quillori.m4v".
bool WriteSound(const std::string& dataDir);

} // namespace demodata
