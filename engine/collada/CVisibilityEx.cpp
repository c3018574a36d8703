/*
 * Turns float animation keys into a scene node's on/off visibility and combines several such
 * values by logic rather than arithmetic. Key lookup, blending and adding are each worked out by
 * one helper; the get forms write its 0 or 1 to a buffer and the apply forms pass it straight to
 * the node, so both give the same answer. No call depends on an earlier one.
 */
#include "engine/collada/CVisibilityEx.h"

#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/ValueTrackKeys.h"
#include "engine/scene/ISceneNode.h"

#include <cstdint>
#include <cstring>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

CVisibilityEx CVisibilityEx::s_Instance;

namespace
{

// A key of 0.99 gives 0 and 1.0 gives 1; a NaN key fails the comparison and gives 0. The index is
// not range-checked, so k must be a valid key.
std::int32_t keyVisibility(const SAnimationAccessor& a, int k)
{
    return floatKeys(a)[k] >= 1.0f ? 1 : 0;
}

std::int32_t valueAt(const void* values, int i)
{
    std::int32_t v;
    // Copying the bytes lets the value buffer have any alignment.
    std::memcpy(&v, static_cast<const char*>(values) + 4 * i, 4);
    return v;
}

void put(void* out, std::int32_t v)
{
    std::memcpy(out, &v, 4);
}

// Works as a logical AND: the size of a weight is irrelevant once it is non-zero. Values {1, 0}
// with weights {0.9, 0.1} give 0, but with weights {1, 0} the hidden input is skipped and the
// result is 1. A count of 0 also gives 1, the identity.
std::int32_t blend(const void* values, const float* weights, int count)
{
    for (int i = 0; i < count; ++i)
        if (weights[i] != 0.0f && valueAt(values, i) == 0)
            return 0;
    return 1;
}

// The OR counterpart of blend: values {1, 0} with weights {0.1, 0.9} give 1. A count of 0 gives 0
// here, not the identity.
std::int32_t add(const void* values, const float* weights, int count)
{
    for (int i = 0; i < count; ++i)
        if (weights[i] != 0.0f && valueAt(values, i) != 0)
            return 1;
    return 0;
}

void setVisible(void* node, std::int32_t visible)
{
    // A cast from void* adjusts no address, so the target must have been an ISceneNode pointer
    // when it became void*.
    static_cast<scene::ISceneNode*>(node)->setVisible(visible != 0);
}

} // namespace

void CVisibilityEx::getIdentityValue(void* out) const
{
    put(out, 1);
}

void CVisibilityEx::getBlendedValue(void* values, float* weights, int count, void* out) const
{
    put(out, blend(values, weights, count));
}
void CVisibilityEx::getAddedValue(void* values, float* weights, int count, void* out) const
{
    put(out, add(values, weights, count));
}
void CVisibilityEx::applyBlendedValue(void* values, float* weights, int count, void* target,
                                      CApplicatorInfo*) const
{
    setVisible(target, blend(values, weights, count));
}
void CVisibilityEx::applyAddedValue(void* values, float* weights, int count, void* target,
                                    CApplicatorInfo*) const
{
    setVisible(target, add(values, weights, count));
}

// Holds the earlier key for the whole interval: with keys 1.0 and 0.0 the value is still 1 at t =
// 0.9.
void CVisibilityEx::getKeyBasedValue(const SAnimationAccessor& a, int k0, int, float, void* out) const
{
    put(out, keyVisibility(a, k0));
}
void CVisibilityEx::getKeyBasedValue(const SAnimationAccessor& a, int, int k0, int, float, void* out) const
{
    put(out, keyVisibility(a, k0));
}
void CVisibilityEx::getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const
{
    put(out, keyVisibility(a, k));
}
void CVisibilityEx::getKeyBasedValue(const SAnimationAccessor& a, int, int k, void* out) const
{
    put(out, keyVisibility(a, k));
}

void CVisibilityEx::applyKeyBasedValue(const SAnimationAccessor& a, int k0, int, float, void* target,
                                       CApplicatorInfo*) const
{
    setVisible(target, keyVisibility(a, k0));
}
void CVisibilityEx::applyKeyBasedValue(const SAnimationAccessor& a, int, int k0, int, float, void* target,
                                       CApplicatorInfo*) const
{
    setVisible(target, keyVisibility(a, k0));
}
void CVisibilityEx::applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target,
                                       CApplicatorInfo*) const
{
    setVisible(target, keyVisibility(a, k));
}
void CVisibilityEx::applyKeyBasedValue(const SAnimationAccessor& a, int, int k, void* target,
                                       CApplicatorInfo*) const
{
    setVisible(target, keyVisibility(a, k));
}

/// The node takes the value's first byte as its visibility, as it takes a stored default value.
void CVisibilityEx::applyValue(void* value, void* target, CApplicatorInfo*) const
{
    setVisible(target, *static_cast<const unsigned char*>(value));
}

void CVisibilityEx::retrieveValue(void* target, void* out) const
{
    put(out, static_cast<scene::ISceneNode*>(target)->isVisible() ? 1 : 0);
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
