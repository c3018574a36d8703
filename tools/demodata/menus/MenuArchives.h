#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// The menus area of the demo data set: string packs, effects, menu, HUD and loading movies.
namespace demodata::menus
{

/// The languages the string packs are written in: the file suffixes the game reads
/// ("<pack><suffix>.bin"/".off").
const std::vector<std::string>& Languages();

/// One string of a pack: its id, symbolic name and text per language (in `Languages` order).
struct SPackString
{
    int id = 0;
    std::string name;
    std::vector<std::string> texts;
};

/// Reads a string list: one string a line, "id|NAME|text per language" separated by '|', '#'
/// lines and blank lines skipped. Ids run from 0 to 32766, each once, names are unique and not
/// empty. False, with the file and line in `error`, for anything else.
bool ParseStringList(const std::string& content, const std::string& fileName,
                     std::vector<SPackString>& strings, std::string& error);

/// The files of one string pack, by file name: per language its texts ("<pack><suffix>.bin" and
/// ".off"), then the voice names and the name map shared by all languages. Ids left out of
/// `strings` get the name "STR_<id>" and no text, so every id keeps its place.
bool BuildStringPack(const std::string& pack, const std::vector<SPackString>& strings,
                     std::map<std::string, std::string>& files, std::string& error);

/// Writes "strings.qva": the main pack "MAIN" and the packs of the campaign's two levels.
bool WriteStringsArchive(const std::string& dataDir);
/// Writes "effects.qva": the game's effect databases and their shader files.
bool WriteEffectsArchive(const std::string& dataDir);
/// Writes "menu_hud.qva": the main-menu and in-game movies, the loading movies and the fonts.
bool WriteMenuHudArchive(const std::string& dataDir);

/// The finger-trace spot ("spot.tga" to the game): a 32 × 32 white dot fading to its edge, as an
/// uncompressed PowerVR texture.
std::vector<std::uint8_t> BuildSpotTexture();
/// The online screens' player picture ("avatar.tga" to the game): 64 × 64, a silhouette.
std::vector<std::uint8_t> BuildAvatarTexture();

/// The name of the demo level's string pack (its row in the level table).
extern const char* const kLevelPack;
/// The name of the campaign's second level's string pack.
extern const char* const kSecondLevelPack;

} // namespace demodata::menus
