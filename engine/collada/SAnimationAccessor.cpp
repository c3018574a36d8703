#include "engine/collada/SAnimationAccessor.h"

#include "engine/collada/CAnimationTrackEx.h"

#include <cstdint>

namespace vitrel
{
namespace collada
{

namespace
{

// Milliseconds per frame at 30 frames per second, as the key times are converted, and the factor
// that turns a wanted time into frames for the comparison with stored frame numbers.
const double MsPerFrame = 33.333332;
const float MsPerFrameF = 33.333332f;
const float FramesPerMs = 0.030000001f;

// The search path is folded into each public search: whether it has a hint and a fraction is then
// known where it is compiled, so a search pays no call and no test for the parts it does not use.
#define VITREL_SEARCH_INLINE inline __attribute__((always_inline))

/// The key times of one sampler in one storage, `UnitsPerSecond` key-time units a second
/// (30: frame numbers, compared in frames; 1000: milliseconds).
template <class T, int UnitsPerSecond>
struct SKeyTimes
{
    const T* Keys;
    int Count;

    static float wanted(int time)
    {
        return UnitsPerSecond == 30 ? static_cast<float>(time) * FramesPerMs : static_cast<float>(time);
    }
    float key(int i) const { return static_cast<float>(Keys[i]); }
    /// Whether the time is key k's time exactly (frames: compared as float milliseconds).
    bool isAt(int time, int k) const
    {
        return UnitsPerSecond == 30 ? static_cast<float>(time) == static_cast<float>(Keys[k]) * MsPerFrameF
                                    : static_cast<float>(time) == static_cast<float>(Keys[k]);
    }
    /// Whole milliseconds of key k for the fraction, as `getKeyTime` gives them (frame 3 is 99 ms;
    /// the float product would round it to 100).
    int ms(int k) const
    {
        return UnitsPerSecond == 30 ? static_cast<int>(Keys[k] * MsPerFrame) : static_cast<int>(Keys[k]);
    }

    /// The last key at or before the wanted time; 0 before key 1 (key 0 is never compared).
    VITREL_SEARCH_INLINE int bisect(float w) const
    {
        int lo = 1;
        int hi = Count - 1;
        while (lo <= hi)
        {
            const int mid = (lo + hi) / 2;
            if (w < key(mid))
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return hi;
    }
    /// Starts at the hinted key: the hint itself, one key back or up to two keys ahead, else the
    /// bisection.
    VITREL_SEARCH_INLINE int fromHint(float w, int hint) const
    {
        const int last = Count - 1;
        int k = hint < 0 ? 0 : (hint > last ? last : hint);
        // The candidate is checked to bracket the time, else the bisection decides. Each path
        // compares only the side its own steps have not compared already.
        const bool before = w < key(k);
        if (before && k > 0)
        {
            k = k - 1;
            return w < key(k) ? bisect(w) : k;
        }
        if (k == last)
            return k;
        if (w > key(k + 1))
        {
            if (k + 1 == last)
                return k + 1;
            if (w > key(k + 2))
            {
                k = k + 2;
                if (k == last)
                    return k;
                return w > key(k + 1) ? bisect(w) : k;
            }
            return k + 1;
        }
        return before ? bisect(w) : k;
    }

    /// The result and fraction for key k. `hinted`: equal whole-millisecond key times also give
    /// false. The bisection's fraction between two keys of equal milliseconds is 0 (not a
    /// division by zero).
    VITREL_SEARCH_INLINE bool result(int time, int k, bool linear, float* fraction, bool hinted) const
    {
        if (fraction)
            *fraction = 0.0f;
        if (!linear || k == Count - 1 || isAt(time, k))
            return false;
        if (fraction)
        {
            const int a = ms(k);
            const int b = ms(k + 1);
            if (a == b)
                return !hinted;
            // Millisecond keys may lie anywhere in the int range: the differences take 33 bits.
            float f = static_cast<float>(std::int64_t(time) - a) / static_cast<float>(std::int64_t(b) - a);
            if (f > 1.0f)
                f = 1.0f;
            if (f < 0.0f)
                f = 0.0f;
            *fraction = f;
        }
        return true;
    }

    VITREL_SEARCH_INLINE bool search(int time, bool linear, int& k, float* fraction, const int* hint) const
    {
        if (Count <= 0)
        {
            k = 0;
            if (fraction)
                *fraction = 0.0f;
            return false;
        }
        const float w = wanted(time);
        k = hint ? fromHint(w, *hint) : bisect(w);
        return result(time, k, linear, fraction, hint != nullptr);
    }
};

// The typed search cores: 16-bit frames, 8-bit frames and 32-bit milliseconds.
template <class T, int UnitsPerSecond>
VITREL_SEARCH_INLINE bool findKeyFrameNo(const SAnimationSource& keyTimes, int time, bool linear, int& k,
                                         float* fraction, const int* hint)
{
    const SKeyTimes<T, UnitsPerSecond> keys{keyTimes.get<T>(), static_cast<int>(keyTimes.Count)};
    return keys.search(time, linear, k, fraction, hint);
}
template <class T, int UnitsPerSecond>
VITREL_SEARCH_INLINE bool findKeyFrameNoEx(const SAnimationSource& keyTimes, int time, bool linear, int& k,
                                           float* fraction, const int* hint)
{
    return findKeyFrameNo<T, UnitsPerSecond>(keyTimes, time, linear, k, fraction, hint);
}

/// The search of the animation's key-time encoding; false, and no key written, for an
/// unsupported encoding (`supported` false).
VITREL_SEARCH_INLINE bool search(std::uint32_t encoding, const SAnimationSource& keyTimes, int time,
                                 bool linear, int& k, float* fraction, const int* hint, bool& supported)
{
    supported = true;
    switch (encoding)
    {
    case 1:
        return findKeyFrameNoEx<std::uint8_t, 30>(keyTimes, time, linear, k, fraction, hint);
    case 3:
        return findKeyFrameNo<std::uint16_t, 30>(keyTimes, time, linear, k, fraction, hint);
    case 4:
        return findKeyFrameNoEx<std::int32_t, 1000>(keyTimes, time, linear, k, fraction, hint);
    default:
        supported = false;
        return false;
    }
}

/// One search through the cache: a search at the cache's time returns what it holds; another
/// search stores its time, key, result and (fractional searches) fraction there.
VITREL_SEARCH_INLINE bool cachedSearch(SKeyFrameCache* cache, std::uint32_t encoding, bool linear,
                                       const SAnimationSource& keyTimes, int time, int& k, float* fraction,
                                       const int* hint)
{
    if (!cache || !cache->Enabled)
    {
        bool supported;
        return search(encoding, keyTimes, time, linear, k, fraction, hint, supported);
    }
    if (cache->LastTime != time)
    {
        cache->LastTime = time;
        int found = 0;
        float f = 0.0f;
        bool supported;
        const bool r =
            search(encoding, keyTimes, time, linear, found, fraction ? &f : nullptr, hint, supported);
        if (supported)
        {
            cache->LastKey = found;
            cache->LastResult = r ? 1 : 0;
            if (fraction)
                cache->Fraction = f;
        }
    }
    k = cache->LastKey;
    if (fraction)
        *fraction = cache->Fraction;
    return cache->LastResult != 0;
}

/// The search of a sampler with its key times given.
VITREL_SEARCH_INLINE bool samplerSearch(const SAnimationAccessor& a, const SAnimationSource& keyTimes,
                                        int sampler, int time, int& k, float* fraction, const int* hint)
{
    return cachedSearch(a.Cache, a.getTimeInternalType(0), a.getInterpolationType(sampler) != 0, keyTimes,
                        time, k, fraction, hint);
}

/// The search of a sampler: its record is read once for the key times, the encoding (the first
/// sampler's) and the interpolation.
VITREL_SEARCH_INLINE bool samplerSearch(const SAnimationAccessor& a, int sampler, int time, int& k,
                                        float* fraction, const int* hint)
{
    const SAnimationSampler* samplers = a.Animation->Samplers.data();
    const SAnimationSampler& s = samplers[sampler];
    return cachedSearch(a.Cache, samplers[0].TimeInternalType, s.InterpolationType != 0, (*a.Data)[s.Input],
                        time, k, fraction, hint);
}

} // namespace

bool SAnimationKeys::findKeyFrameNo(SKeyFrameCache* cache, int time, int& k, float& fraction, int hint) const
{
    return cachedSearch(cache, TimeEncoding, Linear, *KeyTimes, time, k, &fraction, &hint);
}

SAnimationKeys SAnimationAccessor::resolveKeys() const
{
    const SAnimationSampler& s = getSampler(0);
    SAnimationKeys keys;
    keys.KeyTimes = &(*Data)[s.Input];
    keys.TimeEncoding = s.TimeInternalType;
    keys.Linear = s.InterpolationType != 0;
    keys.Values = (*Data)[s.Output].Data.get();
    keys.Offsets = getOffsets();
    keys.Scales = getScales();
    keys.DefaultValue = getDefaultValue();
    keys.DefaultValueCount = getDefaultValueCount();
    return keys;
}

int SAnimationAccessor::getKeyTime(int sampler, int k) const
{
    const SAnimationSource& keys = getKeyTime(sampler);
    switch (getTimeInternalType(0))
    {
    case 1:
        return static_cast<int>(keys.get<std::uint8_t>()[k] * MsPerFrame);
    case 3:
        return static_cast<int>(keys.get<std::uint16_t>()[k] * MsPerFrame);
    case 4:
        return keys.get<std::int32_t>()[k];
    default:
        return 0;
    }
}

int SAnimationAccessor::getEnd(int sampler) const
{
    const std::uint32_t n = getKeyTime(sampler).Count;
    return n ? getKeyTime(sampler, static_cast<int>(n) - 1) : 0;
}

bool SAnimationAccessor::findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k) const
{
    return samplerSearch(*this, keyTimes, sampler, time, k, nullptr, nullptr);
}
bool SAnimationAccessor::findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k,
                                        float& fraction) const
{
    return samplerSearch(*this, keyTimes, sampler, time, k, &fraction, nullptr);
}
bool SAnimationAccessor::findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k,
                                        float& fraction, int hint) const
{
    return samplerSearch(*this, keyTimes, sampler, time, k, &fraction, &hint);
}
bool SAnimationAccessor::findKeyFrameNo(const SAnimationSource& keyTimes, int sampler, int time, int& k,
                                        int hint) const
{
    return samplerSearch(*this, keyTimes, sampler, time, k, nullptr, &hint);
}

bool SAnimationAccessor::findKeyFrameNo(int sampler, int time, int& k) const
{
    return samplerSearch(*this, sampler, time, k, nullptr, nullptr);
}
bool SAnimationAccessor::findKeyFrameNo(int sampler, int time, int& k, float& fraction) const
{
    return samplerSearch(*this, sampler, time, k, &fraction, nullptr);
}
bool SAnimationAccessor::findKeyFrameNo(int sampler, int time, int& k, float& fraction, int hint) const
{
    return samplerSearch(*this, sampler, time, k, &fraction, &hint);
}
bool SAnimationAccessor::findKeyFrameNo(int sampler, int time, int& k, int hint) const
{
    return samplerSearch(*this, sampler, time, k, nullptr, &hint);
}

void SAnimationAccessor::getValue(int time, void* out, int& hint, bool interpolate) const
{
    if (Track)
        Track->getValue(*this, time, out, hint, interpolate);
}
void SAnimationAccessor::getValue(int referenceTime, int time, void* out, int& hint, bool interpolate) const
{
    // Every track derives from CAnimationTrackEx, which adds the change operations.
    if (Track)
        static_cast<const CAnimationTrackEx*>(Track)->getValue(*this, referenceTime, time, out, hint,
                                                               interpolate);
}
void SAnimationAccessor::applyValue(int time, void* target, int& hint, bool interpolate) const
{
    applyValue(time, target, nullptr, hint, interpolate);
}
void SAnimationAccessor::applyValue(int time, void* target, animation_track::CApplicatorInfo* info, int& hint,
                                    bool interpolate) const
{
    if (Track)
        Track->applyValue(*this, time, target, info, hint, interpolate);
}
void SAnimationAccessor::applyValue(int referenceTime, int time, void* target, int& hint,
                                    bool interpolate) const
{
    applyValue(referenceTime, time, target, nullptr, hint, interpolate);
}
void SAnimationAccessor::applyValue(int referenceTime, int time, void* target,
                                    animation_track::CApplicatorInfo* info, int& hint, bool interpolate) const
{
    if (Track)
        static_cast<const CAnimationTrackEx*>(Track)->applyValue(*this, referenceTime, time, target, info,
                                                                 hint, interpolate);
}

} // namespace collada
} // namespace vitrel
