/*
 * Advances a playback position through a time range and reports when it runs past an end. The ends
 * are kept in ms and the start and length also in seconds; `setClip` and `setRange` write both
 * forms together, and `update` uses both. `update` moves the position in seconds, then derives the
 * ms time from it. Jumping or changing clip clears the started flag, so the following `update`
 * only takes the clock reading and does not move.
 */
#include "engine/collada/CTimelineController.h"

#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/os/Printer.h"

#include <cmath>
#include <strings.h>

namespace vitrel
{
namespace collada
{

namespace
{

// Null for a missing library, an index outside it, or data that `res::holds` rejects; the clip
// getters turn that into 0 or an empty name.
const SAnimationClip* clipAt(const SLibraryAnimationClips* clips, int index)
{
    if (!clips || index < 0 || static_cast<std::uint32_t>(index) >= clips->Count ||
        !res::holds(clips->Data, clips->Count))
        return nullptr;
    return &(*clips)[static_cast<std::uint32_t>(index)];
}

} // namespace

void CTimelineController::jumpTo(int time)
{
    // The time is not clamped to the range; a position outside it is wrapped or held by the next
    // `update`.
    m_currentTime = time;
    m_playbackTime = static_cast<float>(time) * 0.001f;
    m_started = false;
    m_ended = false;
}

void CTimelineController::setClip(int index)
{
    if (!m_clips)
    {
        m_currentClip = index;
        return;
    }
    if (!clipAt(m_clips, index))
    {
        os::Printer::logf(ELL_WARNING, "Timeline: clip %d refused, the clip library has %u clips", index,
                          m_clips->Count);
        return;
    }
    // Stored before the range is read, since the current-clip getters look the clip up by this
    // index. A clip from 500 to 2000 ms gives a start of 0.5 s and a length of 1.5 s.
    m_currentClip = index;
    m_started = false;
    m_ended = false;
    m_rangeStart = getCurrentClipStart();
    m_rangeEnd = getCurrentClipEnd();
    m_currentTime = m_rangeStart;
    m_rangeLengthSeconds = static_cast<float>(m_rangeEnd - m_rangeStart) * 0.001f;
    m_rangeStartSeconds = static_cast<float>(m_rangeStart) * 0.001f;
    m_playbackTime = m_rangeStartSeconds;
}

int CTimelineController::setClip(const char* name)
{
    const int index = getClipIndex(name);
    if (index >= 0)
        setClip(index);
    return index;
}

int CTimelineController::getClipIndex(const char* name) const
{
    if (!name || !m_clips || !res::holds(m_clips->Data, m_clips->Count))
        return -1;
    // Case is ignored and the first match wins.
    for (std::uint32_t i = 0; i < m_clips->Count; ++i)
        if (strcasecmp(res::text((*m_clips)[i].Id), name) == 0)
            return static_cast<int>(i);
    return -1;
}

int CTimelineController::getClipCount() const
{
    return m_clips ? static_cast<int>(m_clips->Count) : 0;
}

int CTimelineController::getClipStart(int index) const
{
    const SAnimationClip* clip = clipAt(m_clips, index);
    return clip ? clip->Start : 0;
}

int CTimelineController::getClipEnd(int index) const
{
    const SAnimationClip* clip = clipAt(m_clips, index);
    return clip ? clip->End : 0;
}

int CTimelineController::getCurrentClipStart() const
{
    return m_clips ? getClipStart(m_currentClip) : m_rangeStart;
}

int CTimelineController::getCurrentClipEnd() const
{
    return m_clips ? getClipEnd(m_currentClip) : m_rangeEnd;
}

const char* CTimelineController::getClipName(int index) const
{
    const SAnimationClip* clip = clipAt(m_clips, index);
    return clip ? res::text(clip->Id) : "";
}

void CTimelineController::setRange(int start, int end, bool jump)
{
    if (!m_clips)
    {
        m_rangeStart = start;
        m_rangeEnd = end;
        m_rangeStartSeconds = static_cast<float>(start) * 0.001f;
        m_rangeLengthSeconds = static_cast<float>(end - start) * 0.001f;
    }
    // The jump goes to the stored start, not to the argument: with a clip library `start` is
    // ignored but the jump still happens.
    if (jump)
        jumpTo(m_rangeStart);
}

void CTimelineController::copyPlayState(const CTimelineController& other)
{
    if (&other == this)
        return;
    m_currentTime = other.m_currentTime;
    m_endCallback = other.m_endCallback;
    m_callbackData = other.m_callbackData;
    m_rangeStart = other.m_rangeStart;
    m_rangeEnd = other.m_rangeEnd;
    m_loop = other.m_loop;
    m_lastStep = other.m_lastStep;
    m_rangeStartSeconds = other.m_rangeStartSeconds;
    m_rangeLengthSeconds = other.m_rangeLengthSeconds;
    m_lastClock = other.m_lastClock;
    m_playbackTime = other.m_playbackTime;
    m_scale = other.m_scale;
    // The index is copied unchecked and from now on refers to this controller's own library. The
    // copied callback will be passed this controller, not `other`.
    m_currentClip = other.m_currentClip;
    m_ended = other.m_ended;
    m_started = other.m_started;
    m_loopCount = other.m_loopCount;
}

void CTimelineController::callEnd()
{
    if (m_endCallback)
        m_endCallback(this, m_callbackData);
}

void CTimelineController::update(int time)
{
    const float now = static_cast<float>(time) * 0.001f;
    float step;
    if (!m_started)
    {
        m_lastClock = now;
        m_started = true;
        step = 0.0f;
    }
    else
    {
        step = (now - m_lastClock) * m_scale;
        m_lastClock = now;
        m_playbackTime = m_playbackTime + step;
    }
    float bound;
    float wrapTarget;
    bool past;
    // The sign of the step, and so of the scale, decides which end is tested. A zero step counts
    // as forward.
    if (step >= 0.0f)
    {
        bound = static_cast<float>(m_rangeEnd) * 0.001f;
        wrapTarget = m_rangeStartSeconds;
        past = m_playbackTime > bound;
        m_lastStep = step;
    }
    else
    {
        bound = static_cast<float>(m_rangeStart) * 0.001f;
        wrapTarget = m_rangeStartSeconds + m_rangeLengthSeconds;
        past = m_playbackTime < bound;
        m_lastStep = -step;
    }
    m_loopCount = 0;
    if (past && m_loop)
    {
        // An empty range has no length to divide by, so it restarts at `wrapTarget` and counts no
        // loop.
        if (m_rangeLengthSeconds != 0.0f)
        {
            const float over = m_playbackTime - bound;
            // `fmod` keeps the sign of `over`, so one formula serves both directions. In a range
            // of 1 to 3 s, 3.2 s wraps to 0.2 + 1 = 1.2 s with a count of 1, and 0.8 s to -0.2 + 3
            // = 2.8 s with a count of -1. The callback runs once per update, however many loops
            // were crossed.
            m_playbackTime = std::fmod(over, m_rangeLengthSeconds) + wrapTarget;
            m_loopCount = static_cast<int>(over / m_rangeLengthSeconds) + (step >= 0.0f ? 1 : -1);
        }
        else
            m_playbackTime = wrapTarget;
        callEnd();
    }
    else if (past)
    {
        m_playbackTime = bound;
        if (!m_ended)
        {
            // Set before the callback, so that a callback which jumps or changes clip can clear it
            // again. While it stays set, holding at the end does not call back again.
            m_ended = true;
            callEnd();
        }
    }
    // Computed after the callback, so a jump made there is kept. The conversion truncates toward
    // zero.
    m_currentTime = static_cast<int>(m_playbackTime * 1000.0f);
}

} // namespace collada
} // namespace vitrel
