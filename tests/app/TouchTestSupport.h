#pragma once

#include "app/AppPlatform.h"
#include "app/TouchScreenBase.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

#include <vector>

/// A touch event as a receiver saw it: 'P' press, 'R' release, 'M' move.
struct SeenTouch
{
    char what;
    int x;
    int y;
    int touchId;

    bool operator==(const SeenTouch& o) const
    {
        return what == o.what && x == o.x && y == o.y && touchId == o.touchId;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SeenTouch& t)
{
    return out << t.what << "(" << t.x << "," << t.y << " #" << t.touchId << ")";
}

/// Records the touch events delivered by the global event manager.
class TouchRecorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        if (event->m_id == EvTouchScreenPress::ID)
        {
            const auto* press = static_cast<const EvTouchScreenPress*>(event);
            seen.push_back({press->m_bPressed ? 'P' : 'R', press->m_x, press->m_y, press->m_touchId});
        }
        else if (event->m_id == EvTouchScreenMove::ID)
        {
            const auto* move = static_cast<const EvTouchScreenMove*>(event);
            seen.push_back({'M', move->m_x, move->m_y, move->m_touchId});
        }
    }

    std::vector<SeenTouch> seen;
};

/// An empty touch queue, a 1024 x 600 screen after its first frame, and a global event manager
/// with a recorder listening for presses and moves.
class TouchFixture : public testing::Test
{
protected:
    TouchFixture()
    {
        TouchScreenBase::s_touchQueueLast = -1;
        TouchScreenBase::s_touchQueueFirst = 0;
        g_ScreenW = s_windowWidth = 1024;
        g_ScreenH = s_windowHeight = 600;
        mWaitForInit = 0;
        m_events.attach(EvTouchScreenPress::ID, &m_recorder);
        m_events.attach(EvTouchScreenMove::ID, &m_recorder);
        m_events.update(0.f);
    }
    ~TouchFixture() override
    {
        g_ScreenW = g_ScreenH = -1;
        s_windowWidth = s_windowHeight = 0;
        mWaitForInit = 1;
    }

    GlobalEventManager m_events;
    TouchRecorder m_recorder;
};
