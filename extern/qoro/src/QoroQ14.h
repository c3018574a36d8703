#pragma once

#include <cstdint>

namespace qoro
{

/// Float to Q14 (× 16384, truncated toward zero). Values beyond the int32 range clamp to it and NaN
/// gives 0, so no conversion can overflow.
inline int32_t FloatToQ14(float value)
{
    const float scaled = value * 16384.0f;
    if (!(scaled == scaled))
        return 0;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    if (scaled >= 2147483647.0f)
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

/// Q14 to float (× 2^-14).
inline float Q14ToFloat(int32_t value)
{
    return static_cast<float>(value) * 0.00006103515625f;
}

} // namespace qoro
