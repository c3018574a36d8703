#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// One button clip of the in-game movie at its place, movie pixels.
struct ManagerButtonClip
{
    const char* name;
    int x;
    int y;
};

/// The widget clip names of the main-menu movie (each once, in first-use order of the widget table).
const std::vector<std::string>& mainMenuWidgetClips();
/// The widget clip names of the in-game movie.
const std::vector<std::string>& hudWidgetClips();
/// The initial-position button clips of the in-game movie and where they stand on a 1024 × 600 movie.
const std::vector<ManagerButtonClip>& hudButtonClips();

/// The movies the Flash manager loads, of `width` × `height` movie pixels at 30 frames a second:
/// the registration clip ("mc_logo" or "HUD_dummy", labels "show" and "hide"), every widget clip
/// (a 10 × 10 square; labels "fade_in" and "fade_out", three frames each, ending stopped), a text
/// field "txt_field" ("Hello") and a looping clip "mc_spinner" (label "spin", which jumps back
/// to itself). The in-game movie also holds the button clips of `hudButtonClips` (scaled from 1024
/// × 600 to the movie's size), the objective field "txt_objective" ("Reach the roof") above them,
/// and "widgetHUD" is a green `width` / 2 × `height` rectangle at the origin.
std::vector<std::uint8_t> buildMainMenuMovie(int width = 1024, int height = 600);
std::vector<std::uint8_t> buildHudMovie(int width = 1024, int height = 600);

} // namespace testsupport
