#pragma once

#include "engine/collada/CAnimationTrackEx.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// A three-float value (three floats per key) written to the three floats the target points at:
/// the vector parameters of particle systems. Identity (0, 0, 0); blending is the running
/// weighted mean, adding the weighted sum.
class CVector3dEx : public CAnimationTrackEx
{
public:
    static CVector3dEx s_Instance;

    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;

    int getValueSize() const override { return 12; }
    void getIdentityValue(void* out) const override;
    /// The weighted mean; with no value the output is left as it is.
    void getBlendedValue(void* values, float* weights, int count, void* out) const override;
    void getAddedValue(void* values, float* weights, int count, void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                          void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const override;
    /// The weighted mean (zero for no value) mixed into the output by `weight`.
    void getBlendedValue(void* values, float* weights, int count, void* out, float weight) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out,
                          float weight) const override;
    void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out, float weight) const override;
    void applyValue(void* value, void* target, CApplicatorInfo* info) const override;
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
