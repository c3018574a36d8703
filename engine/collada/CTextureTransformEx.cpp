/*
 * Evaluates, combines and applies five-float texture transforms. An evaluation at a time starts
 * from the animation's default value and overwrites the components whose channels yield a value;
 * blending and adding share one weighted sum. The apply operations all end in the three-argument
 * `applyValue`, which turns the five floats into a matrix and stores it in the material. The
 * instance holds no state of its own, so results live on the stack until they are copied out.
 */
#include "engine/collada/CTextureTransformEx.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/core/matrix4.h"
#include "engine/video/CMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

CTextureTransformEx CTextureTransformEx::s_Instance;

namespace
{

constexpr int Components = 5;
const float Identity[Components] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};

/// The animation's default value, completed by the identity where the record holds fewer floats.
void defaultValue(const SAnimationAccessor& a, float* out)
{
    std::memcpy(out, Identity, sizeof(Identity));
    const void* value = a.getDefaultValue();
    if (!value)
        return;
    // The record's count is capped at five so that the copy cannot overrun `out`. A record of
    // three floats replaces translation and angle and leaves both scales at 1.
    const std::uint32_t count = std::min<std::uint32_t>(a.Animation->DefaultValue->Count, Components);
    std::memcpy(out, value, 4u * count);
}

/// Whether channel `i` has a sampler whose sources lie in the table and hold key values.
bool hasSampler(const SAnimationAccessor& a, int i)
{
    if (i >= static_cast<int>(a.Animation->Samplers.size()))
        return false;
    const SAnimationSampler& sampler = a.getSampler(i);
    // The index tests come first: the outputs and key times are looked up only once both sources
    // are known to lie in the table.
    return sampler.Input < a.Data->Count && sampler.Output < a.Data->Count && a.getOutput(i).Count > 0 &&
           a.getKeyTime(i).Count > 0;
}

/// Key `k` of channel `i`, or its interpolation toward key k + 1; false when the channel is skipped.
/// Every channel with keys is searched, whatever its type: a search that asks for no interpolation
/// makes the following channels of this evaluation use key values too.
bool channelValue(const SAnimationAccessor& a, int i, int time, bool& interpolate, float& value)
{
    if (!hasSampler(a, i))
        return false;
    int k = 0;
    float fraction = 0.0f;
    const bool between = a.findKeyFrameNo(i, time, k, fraction);
    interpolate = interpolate && between;
    const std::uint32_t type = a.getType(i);
    // The component index is the type less 87, so this test also keeps callers' writes inside the
    // five floats: 87 gives 0 and 91 gives 4.
    if (type < 87 || type > 91)
        return false;
    const std::uint32_t count = a.getOutput(i).Count;
    const float* keys = a.getOutput(i).get<float>();
    // The search runs on the key times but `k` indexes the outputs, so it is clamped to the output
    // count, which `hasSampler` has shown to be at least 1.
    k = std::min<int>(std::max(k, 0), static_cast<int>(count) - 1);
    value = keys[k];
    // The last key has no successor and is used as it is. Otherwise keys 2 and 6 at fraction 0.25
    // give 2 + 4 * 0.25 = 3.
    if (interpolate && static_cast<std::uint32_t>(k) + 1 < count)
        value = keys[k] + (keys[k + 1] - keys[k]) * fraction;
    return true;
}

/// Weights the inputs in place and sums them; the scales start from 1.
void combine(void* values, const float* weights, int count, float* out)
{
    float* inputs = static_cast<float*>(values);
    std::memcpy(out, Identity, sizeof(Identity));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < Components; ++c)
        {
            // The caller's array holds the weighted values afterwards; passing it in again would
            // weight them twice.
            inputs[i * Components + c] *= weights[i];
            out[c] += inputs[i * Components + c];
        }
}

} // namespace

void CTextureTransformEx::buildTextureMatrix(const float* value, core::CMatrix4<float>& matrix)
{
    // Degrees to radians.
    const float angle = value[2] * 0.017453313f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float scaleU = value[3];
    const float scaleV = value[4];
    float* m = matrix.pointer();
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = c * scaleU;
    m[1] = s * scaleV;
    m[4] = -(s * scaleU);
    m[5] = c * scaleV;
    // The offsets keep the centre fixed under the rotation; the scale is applied after it, about
    // the origin, and the translation is added unscaled. The centre (0.5, 0.5) thus lands on (0.5
    // * scaleU + value[0], 0.5 * scaleV + value[1]) at every angle. At 90 degrees with unit scales
    // and no translation, (u, v) becomes (1 - v, u).
    m[8] = value[0] + (0.5f * s + 0.5f - 0.5f * c) * scaleU;
    m[9] = value[1] + (0.5f - 0.5f * s - 0.5f * c) * scaleV;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void CTextureTransformEx::getIdentityValue(void* out) const
{
    std::memcpy(out, Identity, sizeof(Identity));
}

void CTextureTransformEx::getBlendedValue(void* values, float* weights, int count, void* out) const
{
    // `combine` writes its output before it reads the inputs, so summing into a local lets `out`
    // overlap `values`.
    float result[Components];
    combine(values, weights, count, result);
    std::memcpy(out, result, sizeof(result));
}

void CTextureTransformEx::getAddedValue(void* values, float* weights, int count, void* out) const
{
    getBlendedValue(values, weights, count, out);
}

void CTextureTransformEx::applyBlendedValue(void* values, float* weights, int count, void* target,
                                            CApplicatorInfo* info) const
{
    float result[Components];
    combine(values, weights, count, result);
    applyValue(result, target, info);
}

void CTextureTransformEx::applyAddedValue(void* values, float* weights, int count, void* target,
                                          CApplicatorInfo* info) const
{
    applyBlendedValue(values, weights, count, target, info);
}

void CTextureTransformEx::getValue(const SAnimationAccessor& a, int time, void* out, bool interpolate) const
{
    float result[Components];
    defaultValue(a, result);
    // `interpolate` is this call's own copy, handed on by reference so that one channel can switch
    // it off for those after it; the order of the channels therefore matters. If two channels have
    // the same type, the later one wins.
    for (int i = 0; i < a.getChannelsCount(); ++i)
    {
        float value;
        if (channelValue(a, i, time, interpolate, value))
            result[a.getType(i) - 87] = value;
    }
    std::memcpy(out, result, sizeof(result));
}

void CTextureTransformEx::getValue(const SAnimationAccessor& a, int time, void* out, int&,
                                   bool interpolate) const
{
    getValue(a, time, out, interpolate);
}

void CTextureTransformEx::applyValue(const SAnimationAccessor& a, int time, void* target,
                                     CApplicatorInfo* info, bool interpolate) const
{
    float value[Components];
    getValue(a, time, value, interpolate);
    applyValue(value, target, info);
}

void CTextureTransformEx::applyValue(const SAnimationAccessor& a, int time, void* target,
                                     CApplicatorInfo* info, int&, bool interpolate) const
{
    applyValue(a, time, target, info, interpolate);
}

void CTextureTransformEx::getValue(const SAnimationAccessor& a, int referenceTime, int time, void* out, int&,
                                   bool interpolate) const
{
    float result[Components];
    defaultValue(a, result);
    for (int i = 0; i < a.getChannelsCount(); ++i)
    {
        float value;
        // A skipped channel keeps its default value, with nothing subtracted.
        if (!channelValue(a, i, time, interpolate, value))
            continue;
        int r = 0;
        // The reference is a whole key, never an interpolation. With a value of 5 at `time` and a
        // reference key of 2, the component becomes 3.
        a.findKeyFrameNo(i, referenceTime, r);
        r = std::min<int>(std::max(r, 0), static_cast<int>(a.getOutput(i).Count) - 1);
        result[a.getType(i) - 87] = value - a.getOutput(i).get<float>()[r];
    }
    std::memcpy(out, result, sizeof(result));
}

void CTextureTransformEx::applyValue(void* value, void* target, CApplicatorInfo* info) const
{
    // A null target, or a record that is null or of another kind, makes the call do nothing. The
    // target arrives untyped, so the caller must pass a `video::CMaterial`.
    const CMaterialApplicatorInfo* record = dynamic_cast<const CMaterialApplicatorInfo*>(info);
    if (!target || !record)
        return;
    float components[Components];
    std::memcpy(components, value, sizeof(components));
    // Left unset here because `buildTextureMatrix` writes all 16 elements.
    core::CMatrix4<float> matrix(core::CMatrix4<float>::EM4CONST_NOTHING);
    buildTextureMatrix(components, matrix);
    static_cast<video::CMaterial*>(target)->setParameter(record->getParameterID(), 0u, matrix);
}

} // namespace animation_track
} // namespace collada
} // namespace vitrel
