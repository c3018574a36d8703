#pragma once

#include "engine/core/SAllocator.h"

#include <string>

namespace vitrel
{
namespace core
{

/// The engine's 8-bit string.
using stringc = std::basic_string<char, std::char_traits<char>, SAllocator<char, 0>>;
/// The engine's wide string; wide characters are 32 bits.
using stringw = std::basic_string<wchar_t, std::char_traits<wchar_t>, SAllocator<wchar_t, 0>>;

static_assert(sizeof(wchar_t) == 4, "the engine's wide characters are 32 bits");

/// Widens each byte to one wide character, the byte taken as a signed 8-bit value (0xE9 becomes
/// 0xFFFFFFE9); no multi-byte decoding. A null pointer gives the empty string.
stringw stringc2stringw(const char* text);
stringw stringc2stringw(const stringc& text);

/// Narrows each wide character to its low 8 bits, so a widened byte comes back unchanged.
/// A null pointer gives the empty string.
stringc stringw2stringc(const wchar_t* text);
stringc stringw2stringc(const stringw& text);

/// The same narrowing as `stringw2stringc`, under the name the XML reader uses.
stringc string2stringc(const wchar_t* text);

/// `length` characters, each drawn with the C library's `rand()` modulo 62 from the digits, the
/// capital and the small letters (in that order); names that need only differ from each other.
stringc randomString(unsigned length);

} // namespace core
} // namespace vitrel
