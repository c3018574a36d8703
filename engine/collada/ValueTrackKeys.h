#pragma once

#include "engine/collada/SAnimationAccessor.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// The float keys of the animation's first sampler output.
inline const float* floatKeys(const SAnimationAccessor& a)
{
    return a.getOutput(0).get<float>();
}

/// out = the sum over i of weights[i] × values[i], `n` (at most 4) floats a value, from 0. `out`
/// may be one of the values.
inline void weightedSum(const float* values, const float* weights, int count, int n, float* out)
{
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < n; ++c)
            sum[c] += weights[i] * values[i * n + c];
    for (int c = 0; c < n; ++c)
        out[c] = sum[c];
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
