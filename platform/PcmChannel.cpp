/*
 * Free functions that guard and forward playback calls to whichever back end was opened.
 * PcmOpenPreferred picks the back end and hands ownership to the caller; the handle then goes
 * through the other calls until PcmClose deletes it. Null arguments yield -EINVAL before any
 * virtual call.
 */
#include "platform/PcmChannel.h"

#include "platform/NullPcmChannel.h"
#include "platform/SdlPcmChannel.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform
{

namespace
{

std::atomic<PcmChannelOpener> g_opener{nullptr};

} // namespace

void PcmSetChannelOpener(PcmChannelOpener opener)
{
    g_opener.store(opener);
}

int PcmOpenPreferred(PcmChannel** handle, int* card, int* device, int)
{
    if (!handle)
        return -EINVAL;
    *handle = nullptr;
    PcmChannel* channel = nullptr;
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // opener meanwhile.
    if (PcmChannelOpener opener = g_opener.load())
        channel = opener();
    else
    {
        channel = SdlPcmChannel::Open();
        if (!channel)
            channel = new NullPcmChannel();
    }
    // Reached when an installed opener returns null: there is no fallback to SDL or the null sink
    // then, and *handle stays null.
    if (!channel)
        return -ENODEV;
    *handle = channel;
    if (card)
        *card = 0;
    if (device)
        *device = 0;
    return 0;
}

int PcmPluginInfo(PcmChannel* handle, PcmChannelInfo* info)
{
    return handle && info ? handle->Info(*info) : -EINVAL;
}

int PcmPluginParams(PcmChannel* handle, const PcmChannelParams* params)
{
    return handle && params ? handle->Params(*params) : -EINVAL;
}

int PcmPluginPrepare(PcmChannel* handle, int)
{
    return handle ? handle->Prepare() : -EINVAL;
}

int PcmPluginSetup(PcmChannel* handle, PcmChannelSetup* setup)
{
    return handle && setup ? handle->Setup(*setup) : -EINVAL;
}

int PcmPluginWrite(PcmChannel* handle, const void* data, int bytes)
{
    // Zero bytes is passed on to the back end; only negative counts are rejected here.
    return handle && data && bytes >= 0 ? handle->Write(data, bytes) : -EINVAL;
}

int PcmPluginStatus(PcmChannel* handle, PcmChannelStatus* status)
{
    return handle && status ? handle->Status(*status) : -EINVAL;
}

int PcmPlaybackPause(PcmChannel* handle)
{
    return handle ? handle->Pause() : -EINVAL;
}

int PcmPlaybackResume(PcmChannel* handle)
{
    return handle ? handle->Resume() : -EINVAL;
}

int PcmClose(PcmChannel* handle)
{
    if (!handle)
        return -EINVAL;
    const int result = handle->Close();
    // Freed even when Close fails, so the handle must not be reused or closed again whatever the
    // result.
    delete handle;
    return result;
}

const char* PcmStrError(int error)
{
    // strerror's table is static; the texts are never freed.
    return std::strerror(error < 0 ? -error : error);
}

} // namespace platform
