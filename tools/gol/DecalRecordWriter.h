#pragma once

// Writes decal component records (component 31) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>

namespace testsupport
{

struct DecalRecord
{
    float startScale = 0.0f;
    float targetScaleMin = 0.0f;
    float targetScaleMax = 0.0f;
    /// Ms.
    std::int32_t growTimeMin = 0;
    std::int32_t growTimeMax = 0;

    GolBytes Write() const
    {
        GolBytes out;
        out.Float(startScale).Float(targetScaleMin).Float(targetScaleMax).Int(growTimeMin).Int(growTimeMax);
        return out;
    }
};

} // namespace testsupport
