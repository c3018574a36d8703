#pragma once

#include "engine/collada/Arena.h"
#include "engine/collada/RelPtr.h"

#include <cstdint>
#include <cstring>

// Checked reads of loaded records: a reference is followed only when what it designates lies in a
// loaded image or block, so a damaged record cannot make a reader leave the image.

namespace vitrel
{
namespace res
{

/// Whether `count` elements of `T` from `ptr` lie in a loaded range; a null reference holds only
/// an empty array.
template <class T>
bool holds(const RelPtr<T>& ptr, std::uint64_t count, std::uint64_t elementBytes = sizeof(T))
{
    if (!ptr)
        return count == 0;
    // Counts are 32-bit and records small, so the product cannot overflow 64 bits.
    return Arena::Base && Arena::Instance().holds(ptr.raw(), count * elementBytes);
}

/// Whether the array's elements lie in a loaded range.
template <class T>
bool holds(const vector<T>& array)
{
    return holds(array.Data, array.Count);
}

/// The text of a string cell; "" for a null cell or one whose text does not end inside its range.
inline const char* text(const String& s)
{
    if (!s || !Arena::Base)
        return "";
    const std::uint64_t available = Arena::Instance().available(s.raw());
    if (available == 0 || !std::memchr(s.c_str(), 0, available))
        return "";
    return s.c_str();
}

/// The 32-bit count a count reference designates; 0 for a null or outside reference.
inline std::uint32_t countAt(const RelPtr<std::uint32_t>& ptr)
{
    return holds(ptr, 1) ? *ptr.get() : 0;
}

} // namespace res
} // namespace vitrel
