#pragma once

// Records of the level's trigger-like objects, as per-instance data of their components: the
// volume trigger (5), the spot trigger (6), the player objective (8), the highway (10), the
// jump zone (60) and the jump list (24).

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvc
{

/// The volume trigger's record.
struct TriggerRecord
{
    std::int32_t objectId = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    /// Handler runs before the trigger disables its object; 0 or less never.
    std::int32_t actionCount = 0;
    bool enabled = true;
    /// Lua source defining "Obj<id>_OnEnter" and the other handlers.
    std::string script;
    /// The watched object; negative: the player.
    std::int32_t trackedId = -1;
};
GolBytes TriggerRecordBytes(const TriggerRecord& record);

/// The spot trigger's record: an unused value, the fire count and the Lua source.
GolBytes SpotTriggerRecordBytes(std::int32_t fireCount, const std::string& script, std::int32_t unused = 0);

/// The player objective's record: current at start, the next objective's id (0 or less none) and
/// the radius.
GolBytes PlayerObjectiveRecordBytes(bool currentAtStart, std::int32_t nextObjectiveId, float radius);

/// The jump zone's record: a byte the game does not read and the number of jumps through the zone
/// shown with the dramatic camera.
GolBytes JumpZoneRecordBytes(std::int32_t cinematicJumps, bool unused = false);

/// One jump of an animated object's jump list.
struct JumpEntry
{
    std::string animation;
    float launchAngle = 0.0f;
    float speed = 1.0f;
};
/// The jump list's record: the count, then each jump's clip name, launch angle and speed.
/// `countDelta` is added to the written count, to write a wrong count on purpose.
GolBytes JumpRecordBytes(const std::vector<JumpEntry>& jumps, std::int32_t countDelta = 0);

/// One segment type of a highway: its scene file and instance count.
struct HighwaySegment
{
    std::string sceneFile;
    std::int32_t instances = 1;
};
/// The highway's record.
struct HighwayRecord
{
    std::vector<HighwaySegment> segments;
    /// 1-based segment numbers separated by spaces, commas and semicolons.
    std::string road;
    float speed = 100.0f;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    /// Added to the written segment count, to write a wrong count on purpose.
    std::int32_t countDelta = 0;
};
GolBytes HighwayRecordBytes(const HighwayRecord& record);

} // namespace lvc
