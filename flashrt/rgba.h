#pragma once

#include <cstdint>

namespace flashrt
{

class stream;

/// An 8-bit colour: red, green, blue, alpha.
class rgba
{
public:
    rgba() : m_r(255), m_g(255), m_b(255), m_a(255) {}
    rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : m_r(r), m_g(g), m_b(b), m_a(a) {}

    /// RGBA for tag types from 23 on, RGB (alpha 255) for the older shape tags.
    void read(stream* in, int tag_type);
    void read_rgb(stream* in);
    void read_rgba(stream* in);
    /// Each channel a + t·(b − a) + 0.5, truncated (halves round up).
    void set_lerp(const rgba& a, const rgba& b, float t);

    bool operator==(const rgba& other) const
    {
        return m_r == other.m_r && m_g == other.m_g && m_b == other.m_b && m_a == other.m_a;
    }

    std::uint8_t m_r;
    std::uint8_t m_g;
    std::uint8_t m_b;
    std::uint8_t m_a;
};

} // namespace flashrt
