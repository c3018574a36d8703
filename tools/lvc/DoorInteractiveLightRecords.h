#pragma once

// Records of the door (component 43), interactive (42), light (15) and lens-flare (40)
// components, as an object's level record or the object library carries them.

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvc
{

struct DoorRecord
{
    std::int32_t portalId = 0;
    std::string openClipSide;
    std::string closeClipSide;
    std::string openClip;
    std::string closeClip;
    bool opened = false;
    bool locked = false;
    bool enabled = true;
    bool autoClosed = false;
    std::string openSound;
    std::string closeSound;
    /// Object ids of the two linked collision objects; −1 for none.
    std::int32_t linkA = -1;
    std::int32_t linkB = -1;
};

struct InteractiveRecord
{
    bool enabled = true;
    float areaHeight = 0.0f;
    float areaHalfWidth = 0.0f;
    float promptDistance = 0.0f;
    /// Degrees; 0 or less: any facing.
    float allowedAngle = 0.0f;
    std::string luaSource;
    /// 3 icon scene, 2 HUD button.
    std::int32_t kind = 0;
    std::string iconScene;
};

struct LightRecord
{
    std::int32_t unused = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool flag = false;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

struct FlareBillboard
{
    std::string texture;
    bool flag = false;
    float size = 0.0f;
    float position = 0.0f;
};

struct LensFlareRecord
{
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float distance = 0.0f;
    float scale = 0.0f;
    std::vector<FlareBillboard> billboards;
};

GolBytes DoorRecordBytes(const DoorRecord& door);
GolBytes InteractiveRecordBytes(const InteractiveRecord& interactive);
GolBytes LightRecordBytes(const LightRecord& light);
/// `countDelta` is added to the billboard count written, to write a wrong count on purpose.
GolBytes LensFlareRecordBytes(const LensFlareRecord& flare, std::int32_t countDelta = 0);

} // namespace lvc
