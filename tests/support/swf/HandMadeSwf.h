#pragma once

// Movies laid out byte by byte in a test, apart from the project's SWF writer, so that a reading
// shared by that writer and the runtime's loaders cannot hide a fault. Only the framing is built
// here (file header and tag headers); every tag body is spelled out by the test itself.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace hand_swf
{

using bytes = std::vector<std::uint8_t>;

inline void append(bytes& out, const bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

/// `parts` joined in order.
inline bytes join(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& p : parts)
    {
        append(out, p);
    }
    return out;
}

/// The characters of `text` and its terminating NUL.
inline bytes text(const char* s)
{
    bytes out;
    for (; *s != 0; ++s)
    {
        out.push_back(static_cast<std::uint8_t>(*s));
    }
    out.push_back(0);
    return out;
}

/// A tag: the short header (code << 6 | length, little-endian) for bodies under 63 bytes, else
/// the long one (code << 6 | 63, then the 32-bit length).
inline bytes tag(int code, const bytes& body)
{
    bytes out;
    const std::size_t n = body.size();
    if (n < 63)
    {
        const unsigned word = static_cast<unsigned>(code) << 6 | static_cast<unsigned>(n);
        out = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
    }
    else
    {
        const unsigned word = static_cast<unsigned>(code) << 6 | 63u;
        out = {static_cast<std::uint8_t>(word),    static_cast<std::uint8_t>(word >> 8),
               static_cast<std::uint8_t>(n),       static_cast<std::uint8_t>(n >> 8),
               static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    }
    append(out, body);
    return out;
}

/// An uncompressed version-8 movie: a 550 × 400 pixel frame (the rectangle 0..11000 × 0..8000
/// twips in 15-bit fields: 78 00 05 5F 00 00 0F A0 00), 30 frames a second, `frames` frames, then
/// `tags` and the End tag.
inline bytes movie(const bytes& tags, std::uint16_t frames = 1)
{
    bytes out = {'F',
                 'W',
                 'S',
                 8,
                 0,
                 0,
                 0,
                 0,
                 0x78,
                 0x00,
                 0x05,
                 0x5F,
                 0x00,
                 0x00,
                 0x0F,
                 0xA0,
                 0x00,
                 0x00,
                 0x1E,
                 static_cast<std::uint8_t>(frames),
                 static_cast<std::uint8_t>(frames >> 8)};
    append(out, tags);
    out.push_back(0);
    out.push_back(0);
    const std::size_t n = out.size();
    out[4] = static_cast<std::uint8_t>(n);
    out[5] = static_cast<std::uint8_t>(n >> 8);
    out[6] = static_cast<std::uint8_t>(n >> 16);
    out[7] = static_cast<std::uint8_t>(n >> 24);
    return out;
}

const int SHOW_FRAME = 1;
const int DO_ACTION = 12;
const int PLACE_OBJECT_2 = 26;
const int DEFINE_SPRITE = 39;
const int PLACE_OBJECT_3 = 70;

} // namespace hand_swf
