#pragma once

// Writes built-in cover records (component 76): a count, then one entry per cover point in the
// object-template encoding. Header-only, over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

struct CoverPointRecord
{
    /// Position in the carrying object's own space.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    /// Facing, degrees.
    float yaw = 0.0f;
    /// Two values the game reads and does not use.
    float spare1 = 0.0f;
    float spare2 = 0.0f;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    /// Half-width of the protected cone, radians.
    float angle = 0.0f;

    void WriteTo(GolBytes& out) const
    {
        out.Vec3(x, y, z).Float(yaw).Float(spare1).Float(spare2);
        out.Flag(flag1).Flag(flag2).Flag(flag3).Float(angle);
    }
};

struct CoverRecord
{
    std::vector<CoverPointRecord> points;

    GolBytes Write() const
    {
        GolBytes out;
        out.Count(static_cast<std::int32_t>(points.size()));
        for (const CoverPointRecord& point : points)
            point.WriteTo(out);
        return out;
    }
};

} // namespace testsupport
