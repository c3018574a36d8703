#pragma once

#include "engine/os/Randomizer.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

/// A draw as a float, its remainder by `range`: the shapes' random offsets. A range of 0 gives
/// 0 (a remainder by zero has no value), the draw still taken so the sequence stays.
inline float drawWithin(float range)
{
    const float r = static_cast<float>(os::Randomizer::rand());
    return range == 0 ? 0.0f : std::fmod(r, range);
}

/// A draw reduced to whole steps below `steps`.
inline std::uint32_t drawBelow(std::uint32_t steps)
{
    return static_cast<std::uint32_t>(os::Randomizer::rand()) % steps;
}

} // namespace scene
} // namespace vitrel
