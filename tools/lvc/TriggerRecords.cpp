/*
 * Serialises the records of trigger-like objects into plain byte sequences for use as per-instance
 * component data. The order of the chained calls is the record layout, with no field names or tags
 * written, so reordering calls changes the format.
 */
#include "tools/lvc/TriggerRecords.h"

namespace lvc
{

GolBytes TriggerRecordBytes(const TriggerRecord& record)
{
    return GolBytes()
        .Int(record.objectId)
        .Vec3(record.position[0], record.position[1], record.position[2])
        .Vec3(record.scale[0], record.scale[1], record.scale[2])
        .Int(record.actionCount)
        .Flag(record.enabled)
        .Str(record.script)
        .Int(record.trackedId);
}

GolBytes SpotTriggerRecordBytes(std::int32_t fireCount, const std::string& script, std::int32_t unused)
{
    // The unused value is written first although it is the last parameter.
    return GolBytes().Int(unused).Int(fireCount).Str(script);
}

GolBytes JumpZoneRecordBytes(std::int32_t cinematicJumps, bool unused)
{
    return GolBytes().Flag(unused).Int(cinematicJumps);
}

GolBytes JumpRecordBytes(const std::vector<JumpEntry>& jumps, std::int32_t countDelta)
{
    GolBytes bytes;
    // A nonzero `countDelta` makes the count disagree with the entries: two jumps with a delta of
    // 1 write 3, yet two entries follow.
    bytes.Int(static_cast<std::int32_t>(jumps.size()) + countDelta);
    for (const JumpEntry& jump : jumps)
        bytes.Str(jump.animation).Float(jump.launchAngle).Float(jump.speed);
    return bytes;
}

GolBytes PlayerObjectiveRecordBytes(bool currentAtStart, std::int32_t nextObjectiveId, float radius)
{
    return GolBytes().Flag(currentAtStart).Int(nextObjectiveId).Float(radius);
}

GolBytes HighwayRecordBytes(const HighwayRecord& record)
{
    GolBytes bytes;
    // The delta changes the count alone; every segment is still written, followed by the road,
    // speed and offset.
    bytes.Int(static_cast<std::int32_t>(record.segments.size()) + record.countDelta);
    for (const HighwaySegment& segment : record.segments)
        bytes.Str(segment.sceneFile).Int(segment.instances);
    bytes.Str(record.road).Float(record.speed).Vec3(record.offset[0], record.offset[1], record.offset[2]);
    return bytes;
}

} // namespace lvc
