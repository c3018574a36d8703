/*
 * Samples a particle model's animation by building a short-lived accessor from the reference and
 * the database for each call.
 */
#include "engine/ps/PAnimationRef.h"

#include "engine/collada/SAnimationAccessor.h"

namespace vitrel
{
namespace ps
{
namespace
{

collada::SAnimationAccessor accessor(const PAnimationRef& ref, const void* database)
{
    collada::SAnimationAccessor a;
    a.Animation = ref.Animation;
    // The cast is unchecked, so the database must really point to SAnimationData.
    a.Data = static_cast<const collada::SAnimationData*>(database);
    a.Cache = nullptr;
    a.Track = ref.Track;
    return a;
}

} // namespace

int PAnimationRef::getLength(const void* database) const
{
    if (!*this || database == nullptr)
        return 0;
    return accessor(*this, database).getLength(0);
}

void PAnimationRef::getValue(const void* database, int timeMs, void* out, int& hint, bool interpolate) const
{
    // Returns with the output untouched, which is why sampleScale starts its value at 0.
    if (!*this || database == nullptr)
        return;
    accessor(*this, database).getValue(timeMs, out, hint, interpolate);
}

float PAnimationRef::sampleScale(const void* database, float tau) const
{
    float value = 0;
    const int length = getLength(database);
    // With tau 0.5 and a length of 2000, the hint is 15 and the time 1000.
    int hint = truncToTrackTime(tau * 1000.0f * 0.030000001f);
    getValue(database, truncToTrackTime(static_cast<float>(length) * tau), &value, hint, true);
    return value;
}

} // namespace ps
} // namespace vitrel
