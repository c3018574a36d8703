#pragma once

// Writes awareness component records (component 21) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

namespace testsupport
{

struct AwarenessRecord
{
    float calmViewDistance = 0.0f;
    /// Degrees, full view angle.
    float calmFieldOfView = 0.0f;
    float alertViewDistance = 0.0f;
    /// Degrees, full view angle.
    float alertFieldOfView = 0.0f;
    float senseDistance = 0.0f;
    float attackRange = 0.0f;
    float meleeRange = 0.0f;
    /// Percent of the actor's height.
    float eyeHeightPercent = 0.0f;
    /// The ninth value, which the game does not use.
    float unused = 0.0f;

    GolBytes Write() const
    {
        GolBytes out;
        out.Float(calmViewDistance).Float(calmFieldOfView).Float(alertViewDistance).Float(alertFieldOfView);
        out.Float(senseDistance).Float(attackRange).Float(meleeRange).Float(eyeHeightPercent).Float(unused);
        return out;
    }
};

} // namespace testsupport
