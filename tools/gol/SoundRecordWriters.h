#pragma once

// Writes the records of the game sound's components in the object-template encoding: enemy sounds
// (46), sound portal (49) and footstep sounds (52). Header-only, over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

/// A voice group and whether talk lines duck the music (the flag as one byte).
inline GolBytes EnemySoundsRecord(std::int32_t soundGroup, std::uint8_t duckMusic)
{
    GolBytes record;
    record.Int(soundGroup).Byte(duckMusic);
    return record;
}

/// Pairs of (music label, interactive-music state) set when the player crosses from the front,
/// then from the back.
struct SoundPortalRecord
{
    std::vector<std::pair<std::string, std::string>> front;
    std::vector<std::pair<std::string, std::string>> back;

    GolBytes Write() const
    {
        GolBytes record;
        for (const auto* list : {&front, &back})
        {
            record.Count(static_cast<std::int32_t>(list->size()));
            for (const auto& pair : *list)
                record.Str(pair.first).Str(pair.second);
        }
        return record;
    }
};

/// A step interval in ms and step labels by surface, entries in the order added.
struct FootstepRecord
{
    std::int32_t stepIntervalMs = 0;
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> surfaces;

    GolBytes Write() const
    {
        GolBytes record;
        record.Int(stepIntervalMs).Count(static_cast<std::int32_t>(surfaces.size()));
        for (const auto& entry : surfaces)
        {
            record.Int(entry.first).Count(static_cast<std::int32_t>(entry.second.size()));
            for (const std::string& label : entry.second)
                record.Str(label);
        }
        return record;
    }
};

} // namespace testsupport
