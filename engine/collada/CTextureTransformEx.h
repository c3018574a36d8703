#pragma once

#include "engine/collada/CAnimationTrackEx.h"

namespace vitrel
{
namespace core
{
template <class T>
class CMatrix4;
}
namespace collada
{
namespace animation_track
{

/// The texture transform of a material: five floats (translation u and v, angle in degrees, scale
/// u and v), one channel per component (types 87 to 91), each channel read from its own sampler.
/// Applied as the texture matrix of the material parameter named by the applicator record
/// (`CMaterialApplicatorInfo`); the target is a `video::CMaterial`. The key-based operations do
/// nothing: values are taken at a time only.
class CTextureTransformEx : public CAnimationTrackEx
{
public:
    static CTextureTransformEx s_Instance;

    using CAnimationTrackEx::applyAddedValue;
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    using CAnimationTrackEx::getValue;

    int getValueSize() const override { return 20; }
    /// (0, 0, 0, 1, 1).
    void getIdentityValue(void* out) const override;
    /// Both weight the inputs in place, then sum them; the scales start from 1.
    void getBlendedValue(void* values, float* weights, int count, void* out) const override;
    void getAddedValue(void* values, float* weights, int count, void* out) const override;
    void applyBlendedValue(void* values, float* weights, int count, void* target,
                           CApplicatorInfo* info) const override;
    void applyAddedValue(void* values, float* weights, int count, void* target,
                         CApplicatorInfo* info) const override;
    void getKeyBasedValue(const SAnimationAccessor&, int, int, float, void*) const override {}
    void getKeyBasedValue(const SAnimationAccessor&, int, int, int, float, void*) const override {}
    void getKeyBasedValue(const SAnimationAccessor&, int, void*) const override {}
    void getKeyBasedValue(const SAnimationAccessor&, int, int, void*) const override {}

    /// The value at `time`: the default value with each channel's component replaced by its key
    /// or interpolation. The hint is neither read nor written.
    void getValue(const SAnimationAccessor& a, int time, void* out, bool interpolate) const override;
    void getValue(const SAnimationAccessor& a, int time, void* out, int& hint,
                  bool interpolate) const override;
    void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                    bool interpolate) const override;
    void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info, int& hint,
                    bool interpolate) const override;
    /// Each channel's component is its value at `time` less its key at `referenceTime`.
    void getValue(const SAnimationAccessor& a, int referenceTime, int time, void* out, int& hint,
                  bool interpolate) const override;
    /// Sets the value's texture matrix as element 0 of the material parameter of the record.
    void applyValue(void* value, void* target, CApplicatorInfo* info) const override;
    void retrieveValue(void*, void*) const override {}

    /// The matrix that rotates texture coordinates about (0.5, 0.5) by the angle, scales and shifts
    /// them; its identity flag is clear.
    static void buildTextureMatrix(const float* value, core::CMatrix4<float>& matrix);
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
