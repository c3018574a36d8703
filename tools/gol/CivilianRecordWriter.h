#pragma once

// Writes civilian AI component records (component 44) in the object-template encoding.
// Header-only, over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <string>

namespace testsupport
{

struct CivilianRecord
{
    /// The automaton the civilian runs (its file is "<name>.graphml").
    std::string automatNames;

    GolBytes Write() const
    {
        GolBytes out;
        out.Str(automatNames);
        return out;
    }
};

} // namespace testsupport
