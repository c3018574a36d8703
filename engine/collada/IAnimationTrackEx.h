#pragma once

#include "engine/collada/SAnimationAccessor.h"

namespace vitrel
{
namespace collada
{

namespace animation_track
{
class CApplicatorInfo;
}

/// How one kind of animated value is read from keys, interpolated, combined and written into its
/// target. Tracks are stateless singletons; every call receives the accessor on the animation,
/// key indices of its first sampler, value buffers of `getValueSize()` bytes, the bound target
/// and its applicator record. k1 is always k0 + 1; `t` is the fraction from key k0 to k1; the
/// forms with a reference key `ref` give the change from key ref; a trailing `weight` mixes the
/// new value into the output (weight × new + (1 − weight) × output). The operations stand in this
/// order; the ones not pure do nothing here. Main thread only.
class IAnimationTrackEx
{
public:
    using CApplicatorInfo = animation_track::CApplicatorInfo;

    virtual ~IAnimationTrackEx() = default;

    /// Bytes of one value.
    virtual int getValueSize() const = 0;
    /// Writes the neutral value of blending and adding.
    virtual void getIdentityValue(void* out) const = 0;
    /// Combines `count` consecutive values with their weights.
    virtual void getBlendedValue(void* values, float* weights, int count, void* out) const = 0;
    virtual void getAddedValue(void* values, float* weights, int count, void* out) const = 0;
    virtual void applyBlendedValue(void* values, float* weights, int count, void* target,
                                   CApplicatorInfo* info) const;
    virtual void applyAddedValue(void* values, float* weights, int count, void* target,
                                 CApplicatorInfo* info) const;
    /// The interpolation between key k0 and key k1 at `t`.
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out) const = 0;
    /// The change from key ref to the interpolation between k0 and k1 at `t`.
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                  void* out) const = 0;
    /// The value of key k.
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out) const = 0;
    /// The change from key ref to key k.
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* out) const = 0;
    virtual void getBlendedValue(void* values, float* weights, int count, void* out, float weight) const;
    virtual void getAddedValue(void* values, float* weights, int count, void* out, float weight) const;
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* out,
                                  float weight) const;
    virtual void getKeyBasedValue(const SAnimationAccessor& a, int k, void* out, float weight) const;
    /// Writes the interpolated value into `target` (targets that are the value itself).
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* target,
                                    CApplicatorInfo* info) const;
    /// Writes the interpolated change into `target` (targets that are the value itself).
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                    void* target, CApplicatorInfo* info) const;
    /// Writes key k's value into `target` (targets that are the value itself).
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target,
                                    CApplicatorInfo* info) const;
    /// Writes the change from key ref to key k into `target` (targets that are the value itself).
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* target,
                                    CApplicatorInfo* info) const;
    virtual void applyBlendedValue(void* values, float* weights, int count, void* target,
                                   CApplicatorInfo* info, float weight) const;
    virtual void applyAddedValue(void* values, float* weights, int count, void* target, CApplicatorInfo* info,
                                 float weight) const;
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* target,
                                    CApplicatorInfo* info, float weight) const;
    virtual void applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target, CApplicatorInfo* info,
                                    float weight) const;
    /// The value at `time` (ms): key search, then key or interpolation.
    virtual void getValue(const SAnimationAccessor& a, int time, void* out, bool interpolate) const = 0;
    virtual void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                            bool interpolate) const;
    /// As above, the search starting at key `hint`, which receives the key found.
    virtual void getValue(const SAnimationAccessor& a, int time, void* out, int& hint,
                          bool interpolate) const = 0;
    virtual void applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                            int& hint, bool interpolate) const;
    /// Writes `value` into the target.
    virtual void applyValue(void* value, void* target, CApplicatorInfo* info) const = 0;

    /// One channel of a batched evaluation: the animation read, its target (value storage for
    /// `getValues`, the target object for `applyValues`), its applicator, the key hint its search
    /// starts at, which receives the key found (several channels may share one hint), and the
    /// animation's key data resolved from the table evaluated (`SAnimationAccessor::resolveKeys`),
    /// which its user keeps for as long as that table stays loaded.
    struct SChannelEval
    {
        const SAnimation* Animation;
        void* Target;
        CApplicatorInfo* Applicator;
        int* Hint;
        SAnimationKeys Keys;
    };
    /// Evaluates `count` channels played by this track at `time` from the key data `data` (the
    /// table the channels' keys were resolved from), in order, each exactly as the hinted
    /// `getValue` would with an accessor over {animation, data, cache, this}. One call for a run of
    /// channels instead of one per channel.
    virtual void getValues(const SAnimationData* data, SKeyFrameCache* cache, const SChannelEval* channels,
                           int count, int time, bool interpolate) const;
    /// As `getValues`, each channel as the hinted `applyValue` would.
    virtual void applyValues(const SAnimationData* data, SKeyFrameCache* cache, const SChannelEval* channels,
                             int count, int time, bool interpolate) const;
};

} // namespace collada
} // namespace vitrel
