#pragma once

// A playback PCM channel in the shape of a sound device's plug-in interface: open, read the
// channel's capabilities, set parameters, prepare, read the set-up, blocking writes of whole
// fragments, status with underrun, pause, resume, close. Back ends: SDL2 audio, a null sink paced at
// the device rate (when no device opens), and a capture channel for tests.
#include <cstdint>

namespace platform
{

/// Rate bits of `PcmChannelInfo::rates`.
enum PcmRateBits
{
    PCM_RATE_32000 = 0x20,
    PCM_RATE_44100 = 0x40,
    PCM_RATE_48000 = 0x80
};

enum PcmChannelDirection
{
    PCM_CHANNEL_PLAYBACK = 0
};

enum PcmOpenMode
{
    PCM_OPEN_PLAYBACK = 1
};

/// Channel states reported by `PcmPluginStatus`.
enum PcmStatus
{
    PCM_STATUS_NOTREADY = 0,
    PCM_STATUS_READY = 1,
    PCM_STATUS_PREPARED = 2,
    PCM_STATUS_RUNNING = 3,
    PCM_STATUS_UNDERRUN = 4,
    PCM_STATUS_PAUSED = 5
};

enum PcmFormat
{
    PCM_FORMAT_S16_LE = 4
};

enum PcmStartMode
{
    PCM_START_DATA = 1,
    /// Playback starts once the channel's buffer is full.
    PCM_START_FULL = 2
};

enum PcmStopMode
{
    /// Playback stops when the channel runs out of data.
    PCM_STOP_STOP = 1
};

/// What a channel offers.
struct PcmChannelInfo
{
    int32_t channel;
    /// `PcmRateBits` of the rates offered.
    uint32_t rates;
    int32_t minRate;
    int32_t maxRate;
    int32_t minVoices;
    int32_t maxVoices;
    int32_t minFragmentSize;
    int32_t maxFragmentSize;
};

/// What the caller asks of a channel.
struct PcmChannelParams
{
    int32_t channel;
    int32_t mode;
    int32_t interleaved;
    int32_t format;
    int32_t rate;
    int32_t voices;
    int32_t startMode;
    int32_t stopMode;
    /// Bytes of one fragment.
    int32_t fragmentSize;
    int32_t minFragments;
    int32_t maxFragments;
    char subchannelName[32];
};

/// What the channel runs with once parameters are set.
struct PcmChannelSetup
{
    int32_t channel;
    int32_t fragmentSize;
    int32_t fragmentCount;
    int32_t rate;
    int32_t voices;
};

struct PcmChannelStatus
{
    int32_t channel;
    /// A `PcmStatus`.
    int32_t status;
};

/// One back end. Calls return 0 (or a byte count for `Write`) on success and a negative errno value
/// on failure. Used by one thread at a time (the caller serialises).
class PcmChannel
{
public:
    virtual ~PcmChannel() = default;
    virtual int Info(PcmChannelInfo& info) = 0;
    virtual int Params(const PcmChannelParams& params) = 0;
    /// Empties the channel and makes it ready to start again.
    virtual int Prepare() = 0;
    virtual int Setup(PcmChannelSetup& setup) = 0;
    /// Blocks until the channel has room, then takes `bytes`; returns the bytes taken.
    virtual int Write(const void* data, int bytes) = 0;
    virtual int Status(PcmChannelStatus& status) = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    /// Releases the device; called once, by `PcmClose`.
    virtual int Close() = 0;
};

/// Makes the back end `PcmOpenPreferred` opens; null restores the default (SDL2 audio, else the null
/// sink). For tests and tools.
typedef PcmChannel* (*PcmChannelOpener)();
void PcmSetChannelOpener(PcmChannelOpener opener);

/// Opens the preferred playback channel; `card` and `device` receive 0 and 0.
int PcmOpenPreferred(PcmChannel** handle, int* card, int* device, int mode);
int PcmPluginInfo(PcmChannel* handle, PcmChannelInfo* info);
int PcmPluginParams(PcmChannel* handle, const PcmChannelParams* params);
int PcmPluginPrepare(PcmChannel* handle, int channel);
int PcmPluginSetup(PcmChannel* handle, PcmChannelSetup* setup);
int PcmPluginWrite(PcmChannel* handle, const void* data, int bytes);
int PcmPluginStatus(PcmChannel* handle, PcmChannelStatus* status);
int PcmPlaybackPause(PcmChannel* handle);
int PcmPlaybackResume(PcmChannel* handle);
/// Closes and frees the channel.
int PcmClose(PcmChannel* handle);
/// Text for an error code of these calls.
const char* PcmStrError(int error);

} // namespace platform
