#pragma once

#include "tests/support/gol/GolWriter.h"

#include <string>
#include <vector>

/// The demo data set: every archive the game mounts at start-up and the intro, written from the
/// inputs under tools/demodata/inputs/ and from geometry, textures, movies and sounds made in code.
/// Each area writes its own archives into `dataDir` (the run folder's "app/native/data/") and
/// returns false, with a logged line, when it could not.
namespace demodata
{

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
