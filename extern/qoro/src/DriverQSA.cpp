/*
 * Moves sound from the software mixer to a playback channel in fixed-size fragments of 16-bit
 * stereo, changing the sample rate on the way when the two differ. Construction runs the whole
 * set-up, and from then on `DoCallback` fills and writes one fragment at a time, turning to
 * `Recover` when the channel has stopped or a write falls short. Both the feeding path and the
 * public `FillBuffer` draw on the same resampler position and pending ramp, so the driver lock
 * guards them together with voice creation, suspension and closing. `m_active` tells the other
 * methods whether set-up succeeded.
 */
#include "extern/qoro/src/DriverQSA.h"

#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/DriverQSASource.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "platform/PcmChannel.h"

#include <sched.h>
#include <unistd.h>

#include <cstring>

namespace qoro
{

namespace
{

// `GetResampleStep` in the header spells out 32000 itself, so the two must change together.
constexpr int kMixerRate = 32000;
constexpr int kThreadPriority = 24;

} // namespace

// Static, hence shared by all instances: clearing it ends the loop of every feeding thread.
std::atomic<bool> DriverQSA::s_isThreadRunning{false};

DriverInterface* CreateDriver()
{
    // A failed `Init` does not make this null: the object exists but is inactive, and its
    // `CreateDriverSource` returns null.
    return QoroNew<DriverQSA>();
}

DriverQSA::DriverQSA(bool startFeedingThread) : m_startFeedingThread(startFeedingThread)
{
    Init(nullptr);
}

DriverQSA::~DriverQSA()
{
    Shutdown();
}

void DriverQSA::LogError(const char* operation, int line, int error)
{
    QORO_PRINT(1, "%s:%d : Error in driver : %d : %s\n", operation, line, error,
               platform::PcmStrError(error));
}

int DriverQSA::Init(void* data)
{
    ScopedLock lock(m_driverLock);
    DriverCallbackInterface::Init(data);
    int result = platform::PcmOpenPreferred(&m_handle, &m_card, &m_device, platform::PCM_OPEN_PLAYBACK);
    if (result < 0 || !m_handle)
    {
        // Nothing can be configured or written without a channel.
        LogError("Init", 73, result < 0 ? result : -1);
        m_handle = nullptr;
        return 0;
    }
    platform::PcmChannelInfo info;
    std::memset(&info, 0, sizeof(info));
    info.channel = platform::PCM_CHANNEL_PLAYBACK;
    if ((result = platform::PcmPluginInfo(m_handle, &info)) < 0)
        LogError("Init", 80, result);
    // 48000 is preferred even when the channel also offers the mixer's 32000, so such a channel is
    // fed through the resampler. This is only the request; the rate used later is the one read
    // back from the set-up.
    int rate;
    if (info.rates & platform::PCM_RATE_48000)
        rate = 48000;
    else if (info.rates & platform::PCM_RATE_32000)
        rate = 32000;
    else if (info.rates & platform::PCM_RATE_44100)
        rate = 44100;
    else
        rate = info.minRate;

    platform::PcmChannelParams params;
    std::memset(&params, 0, sizeof(params));
    params.channel = platform::PCM_CHANNEL_PLAYBACK;
    params.mode = 1;
    params.interleaved = 1;
    params.format = platform::PCM_FORMAT_S16_LE;
    params.rate = rate;
    // The channel's own maximum; the mixer's fragments are interleaved stereo, which every
    // channel of this build offers as its maximum.
    params.voices = info.maxVoices;
    // Playback begins only when the queue is full, which is why the prefill below and `Recover`
    // write `m_fragmentCount` fragments in a row.
    params.startMode = platform::PCM_START_FULL;
    params.stopMode = platform::PCM_STOP_STOP;
    params.fragmentSize = info.minFragmentSize;
    params.minFragments = 1;
    params.maxFragments = 2;
    std::strncpy(params.subchannelName, "Wave playback channel", sizeof(params.subchannelName) - 1);
    if ((result = platform::PcmPluginParams(m_handle, &params)) < 0)
        LogError("Init", 102, result);
    if ((result = platform::PcmPluginPrepare(m_handle, platform::PCM_CHANNEL_PLAYBACK)) < 0)
        LogError("Init", 106, result);

    platform::PcmChannelSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.channel = platform::PCM_CHANNEL_PLAYBACK;
    const int setupResult = platform::PcmPluginSetup(m_handle, &setup);
    if (setupResult < 0)
        LogError("Init", 113, setupResult);
    // Without a set-up there is no fragment size or rate to work with: the driver stays inactive.
    if (setupResult != 0 || setup.fragmentSize < 4 || setup.fragmentCount < 1 || setup.rate <= 0)
        return 0;
    // Rounded down to whole 4-byte stereo frames, for example 1026 to 1024; the check above keeps
    // the result at 4 or more.
    m_fragmentSize = setup.fragmentSize - setup.fragmentSize % 4;
    m_fragmentCount = setup.fragmentCount;
    m_deviceRate = setup.rate;
    m_resampling = m_deviceRate != kMixerRate;

    m_fragmentBuffer =
        static_cast<short*>(QoroAlloc(static_cast<unsigned>(m_fragmentSize), QORO_MEM_DEFAULT));
    if (!m_fragmentBuffer)
    {
        LogError("Init", 126, -1);
        return 0;
    }
    // One fragment's duration at the mixer's rate, which is what a converted fragment consumes.
    const int frames = m_fragmentSize / 4;
    // When resampling, the device rate cancels out and leaves frames / 32000, the length of one
    // mixer call, because the resample buffer holds as many frames as a fragment. A 4096-byte
    // fragment has 1024 frames and gives 32 ms, whatever the device rate.
    float period = static_cast<float>(frames) / static_cast<float>(m_deviceRate);
    if (m_resampling)
        period = period * static_cast<float>(m_deviceRate) / static_cast<float>(kMixerRate);
    DriverCallbackSourceInterface::SetDriverCallbackPeriod(period);
    DriverCallbackSourceInterface::SetDriverSampleRate(kMixerRate);
    SetDefaultParameter();

    // Active while prefilling, so the fills mix.
    m_active = true;
    for (int i = 0; i < m_fragmentCount; ++i)
    {
        FillFragment();
        result = platform::PcmPluginWrite(m_handle, m_fragmentBuffer, m_fragmentSize);
        // A short write counts as failure too, though only a negative result is logged. The handle
        // stays open on this path so that `Shutdown` can close it.
        if (result != m_fragmentSize)
        {
            if (result < 0)
                LogError("Init", 160, result);
            m_active = false;
            QoroFree(m_fragmentBuffer);
            m_fragmentBuffer = nullptr;
            return 0;
        }
    }
    if (m_startFeedingThread)
    {
        // Set before the thread exists, since a thread that saw false would leave its loop at
        // once. Its first pass then waits for the lock held here until `Init` returns.
        s_isThreadRunning.store(true);
        result = pthread_create(&m_thread, nullptr, &DriverQSA::UpdateThreaded, this);
        if (result != 0)
        {
            // pthread_create returns a positive error number; it is negated to match the negative
            // codes logged elsewhere.
            LogError("Init", 172, -result);
            s_isThreadRunning.store(false);
            m_active = false;
            QoroFree(m_fragmentBuffer);
            m_fragmentBuffer = nullptr;
            return 0;
        }
        m_threadStarted = true;
        int policy = 0;
        sched_param parameter = {};
        if (pthread_getschedparam(m_thread, &policy, &parameter) == 0)
        {
            const int low = sched_get_priority_min(policy);
            const int high = sched_get_priority_max(policy);
            // Clamps 24 into the policy's range: 1 to 99 gives 24, while 0 to 0 gives 0.
            parameter.sched_priority =
                high < kThreadPriority ? high : (low < kThreadPriority ? kThreadPriority : low);
            pthread_setschedparam(m_thread, policy, &parameter);
        }
    }
    return 1;
}

void* DriverQSA::UpdateThreaded(void* driver)
{
    DriverQSA* self = static_cast<DriverQSA*>(driver);
    while (s_isThreadRunning.load())
    {
        self->DoCallback();
        // Sleeps with the lock released, giving other callers a chance to take it between passes.
        usleep(1000);
    }
    return nullptr;
}

void DriverQSA::FillFragment()
{
    const int frames = m_fragmentSize / 4;
    if (m_resampling)
    {
        // A fill that produced silence leaves the ramp pending, so it is spent on the first real
        // sound instead.
        if (_FillResampled(m_fragmentBuffer, frames))
            ApplyRampIn(m_fragmentBuffer, frames);
    }
    else
    {
        _FillBuffer(m_fragmentBuffer, frames);
    }
}

bool DriverQSA::WriteFragment()
{
    FillFragment();
    return platform::PcmPluginWrite(m_handle, m_fragmentBuffer, m_fragmentSize) == m_fragmentSize;
}

void DriverQSA::DoCallback()
{
    ScopedLock lock(m_driverLock);
    if (m_suspended || !m_fragmentBuffer || !m_active)
        return;
    platform::PcmChannelStatus status;
    std::memset(&status, 0, sizeof(status));
    status.channel = platform::PCM_CHANNEL_PLAYBACK;
    if (platform::PcmPluginStatus(m_handle, &status) < 0 || status.status != platform::PCM_STATUS_RUNNING)
    {
        Recover();
        return;
    }
    if (!WriteFragment())
        Recover();
}

void DriverQSA::Recover()
{
    platform::PcmChannelStatus status;
    std::memset(&status, 0, sizeof(status));
    status.channel = platform::PCM_CHANNEL_PLAYBACK;
    if (platform::PcmPluginStatus(m_handle, &status) < 0)
        return;
    // In other states the prepare is skipped and the channel is simply refilled. If the repair or
    // a refill fails, the next feeding pass tries again.
    if (status.status == platform::PCM_STATUS_UNDERRUN || status.status == platform::PCM_STATUS_READY)
    {
        QORO_PRINT(1, "Trying to repair QSA channel\n");
        if (platform::PcmPluginPrepare(m_handle, platform::PCM_CHANNEL_PLAYBACK) < 0)
        {
            QORO_PRINT(1, "Could not repair QSA channel\n");
            return;
        }
    }
    // The channel starts again once its buffer is full.
    for (int i = 0; i < m_fragmentCount; ++i)
        if (!WriteFragment())
            break;
}

void DriverQSA::FillBuffer(short* out, int frames)
{
    ScopedLock lock(m_driverLock);
    if (!out || frames <= 0)
        return;
    if (m_resampling)
    {
        if (_FillResampled(out, frames))
            ApplyRampIn(out, frames);
        return;
    }
    if (m_active)
        _FillBuffer(out, frames);
    ApplyRampIn(out, frames);
}

bool DriverQSA::_FillResampled(short* out, int frames)
{
    // A size of 0 means not allocated yet and -1 a failed allocation, which is not retried while
    // that value stands. The first caller's frame count fixes the buffer size; later calls may ask
    // for other counts, as the loop refills whenever the buffer runs out.
    if (m_resampleBufferSize == 0)
    {
        const uint64_t bytes = static_cast<uint64_t>(frames) * 4u;
        m_resampleBuffer =
            bytes <= 0x7FFFFFFFu
                ? static_cast<short*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT))
                : nullptr;
        if (!m_resampleBuffer)
        {
            m_resampleBufferSize = -1;
            QORO_PRINT(2, "Could not create QSA resample buffer\n");
        }
        else
        {
            m_resampleBufferSize = static_cast<int32_t>(bytes);
            m_resamplePosition = 0;
            _FillBuffer(m_resampleBuffer, frames);
        }
    }
    if (m_resampleBufferSize < 1)
    {
        std::memset(out, 0, static_cast<size_t>(frames) * 4u);
        return false;
    }
    // At 48000 Hz the step is 524288000 / 48000 = 10922, about two thirds of a mixer frame for
    // each device frame.
    const int32_t step = GetResampleStep();
    const int32_t bufferFrames = m_resampleBufferSize / 4;
    const int64_t end = static_cast<int64_t>(bufferFrames) << 14;
    for (int i = 0; i < frames; ++i)
    {
        if (m_resamplePosition >= end)
        {
            _FillBuffer(m_resampleBuffer, bufferFrames);
            // Keeps only the fraction, so the phase runs on across the refill. With 1024 frames
            // and step 10922 from position 0, the position reaches 16787114, past the end at
            // 16777216, and becomes 9898.
            m_resamplePosition &= 16383;
        }
        const int32_t k = m_resamplePosition >> 14;
        const int32_t f = m_resamplePosition & 16383;
        const int32_t left = m_resampleBuffer[2 * k];
        const int32_t right = m_resampleBuffer[2 * k + 1];
        // Interpolates from the previous mixer frame towards frame k, so output trails the mixer
        // by one frame. With previous 0, left 1000 and f 10922 the result is 666. The product fits
        // 32 bits, as f is below 16384 and the difference at most 65535.
        out[2 * i] = static_cast<short>(m_previousLeft + ((f * (left - m_previousLeft)) >> 14));
        out[2 * i + 1] = static_cast<short>(m_previousRight + ((f * (right - m_previousRight)) >> 14));
        const int32_t next = m_resamplePosition + step;
        // The previous frame moves on only when the index leaves k, as several device frames can
        // fall within one mixer frame. It outlives the buffer's refill, which joins the last old
        // frame to the first new one.
        if ((next >> 14) != k)
        {
            m_previousLeft = static_cast<int16_t>(left);
            m_previousRight = static_cast<int16_t>(right);
        }
        m_resamplePosition = next;
    }
    return true;
}

void DriverQSA::ApplyRampIn(short* out, int frames)
{
    if (!m_rampInPending)
        return;
    // One shot: the gain rises from 0 by 1 / frames per frame within this single block. In 1024
    // frames, a sample of 8000 at k = 256 becomes 2000.
    m_rampInPending = false;
    for (int k = 0; k < frames; ++k)
    {
        out[2 * k] = static_cast<short>(out[2 * k] * k / frames);
        out[2 * k + 1] = static_cast<short>(out[2 * k + 1] * k / frames);
    }
}

void DriverQSA::Shutdown()
{
    // The thread takes the driver lock at every pass, so it is joined without holding it.
    if (m_threadStarted)
    {
        s_isThreadRunning.store(false);
        pthread_join(m_thread, nullptr);
        m_threadStarted = false;
    }
    ScopedLock lock(m_driverLock);
    if (!m_handle)
        return;
    m_active = false;
    const int result = platform::PcmClose(m_handle);
    if (result < 0)
        LogError("Shutdown", 251, result);
    m_handle = nullptr;
    QoroFree(m_fragmentBuffer);
    m_fragmentBuffer = nullptr;
    QoroFree(m_resampleBuffer);
    m_resampleBuffer = nullptr;
    // Zero marks the buffer as unallocated, so a later fill cannot use the freed memory.
    m_resampleBufferSize = 0;
}

void DriverQSA::Suspend()
{
    ScopedLock lock(m_driverLock);
    if (!m_active)
        return;
    const int result = platform::PcmPlaybackPause(m_handle);
    if (result < 0)
        LogError("Suspend", 277, result);
    // Set even when the pause call fails, so feeding stops in either case.
    m_suspended = true;
}

void DriverQSA::Resume()
{
    ScopedLock lock(m_driverLock);
    if (!m_active)
        return;
    const int result = platform::PcmPlaybackResume(m_handle);
    if (result < 0)
        LogError("Resume", 291, result);
    m_suspended = false;
    m_rampInPending = true;
}

DriverSourceInterface* DriverQSA::CreateDriverSource(void* trackParams, void* driverData, int)
{
    ScopedLock lock(m_driverLock);
    if (!m_active)
        return nullptr;
    DriverQSASource* voice =
        QoroNew<DriverQSASource>(trackParams, driverData, static_cast<unsigned>(m_nextVoiceId));
    if (!voice)
        return nullptr;
    // Advances only once a voice was allocated, so a failed allocation uses up no id.
    ++m_nextVoiceId;
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager)
    {
        // The voice is on no bus yet, so it can be deleted without detaching.
        QoroDelete(voice);
        return nullptr;
    }
    manager->AttachDataGeneratorToBus(0, voice);
    return voice;
}

void DriverQSA::DestroyDriverSource(DriverSourceInterface* source)
{
    ScopedLock lock(m_driverLock);
    if (!source)
        return;
    // The cast is unchecked: `source` must come from this driver's `CreateDriverSource`.
    DriverQSASource* voice = static_cast<DriverQSASource*>(source);
    // Detached before deletion, and under the lock, so that no feeding pass mixes a voice that is
    // being destroyed.
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->DetachDataGeneratorFromBus(voice);
    QoroDelete(voice);
}

} // namespace qoro
