/*
 * Turns a span of playback time into callbacks for the named events whose keys fall inside it. The
 * factory checks the table's arrays once, and everything afterwards indexes only below the key
 * count used in that check. An update converts its times to the table's unit, finds the first and
 * last key of the span and passes that range to the dispatcher, which calls back once per name.
 * The searches stop at the first key past the time, so they depend on key times in ascending
 * order. The looped update also carries the last key from one call to the next.
 */
#include "engine/collada/CEventsManager.h"

#include "engine/collada/RecordCheck.h"
#include "engine/collada/SAnimation.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

// Frame-based key times run at 30 frames per second; the second constant is the inverse of the
// first.
const float FrameMs = 33.333332f;
const float MsToFrame = 0.030000001f;

bool isKnownEncoding(std::uint32_t encoding)
{
    return encoding == 1 || encoding == 3 || encoding == 4;
}

std::uint32_t keyTimeBytes(std::uint32_t encoding)
{
    // Every value other than 1 and 3 yields 4, so callers test isKnownEncoding first.
    return encoding == 1 ? 1 : (encoding == 3 ? 2 : 4);
}

/// A float truncated toward zero into an int, clamped to the int range (NaN gives 0).
int truncToInt(float v)
{
    // Only NaN differs from itself. The limits are tested before the cast because converting an
    // out-of-range float to int is undefined; as a float the upper limit rounds to 2147483648, so
    // every value reaching the cast fits.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

} // namespace

void FxEchoNotHandledEvents(const STriggeredEvent& event, void*)
{
    os::Printer::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback",
                     ELL_INFORMATION);
    os::Printer::log(event.Name ? event.Name : "", ELL_INFORMATION);
}

CEventsManager* CEventsManager::create(const SAnimationEvents* table, const char* name)
{
    const char* file = name ? name : "";
    if (!table)
        return nullptr;
    const char* fault = nullptr;
    // This must come first, since the counts and the encoding are read from the table itself.
    // After a fault the key count is taken as 0 and the later checks are skipped.
    if (!res::Arena::Base ||
        !res::Arena::Instance().holds(res::Arena::Instance().offsetOf(table), sizeof *table))
        fault = "the table lies outside the file";
    const std::uint32_t keys = fault ? 0 : std::min(table->KeyCount, table->ListCount);
    if (!fault && isKnownEncoding(table->TimeInternalType) &&
        !res::holds(table->KeyTimes, keys, keyTimeBytes(table->TimeInternalType)))
        fault = "its key times lie outside the file";
    if (!fault && !res::holds(table->Lists, keys))
        fault = "its event lists lie outside the file";
    for (std::uint32_t k = 0; !fault && k < keys; ++k)
    {
        // Reading the list entry is allowed only because the list array was checked just above;
        // the loop ends at the first fault.
        const SAnimationEventList& list = table->Lists.get()[k];
        if (!res::holds(list.Names, list.Count))
            fault = "a name array lies outside the file";
    }
    if (fault)
    {
        os::Printer::logf(ELL_ERROR, "Animation events of \"%s\" not used: %s", file, fault);
        return nullptr;
    }
    return new CEventsManager(table);
}

CEventsManager::CEventsManager(const SAnimationEvents* table) : m_table(table) {}

int CEventsManager::keyCount() const
{
    // The same minimum that create checked. A larger count here would let indices run past the
    // checked arrays.
    return static_cast<int>(std::min(m_table->KeyCount, m_table->ListCount));
}

float CEventsManager::keyValue(int k) const
{
    const void* times = m_table->KeyTimes.get();
    switch (m_table->TimeInternalType)
    {
    case 1:
        return static_cast<float>(static_cast<const std::uint8_t*>(times)[k]);
    case 3:
    {
        std::uint16_t v;
        // Copied bytewise because the stored times need not be aligned. For k = 2 this reads bytes
        // 4 and 5.
        std::memcpy(&v, static_cast<const char*>(times) + 2 * k, 2);
        return static_cast<float>(v);
    }
    default:
    {
        std::int32_t v;
        std::memcpy(&v, static_cast<const char*>(times) + 4 * k, 4);
        return static_cast<float>(v);
    }
    }
}

float CEventsManager::timeValue(int t) const
{
    return m_table->TimeInternalType == 4 ? static_cast<float>(t) : static_cast<float>(t) * MsToFrame;
}

float CEventsManager::keyTimeMs(int k) const
{
    return m_table->TimeInternalType == 4 ? keyValue(k) : keyValue(k) * FrameMs;
}

// With keys at frames 0, 10 and 20 and t = 400 ms, the time is about frame 12 and the result is 2.
// When no key is later, the result is the key count, which makes the range empty for the
// dispatcher.
int CEventsManager::firstKeyAfter(int t) const
{
    const float v = timeValue(t);
    const int count = keyCount();
    int k = 0;
    while (k < count && !(keyValue(k) > v))
        ++k;
    return k;
}

// For the same keys and time the result is 1. Before the first key it is -1, which likewise gives
// an empty range.
int CEventsManager::lastKeyAtOrBefore(int t) const
{
    const float v = timeValue(t);
    const int count = keyCount();
    int last = -1;
    for (int k = 0; k < count && keyValue(k) <= v; ++k)
        last = k;
    return last;
}

void CEventsManager::dispatchEvents(int first, int last, int time)
{
    if (!isKnownEncoding(m_table->TimeInternalType) || first > last)
        return;
    // Clamping keeps a caller's range inside the checked arrays.
    first = std::max(first, 0);
    last = std::min(last, keyCount() - 1);
    for (int k = first; k <= last; ++k)
    {
        const SAnimationEventList& list = m_table->Lists.get()[k];
        for (std::uint32_t n = 0; n < list.Count; ++n)
        {
            float offset;
            // The event carries how far the reported time lies past its key: a key at 1000 ms
            // reported at 1016 gives 16.
            if (m_table->TimeInternalType == 4)
                offset = static_cast<float>(time) - keyValue(k);
            else
            {
                const float product = keyValue(k) * -FrameMs;
                offset = static_cast<float>(time) + product;
            }
            STriggeredEvent event{truncToInt(offset), res::text(list.Names.get()[n])};
            if (EventsCallback callback = m_callback)
                callback(event, m_userData);
        }
    }
}

void CEventsManager::onUpdate(int from, int to)
{
    // A table of an unknown encoding reports nothing; its key times are never checked, so they
    // are not searched either.
    if (!m_callback || !isKnownEncoding(m_table->TimeInternalType))
        return;
    // Covers times after `from` up to and including `to`, so back-to-back updates report a key on
    // their shared boundary once. With keys at 100 and 200 ms, an update from 100 to 200 reports
    // only the second.
    dispatchEvents(firstKeyAfter(from), lastKeyAtOrBefore(to), to);
}

void CEventsManager::onUpdate(int from, int to, int rangeStart, int rangeEnd)
{
    if (from == to || !m_callback || !isKnownEncoding(m_table->TimeInternalType))
        return;
    // Stepping back 1 ms includes a key exactly at `from`, which the plain update leaves out. If
    // that key was the last one of the previous call it is skipped: after an update from 400 to
    // 500 reports a key at 500, the next one from 500 to 600 does not repeat it.
    int first = firstKeyAfter(from - 1);
    const int last = lastKeyAtOrBefore(to);
    if (first == m_lastDispatchedKey)
        ++first;
    if (from < to)
        dispatchEvents(first, last, to);
    else
    {
        // Playback wrapped, so the tail of the range goes first, with a time extended past the
        // end. For a range of 0 to 1000, going from 950 to 30, a key at 980 is reported at 1030
        // with offset 50, then a key at 0 is reported at 30.
        dispatchEvents(first, lastKeyAtOrBefore(rangeEnd), rangeEnd - rangeStart + to);
        dispatchEvents(firstKeyAfter(rangeStart - 1), last, to);
    }
    m_lastDispatchedKey = last;
}

// Gives -1 for a null or unknown name, but 0 for a table of an unknown encoding. The search does
// not stop at a match, so the latest key with the name wins. Frame times are truncated: frame 1
// gives 33 ms.
int CEventsManager::getEventTimeFromEventName(const char* name)
{
    if (!isKnownEncoding(m_table->TimeInternalType))
        return 0;
    int result = -1;
    if (!name)
        return result;
    const int count = keyCount();
    for (int k = 0; k < count; ++k)
    {
        const SAnimationEventList& list = m_table->Lists.get()[k];
        for (std::uint32_t n = 0; n < list.Count; ++n)
            if (std::strcmp(res::text(list.Names.get()[n]), name) == 0)
                result = truncToInt(keyTimeMs(k));
    }
    return result;
}

} // namespace collada
} // namespace vitrel
