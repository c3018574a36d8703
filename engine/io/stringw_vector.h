#pragma once

#include "engine/core/vitrelString.h"

#include <vector>

namespace vitrel
{
namespace core
{

/// A list of wide engine strings, as the XML writer and the string-array attributes take them.
typedef std::vector<stringw, SAllocator<stringw, 0>> stringw_vector;
/// A list of narrow engine strings (enumeration literals).
typedef std::vector<stringc, SAllocator<stringc, 0>> stringc_vector;

} // namespace core
} // namespace vitrel
