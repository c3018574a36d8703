#pragma once

#include "engine/collada/CAnimationTrackEx.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// A float value (one float per key) written to the float the target points at: the parameters of
/// particle systems. Identity 0; blending and adding are the weighted sum.
class CFloatEx : public CAnimationTrackEx
{
public:
    static CFloatEx s_Instance;

    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;

    int getValueSize() const override { return 4; }
    void getIdentityValue(void* out) const override;
    void getBlendedValue(void* values, float* weights, int count, void* out) const override;
    void getAddedValue(void* values, float* weights, int count, void* out) const override;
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
