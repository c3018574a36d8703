#include "game/fx/FpsParticleRecord.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Randomizer.h"

#include <cmath>
#include <limits>

using vitrel::f32;
using vitrel::s32;
using vitrel::s64;
using vitrel::u32;
using vitrel::video::SColor;

namespace FpsParticleRecord
{

namespace
{

template <class Int>
Int SaturateTo(f32 value)
{
    if (std::isnan(value))
        return 0;
    // Compare in double: the bounds of 32-bit types are exact there, and the float never needs
    // rounding to reach them.
    const double v = std::trunc(static_cast<double>(value));
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= low)
        return std::numeric_limits<Int>::min();
    if (v >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

} // namespace

SColor ReadColor(CMemoryStream& stream)
{
    const u32 packed = static_cast<u32>(stream.ReadInt());
    return SColor((packed >> 16) & 0xFFu, (packed >> 8) & 0xFFu, packed & 0xFFu, packed >> 24);
}

void WriteColor(CMemoryStream& stream, SColor color)
{
    const u32 packed =
        (color.getAlpha() << 24) | (color.getRed() << 16) | (color.getGreen() << 8) | color.getBlue();
    stream.WriteInt(static_cast<s32>(packed));
}

f32 ReadPercent(CMemoryStream& stream)
{
    return static_cast<f32>(stream.ReadInt()) / 100.0f;
}

void WritePercent(CMemoryStream& stream, f32 fraction)
{
    // Truncating the product would turn some read percents into their neighbour (53 reads as
    // 0.53f, and 0.53f × 100 is just below 53), so a fraction that is exactly what a whole percent
    // reads as is written as that percent; any other fraction is truncated.
    const f32 product = fraction * 100.0f;
    const s32 nearest = SaturateToS32(std::round(product));
    if (static_cast<f32>(nearest) / 100.0f == fraction)
        stream.WriteInt(nearest);
    else
        stream.WriteInt(SaturateToS32(product));
}

bool ReadFlag(CMemoryStream& stream)
{
    return stream.ReadChar() == 1;
}

void WriteFlag(CMemoryStream& stream, bool value)
{
    stream.WriteChar(value ? 1 : 0);
}

u32 SaturateToU32(f32 value)
{
    return SaturateTo<u32>(value);
}

s32 SaturateToS32(f32 value)
{
    return SaturateTo<s32>(value);
}

s64 SaturateToS64(f32 value)
{
    // 2^63 is exact in double but its int64 neighbour is not; stay clear of both bounds.
    if (std::isnan(value))
        return 0;
    constexpr f32 bound = 9.0e18f;
    if (value >= bound)
        return static_cast<s64>(bound);
    if (value <= -bound)
        return -static_cast<s64>(bound);
    return static_cast<s64>(value);
}

s64 RandomMod(s64 divisor)
{
    return static_cast<s64>(vitrel::os::Randomizer::rand()) % divisor;
}

} // namespace FpsParticleRecord
