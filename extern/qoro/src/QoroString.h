#pragma once

#include "extern/qoro/src/SAllocator.h"

#include <cstring>
#include <string>

namespace qoro
{

/// The engine's string: characters allocated through the engine's hooks.
typedef std::basic_string<char, std::char_traits<char>, SAllocator<char>> QoroString;

/// Byte-wise order over the common length; on equal prefixes the shorter text first. Case-sensitive.
struct StringCompare
{
    bool operator()(const QoroString& a, const QoroString& b) const
    {
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        const int c = std::memcmp(a.data(), b.data(), common);
        return c != 0 ? c < 0 : a.size() < b.size();
    }
};

/// The archive readers' name order: the same comparison.
using StringComp = StringCompare;

} // namespace qoro
