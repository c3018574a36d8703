#pragma once

/// Receives what the platform's event pump reports. Every operation does nothing by default.
class IEventsListener
{
public:
    /// The application window became fully visible and active.
    virtual void onFullScreen() {}
    /// The window was reduced to a thumbnail or hidden.
    virtual void onMinimizedOrInvisible() {}
    virtual void onScreenRotationChanged(int angle) {}
    /// The platform asked the application to close.
    virtual void onExit() {}
    virtual void onTouchPress(int touchId, int x, int y) {}
    virtual void onTouchRelease(int touchId, int x, int y) {}
    virtual void onTouchMove(int touchId, int x, int y) {}

protected:
    ~IEventsListener() = default;
};
