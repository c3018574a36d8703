#pragma once

#include "app/IEventsListener.h"

class VideoPlayer;

/// The platform application: opens the window, starts the event pump and the game, plays the
/// intro video and runs the main loop. Main thread only.
class QVGame : public IEventsListener
{
public:
    static QVGame* instance();

    /// `init`, the intro, then the main loop until the application was destroyed. Returns the
    /// process's exit status: 0 after an exit request, 1 when start-up failed.
    int start();
    /// The window, the event pump, then the engine and the application. False, with a log line,
    /// when any of them cannot be made.
    bool init();
    /// Plays the intro to its end while pumping events. An exit request during the intro destroys
    /// the application before any frame.
    void playIntroVideo();
    /// Ends the application: the event pump's listener is cleared, the application saved and
    /// destroyed, the pump and the window shut down.
    void destroy();

    void onFullScreen() override;
    void onMinimizedOrInvisible() override;
    /// Sets the window's rotation property to the angle.
    void onScreenRotationChanged(int angle) override;
    void onExit() override;
    void onTouchPress(int touchId, int x, int y) override;
    void onTouchRelease(int touchId, int x, int y) override;
    void onTouchMove(int touchId, int x, int y) override;
    void onBackKey() override;
    void onMenuKey() override;

    /// After this many frames the platform is asked to close (0: no limit). For headless runs.
    void setFrameLimit(int frames) { m_frameLimit = frames; }
    bool isActive() const { return m_active; }
    bool isDestroyed() const { return m_destroyed; }
    int getFrameCount() const { return m_frames; }

private:
    QVGame() = default;

    VideoPlayer* m_videoPlayer = nullptr;
    bool m_active = true;
    bool m_destroyed = false;
    int m_frameLimit = 0;
    int m_frames = 0;
};
