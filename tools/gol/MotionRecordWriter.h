#pragma once

// Writes motion records (component 19) in the object-template encoding. Header-only, over
// `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <string>

namespace testsupport
{

/// A name and seven (clip, speed) entries, all empty with speed 1: no forward jump.
inline GolBytes MotionRecord()
{
    GolBytes record;
    record.Str("");
    for (int i = 0; i < 7; ++i)
        record.Str("").Float(1.0f);
    return record;
}

} // namespace testsupport
