#pragma once

// Writes bullet component records (component 26) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

struct BulletRecord
{
    std::string textureName;
    /// World units per second.
    std::int32_t speed = 0;
    std::int32_t bulletTimeSpeed = 0;
    std::int32_t tracerWidth = 0;
    std::int32_t tracerLength = 0;
    std::int32_t maxSurfaces = 0;
    /// Surface type values.
    std::vector<std::int32_t> passableTypes;
    std::int32_t unused1 = 0;
    /// Object template id; 0 or less: no explosion.
    std::int32_t explosionObject = 0;
    std::int32_t splashRadius = 0;
    float splashEdgeDamage = 0.0f;
    float splashCenterDamage = 0.0f;
    bool unused2 = false;

    GolBytes Write() const
    {
        GolBytes out;
        out.Str(textureName)
            .Int(speed)
            .Int(bulletTimeSpeed)
            .Int(tracerWidth)
            .Int(tracerLength)
            .Int(maxSurfaces);
        out.Int(static_cast<std::int32_t>(passableTypes.size()));
        for (std::int32_t type : passableTypes)
            out.Int(type);
        out.Int(unused1)
            .Int(explosionObject)
            .Int(splashRadius)
            .Float(splashEdgeDamage)
            .Float(splashCenterDamage);
        out.Flag(unused2);
        return out;
    }
};

} // namespace testsupport
