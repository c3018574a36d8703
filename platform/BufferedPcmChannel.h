#pragma once

#include "platform/PcmChannel.h"

namespace platform
{

/// The channel state machine shared by the back ends: stereo signed 16-bit frames at one rate,
/// `fragmentCount` fragments of buffer, playback that starts once the buffer is full and stops (an
/// underrun) when the device finds it empty. A back end supplies the device side.
class BufferedPcmChannel : public PcmChannel
{
public:
    BufferedPcmChannel(int rate, uint32_t rateBits, int minFragmentSize);

    int Info(PcmChannelInfo& info) override;
    /// Accepts signed 16-bit stereo at the channel's rate; fragments of whole frames.
    int Params(const PcmChannelParams& params) override;
    int Prepare() override;
    int Setup(PcmChannelSetup& setup) override;
    /// Blocks while the channel plays and has no room; a channel that is not playing takes only what
    /// fits (0 when nothing does). Fails with −EPIPE after an underrun until `Prepare`.
    int Write(const void* data, int bytes) override;
    int Status(PcmChannelStatus& status) override;
    int Pause() override;
    int Resume() override;
    int Close() override;

    int Rate() const { return m_rate; }
    int State() const { return m_state; }

protected:
    /// Bytes written and not yet played.
    virtual int Queued() = 0;
    /// Waits until `bytes` more fit or the channel stops playing.
    virtual void WaitForRoom(int bytes) = 0;
    virtual void Enqueue(const void* data, int bytes) = 0;
    virtual void StartDevice() = 0;
    virtual void StopDevice() = 0;
    virtual void DropQueued() = 0;
    /// True when the playing device has run out of data.
    virtual bool Starved() { return Queued() == 0; }

    int Capacity() const { return m_fragmentSize * m_fragmentCount; }

    int m_rate;
    uint32_t m_rateBits;
    int m_minFragmentSize;
    int m_fragmentSize = 0;
    int m_fragmentCount = 0;
    int m_state = PCM_STATUS_NOTREADY;
    bool m_configured = false;
};

} // namespace platform
