#pragma once

#include "engine/collada/CAnimationTrackEx.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// A scene node's visibility. Keys are floats, visible from 1.0 up; a value is a signed 32-bit
/// integer, 0 hidden and anything else visible (the whole value counts). Never interpolated: the
/// interpolated and change forms give key k0 (or k), ignoring t and the reference. Identity 1.
class CVisibilityEx : public CAnimationTrackEx
{
public:
    static CVisibilityEx s_Instance;

    using CAnimationTrackEx::applyAddedValue;
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;

    int getValueSize() const override { return 4; }
    void getIdentityValue(void* out) const override;
    /// 1, unless an input with a non-zero weight is hidden.
    void getBlendedValue(void* values, float* weights, int count, void* out) const override;
    /// 0, unless an input with a non-zero weight is visible.
    void getAddedValue(void* values, float* weights, int count, void* out) const override;
    void applyBlendedValue(void* values, float* weights, int count, void* target,
                           CApplicatorInfo* info) const override;
    void applyAddedValue(void* values, float* weights, int count, void* target,
                         CApplicatorInfo* info) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                          void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const override;
    void applyKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* target,
                            CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t, void* target,
                            CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target,
                            CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* target,
                            CApplicatorInfo* info) const override;
    void applyValue(void* value, void* target, CApplicatorInfo* info) const override;
    /// Writes the node's visibility, 1 or 0, as the whole value.
    void retrieveValue(void* target, void* out) const override;
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
