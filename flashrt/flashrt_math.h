#pragma once

namespace flashrt
{

/// max(lo, min(v, hi)), with the standard library's argument order, so NaN gives `lo`.
inline float fclamp(float v, float lo, float hi)
{
    const float upper = hi < v ? hi : v;
    return lo < upper ? upper : lo;
}

/// `v` when it is a finite float, else 0 (NaN and values beyond the float range are not stored).
inline float infinite_to_zero(float v)
{
    return (v >= -3.402823466e+38f && v <= 3.402823466e+38f) ? v : 0.0f;
}

} // namespace flashrt
