#pragma once

class IEventsListener;

namespace platform
{
struct SPlatformEvent;
}

/// The platform event pump: drains the platform's queue between frames and reports to one
/// listener. Main thread only.
class EventHandler
{
public:
    static EventHandler* instance();

    /// Starts the platform's queue for a window of the size; sets the running flag.
    bool init(int windowWidth, int windowHeight);
    /// Drains the queue without waiting; events are dropped while no listener is set.
    void handleEvents();
    /// Clears the running flag and stops the queue.
    void destroy();

    void setListener(IEventsListener* listener) { m_listener = listener; }
    IEventsListener* getListener() const { return m_listener; }
    bool isRunning() const { return m_running; }
    bool isActive() const { return m_active; }

private:
    EventHandler() = default;

    void handleScreenEvent(const platform::SPlatformEvent& event);
    void handleNavigatorEvent(const platform::SPlatformEvent& event);
    void handleVirtualKeyboardEvent(const platform::SPlatformEvent& event);
    void handleOrientationEvent(const platform::SPlatformEvent& event);

    IEventsListener* m_listener = nullptr;
    bool m_running = false;
    bool m_active = true;
    int m_touchX = 0;
    int m_touchY = 0;
};
