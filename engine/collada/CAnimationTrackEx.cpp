/*
 * Evaluates a track at a given time by finding the key first and leaving the value itself to the
 * key-based operations. The timed forms follow one pattern: findKey yields key k and says whether
 * to blend towards k + 1, and the overload for one key or for two is called. The get forms write
 * into a buffer, the apply forms act on the target. The track keeps nothing between calls; the
 * position of the last search lives in the caller's hint.
 */
#include "engine/collada/CAnimationTrackEx.h"

#include "engine/collada/SAnimationAccessor.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

// The result of the search is dropped because a reference is a single key. Starting r at 0 makes
// the first key the reference if the search stores nothing.
int findReference(const SAnimationAccessor& a, int referenceTime)
{
    int r = 0;
    a.findKeyFrameNo(0, referenceTime, r);
    return r;
}

} // namespace

void CAnimationTrackEx::getValue(const SAnimationAccessor& a, int time, void* out, bool interpolate) const
{
    int k;
    float t;
    // findKey sets k and t on every path, so they need no start value. Key k + 1 is touched only
    // after a true result: with keys at 0, 10 and 20, time 15 blends keys 1 and 2, or takes key 1
    // alone when interpolate is false.
    if (findKey(a, time, k, t, nullptr, interpolate))
        getKeyBasedValue(a, k, k + 1, t, out);
    else
        getKeyBasedValue(a, k, out);
}

void CAnimationTrackEx::applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                                   bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, nullptr, interpolate))
        applyKeyBasedValue(a, k, k + 1, t, target, info);
    else
        applyKeyBasedValue(a, k, target, info);
}

// The hint is overwritten with k even when no blend follows. It is a key index of this animation,
// so each animation being played needs a hint of its own.
void CAnimationTrackEx::getValue(const SAnimationAccessor& a, int time, void* out, int& hint,
                                 bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, &hint, interpolate))
        getKeyBasedValue(a, k, k + 1, t, out);
    else
        getKeyBasedValue(a, k, out);
}

void CAnimationTrackEx::applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                                   int& hint, bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, &hint, interpolate))
        applyKeyBasedValue(a, k, k + 1, t, target, info);
    else
        applyKeyBasedValue(a, k, target, info);
}

void CAnimationTrackEx::getValue(const SAnimationAccessor& a, int referenceTime, int time, void* out,
                                 int& hint, bool interpolate) const
{
    int k;
    float t;
    const bool between = findKey(a, time, k, t, &hint, interpolate);
    // Searched without the hint, which therefore keeps following the playing time and is not
    // pulled back to the reference.
    const int r = findReference(a, referenceTime);
    // The reference key goes first. Two key numbers followed by the buffer mean a change from r to
    // k, while two followed by t mean a blend.
    if (between)
        getKeyBasedValue(a, r, k, k + 1, t, out);
    else
        getKeyBasedValue(a, r, k, out);
}

// The type of the fourth argument picks the overload: a float is a weight, while an int variable
// binds to the hinted form and gets written to. The weight is handed on unchanged.
void CAnimationTrackEx::getValue(const SAnimationAccessor& a, int time, void* out, float weight,
                                 bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, nullptr, interpolate))
        getKeyBasedValue(a, k, k + 1, t, out, weight);
    else
        getKeyBasedValue(a, k, out, weight);
}

void CAnimationTrackEx::getValue(const SAnimationAccessor& a, int time, void* out, int& hint, float weight,
                                 bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, &hint, interpolate))
        getKeyBasedValue(a, k, k + 1, t, out, weight);
    else
        getKeyBasedValue(a, k, out, weight);
}

// Both times are int, so swapping them still compiles but takes the wrong key as the reference.
void CAnimationTrackEx::applyValue(const SAnimationAccessor& a, int referenceTime, int time, void* target,
                                   CApplicatorInfo* info, int& hint, bool interpolate) const
{
    int k;
    float t;
    const bool between = findKey(a, time, k, t, &hint, interpolate);
    const int r = findReference(a, referenceTime);
    if (between)
        applyKeyBasedValue(a, r, k, k + 1, t, target, info);
    else
        applyKeyBasedValue(a, r, k, target, info);
}

void CAnimationTrackEx::applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                                   float weight, bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, nullptr, interpolate))
        applyKeyBasedValue(a, k, k + 1, t, target, info, weight);
    else
        applyKeyBasedValue(a, k, target, info, weight);
}

void CAnimationTrackEx::applyValue(const SAnimationAccessor& a, int time, void* target, CApplicatorInfo* info,
                                   int& hint, float weight, bool interpolate) const
{
    int k;
    float t;
    if (findKey(a, time, k, t, &hint, interpolate))
        applyKeyBasedValue(a, k, k + 1, t, target, info, weight);
    else
        applyKeyBasedValue(a, k, target, info, weight);
}

// Reads the target as the plain bytes of a value, so it does not suit a target that is an object,
// such as a scene node. The buffer must have room for getValueSize() bytes and must not overlap
// the target.
void CAnimationTrackEx::retrieveValue(void* target, void* out) const
{
    std::memcpy(out, target, static_cast<std::size_t>(getValueSize()));
}

} // namespace collada
} // namespace vitrel
