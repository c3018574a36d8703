#pragma once

#include "extern/qoro/src/DriverCallbackInterface.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace platform
{
class PcmChannel;
}

namespace qoro
{

/// The output back end: the software mixer bound to one playback PCM channel of the platform. It
/// mixes at 32000 Hz and converts to the channel's rate by Q14 linear interpolation, feeds the
/// channel one fragment per pass from a thread of its own, repairs the channel after an underrun and
/// pauses it while the engine is suspended. The driver lock is held for a whole feeding pass,
/// including the blocking write; fills made inside the lock go through an inner path that does not
/// lock again.
class DriverQSA : public DriverCallbackInterface
{
public:
    /// Opens and starts the channel (`Init`). `startFeedingThread` false leaves the feeding to the
    /// caller's `DoCallback` (tests that want every fragment in their own hands).
    explicit DriverQSA(bool startFeedingThread = true);
    /// `Shutdown`, then the mixer's own clean-up.
    ~DriverQSA() override;

    /// Opens and configures the channel, prefills it and starts the feeding thread; the driver is
    /// active only when the channel's set-up succeeded. Returns 1 when active, else 0.
    int Init(void* data) override;
    /// Stops and joins the feeding thread, then closes the channel; a second call does nothing.
    void Shutdown() override;
    void Suspend() override;
    /// Resumes the channel; the next converted fragment ramps in from silence.
    void Resume() override;
    void PrintDebug() override {}
    /// A new voice on the master bus; null while the driver is not active.
    DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverData, int priority) override;
    void DestroyDriverSource(DriverSourceInterface* source) override;
    /// Mixes `frames` device frames into `out` under the driver lock (converted when the channel does
    /// not run at 32000 Hz).
    void FillBuffer(short* out, int frames) override;

    /// Body of the feeding thread: passes until `s_isThreadRunning` is cleared.
    static void* UpdateThreaded(void* driver);
    /// One feeding pass: status, fill, write; repairs the channel when it is not running.
    void DoCallback();
    /// Prepares a channel that under-ran and refills it; the caller holds the driver lock.
    void Recover();

    int32_t GetDeviceRate() const { return m_deviceRate; }
    bool IsResampling() const { return m_resampling; }
    int32_t GetFragmentSize() const { return m_fragmentSize; }
    int32_t GetFragmentCount() const { return m_fragmentCount; }
    /// The Q14 advance in mixer frames per device frame.
    int32_t GetResampleStep() const { return m_deviceRate > 0 ? (32000 * 16384) / m_deviceRate : 0; }
    bool HasFeedingThread() const { return m_threadStarted; }

    static std::atomic<bool> s_isThreadRunning;

private:
    /// Fills one fragment; the caller holds the driver lock.
    void FillFragment();
    /// Writes one fragment; true when the channel took all of it.
    bool WriteFragment();
    /// The converting fill; false when it wrote silence (no resample buffer).
    bool _FillResampled(short* out, int frames);
    /// Applies a pending ramp-in to `frames` frames.
    void ApplyRampIn(short* out, int frames);
    void LogError(const char* operation, int line, int error);

    platform::PcmChannel* m_handle = nullptr;
    short* m_fragmentBuffer = nullptr;
    int32_t m_fragmentCount = 0;
    int32_t m_fragmentSize = 0;
    int32_t m_card = -1;
    int32_t m_device = -1;
    bool m_suspended = false;
    pthread_t m_thread = {};
    bool m_threadStarted = false;
    bool m_startFeedingThread;
    int32_t m_deviceRate = 0;
    bool m_resampling = false;
    short* m_resampleBuffer = nullptr;
    int32_t m_resampleBufferSize = 0;
    int32_t m_resamplePosition = 0;
    int16_t m_previousLeft = 0;
    int16_t m_previousRight = 0;
    bool m_rampInPending = false;
};

} // namespace qoro
