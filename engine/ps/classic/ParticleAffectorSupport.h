#pragma once

#include "engine/io/IAttributes.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// True when the attribute at `index` exists and is named exactly `name`: affectors read their
/// attributes by position.
bool isAttributeAt(io::IAttributes* in, int index, const char* name);

/// Moves an affector's clock `last` to `now`: false on the first call (which only starts it),
/// else true with the seconds between the calls in `seconds`.
bool advanceClock(std::uint32_t& last, std::uint32_t now, float& seconds);

/// A particle's variation chosen at birth: (draw mod ⌊variation × 100⌋) × 0.01, or 0 when that
/// modulus is below 1 (a variation under 0.01 would take a remainder by zero).
float drawParticleVariation(float variation);

} // namespace scene
} // namespace vitrel
