#pragma once

// Writes health records (component 17) in the object-template encoding. Header-only, over
// `GolBytes`.

#include "tools/gol/GolWriter.h"

namespace testsupport
{

/// Maximum health, not immortal, an unused value, no hurt, extra or death clips, no materials.
inline GolBytes HealthRecord(float maxHealth)
{
    GolBytes record;
    record.Float(maxHealth).Flag(false).Int(0);
    record.Count(0).Count(0).Count(0);
    record.Str("").Str("").Str("").Str("");
    return record;
}

} // namespace testsupport
