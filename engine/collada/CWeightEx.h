#pragma once

#include "engine/collada/CAnimationTrackEx.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// A morph-target weight (one float per key) written to the weight the target points at. The
/// change forms ignore the reference key; blending and adding are the weighted sum, and their
/// apply forms write it to the target.
class CWeightEx : public CAnimationTrackEx
{
public:
    static CWeightEx s_Instance;

    using CAnimationTrackEx::applyAddedValue;
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;

    int getValueSize() const override { return 4; }
    void getIdentityValue(void* out) const override;
    void getBlendedValue(void* values, float* weights, int count, void* out) const override;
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
    void applyValue(void* value, void* target, CApplicatorInfo* info) const override;
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
