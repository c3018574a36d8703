#pragma once

#include "platform/BufferedPcmChannel.h"

#include <cstdint>

namespace platform
{

/// Playback through SDL2 audio: signed 16-bit stereo at 48000 Hz, queued (SDL converts to what the
/// device takes). Writes block while the queue is full.
class SdlPcmChannel : public BufferedPcmChannel
{
public:
    /// The opened channel, or null (with the reason in SDL's error) when no device opens.
    static SdlPcmChannel* Open();
    ~SdlPcmChannel() override;

protected:
    int Queued() override;
    void WaitForRoom(int bytes) override;
    void Enqueue(const void* data, int bytes) override;
    void StartDevice() override;
    void StopDevice() override;
    void DropQueued() override;

private:
    explicit SdlPcmChannel(uint32_t device);
    uint32_t m_device;
};

} // namespace platform
