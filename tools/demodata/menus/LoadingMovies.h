#pragma once

#include "tools/swf/SwfFontWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demodata::menus
{

/// The texture name the level loading movie exports its picture under; the game replaces it with
/// the level's loading picture.
extern const char* const kLoadingPictureExport;
/// Size in pixels of the loading picture the movie shows.
constexpr int kLoadingPictureWidth = 256;
constexpr int kLoadingPictureHeight = 128;

/// The loading movies (1024 × 600 at 30 frames a second) by file name, their texts in `font`:
/// "mm_loading_1024.swf" and "mm_loading_android.swf" (start-up and the main menu's loading),
/// "ingame_loading_1024.swf" (logo stages and in-level reloads) and "loading_1024.swf" (a level's
/// loading: picture, title, situation, objective, progress and continue texts, the match texts).
std::map<std::string, std::vector<std::uint8_t>> BuildLoadingMovies(const testsupport::SwfFont& font);

/// The loading picture of the campaign's level `level` (1 or 2): a `kLoadingPictureWidth` ×
/// `kLoadingPictureHeight` RGBA image drawn in code, as an uncompressed PowerVR texture: a skyline
/// against a dusk sky (1) or a night sky (2).
std::vector<std::uint8_t> BuildLoadingPicture(int level = 1);

} // namespace demodata::menus
