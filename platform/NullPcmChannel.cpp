/*
 * Simulates an audio device with byte counts alone: writes raise a total, and a steady clock
 * decides how much of it has played.
 */
#include "platform/NullPcmChannel.h"

#include <cstdio>
#include <thread>

namespace platform
{

NullPcmChannel::NullPcmChannel() : BufferedPcmChannel(48000, PCM_RATE_48000, 4096)
{
    std::printf("platform: no audio device could be opened; sound goes to a silent sink\n");
}

int64_t NullPcmChannel::Played() const
{
    int64_t played = m_playedBefore;
    if (m_playing)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start);
        // Counts whole 4-byte frames: 10000 µs at 48000 Hz give 480 frames, 1920 bytes.
        played += elapsed.count() * m_rate / 1000000 * 4;
    }
    return played < m_written ? played : m_written;
}

int NullPcmChannel::Queued()
{
    return static_cast<int>(m_written - Played());
}

void NullPcmChannel::WaitForRoom(int bytes)
{
    // While stopped nothing drains, so waiting for room would never end.
    while (m_playing && Queued() + bytes > Capacity())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void NullPcmChannel::Enqueue(const void*, int bytes)
{
    m_written += bytes;
}

void NullPcmChannel::StartDevice()
{
    if (m_playing)
        return;
    m_start = Clock::now();
    m_playing = true;
}

void NullPcmChannel::StopDevice()
{
    if (!m_playing)
        return;
    // Taken before m_playing clears, or the time since m_start would be lost.
    m_playedBefore = Played();
    m_playing = false;
}

void NullPcmChannel::DropQueued()
{
    m_written = 0;
    m_playedBefore = 0;
    // A running clock restarts here, so time already elapsed does not count against new data.
    if (m_playing)
        m_start = Clock::now();
}

} // namespace platform
