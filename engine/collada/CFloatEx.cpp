/*
 * Interpolates, subtracts and combines single float keys, then writes the result through the
 * target pointer. The object holds no data of its own, so one shared instance serves every caller.
 */
#include "engine/collada/CFloatEx.h"

#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/ValueTrackKeys.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

CFloatEx CFloatEx::s_Instance;

void CFloatEx::getIdentityValue(void* out) const
{
    *static_cast<float*>(out) = 0.0f;
}

void CFloatEx::getBlendedValue(void* values, float* weights, int count, void* out) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(out));
}
// The same sum as blending; the values added are expected to be differences from a reference key
// already.
void CFloatEx::getAddedValue(void* values, float* weights, int count, void* out) const
{
    weightedSum(static_cast<const float*>(values), weights, count, 1, static_cast<float*>(out));
}

void CFloatEx::getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const
{
    // Keys 2 and 6 at t = 0.25 give 3. The indices are not checked here.
    const float* keys = floatKeys(a);
    *static_cast<float*>(out) = keys[k0] + (keys[k1] - keys[k0]) * t;
}
void CFloatEx::getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                void* out) const
{
    // The interpolated value minus the reference key: with keys 2 and 6, a reference of 1 and t =
    // 0.25 the result is 2.
    const float* keys = floatKeys(a);
    *static_cast<float*>(out) = (keys[k0] - keys[ref]) + (keys[k1] - keys[k0]) * t;
}
void CFloatEx::getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const
{
    *static_cast<float*>(out) = floatKeys(a)[k];
}
void CFloatEx::getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const
{
    const float* keys = floatKeys(a);
    *static_cast<float*>(out) = keys[k] - keys[ref];
}

// Both pointers must refer to a float; the applicator info is ignored.
void CFloatEx::applyValue(void* value, void* target, CApplicatorInfo*) const
{
    *static_cast<float*>(target) = *static_cast<const float*>(value);
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
