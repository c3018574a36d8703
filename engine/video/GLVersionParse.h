#pragma once

#include "engine/core/vitrelString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{
namespace detail
{

/// Major x 100 + minor of a `GL_VERSION` text, read as "%u.%u" from its first decimal digit; 0
/// for a null text or one without a version.
std::uint32_t parseGLVersion(const char* text);

/// The GLSL version of a `GL_SHADING_LANGUAGE_VERSION` text: the token runs from the character
/// before the first '.' to the next blank after it; the number is integer part x 100 + the
/// fraction x 10 rounded up ("1.00" gives 100, "3.20" gives 302). False (number 0) for a null
/// text, a text without a '.' after its first character, or a token that is not a number.
bool parseGLSLVersion(const char* text, std::uint32_t& number, core::stringc& token);

/// Splits an extension string at blanks (the last name counts with or without a blank after it)
/// and, for each name, sets `set[i]` for the first entry i of `names` (`nameCount` entries) equal
/// to it byte for byte. Every name found, known or not, is appended to `listed` in order. A null
/// text sets nothing. `set` is resized to `nameCount` and cleared first.
void parseExtensionString(const char* text, const char* const* names, std::size_t nameCount,
                          std::vector<bool>& set, std::vector<core::stringc>& listed);

} // namespace detail
} // namespace video
} // namespace vitrel
