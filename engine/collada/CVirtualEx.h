#pragma once

#include "engine/collada/CAnimationTrackEx.h"
#include "engine/collada/CMixin.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// The track operations of a member in terms of its mixin's interpreter, blender and applicator.
/// Apply operations build the value on the stack, then write it through the applicator.
template <class V, class Mixin>
class CApplyValueEx : public Mixin
{
public:
    static const int ValueSize = Mixin::ValueSize;

    int getValueSize() const { return ValueSize; }
    void getIdentityValue(void* out) const { Mixin::getIdentityValueEx(out); }
    void getBlendedValue(void* values, float* weights, int count, void* out) const
    {
        Mixin::getBlendedValueEx(values, weights, count, out);
    }
    void getAddedValue(void* values, float* weights, int count, void* out) const
    {
        Mixin::getAddedValueEx(values, weights, count, out);
    }
    void applyBlendedValue(void* values, float* weights, int count, void* target, CApplicatorInfo* info) const
    {
        SValue v(true);
        Mixin::getBlendedValueEx(values, weights, count, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    void applyAddedValue(void* values, float* weights, int count, void* target, CApplicatorInfo* info) const
    {
        SValue v(true);
        Mixin::getAddedValueEx(values, weights, count, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    // The key and interpolated values read through an accessor or through key data resolved
    // ahead (A), with the same arithmetic.
    template <class A>
    void getKeyBasedValue(const A& a, int k0, int k1, float t, void* out) const
    {
        Mixin::getInterpolatedValueEx(a, k0, k1, t, out);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t, void* out) const
    {
        Mixin::getInterpolatedChangeValueEx(a, ref, k0, k1, t, out);
    }
    template <class A>
    void getKeyBasedValue(const A& a, int k, void* out) const
    {
        Mixin::getKeyValueEx(a, k, out);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const
    {
        Mixin::getChangeValueEx(a, ref, k, out);
    }
    template <class A>
    void applyKeyBasedValue(const A& a, int k0, int k1, float t, void* target, CApplicatorInfo* info) const
    {
        SValue v(false);
        Mixin::getInterpolatedValueEx(a, k0, k1, t, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    template <class A>
    void applyKeyBasedValue(const A& a, int k, void* target, CApplicatorInfo* info) const
    {
        SValue v(false);
        Mixin::getKeyValueEx(a, k, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    /// The change values go to the target through the applicator too, started from the identity,
    /// with the target's applicator record (material members read their parameter from it).
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t, void* target,
                            CApplicatorInfo* info) const
    {
        SValue v(true);
        Mixin::getInterpolatedChangeValueEx(a, ref, k0, k1, t, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* target,
                            CApplicatorInfo* info) const
    {
        SValue v(true);
        Mixin::getChangeValueEx(a, ref, k, v.Bytes);
        Mixin::applyValueEx(v.Bytes, target, info);
    }
    void applyValue(void* value, void* target, CApplicatorInfo* info) const
    {
        Mixin::applyValueEx(value, target, info);
    }
    void retrieveValue(void* target, void* out) const { Mixin::retrieveValueEx(target, out); }

private:
    /// A value on the stack: zeros, or the identity.
    struct SValue
    {
        explicit SValue(bool identity)
        {
            std::memset(Bytes, 0, sizeof Bytes);
            if (identity)
                Mixin::getIdentityValueEx(Bytes);
        }
        alignas(16) unsigned char Bytes[ValueSize];
    };
};

/// A member of the track family: the operations of X as the track interface's, over the
/// operations at a time of `CAnimationTrackEx`. One process-wide instance, `getInstance()`.
template <class X>
class CVirtualEx : public X, public CAnimationTrackEx
{
public:
    /// The member's instance, made on first use, never deleted by a caller.
    static CVirtualEx* getInstance()
    {
        static CVirtualEx s_instance;
        return &s_instance;
    }

    using CAnimationTrackEx::applyAddedValue;
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getAddedValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    using CAnimationTrackEx::getValue;

    int getValueSize() const override { return X::getValueSize(); }
    void getIdentityValue(void* out) const override { X::getIdentityValue(out); }
    void getBlendedValue(void* values, float* weights, int count, void* out) const override
    {
        X::getBlendedValue(values, weights, count, out);
    }
    void getAddedValue(void* values, float* weights, int count, void* out) const override
    {
        X::getAddedValue(values, weights, count, out);
    }
    void applyBlendedValue(void* values, float* weights, int count, void* target,
                           CApplicatorInfo* info) const override
    {
        X::applyBlendedValue(values, weights, count, target, info);
    }
    void applyAddedValue(void* values, float* weights, int count, void* target,
                         CApplicatorInfo* info) const override
    {
        X::applyAddedValue(values, weights, count, target, info);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const override
    {
        X::getKeyBasedValue(a, k0, k1, t, out);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                          void* out) const override
    {
        X::getKeyBasedValue(a, ref, k0, k1, t, out);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const override
    {
        X::getKeyBasedValue(a, k, out);
    }
    void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const override
    {
        X::getKeyBasedValue(a, ref, k, out);
    }
    void applyKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* target,
                            CApplicatorInfo* info) const override
    {
        X::applyKeyBasedValue(a, k0, k1, t, target, info);
    }
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t, void* target,
                            CApplicatorInfo* info) const override
    {
        X::applyKeyBasedValue(a, ref, k0, k1, t, target, info);
    }
    void applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target,
                            CApplicatorInfo* info) const override
    {
        X::applyKeyBasedValue(a, k, target, info);
    }
    void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* target,
                            CApplicatorInfo* info) const override
    {
        X::applyKeyBasedValue(a, ref, k, target, info);
    }
    void applyValue(void* value, void* target, CApplicatorInfo* info) const override
    {
        X::applyValue(value, target, info);
    }
    void retrieveValue(void* target, void* out) const override { X::retrieveValue(target, out); }

    // The batched forms run the hinted operations at a time of `CAnimationTrackEx` over each
    // channel's resolved key data, with X's key-based operations called directly: one virtual call
    // for the whole run of channels and no look-up of key data per channel.
    void getValues(const SAnimationData*, SKeyFrameCache* cache, const SChannelEval* channels, int count,
                   int time, bool interpolate) const override
    {
        evaluateRun<false>(cache, channels, count, time, interpolate);
    }
    void applyValues(const SAnimationData*, SKeyFrameCache* cache, const SChannelEval* channels, int count,
                     int time, bool interpolate) const override
    {
        evaluateRun<true>(cache, channels, count, time, interpolate);
    }

private:
    CVirtualEx() = default;

    /// The channels in order, each searched as `findKey` would (starting at its hint, through the
    /// cache) and evaluated. Once an enabled cache holds the search at `time`, every later search of
    /// the run would return what it holds (nothing else writes it meanwhile), so the rest of the run
    /// reads it once instead of asking per channel.
    template <bool Apply>
    void evaluateRun(SKeyFrameCache* cache, const SChannelEval* channels, int count, int time,
                     bool interpolate) const
    {
        int i = 0;
        for (; i < count && !(cache && cache->Enabled && cache->LastTime == time); ++i)
        {
            const SChannelEval& c = channels[i];
            int k = 0;
            float t = 0.0f;
            const bool between = c.Keys.findKeyFrameNo(cache, time, k, t, *c.Hint) && interpolate;
            *c.Hint = k;
            evaluate<Apply>(c, k, t, between);
        }
        if (i == count)
            return;
        const int k = cache->LastKey;
        const float t = cache->Fraction;
        const bool between = cache->LastResult != 0 && interpolate;
        for (; i < count; ++i)
        {
            const SChannelEval& c = channels[i];
            *c.Hint = k;
            evaluate<Apply>(c, k, t, between);
        }
    }
    /// One channel at key k: interpolated towards key k + 1 at t when `between`, else key k alone.
    template <bool Apply>
    void evaluate(const SChannelEval& c, int k, float t, bool between) const
    {
        if (Apply)
        {
            if (between)
                X::applyKeyBasedValue(c.Keys, k, k + 1, t, c.Target, c.Applicator);
            else
                X::applyKeyBasedValue(c.Keys, k, c.Target, c.Applicator);
        }
        else if (between)
            X::getKeyBasedValue(c.Keys, k, k + 1, t, c.Target);
        else
            X::getKeyBasedValue(c.Keys, k, c.Target);
    }
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
