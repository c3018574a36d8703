#pragma once

// Writes potentially-visible-set files (".pvs"): the grid header, the key map, two unused words,
// the listed cell ids and their 8-byte entries, all little-endian. Count overrides damage the file
// on purpose for the loader's tests.

#include <cstdint>
#include <vector>

namespace lvc
{

struct PvsKey
{
    std::uint32_t value = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct PvsFile
{
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float stepX[3] = {1.0f, 0.0f, 0.0f};
    float stepY[3] = {0.0f, 1.0f, 0.0f};
    float stepZ[3] = {0.0f, 0.0f, 1.0f};
    std::uint32_t counts[3] = {1, 1, 1};
    std::vector<PvsKey> keys;
    /// Listed cells: ids (ascending in a sound file) and one value each.
    std::vector<std::uint32_t> cellIds;
    std::vector<std::uint32_t> cellValues;
    /// Written in place of the true counts when set (>= 0).
    std::int64_t keyCountOverride = -1;
    std::int64_t cellCountOverride = -1;
};

std::vector<std::uint8_t> WritePvs(const PvsFile& file);

} // namespace lvc
