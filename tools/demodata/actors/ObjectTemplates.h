#pragma once

// The object template library ("gol.bin") of the demo set: the player, its camera and controls,
// the AI controller, the weapons and their bullet, the soldiers and the civilian, and the level's
// own objects (door, collision, scenery, barrel, pickups, exit trigger and objective, light).

#include "tests/support/gol/GolWriter.h"

#include <cstdint>
#include <vector>

namespace demodata
{

/// Every template of the library, in ascending id.
std::vector<testsupport::GolTemplate> ObjectTemplates();

/// The library's bytes.
std::vector<std::uint8_t> ObjectLibrary();

} // namespace demodata
