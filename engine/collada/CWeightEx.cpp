/*
 * Animates a single float weight, with linear interpolation between keys and a weighted sum for
 * both blending and adding. The get forms write to a caller's buffer, while the apply forms
 * defined here write through the target, which must therefore point at a float. The key-based
 * apply forms are left to the base class.
 */
#include "engine/collada/CWeightEx.h"

#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/ValueTrackKeys.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

CWeightEx CWeightEx::s_Instance;

// Zero is neutral in a sum: it contributes nothing whatever its weight.
void CWeightEx::getIdentityValue(void* out) const
{
    *static_cast<float*>(out) = 0.0f;
}

void CWeightEx::getBlendedValue(void* values, float* weights, int count, void* out) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(out));
}
void CWeightEx::getAddedValue(void* values, float* weights, int count, void* out) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(out));
}
void CWeightEx::applyBlendedValue(void* values, float* weights, int count, void* target,
                                  CApplicatorInfo*) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(target));
}
void CWeightEx::applyAddedValue(void* values, float* weights, int count, void* target, CApplicatorInfo*) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(target));
}

// Both keys are read even when t is 0, so k0 and k1 must both be valid. Keys 0.2 and 0.6 at t =
// 0.25 give 0.3; t is not clamped, so 1.5 extrapolates to 0.8.
void CWeightEx::getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const
{
    const float* keys = floatKeys(a);
    *static_cast<float*>(out) = keys[k0] + (keys[k1] - keys[k0]) * t;
}
void CWeightEx::getKeyBasedValue(const SAnimationAccessor& a, int, int k0, int k1, float t, void* out) const
{
    // Dropping the reference index selects the five-argument overload, so the result is the
    // absolute weight, not a difference from the reference key.
    getKeyBasedValue(a, k0, k1, t, out);
}
void CWeightEx::getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const
{
    *static_cast<float*>(out) = floatKeys(a)[k];
}
void CWeightEx::getKeyBasedValue(const SAnimationAccessor& a, int, int k, void* out) const
{
    getKeyBasedValue(a, k, out);
}

void CWeightEx::applyValue(void* value, void* target, CApplicatorInfo*) const
{
    *static_cast<float*>(target) = *static_cast<const float*>(value);
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
