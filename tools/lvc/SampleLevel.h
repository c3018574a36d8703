#pragma once

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <vector>

namespace lvc
{

/// Template ids of the sample object library.
constexpr std::int32_t kPlayerTemplate = 13580;
constexpr std::int32_t kCameraTemplate = 13535;
constexpr std::int32_t kAIControllerTemplate = 13502;
constexpr std::int32_t kFloorTemplate = 20100;
/// Ids in the sample level.
constexpr std::int32_t kSampleZone = 1;
constexpr std::int32_t kSampleFloor = 10;
constexpr std::int32_t kSampleSpawnPoint = 100;

/// The player's settings record (component 33): name, three values, jump heights, two values, ten
/// values, three ints.
GolBytes PlayerRecordBytes();
/// The object library of the sample level ("gol.bin"): the player (with its player record), the
/// game camera, the AI controller's settings and a floor placed by the level.
std::vector<std::uint8_t> SampleLibrary();
/// The sample level: its properties, one zone holding a floor and the level-start spawn point.
LvcWriter SampleLevel();

} // namespace lvc
