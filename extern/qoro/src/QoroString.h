#pragma once

#include "extern/qoro/src/SAllocator.h"

#include <string>

namespace qoro
{

/// The engine's string: characters allocated through the engine's hooks.
typedef std::basic_string<char, std::char_traits<char>, SAllocator<char>> QoroString;

} // namespace qoro
