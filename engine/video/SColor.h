#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

/// A 32-bit colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31, so that in memory the
/// bytes run red, green, blue, alpha.
struct SColor
{
    std::uint32_t color = 0;

    SColor() = default;
    explicit SColor(std::uint32_t value) : color(value) {}
    SColor(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
        : color((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16) | ((a & 0xFFu) << 24))
    {
    }

    std::uint32_t getRed() const { return color & 0xFFu; }
    std::uint32_t getGreen() const { return (color >> 8) & 0xFFu; }
    std::uint32_t getBlue() const { return (color >> 16) & 0xFFu; }
    std::uint32_t getAlpha() const { return color >> 24; }

    void setRed(std::uint32_t r) { color = (color & ~0xFFu) | (r & 0xFFu); }
    void setGreen(std::uint32_t g) { color = (color & ~0xFF00u) | ((g & 0xFFu) << 8); }
    void setBlue(std::uint32_t b) { color = (color & ~0xFF0000u) | ((b & 0xFFu) << 16); }
    void setAlpha(std::uint32_t a) { color = (color & 0x00FFFFFFu) | ((a & 0xFFu) << 24); }

    bool operator==(const SColor& other) const { return color == other.color; }
    bool operator!=(const SColor& other) const { return color != other.color; }
};

static_assert(sizeof(SColor) == 4, "SColor is stored as four bytes");

/// A colour of four floats, red, green, blue and alpha; 1.0 is full intensity.
struct SColorf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    SColorf() = default;
    SColorf(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    /// Each channel byte divided by 255.
    explicit SColorf(SColor c)
    {
        const float inv = 1.0f / 255.0f;
        r = static_cast<float>(c.getRed()) * inv;
        g = static_cast<float>(c.getGreen()) * inv;
        b = static_cast<float>(c.getBlue()) * inv;
        a = static_cast<float>(c.getAlpha()) * inv;
    }

    /// Each channel times 255, truncated toward zero after clamping to [0, 1].
    SColor toSColor() const
    {
        auto byte = [](float v) -> std::uint32_t
        {
            if (!(v > 0.0f))
                return 0;
            if (v >= 1.0f)
                return 255;
            return static_cast<std::uint32_t>(v * 255.0f);
        };
        return SColor(byte(r), byte(g), byte(b), byte(a));
    }
};

} // namespace video
} // namespace vitrel
