#pragma once

// Writes projectile component records (component 28) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

struct ProjectileRecord
{
    bool stationary = false;
    float damage = 0.0f;
    /// World units per second.
    std::int32_t speed = 0;
    std::int32_t launchOffset = 0;
    std::int32_t radius = 0;
    /// Thousandths of scale per second.
    std::int32_t growthRate = 0;
    std::string launchClip;
    std::string flightClip;
    float gravity = 0.0f;
    float homingRate = 0.0f;
    std::string deathEffect;
    std::vector<std::string> deathSounds;
    bool hasTrail = false;
    /// Kept by the reader, used by nothing.
    std::string spareName;
    std::string trailNode;
    /// Kept by the reader, used by nothing.
    float spareValue = 0.0f;

    GolBytes Write() const
    {
        GolBytes out;
        out.Flag(stationary).Float(damage).Int(speed).Int(launchOffset).Int(radius).Int(growthRate);
        out.Str(launchClip).Str(flightClip).Float(gravity).Float(homingRate).Str(deathEffect);
        out.Count(static_cast<std::int32_t>(deathSounds.size()));
        for (const std::string& sound : deathSounds)
            out.Str(sound);
        out.Flag(hasTrail).Str(spareName).Str(trailNode).Float(spareValue);
        return out;
    }
};

} // namespace testsupport
