/*
 * Runs the state machine of a playback channel on top of a device that the derived class drives.
 * Params fixes the buffer size, Prepare empties it and makes the channel ready, and Write fills it
 * and starts the device once it is full. Status is where this class notices an underrun, after
 * which Prepare is needed before writing again.
 */
#include "platform/BufferedPcmChannel.h"

#include <cerrno>

namespace platform
{

BufferedPcmChannel::BufferedPcmChannel(int rate, uint32_t rateBits, int minFragmentSize)
    : m_rate(rate), m_rateBits(rateBits), m_minFragmentSize(minFragmentSize)
{
}

int BufferedPcmChannel::Info(PcmChannelInfo& info)
{
    if (info.channel != PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    info.rates = m_rateBits;
    info.minRate = m_rate;
    info.maxRate = m_rate;
    info.minVoices = 1;
    info.maxVoices = 2;
    info.minFragmentSize = m_minFragmentSize;
    info.maxFragmentSize = m_minFragmentSize * 4;
    return 0;
}

int BufferedPcmChannel::Params(const PcmChannelParams& params)
{
    // A frame is two 16-bit samples, 4 bytes. The size limit keeps Capacity within an int: 16
    // fragments of 2^24 bytes are 2^28.
    if (params.channel != PCM_CHANNEL_PLAYBACK || params.format != PCM_FORMAT_S16_LE ||
        params.rate != m_rate || params.voices != 2 || params.fragmentSize <= 0 ||
        params.fragmentSize % 4 != 0 || params.fragmentSize > (1 << 24))
        return -EINVAL;
    m_fragmentSize = params.fragmentSize;
    // Clamped to 1 to 16: a request for 0 gives 1, for 40 gives 16. Setup reports the result.
    m_fragmentCount = params.maxFragments >= 1 ? (params.maxFragments > 16 ? 16 : params.maxFragments) : 1;
    m_configured = true;
    m_state = PCM_STATUS_NOTREADY;
    return 0;
}

int BufferedPcmChannel::Prepare()
{
    if (!m_configured)
        return -EBADFD;
    // Called in any state, so a back end must accept stopping a device that is not running.
    StopDevice();
    DropQueued();
    m_state = PCM_STATUS_READY;
    return 0;
}

int BufferedPcmChannel::Setup(PcmChannelSetup& setup)
{
    if (!m_configured || setup.channel != PCM_CHANNEL_PLAYBACK)
        return -EBADFD;
    setup.fragmentSize = m_fragmentSize;
    setup.fragmentCount = m_fragmentCount;
    setup.rate = m_rate;
    setup.voices = 2;
    return 0;
}

int BufferedPcmChannel::Write(const void* data, int bytes)
{
    if (m_state == PCM_STATUS_UNDERRUN || m_state == PCM_STATUS_NOTREADY)
        return -EPIPE;
    bytes -= bytes % 4;
    if (m_state == PCM_STATUS_RUNNING)
        WaitForRoom(bytes);
    // Measured after the wait, which may also end because playback stopped. With 6002 bytes of
    // room, a write of 8000 takes 6000.
    const int room = Capacity() - Queued();
    if (bytes > room)
        bytes = room > 0 ? room - room % 4 : 0;
    if (bytes > 0)
        Enqueue(data, bytes);
    if (m_state == PCM_STATUS_READY && Queued() >= Capacity())
    {
        StartDevice();
        m_state = PCM_STATUS_RUNNING;
    }
    return bytes;
}

int BufferedPcmChannel::Status(PcmChannelStatus& status)
{
    if (status.channel != PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    // Only a running channel can underrun; a paused one may be empty.
    if (m_state == PCM_STATUS_RUNNING && Starved())
    {
        StopDevice();
        m_state = PCM_STATUS_UNDERRUN;
    }
    status.status = m_state;
    return 0;
}

int BufferedPcmChannel::Pause()
{
    if (m_state != PCM_STATUS_RUNNING)
        return -EBADFD;
    StopDevice();
    m_state = PCM_STATUS_PAUSED;
    return 0;
}

int BufferedPcmChannel::Resume()
{
    if (m_state != PCM_STATUS_PAUSED)
        return -EBADFD;
    StartDevice();
    m_state = PCM_STATUS_RUNNING;
    return 0;
}

int BufferedPcmChannel::Close()
{
    StopDevice();
    DropQueued();
    // The configuration is kept, so Prepare alone makes the channel usable again.
    m_state = PCM_STATUS_NOTREADY;
    return 0;
}

} // namespace platform
