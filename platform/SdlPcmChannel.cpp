/*
 * Feeds PCM data to an SDL audio device through SDL's own queue instead of a callback. `Open` is
 * the way to get a channel, as the constructor only takes over a device that is already open. The
 * overrides give the base class the queue's fill level, waiting, and start and stop.
 */
#include "platform/SdlPcmChannel.h"

#include <SDL.h>

namespace platform
{

namespace
{

constexpr int kRate = 48000;
constexpr int kFragmentBytes = 4096;

} // namespace

SdlPcmChannel* SdlPcmChannel::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    SDL_AudioSpec want = {};
    want.freq = kRate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    // SDL counts sample frames here; a 16-bit stereo frame takes 4 bytes, so 4096 bytes are 1024
    // frames.
    want.samples = kFragmentBytes / 4;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the device runs at.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        // Balances the SDL_InitSubSystem above, which SDL counts; on success the destructor does
        // this instead.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return new SdlPcmChannel(device);
}

SdlPcmChannel::SdlPcmChannel(uint32_t device)
    : BufferedPcmChannel(kRate, PCM_RATE_48000, kFragmentBytes), m_device(device)
{
}

SdlPcmChannel::~SdlPcmChannel()
{
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlPcmChannel::Queued()
{
    return static_cast<int>(SDL_GetQueuedAudioSize(m_device));
}

void SdlPcmChannel::WaitForRoom(int bytes)
{
    // The device drains the queue at its own rate; a stopped device never would.
    while (Queued() + bytes > Capacity() && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING)
        SDL_Delay(1);
}

void SdlPcmChannel::Enqueue(const void* data, int bytes)
{
    SDL_QueueAudio(m_device, data, static_cast<Uint32>(bytes));
}

void SdlPcmChannel::StartDevice()
{
    // SDL opens devices paused, so queued data stays silent until this call.
    SDL_PauseAudioDevice(m_device, 0);
}

void SdlPcmChannel::StopDevice()
{
    SDL_PauseAudioDevice(m_device, 1);
}

void SdlPcmChannel::DropQueued()
{
    SDL_ClearQueuedAudio(m_device);
}

} // namespace platform
