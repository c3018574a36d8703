#pragma once

#include "platform/BufferedPcmChannel.h"

#include <chrono>

namespace platform
{

/// A sink that plays nothing but takes data at 48000 Hz stereo, so a writer is paced as by a real
/// device. Used when no audio device opens; announces itself with one log line.
class NullPcmChannel : public BufferedPcmChannel
{
public:
    NullPcmChannel();

protected:
    int Queued() override;
    void WaitForRoom(int bytes) override;
    void Enqueue(const void* data, int bytes) override;
    void StartDevice() override;
    void StopDevice() override;
    void DropQueued() override;

private:
    using Clock = std::chrono::steady_clock;
    /// Bytes the device has played since it started.
    int64_t Played() const;

    bool m_playing = false;
    Clock::time_point m_start;
    int64_t m_playedBefore = 0;
    int64_t m_written = 0;
};

} // namespace platform
