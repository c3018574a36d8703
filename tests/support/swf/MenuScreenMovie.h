#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// A small menu or HUD movie (1024 × 600) for tests of the menu screen base. On its root, in
/// screen pixels:
/// - the state clip `stateClip` ("mc_logo" or "HUD_dummy"), empty;
/// - the widget clips "widgetHUD", "widgetIGM" and "widgetMeassagebox" (HUD widget numbers 0, 1
///   and 2), each a 20 × 20 box with "fade_in" and "fade_out" labels (3 frames each);
/// - "btn_level01" at (300, 200): a 40 × 20 box with the child "level01_hitzone" at (10, 5), an
///   80 × 50 box, so the hit zone's rectangle relative to the button is (10, 5)-(90, 55);
/// - "btn_plain" at (600, 100): a 50 × 30 box;
/// - "btn_nozone" at (700, 300): a 30 × 30 box with no hit-zone clip anywhere;
/// - "knob" at (100, 300): a 20 × 40 box; "track" at (50, 310): a 300 × 10 box;
/// - "zone_big" at (50, 60): a 60 × 40 box;
/// - "txt_status": a text field at (0, 0); "mc_deco": a box at (900, 500);
/// - two of the main menu's global buttons: "btn_back" at (10, 550) and "btn_lok_options_first"
///   at (500, 500), drawn like "btn_plain".
/// Every button clip has the frames "activated", "disabled", "pressed" and "released".
std::vector<std::uint8_t> BuildMenuScreenMovie(const std::string& stateClip);

} // namespace testsupport
