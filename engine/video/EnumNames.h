#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

/// The number of names in a null-ended name table.
std::uint32_t getStringCount(const char* const* table);

} // namespace video
} // namespace vitrel
