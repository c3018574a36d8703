#pragma once

/// Receives what the platform's event pump reports. Each listener answers every report.
class IEventsListener
{
public:
    /// The application window became fully visible and active.
    virtual void onFullScreen() = 0;
    /// The window was reduced to a thumbnail or hidden.
    virtual void onMinimizedOrInvisible() = 0;
    /// The platform's orientation changed; the pump always reports 90.
    virtual void onScreenRotationChanged(int angle) = 0;
    /// The platform asked the application to close.
    virtual void onExit() = 0;
    virtual void onTouchPress(int touchId, int x, int y) = 0;
    virtual void onTouchRelease(int touchId, int x, int y) = 0;
    virtual void onTouchMove(int touchId, int x, int y) = 0;
    /// The device's back key went down.
    virtual void onBackKey() = 0;
    /// The device's menu key went down.
    virtual void onMenuKey() = 0;

protected:
    ~IEventsListener() = default;
};
