#include "app/VideoPlayer.h"

#include "app/Screen.h"

VideoPlayer::VideoPlayer(int width, int height, platform::MediaPlayer::Present present)
{
    m_media.setOutput(width, height, std::move(present));
}

VideoPlayer::~VideoPlayer()
{
    m_media.close();
}

void VideoPlayer::play(const char* url)
{
    m_inputAttached = m_media.open(url);
    if (m_inputAttached)
        m_media.play();
}

bool VideoPlayer::isPlaying()
{
    if (!m_inputAttached)
        return false;
    m_media.update();
    m_position = m_media.position();
    const bool playing = m_media.isPlaying() || m_paused;
    return playing && !m_skipped;
}

void VideoPlayer::stop()
{
    m_media.stop();
}

void VideoPlayer::pause()
{
    m_paused = true;
    stop();
}

void VideoPlayer::resume()
{
    // After an exit request the video stays stopped: resuming it would keep the intro loop
    // running and lose the request. A video that was never paused still seeks back to the
    // position last read.
    if (m_exitRequested || !m_inputAttached)
        return;
    m_media.resume(m_position);
    m_paused = false;
}

void VideoPlayer::onExit()
{
    // A paused video counts as playing: without clearing the pause the intro would never end.
    m_exitRequested = true;
    m_paused = false;
    stop();
}

void VideoPlayer::onScreenRotationChanged(int angle)
{
    Screen::instance()->setRotation(angle);
}

void VideoPlayer::onTouchRelease(int, int, int)
{
    if (m_position > 7079)
        m_skipped = true;
}
