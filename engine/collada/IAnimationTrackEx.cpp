/*
 * Supplies the fallback behaviour of animation tracks: optional operations with empty bodies,
 * direct writes that reuse the reading operations, and loops over a run of channels. The loops
 * build one accessor per channel and hand it to the track's own virtual single-channel operation,
 * so a derived track gets batching without writing it. No state is kept between calls except the
 * key hints, which belong to the caller.
 */
#include "engine/collada/IAnimationTrackEx.h"

#include "engine/collada/SAnimationAccessor.h"

namespace vitrel
{
namespace collada
{

// An empty body leaves the target or output as it was, and the caller gets no sign that the track
// lacks the operation.
void IAnimationTrackEx::applyBlendedValue(void*, float*, int, void*, CApplicatorInfo*) const {}
void IAnimationTrackEx::applyAddedValue(void*, float*, int, void*, CApplicatorInfo*) const {}
void IAnimationTrackEx::getBlendedValue(void*, float*, int, void*, float) const {}
void IAnimationTrackEx::getAddedValue(void*, float*, int, void*, float) const {}
void IAnimationTrackEx::getKeyBasedValue(const SAnimationAccessor&, int, int, float, void*, float) const {}
void IAnimationTrackEx::getKeyBasedValue(const SAnimationAccessor&, int, void*, float) const {}

// The target itself serves as the output buffer of the track's own `getKeyBasedValue`, so it must
// have room for one whole value. The applicator record is ignored.
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor& a, int k0, int k1, float t, void* target,
                                           CApplicatorInfo*) const
{
    getKeyBasedValue(a, k0, k1, t, target);
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                           void* target, CApplicatorInfo*) const
{
    getKeyBasedValue(a, ref, k0, k1, t, target);
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor& a, int k, void* target,
                                           CApplicatorInfo*) const
{
    getKeyBasedValue(a, k, target);
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor& a, int ref, int k, void* target,
                                           CApplicatorInfo*) const
{
    getKeyBasedValue(a, ref, k, target);
}

void IAnimationTrackEx::applyBlendedValue(void*, float*, int, void*, CApplicatorInfo*, float) const {}
void IAnimationTrackEx::applyAddedValue(void*, float*, int, void*, CApplicatorInfo*, float) const {}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor&, int, int, float, void*,
                                           CApplicatorInfo*, float) const
{
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimationAccessor&, int, void*, CApplicatorInfo*,
                                           float) const
{
}
void IAnimationTrackEx::applyValue(const SAnimationAccessor&, int, void*, CApplicatorInfo*, bool) const {}
void IAnimationTrackEx::applyValue(const SAnimationAccessor&, int, void*, CApplicatorInfo*, int&, bool) const
{
}

void IAnimationTrackEx::getValues(const SAnimationData* data, SKeyFrameCache* cache,
                                  const SChannelEval* channels, int count, int time, bool interpolate) const
{
    for (int i = 0; i < count; ++i)
    {
        const SChannelEval& c = channels[i];
        const SAnimationAccessor a{c.Animation, data, cache, this};
        // Channels sharing a hint depend on the loop order: the key found for one is where the
        // next one's search starts. The hint pointer must not be null.
        getValue(a, time, c.Target, *c.Hint, interpolate);
    }
}

void IAnimationTrackEx::applyValues(const SAnimationData* data, SKeyFrameCache* cache,
                                    const SChannelEval* channels, int count, int time, bool interpolate) const
{
    for (int i = 0; i < count; ++i)
    {
        const SChannelEval& c = channels[i];
        const SAnimationAccessor a{c.Animation, data, cache, this};
        // The hinted `applyValue` is empty in this class, so this loop writes nothing for a track
        // that does not override it.
        applyValue(a, time, c.Target, c.Applicator, *c.Hint, interpolate);
    }
}

} // namespace collada
} // namespace vitrel
