#pragma once

// Writes targetable component records (component 18) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// One hit body: a capsule along its local Z axis, or a sphere when `length` is 0.
struct TargetableBodyRecord
{
    float length = 0.0f;
    float radius = 0.0f;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    /// Euler degrees.
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float mpDamageFactor = 1.0f;
    float spDamageFactor = 1.0f;
    std::string boneName;
    std::int32_t bodySet = 0;

    void WriteTo(GolBytes& out) const
    {
        out.Float(length).Float(radius);
        out.Vec3(offset[0], offset[1], offset[2]).Vec3(rotation[0], rotation[1], rotation[2]);
        out.Float(mpDamageFactor).Float(spDamageFactor).Str(boneName).Int(bodySet);
    }
};

struct TargetableRecord
{
    bool startEnabled = true;
    bool targetableForPlayer = true;
    bool friendly = false;
    bool nonHumanEnemy = false;
    bool useCollisionMesh = false;
    std::vector<TargetableBodyRecord> bodies;
    std::string deathBloodEffect;
    std::string deathBloodNode;
    std::string hitBloodEffect;

    GolBytes Write() const
    {
        GolBytes out;
        out.Flag(startEnabled)
            .Flag(targetableForPlayer)
            .Flag(friendly)
            .Flag(nonHumanEnemy)
            .Flag(useCollisionMesh);
        out.Count(static_cast<std::int32_t>(bodies.size()));
        for (const TargetableBodyRecord& body : bodies)
            body.WriteTo(out);
        out.Str(deathBloodEffect).Str(deathBloodNode).Str(hitBloodEffect);
        return out;
    }
};

} // namespace testsupport
