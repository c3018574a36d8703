#pragma once

#include "engine/collada/SAnimation.h"
#include "engine/collada/SKeyFrameCache.h"

#include <cstdint>

namespace vitrel
{
namespace collada
{

class IAnimationTrackEx;
namespace animation_track
{
class CApplicatorInfo;
}

/// The key data of one animation's first sampler, resolved from one key-data table: what a batched
/// evaluation reads for a channel every frame, looked up once for as long as that table stays
/// loaded instead of through the accessor on every read. Built by `SAnimationAccessor::resolveKeys`;
/// offers the accessor's getters that the key readers use. Owns nothing.
struct SAnimationKeys
{
    /// The sampler's key times, their encoding (the first sampler's) and whether it interpolates.
    const SAnimationSource* KeyTimes;
    std::uint32_t TimeEncoding;
    bool Linear;
    /// The sampler's stored key values.
    const void* Values;
    const float* Offsets;
    const float* Scales;
    const void* DefaultValue;
    std::uint32_t DefaultValueCount;

    template <class K>
    const K* getKeyValues() const
    {
        return static_cast<const K*>(Values);
    }
    const float* getOffsets() const { return Offsets; }
    const float* getScales() const { return Scales; }
    const void* getDefaultValue() const { return DefaultValue; }
    std::uint32_t getDefaultValueCount() const { return DefaultValueCount; }

    /// The hinted fractional search of the sampler through `cache`: what the accessor's
    /// `findKeyFrameNo(0, time, k, fraction, hint)` gives over the same table and cache.
    bool findKeyFrameNo(SKeyFrameCache* cache, int time, int& k, float& fraction, int hint) const;
};

/// The read-only view through which tracks and animators read one animation: its record, its key
/// data (a prepared source table) and the key-search cache. Filled by its user on the stack; owns
/// nothing. Sampler, channel and key indices are trusted: the track choice checked the animation
/// against its data once, and key indices come from the searches. Main thread only.
struct SAnimationAccessor
{
    const SAnimation* Animation;
    const SAnimationData* Data;
    SKeyFrameCache* Cache;
    /// The animation's track, as its loaded file stores it for the record (`res::File::getObject`
    /// of the record's track cell, which is a 32-bit side-table slot and cannot hold it); null when
    /// the animation has none.
    const IAnimationTrackEx* Track;

    // Record getters.
    int getChannelsCount() const { return static_cast<int>(Animation->Channels.size()); }
    const SChannel& getChannel(int i) const { return Animation->Channels[i]; }
    std::uint32_t getType(int i) const { return Animation->Channels[i].ChannelType; }
    const char* getTarget() const { return Animation->Channels[0].TargetId.c_str(); }
    const SAnimationSampler& getSampler(int sampler) const { return Animation->Samplers[sampler]; }
    std::uint32_t getInterpolationType(int sampler) const { return getSampler(sampler).InterpolationType; }
    std::uint32_t getTimeInternalType(int sampler) const { return getSampler(sampler).TimeInternalType; }
    /// The source of the sampler's key times.
    const SAnimationSource& getKeyTime(int sampler) const { return (*Data)[getSampler(sampler).Input]; }
    /// The source of the sampler's key values.
    const SAnimationSource& getOutput(int sampler) const { return (*Data)[getSampler(sampler).Output]; }
    /// The first sampler's stored key values.
    template <class K>
    const K* getKeyValues() const
    {
        return getOutput(0).template get<K>();
    }
    bool hasDefaultValue() const { return bool(Animation->DefaultValue); }
    /// The rest value, or null when the animation has none.
    const void* getDefaultValue() const
    {
        return Animation->DefaultValue ? Animation->DefaultValue->Value.get() : nullptr;
    }
    /// 0 8-bit, 1 16-bit, 2 float keys (2 when the animation has no offset-and-scale record).
    std::uint32_t getOffsetScaleType() const
    {
        return Animation->OffsetScale ? Animation->OffsetScale->Type : SAnimationOffsetScale::FLOAT;
    }
    /// Elements held by the default-value record; 0 without one.
    std::uint32_t getDefaultValueCount() const
    {
        return Animation->DefaultValue ? Animation->DefaultValue->Count : 0;
    }
    const float* getOffsets() const
    {
        return Animation->OffsetScale ? Animation->OffsetScale->Offsets.get() : nullptr;
    }
    const float* getScales() const
    {
        return Animation->OffsetScale ? Animation->OffsetScale->Scales.get() : nullptr;
    }

    // Times, in whole milliseconds.
    /// Milliseconds of key `k` (frame keys: frame × 33.333332, truncated); 0 for an unsupported
    /// key-time encoding.
    int getKeyTime(int sampler, int k) const;
    int getStart(int sampler) const { return getKeyTime(sampler, 0); }
    int getEnd(int sampler) const;
    /// End minus start; a span wider than the int range (keys near both of its ends) gives INT_MAX.
    int getLength(int sampler) const
    {
        const long long length = static_cast<long long>(getEnd(sampler)) - getStart(sampler);
        return length > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<int>(length);
    }

    // Key searches: true when the value must be interpolated between key k and key k + 1. The
    // searches with a hint start at key `hint`; the others search by bisection.
    bool findKeyFrameNo(int sampler, int time, int& k) const;
    bool findKeyFrameNo(int sampler, int time, int& k, float& fraction) const;
    bool findKeyFrameNo(int sampler, int time, int& k, float& fraction, int hint) const;
    bool findKeyFrameNo(int sampler, int time, int& k, int hint) const;
    bool findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k) const;
    bool findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k,
                        float& fraction) const;
    bool findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k, float& fraction,
                        int hint) const;
    bool findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k, int hint) const;

    // Values at a time, forwarded to the animation's track (nothing without one); `hint` is the key the
    // search starts at and receives the key found. `interpolate` false uses key k alone.
    void getValue(int time, void* out, int& hint, bool interpolate) const;
    /// The change from the value at `referenceTime` (its key, never interpolated) to the value at `time`.
    void getValue(int referenceTime, int time, void* out, int& hint, bool interpolate) const;
    void applyValue(int time, void* target, int& hint, bool interpolate) const;
    void applyValue(int time, void* target, animation_track::CApplicatorInfo* info, int& hint,
                    bool interpolate) const;
    void applyValue(int referenceTime, int time, void* target, int& hint, bool interpolate) const;
    void applyValue(int referenceTime, int time, void* target, animation_track::CApplicatorInfo* info,
                    int& hint, bool interpolate) const;

    /// The first sampler's key data in `Data`, looked up once.
    SAnimationKeys resolveKeys() const;

    /// The track that plays the animation, or null.
    const IAnimationTrackEx* getAnimator() const { return Track; }
};

} // namespace collada
} // namespace vitrel
