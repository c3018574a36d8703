#pragma once

// An audio output for benchmarks: a PCM channel at a chosen rate that plays whatever it is given
// at once and keeps none of it, so that a benchmark times the mixing and never the device.

#include "platform/BufferedPcmChannel.h"

namespace bench
{

class InstantPcmChannel : public platform::BufferedPcmChannel
{
public:
    /// Installs the opener so that the next channels opened run at `rate` (32000 or 48000 Hz).
    static void Install(int rate)
    {
        s_rate = rate;
        platform::PcmSetChannelOpener(&Open);
    }
    /// Puts the platform's own opener back.
    static void Uninstall() { platform::PcmSetChannelOpener(nullptr); }

protected:
    int Queued() override { return 0; }
    void WaitForRoom(int) override {}
    void Enqueue(const void*, int) override {}
    void StartDevice() override {}
    void StopDevice() override {}
    void DropQueued() override {}
    bool Starved() override { return false; }

private:
    explicit InstantPcmChannel(int rate)
        : BufferedPcmChannel(rate, rate == 48000 ? platform::PCM_RATE_48000 : platform::PCM_RATE_32000, 4096)
    {
    }
    static platform::PcmChannel* Open() { return new InstantPcmChannel(s_rate); }

    static inline int s_rate = 48000;
};

} // namespace bench
