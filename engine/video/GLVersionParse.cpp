/*
 * Turns the version and extension texts a GL driver reports into numbers and flags that can be
 * compared cheaply. The three parsers share no state and can be called in any order. Each accepts
 * a null text and leaves its outputs in a defined state, while malformed version texts yield 0 or
 * false.
 */
#include "engine/video/GLVersionParse.h"

#include <cstdio>
#include <cstring>

namespace vitrel
{
namespace video
{
namespace detail
{

std::uint32_t parseGLVersion(const char* text)
{
    if (!text)
        return 0;
    while (*text && (*text < '0' || *text > '9'))
        ++text;
    unsigned major = 0, minor = 0;
    // Both numbers must convert, so a lone "3" yields 0; "OpenGL ES 3.2" is scanned from the 3 and
    // gives 3 * 100 + 2 = 302.
    if (std::sscanf(text, "%u.%u", &major, &minor) != 2)
        return 0;
    return major * 100u + minor;
}

bool parseGLSLVersion(const char* text, std::uint32_t& number, core::stringc& token)
{
    number = 0;
    token.clear();
    if (!text)
        return false;
    const char* dot = std::strchr(text, '.');
    if (!dot || dot == text)
        return false;
    const char* end = std::strchr(dot, ' ');
    token.assign(dot - 1, end ? end : dot + std::strlen(dot));

    // Decimal arithmetic on the digits, so that "3.20" is not read as 3.2000000000000002.
    const char* p = token.c_str();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    std::uint32_t integer = 0;
    while (*p >= '0' && *p <= '9')
        integer = integer * 10u + static_cast<std::uint32_t>(*p++ - '0');
    std::uint32_t tenths = 0;
    if (*p == '.')
    {
        ++p;
        if (*p >= '0' && *p <= '9')
            tenths = static_cast<std::uint32_t>(*p++ - '0');
        bool rest = false;
        // Digits after the first only decide the rounding: "1.05" has tenths 0 and a nonzero rest,
        // so it becomes 101.
        while (*p >= '0' && *p <= '9')
            rest |= *p++ != '0';
        if (rest)
            ++tenths; // rounded up
    }
    if (negative)
        return false; // below any GLSL version
    number = integer * 100u + tenths;
    return true;
}

void parseExtensionString(const char* text, const char* const* names, std::size_t nameCount,
                          std::vector<bool>& set, std::vector<core::stringc>& listed)
{
    set.assign(nameCount, false);
    if (!text)
        return;
    const char* p = text;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (end != p)
        {
            const std::size_t length = static_cast<std::size_t>(end - p);
            listed.emplace_back(p, length);
            // Comparing lengths first keeps a name from matching a longer one that merely begins
            // with it; null table entries are skipped.
            for (std::size_t i = 0; i < nameCount; ++i)
                if (names[i] && std::strlen(names[i]) == length && std::memcmp(names[i], p, length) == 0)
                {
                    set[i] = true;
                    break;
                }
        }
        p = *end ? end + 1 : end;
    }
}

} // namespace detail
} // namespace video
} // namespace vitrel
