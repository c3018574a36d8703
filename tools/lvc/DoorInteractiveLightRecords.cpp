/*
 * Turns door, interactive, light and lens-flare structs into the body bytes of their records. Each
 * function appends the fields to a fresh GolBytes, so the order of the calls is the layout and
 * need not follow what a reader of the struct expects. The functions share no state and leave
 * framing with type and size to whoever takes the bytes.
 */
#include "tools/lvc/DoorInteractiveLightRecords.h"

namespace lvc
{

GolBytes DoorRecordBytes(const DoorRecord& door)
{
    GolBytes bytes;
    // RoomLibrary spells out this same field sequence by hand for its door, so a change here has
    // to be made there too.
    bytes.Int(door.portalId)
        .Str(door.openClipSide)
        .Str(door.closeClipSide)
        .Str(door.openClip)
        .Str(door.closeClip)
        .Flag(door.opened)
        .Flag(door.locked)
        .Flag(door.enabled)
        .Flag(door.autoClosed)
        .Str(door.openSound)
        .Str(door.closeSound)
        .Int(door.linkA)
        .Int(door.linkB);
    return bytes;
}

GolBytes InteractiveRecordBytes(const InteractiveRecord& interactive)
{
    GolBytes bytes;
    bytes.Flag(interactive.enabled)
        .Float(interactive.areaHeight)
        .Float(interactive.areaHalfWidth)
        .Float(interactive.promptDistance)
        .Float(interactive.allowedAngle)
        .Str(interactive.luaSource)
        .Int(interactive.kind)
        .Str(interactive.iconScene);
    return bytes;
}

GolBytes LightRecordBytes(const LightRecord& light)
{
    GolBytes bytes;
    bytes.Int(light.unused)
        .Byte(light.red)
        .Byte(light.green)
        .Byte(light.blue)
        .Byte(light.alpha)
        .Flag(light.flag)
        .Float(light.nearDistance)
        .Float(light.farDistance);
    return bytes;
}

GolBytes LensFlareRecordBytes(const LensFlareRecord& flare, std::int32_t countDelta)
{
    GolBytes bytes;
    bytes.Float(flare.azimuth).Float(flare.elevation).Float(flare.distance).Float(flare.scale);
    // The delta changes the number alone: two billboards with a delta of 1 write 3, followed by
    // two entries.
    bytes.Int(static_cast<std::int32_t>(flare.billboards.size()) + countDelta);
    for (const FlareBillboard& billboard : flare.billboards)
        bytes.Str(billboard.texture).Flag(billboard.flag).Float(billboard.size).Float(billboard.position);
    return bytes;
}

} // namespace lvc
