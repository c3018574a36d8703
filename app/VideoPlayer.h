#pragma once

#include "app/IEventsListener.h"
#include "platform/MediaPlayer.h"

/// The intro video player. While the intro plays it is the event pump's listener: it pauses and
/// resumes with the window, stops on an exit request and lets a tap released after 7079 ms skip
/// the video. Main thread only.
class VideoPlayer final : public IEventsListener
{
public:
    /// Draws into the window of the size; `present` swaps its buffers.
    VideoPlayer(int width, int height, platform::MediaPlayer::Present present);
    ~VideoPlayer();

    /// Opens and plays the file; a file that cannot be played is reported and ends playback.
    void play(const char* url);
    /// Advances playback and reads the position; true while the video plays (a paused video
    /// counts as playing) and the player has not skipped it.
    bool isPlaying();
    void stop();
    /// Remembers that the window went away and stops.
    void pause();
    /// Plays again at the saved position.
    void resume();

    void onFullScreen() override { resume(); }
    void onMinimizedOrInvisible() override { pause(); }
    /// Sets the window's rotation property to the angle, as the application does.
    void onScreenRotationChanged(int angle) override;
    /// Stops the video for good, even while paused, and remembers the request.
    void onExit() override;
    // A press or a move does nothing: only a release skips.
    void onTouchPress(int /*touchId*/, int /*x*/, int /*y*/) override {}
    /// Skips the video when it has played more than 7079 ms.
    void onTouchRelease(int touchId, int x, int y) override;
    void onTouchMove(int /*touchId*/, int /*x*/, int /*y*/) override {}
    /// The device keys do nothing while the intro plays.
    void onBackKey() override {}
    void onMenuKey() override {}

    int getPosition() const { return m_position; }
    bool isPaused() const { return m_paused; }
    bool isSkipped() const { return m_skipped; }
    bool isExitRequested() const { return m_exitRequested; }
    /// Milliseconds to wait before the next picture is due, at most `maxMs`.
    int msUntilNextFrame(int maxMs) const { return m_media.msUntilNextFrame(maxMs); }
    platform::MediaPlayer& media() { return m_media; }

private:
    platform::MediaPlayer m_media;
    bool m_inputAttached = false;
    int m_position = 0;
    bool m_paused = false;
    bool m_skipped = false;
    bool m_exitRequested = false;
};
