#pragma once

#include "engine/core/quaternion.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// Selects the weighted-sum blender.
struct SUseDefaultBlender
{
};

template <class E, int N, class Policy>
class CBlender;

/// Weighted sum of values of N elements of type E. A single value is copied as it is (its weight
/// is not applied); otherwise each element is the sum of weights[i] × values[i] from 0, bytes
/// truncated toward zero (negative sums give 0) to their low eight bits. Weights are used as
/// given. Adding is the same operation.
template <class E, int N>
class CBlender<E, N, SUseDefaultBlender>
{
public:
    static void getBlendedValueEx(const void* values, const float* weights, int count, void* out)
    {
        if (count == 1)
        {
            std::memmove(out, values, sizeof(E) * N);
            return;
        }
        const E* v = static_cast<const E*>(values);
        float sum[N];
        for (int c = 0; c < N; ++c)
            sum[c] = 0.0f;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < N; ++c)
                sum[c] += weights[i] * static_cast<float>(v[i * N + c]);
        E* o = static_cast<E*>(out);
        for (int c = 0; c < N; ++c)
            o[c] = fromSum(sum[c]);
    }
    static void getAddedValueEx(const void* values, const float* weights, int count, void* out)
    {
        getBlendedValueEx(values, weights, count, out);
    }

private:
    static E fromSum(float s)
    {
        if constexpr (std::is_same<E, unsigned char>::value)
            return s <= 0.0f ? 0
                             : (s >= 4294967295.0f ? 0xFF : static_cast<E>(static_cast<std::uint32_t>(s)));
        else
            return static_cast<E>(s);
    }
};

/// Rotations: blending is the running weighted spherical mean, adding composes each input's
/// weighted part of its rotation in input order.
template <>
class CBlender<core::quaternion, 1, core::quaternion>
{
public:
    /// Zero weights are skipped; no input or only zero weights give the identity; a first
    /// non-zero weight of exactly 1 gives that value and ends the blend.
    static void getBlendedValueEx(const void* values, const float* weights, int count, void* out)
    {
        const core::quaternion* q = static_cast<const core::quaternion*>(values);
        int i = 0;
        while (i < count && weights[i] == 0.0f)
            ++i;
        core::quaternion acc;
        if (i < count)
        {
            acc = q[i];
            float total = weights[i];
            if (total != 1.0f)
            {
                for (int j = i + 1; j < count; ++j)
                {
                    if (weights[j] == 0.0f)
                        continue;
                    total = total + weights[j];
                    core::quaternion next;
                    next.slerp(acc, q[j], weights[j] / total);
                    acc = next;
                }
            }
        }
        std::memcpy(out, &acc, sizeof acc);
    }
    /// identity × part(0) × part(1) …, part(i) the slerp from the identity towards values[i] by
    /// its weight (towards its inverse by −weight for a negative weight); zero weights skipped.
    static void getAddedValueEx(const void* values, const float* weights, int count, void* out)
    {
        const core::quaternion* q = static_cast<const core::quaternion*>(values);
        const core::quaternion identity;
        core::quaternion acc;
        for (int i = 0; i < count; ++i)
        {
            const float w = weights[i];
            if (w == 0.0f)
                continue;
            core::quaternion part;
            if (w > 0.0f)
                part.slerp(identity, q[i], w);
            else
            {
                core::quaternion inverse = q[i];
                part.slerp(identity, inverse.makeInverse(), -w);
            }
            acc = acc * part;
        }
        std::memcpy(out, &acc, sizeof acc);
    }
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
