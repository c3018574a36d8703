#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

/// The number of names in a null-ended name table.
std::uint32_t getStringCount(const char* const* table);

/// The value for an enumeration index read from text (−1 when the name was not found): the index
/// when it names an entry of `table`, else `fallback`, so that an unknown name can never later
/// index the table out of range.
std::uint32_t clampEnumIndex(int index, const char* const* table, std::uint32_t fallback);

} // namespace video
} // namespace vitrel
