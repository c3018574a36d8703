#pragma once

// The object template library ("gol.bin") of the demo set: the player, its camera and controls,
// the AI controller, the weapons and their bullet, the soldiers, the civilian and the pickups, with
// the templates of the objects the level places with records of their own (the level's area
// makes those).

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <vector>

namespace demodata
{

/// Every template of the library, in ascending id.
std::vector<testsupport::GolTemplate> ObjectTemplates();

/// The library's bytes.
std::vector<std::uint8_t> ObjectLibrary();

} // namespace demodata
