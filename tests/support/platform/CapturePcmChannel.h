#pragma once

#include "platform/BufferedPcmChannel.h"

#include <mutex>
#include <vector>

namespace platform
{

/// A channel for tests: keeps every byte written, never blocks, plays instantly once started, and can
/// be told to fail a call, take a short write or report an underrun. Install it with
/// `PcmSetChannelOpener(&CapturePcmChannel::Open)` after setting `NextConfig()`; the channel opened
/// last is `Current()` until it is closed.
class CapturePcmChannel : public BufferedPcmChannel
{
public:
    enum Call
    {
        CALL_OPEN,
        CALL_INFO,
        CALL_PARAMS,
        CALL_PREPARE,
        CALL_SETUP,
        CALL_WRITE,
        CALL_STATUS,
        CALL_PAUSE,
        CALL_RESUME,
        CALL_CLOSE,
        CALL_COUNT
    };

    struct Config
    {
        int rate = 48000;
        uint32_t rateBits = PCM_RATE_48000 | PCM_RATE_44100;
        int minFragmentSize = 4096;
    };

    /// Settings of the next channel `Open` makes.
    static Config& NextConfig();
    /// The opener to install; null when the open call is set to fail.
    static PcmChannel* Open();
    /// The channel opened last, while it is open.
    static CapturePcmChannel* Current();
    /// Makes `call` of the next channel fail `times` times (−1: always) with `error`.
    static void FailNext(Call call, int error, int times = -1);
    /// How often each call was made on channels since the counts were last reset.
    static int Calls(Call call);
    static void ResetCounts();

    ~CapturePcmChannel() override;

    int Info(PcmChannelInfo& info) override;
    int Params(const PcmChannelParams& params) override;
    int Prepare() override;
    int Setup(PcmChannelSetup& setup) override;
    int Write(const void* data, int bytes) override;
    int Status(PcmChannelStatus& status) override;
    int Pause() override;
    int Resume() override;
    int Close() override;

    /// The next write takes only `bytes`.
    void ShortWriteNext(int bytes);
    /// The device runs dry: the next status query reports an underrun.
    void Underrun();
    /// Every byte written so far.
    std::vector<uint8_t> Captured();
    /// Parameters last given.
    PcmChannelParams LastParams();

protected:
    int Queued() override { return m_waiting; }
    void WaitForRoom(int) override {}
    void Enqueue(const void* data, int bytes) override;
    void StartDevice() override { m_waiting = 0; }
    void StopDevice() override {}
    void DropQueued() override { m_waiting = 0; }
    bool Starved() override { return m_underrun; }

private:
    explicit CapturePcmChannel(const Config& config);
    /// Counts the call; the injected error when it is to fail, else 0.
    int Enter(Call call);

    std::mutex m_mutex;
    std::vector<uint8_t> m_bytes;
    PcmChannelParams m_params = {};
    int m_waiting = 0;
    int m_shortWrite = -1;
    bool m_underrun = false;
};

} // namespace platform
