#pragma once

#include "extern/qoro/src/DriverBuffer.h"
#include "extern/qoro/src/DriverSourceInterface.h"
#include "extern/qoro/src/ListenerParameters.h"
#include "extern/qoro/src/MinibusDataGeneratorInterface.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/Qoro3DGeneralParameters.h"
#include "extern/qoro/src/TrackParams.h"

#include <cstdint>

namespace qoro
{

/// One voice of the software mixer: the emitter queues decoded PCM buffers on it (referenced, not
/// copied) and the bus it is attached to pulls resampled, gain-ramped frames from it once per block.
/// Mono voices are placed in 3D (distance, cone, pan, Doppler); stereo voices use their gain alone.
/// 16-bit signed and 8-bit unsigned PCM with one or two channels are mixed; 8-bit samples are
/// widened to 16 bits as they are read. Every operation runs under the voice lock.
class DriverCallbackSourceInterface : public MinibusDataGeneratorInterface, public DriverSourceInterface
{
public:
    /// `trackParams` points to the sound's `TrackParams`; `driverData`, when set, to the int32 number
    /// of ring slots (3 otherwise). `voiceId` 0 makes a voice without a ring.
    DriverCallbackSourceInterface(void* trackParams, void* driverData, unsigned voiceId);
    ~DriverCallbackSourceInterface() override;
    DriverCallbackSourceInterface(const DriverCallbackSourceInterface&) = delete;
    DriverCallbackSourceInterface& operator=(const DriverCallbackSourceInterface&) = delete;

    /// Stores the mixer rate (Hz) and passes it to the bus manager, creating it on first use.
    static void SetDriverSampleRate(int rate);
    /// Stores the block duration as Q14 seconds.
    static void SetDriverCallbackPeriod(float seconds);
    /// Copies the listener and general parameters into the snapshot every voice reads in a block and
    /// derives the altered speed of sound. Called by the driver at the start of each block.
    static void Set3DParameters(ListenerParameters listener, Qoro3DGeneralParameters general);

    // DriverSourceInterface.
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    /// The state; a playing voice whose data ran out reports 3.
    int GetState() override;
    int GetByteOffset() override;
    void SetByteOffset(int bytes) override;
    bool NeedData() override;
    /// Queues `bytes` of `data` in the write slot; the caller keeps the bytes alive until the slot has
    /// been played. Warns and queues nothing when no slot is free.
    void UploadData(void* data, int bytes) override;
    void SetGain(float gain) override;
    void SetPitch(float pitch) override;
    float GetGain() override;
    float GetPitch() override;
    void Set3DParameter(int id, void* value) override;
    /// Id 0 moves the voice to the bus named by `value` ("AUX1", "AUX2", else the master bus).
    void SetDSPParameter(int id, void* value) override;
    /// Folds the pass's step (seconds) into the running average of the update period.
    void Update(float dt) override;
    bool AllowBufferReference() override { return true; }
    void FreeDisposableData(int bytes, int& freedBuffers, int& freedBytes) override;
    int GetBufferCount() override;
    /// Resets gains, pitch limits, 3D parameters and counters and builds the buffer ring.
    void Init() override;
    void Cleanup() override;

    // MinibusDataGeneratorInterface.
    void GetData(int* accumulator, int frames, int sampleRate) override;

    /// Adds the voice's next `frames` stereo frames into `accumulator`.
    virtual void FillBuffer(int* accumulator, int frames);
    /// Frames ready to play, up to `frames`; −1 with an empty ring or when every slot is queued and
    /// the sum stays below `frames`.
    int GetNbAvailableSamples(int frames);

    // 3D maths of a mono voice, once per block.
    int32_t GetDistanceGain();
    int32_t GetDirectionalGain();
    void GetStereoPanning(int* left, int* right);
    float GetDopplerPitch();

    int32_t GetResamplingStep() const { return m_resamplingStep; }
    uint32_t GetVoiceId() const { return m_voiceId; }

    static ListenerParameters s_listenerParameters;
    static int32_t s_distanceModel;
    static float s_dopplerFactor;
    static float s_alteredSpeedOfSound;
    static float s_tweakParameters[Qoro3DGeneralParameters::kTweakParameterCount];
    static int32_t s_enable3dSimulation;

protected:
    void FillBufferMono16(int* accumulator, int frames);
    void FillBufferStereo16(int* accumulator, int frames);
    void FillBufferMono16NoInter(int* accumulator, int frames);
    void FillBufferStereo16NoInter(int* accumulator, int frames);

private:
    /// Per-block gain ramp: current gains, per-frame steps, and where the gain ramp ends (L) and the
    /// end fade starts (S) and lasts (F).
    struct GainRamp
    {
        int32_t current[2];
        int32_t step[2];
        int32_t rampEnd;
        int32_t fadeStart;
        int32_t fadeLength;
        bool constant;
    };

    /// Sets up the ramp towards `targets` (`channels` gain channels) for a block of `frames` output
    /// frames of which the end fade starts at `fadeStart` and lasts `fadeLength`.
    void BeginRamp(GainRamp& ramp, const int32_t* targets, int channels, int frames, int fadeStart,
                   int fadeLength);
    /// Moves the gains for output frame `i`.
    static void StepRamp(GainRamp& ramp, int channels, int i);
    /// Mono target gains (left, right) from the voice gain and the 3D model.
    void Mono3DTargets(int32_t* targets);
    /// Copies up to `frames` source frames from the read position into `dst` as 16-bit samples and
    /// advances the read position by `advance` (Q14 frames); returns the frames copied.
    int GetWorkData(int16_t* dst, int frames, int64_t advance);
    /// Sample `channel` of `frame` of a slot, widened to 16 bits.
    int32_t Sample(const DriverBuffer& slot, int frame, int channel) const;
    void CopyFrames(int16_t* dst, const DriverBuffer& slot, int firstFrame, int frames) const;
    int32_t SlotFrames(const DriverBuffer& slot) const { return slot.m_size / m_bytesPerFrame; }
    void NextReadSlot() { m_readIndex = (m_readIndex + 1) % m_bufferCount; }
    /// The interpolating block shared by the mono and stereo variants.
    void MixInterpolated(int* accumulator, int frames, bool stereo);
    /// The frame-for-frame block shared by the mono and stereo variants.
    void MixDirect(int* accumulator, int frames, bool stereo);
    /// Vector from the voice to the listener.
    void VoiceToListener(float* v) const;

    int32_t m_updatePeriod = 1638;
    Mutex m_mutex;
    float m_rateRatio = 0.0f;
    TrackParams m_format;
    int32_t m_rampLength = 0;
    bool m_gainsSet = false;
    int32_t m_gain = 16384;
    int32_t m_previousLeftGain = 0;
    int32_t m_previousRightGain = 0;
    int32_t m_targetPitch = 16384;
    int32_t m_currentPitch = 16384;
    int32_t m_pitchStep = 0;
    int32_t m_resamplingStep = 16384;
    float m_maxStep = 0.0f;
    float m_maxPitch = 0.0f;
    int32_t m_bufferCount = 0;
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    int32_t m_state = 0;
    uint32_t m_voiceId = 0;
    int32_t m_byteOffset = 0;
    int32_t m_bytesPerFrame = 0;
    /// The buffer ring: `m_bufferCount` slots from `QoroAlloc`, null while empty.
    DriverBuffer* m_buffers = nullptr;
    float m_position[3] = {};
    float m_velocity[3] = {};
    float m_direction[3] = {};
    int32_t m_relative = 0;
    float m_maxDistance = 3.4028235e38f;
    float m_referenceDistance = 1.0f;
    float m_rolloffFactor = 1.0f;
    float m_coneInnerAngle = 360.0f;
    float m_coneOuterAngle = 360.0f;
    float m_coneOuterGain = 0.0f;
};

} // namespace qoro
