/*
 * Reads, combines and writes values of three floats, stored one after another both in the keys and
 * in blend inputs. Plain key reads write straight to the output, while the forms with a final
 * `weight` first build the value in a local and then mix it into what the output already holds.
 */
#include "engine/collada/CVector3dEx.h"

#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/ValueTrackKeys.h"

#include <cstring>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

CVector3dEx CVector3dEx::s_Instance;

namespace
{

// `out` must hold a valid value beforehand. Weight 1 replaces it and weight 0 keeps it; 8 mixed
// into 4 at 0.25 gives 5.
void mix(const float* value, float weight, float* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = weight * value[c] + (1.0f - weight) * out[c];
}

/// The running weighted mean of `count` (≥ 1) values.
void weightedMean(const float* values, const float* weights, int count, float* out)
{
    // Gathered in a local, so `out` may overlap `values`. A single value is returned as it is,
    // whatever its weight.
    float mean[3] = {values[0], values[1], values[2]};
    if (count == 2)
    {
        const float f = weights[1] / (weights[0] + weights[1]);
        for (int c = 0; c < 3; ++c)
            mean[c] = mean[c] + f * (values[3 + c] - mean[c]);
    }
    else if (count > 2)
    {
        float total = weights[0];
        for (int i = 1; i < count; ++i)
        {
            // The weights need not sum to 1, but each running total is a divisor and must not be
            // zero. Values 0, 4, 6 with weights 1, 1, 2 give 2 after the second value and 4 after
            // the third, which is 16 / 4.
            total = total + weights[i];
            const float f = weights[i] / total;
            for (int c = 0; c < 3; ++c)
                mean[c] = mean[c] + (values[3 * i + c] - mean[c]) * f;
        }
    }
    std::memcpy(out, mean, sizeof mean);
}

} // namespace

void CVector3dEx::getIdentityValue(void* out) const
{
    std::memset(out, 0, 12);
}

void CVector3dEx::getBlendedValue(void* values, float* weights, int count, void* out) const
{
    if (count > 0)
        weightedMean(static_cast<const float*>(values), weights, count, static_cast<float*>(out));
}
void CVector3dEx::getAddedValue(void* values, float* weights, int count, void* out) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 3, static_cast<float*>(out));
}

void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const
{
    const float* keys = floatKeys(a);
    float* o = static_cast<float*>(out);
    for (int c = 0; c < 3; ++c)
        o[c] = keys[3 * k0 + c] + (keys[3 * k1 + c] - keys[3 * k0 + c]) * t;
}
void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                   void* out) const
{
    const float* keys = floatKeys(a);
    float* o = static_cast<float*>(out);
    // The interpolated value less the reference key: with reference 1, keys 3 and 7 and t = 0.5,
    // this is 2 + 2 = 4. The key indices are not checked.
    for (int c = 0; c < 3; ++c)
        o[c] = (keys[3 * k0 + c] - keys[3 * ref + c]) + (keys[3 * k1 + c] - keys[3 * k0 + c]) * t;
}
void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const
{
    std::memcpy(out, floatKeys(a) + 3 * k, 12);
}
void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const
{
    const float* keys = floatKeys(a);
    float* o = static_cast<float*>(out);
    for (int c = 0; c < 3; ++c)
        o[c] = keys[3 * k + c] - keys[3 * ref + c];
}

void CVector3dEx::getBlendedValue(void* values, float* weights, int count, void* out, float weight) const
{
    // With no values the zero mean is still mixed in, so the output shrinks: 8 at weight 0.25
    // becomes 6.
    float mean[3] = {0.0f, 0.0f, 0.0f};
    if (count > 0)
        weightedMean(static_cast<const float*>(values), weights, count, mean);
    mix(mean, weight, static_cast<float*>(out));
}
void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out,
                                   float weight) const
{
    // A local is needed because `mix` still reads the old output.
    float value[3];
    getKeyBasedValue(a, k0, k1, t, value);
    mix(value, weight, static_cast<float*>(out));
}
void CVector3dEx::getKeyBasedValue(const SAnimationAccessor& a, int k, void* out, float weight) const
{
    float value[3];
    getKeyBasedValue(a, k, value);
    mix(value, weight, static_cast<float*>(out));
}

void CVector3dEx::applyValue(void* value, void* target, CApplicatorInfo*) const
{
    // `memmove` allows the value to overlap the target. The applicator record is not used.
    std::memmove(target, value, 12);
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
