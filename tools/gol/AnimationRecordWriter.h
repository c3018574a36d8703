#pragma once

// Writes the animation component records in the object-template encoding: the animated object's
// record (component 12), the NPC's animation files (13) and the player's (32). Header-only, over
// `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

/// One bone of a filter: its name and mask weight.
struct FilterNodeRecord
{
    std::string name;
    float weight = 0.0f;
};

struct AnimatedRecord
{
    std::string animationFile;
    std::string defaultClip;
    float defaultSpeed = 1.0f;
    bool defaultLoop = false;
    bool mixing = false;
    bool blending = false;
    /// Consecutive pairs form one filter set.
    std::vector<std::vector<FilterNodeRecord>> filters;
    std::uint8_t reserved = 0;
    bool updateCollision = false;
    bool interpolateKeys = true;

    GolBytes Write() const
    {
        GolBytes out;
        out.Str(animationFile)
            .Str(defaultClip)
            .Float(defaultSpeed)
            .Flag(defaultLoop)
            .Flag(mixing)
            .Flag(blending);
        out.Count(static_cast<std::int32_t>(filters.size()));
        for (const std::vector<FilterNodeRecord>& filter : filters)
        {
            out.Count(static_cast<std::int32_t>(filter.size()));
            for (const FilterNodeRecord& node : filter)
                out.Str(node.name).Float(node.weight);
        }
        out.Byte(reserved).Flag(updateCollision).Flag(interpolateKeys);
        return out;
    }
};

/// The NPC's animation library files.
struct NpcAnimatedRecord
{
    std::vector<std::string> files;

    GolBytes Write() const
    {
        GolBytes out;
        out.Count(static_cast<std::int32_t>(files.size()));
        for (const std::string& file : files)
            out.Str(file);
        return out;
    }
};

/// The player's animation library files, after a name the component does not read.
struct PlayerAnimationRecord
{
    std::string name;
    std::vector<std::string> files;

    GolBytes Write() const
    {
        GolBytes out;
        out.Str(name).Count(static_cast<std::int32_t>(files.size()));
        for (const std::string& file : files)
            out.Str(file);
        return out;
    }
};

} // namespace testsupport
