/*
 * Buffers touch reports in a static ring and replays them as game events once per frame.
 * `AddTouchEvent` moves only the last index and `update` only the first, so reports come out in
 * arrival order. The ring and both indices are shared by every instance, so a report drained by
 * one is gone for the others.
 */
#include "app/TouchScreenBase.h"

#include "engine/os/Printer.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"

TouchScreenBase::STouchReport TouchScreenBase::s_touchQueue[kTouchQueueSize];
// With -1 here and 0 as the first index, (-1 + 1) mod 512 equals 0, which is the empty state.
int TouchScreenBase::s_touchQueueLast = -1;
int TouchScreenBase::s_touchQueueFirst = 0;

namespace
{

// Wraps 511 to 0 and also takes the initial -1 to 0.
int nextIndex(int index)
{
    return (index + 1) % TouchScreenBase::kTouchQueueSize;
}

void raise(const IEvent& event)
{
    // Without an event manager the event is dropped, though its report still leaves the queue.
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(event);
}

} // namespace

TouchScreenBase::TouchScreenBase(E_TouchPriority priority) : m_priority(priority) {}

void TouchScreenBase::AddTouchEvent(int kind, int x, int y, long touchId)
{
    // With first at 0 and last at 510, the slot is 511 and the one after it is 0, so the report is
    // refused.
    const int slot = nextIndex(s_touchQueueLast);
    // Writing the slot just before the next unprocessed one would make the ring look empty and
    // lose every waiting report; the newest report is the one given up.
    if (nextIndex(slot) == s_touchQueueFirst)
    {
        vitrel::os::Printer::log("Touch queue full, touch report dropped", vitrel::ELL_WARNING);
        return;
    }
    s_touchQueue[slot] = STouchReport{kind, x, y, static_cast<std::int32_t>(touchId)};
    s_touchQueueLast = slot;
}

void TouchScreenBase::update(float)
{
    // Reports appended while draining (by a receiver, say) wait for the next frame.
    const int end = nextIndex(s_touchQueueLast);
    while (s_touchQueueFirst != end)
    {
        // The reference stays good while receivers run: the entry is released only after its
        // handler returns, and `AddTouchEvent` never writes to a slot still waiting.
        const STouchReport& report = s_touchQueue[s_touchQueueFirst];
        const vitrel::core::position2d<short> point(static_cast<short>(report.x),
                                                    static_cast<short>(report.y));
        switch (report.kind)
        {
        case 0:
            touchBegan(point, report.touchId);
            break;
        case 1:
            touchMoved(point, report.touchId);
            break;
        case 2:
            touchEnded(point, report.touchId);
            break;
        default:
            break;
        }
        s_touchQueueFirst = nextIndex(s_touchQueueFirst);
    }
}

void TouchScreenBase::touchBegan(const vitrel::core::position2d<short>& point, long touchId)
{
    // Only presses are filtered by area. Moves and releases pass from anywhere, so a finger that
    // slides out still gets its release, and receivers may see a release whose press was never
    // raised.
    if (!IsTouchInside(point))
        return;
    raise(EvTouchScreenPress(point.X, point.Y, static_cast<std::int32_t>(touchId), true));
}

void TouchScreenBase::touchMoved(const vitrel::core::position2d<short>& point, long touchId)
{
    raise(EvTouchScreenMove(point.X, point.Y, static_cast<std::int32_t>(touchId)));
}

void TouchScreenBase::touchEnded(const vitrel::core::position2d<short>& point, long touchId)
{
    // A release is the press event with its last argument false.
    raise(EvTouchScreenPress(point.X, point.Y, static_cast<std::int32_t>(touchId), false));
}

void TouchScreenBase::touchCancelled(const vitrel::core::position2d<short>& point, long touchId)
{
    touchEnded(point, touchId);
}

bool TouchScreenBase::IsTouchInside(const vitrel::core::position2d<short>& point) const
{
    return m_rect.isPointInside(point);
}
