#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "game/objects/IUpdatable.h"

#include <cstdint>

/// The order in which touch controls would be asked; only the stored value exists here.
enum E_TouchPriority : std::int32_t
{
    ETP_DEFAULT = 0
};

/// Turns the platform's touch reports into the game's touch events. Reports wait in a process-wide
/// ring of 512 entries (`AddTouchEvent`, appended by the platform layer between frames); once per
/// frame `update` drains the reports that were queued when it began and raises, through the global
/// event manager's queue, an `EvTouchScreenPress` or `EvTouchScreenMove` for each. Main thread only.
class TouchScreenBase : public IUpdatable
{
public:
    /// One queued report, four 32-bit fields in this order.
    struct STouchReport
    {
        /// 0 press, 1 move, 2 release; other kinds are consumed without effect.
        std::int32_t kind;
        std::int32_t x;
        std::int32_t y;
        std::int32_t touchId;
    };

    static constexpr int kTouchQueueSize = 512;

    /// The touch area is all zeros, background touches are not allowed.
    explicit TouchScreenBase(E_TouchPriority priority);
    ~TouchScreenBase() override = default;

    /// Drains the queue; the elapsed time is not used.
    void update(float elapsedMs) override;
    /// Raises a press when the point lies inside the touch area; nothing otherwise.
    virtual void touchBegan(const vitrel::core::position2d<short>& point, long touchId);
    /// Raises a move wherever the point lies.
    virtual void touchMoved(const vitrel::core::position2d<short>& point, long touchId);
    /// Raises a release wherever the point lies.
    virtual void touchEnded(const vitrel::core::position2d<short>& point, long touchId);
    /// The same as a release.
    virtual void touchCancelled(const vitrel::core::position2d<short>& point, long touchId);
    virtual void setRect(const vitrel::core::rect<short>& area) { m_rect = area; }
    virtual void ResetTouch() {}
    /// Edges included.
    virtual bool IsTouchInside(const vitrel::core::position2d<short>& point) const;
    virtual bool AllowBackgroundTouch() const { return m_bAllowBackgroundTouch; }

    const vitrel::core::rect<short>& getRect() const { return m_rect; }
    E_TouchPriority getPriority() const { return m_priority; }

    /// Appends a report for the next drain. A report that would fill the ring (511 waiting already)
    /// is dropped with a log line, so that the waiting ones are kept.
    static void AddTouchEvent(int kind, int x, int y, long touchId);

    static STouchReport s_touchQueue[kTouchQueueSize];
    /// Index of the entry written last; -1 at first.
    static int s_touchQueueLast;
    /// Index of the next entry to process. The ring is empty when (last + 1) mod 512 equals it;
    /// setting it to that value discards every waiting report.
    static int s_touchQueueFirst;

protected:
    E_TouchPriority m_priority;
    /// Left, top, right, bottom, all inclusive.
    vitrel::core::rect<short> m_rect;
    bool m_bAllowBackgroundTouch = false;
};
