/*
 * Evaluates cinematic tracks at a time t without keeping any state. The key searches return the
 * indices of the keys around t, and the interpolation functions take the values and times of two
 * such keys and blend them. Skeletal animations are chosen separately, by picking one governing
 * event.
 */
#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "game/objects/CComponentCinematic.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Times at or beyond this are never a next key.
constexpr int kNoNextTime = 99999;

// Keys at 0, 500 and 200 with t = 300 give previous = 2 and next = 1. With t = 600 no key follows,
// so both become 1.
template <class Key>
void FindKeys(const std::vector<Key>& keys, int t, int& previous, int& next)
{
    previous = -1;
    next = -1;
    // Starting at -1 lets a key at time 0 qualify as previous but rules out negative times.
    int bestPrevious = -1;
    int bestNext = kNoNextTime;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const int time = keys[i].m_time;
        if (time <= t && time > bestPrevious)
        {
            previous = static_cast<int>(i);
            bestPrevious = time;
        }
        // Not an else branch: a key exactly at t serves as both previous and next.
        if (time >= t && time < bestNext)
        {
            next = static_cast<int>(i);
            bestNext = time;
        }
    }
    if (next == -1)
        next = previous;
}

/// (t held in the span − ta) / (tb − ta), the differences taken as integers. Wide integers keep
/// times from hostile records from overflowing.
float Fraction(int ta, int tb, int t)
{
    // std::clamp needs its bounds in order, and ta may be the larger one.
    const std::int64_t low = std::min(ta, tb);
    const std::int64_t high = std::max(ta, tb);
    const std::int64_t c = std::clamp<std::int64_t>(t, low, high);
    // From 100 to 300, t = 150 gives 50 / 200 = 0.25. Equal times would divide zero by zero, so
    // callers return before getting here.
    return static_cast<float>(c - ta) / static_cast<float>(static_cast<std::int64_t>(tb) - ta);
}

} // namespace

void GetPosEventsForTime(const CContainerTracksAnimatedPos& track, int t, int& previous, int& next)
{
    FindKeys(track.m_events, t, previous, next);
}

void GetRotEventsForTime(const CContainerTracksAnimatedRot& track, int t, int& previous, int& next)
{
    FindKeys(track.m_events, t, previous, next);
}

void GetScaleEventsForTime(const CContainerTracksAnimatedScale& track, int t, int& previous, int& next)
{
    FindKeys(track.m_events, t, previous, next);
}

void GetCamEventsForTime(const CContainerTrackCinematicCamera& track, int t, int& previous, int& next)
{
    FindKeys(track.m_events, t, previous, next);
}

// The result points into object.m_animations and is valid only while that list is unchanged.
const CContainerTrackAnimatedEvent* GetLeftTrackEvent(const CContainerTracksAnimatedObject& object, int t)
{
    const CContainerTrackAnimatedEvent* best = nullptr;
    int bestTime = -1;
    for (const CContainerTrackAnimatedEvent& event : object.m_animations)
    {
        if (event.m_start > t)
            continue;
        // At t = 200 an event from 0 to 100 counts as 100, and one from 50 to 400 as 50, so the
        // ended event governs.
        const int reference = event.m_end <= t ? event.m_end : event.m_start;
        if (reference >= bestTime)
        {
            best = &event;
            bestTime = reference;
        }
    }
    return best;
}

vitrel::core::vector3d<float> GetInterpolatedPosition(const vitrel::core::vector3d<float>& a,
                                                      const vitrel::core::vector3d<float>& b, int ta, int tb,
                                                      int t)
{
    if (ta == tb)
        return a;
    const float f = Fraction(ta, tb, t);
    return a + (b - a) * f;
}

vitrel::core::quaternion CinematicEulerToQuaternion(const vitrel::core::vector3d<float>& degrees)
{
    vitrel::core::CMatrix4<float> matrix;
    matrix.makeIdentity();
    matrix.setRotationDegrees(degrees);
    return vitrel::core::quaternion(matrix);
}

// Blends quaternions rather than angles; outside the span, t is clamped and the result stays at
// the nearer end.
vitrel::core::quaternion GetInterpolatedRotation(const vitrel::core::vector3d<float>& a,
                                                 const vitrel::core::vector3d<float>& b, int ta, int tb,
                                                 int t)
{
    const vitrel::core::quaternion qa = CinematicEulerToQuaternion(a);
    if (ta == tb)
        return qa;
    vitrel::core::quaternion result;
    result.slerp(qa, CinematicEulerToQuaternion(b), Fraction(ta, tb, t));
    return result;
}
