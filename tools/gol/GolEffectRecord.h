#pragma once

// The effect component's record (component 71) as object templates and level objects store it.

#include "tools/gol/GolWriter.h"

namespace testsupport
{

/// Effect name, attach object id, attach node name and the start-visible byte.
inline GolBytes GolEffectRecord(const std::string& effectName, std::int32_t attachObject = 0,
                                const std::string& attachNode = "", std::uint8_t startVisible = 1)
{
    GolBytes record;
    record.Str(effectName).Int(attachObject).Str(attachNode).Byte(startVisible);
    return record;
}

} // namespace testsupport
