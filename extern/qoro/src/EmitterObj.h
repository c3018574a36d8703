#pragma once

#include "extern/qoro/src/Fader.h"
#include "extern/qoro/src/Handlable.h"
#include "extern/qoro/src/Qoro3DEmitterParameters.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <vector>

namespace qoro
{

class DataObj;
class DecoderCursorInterface;
class DriverSourceInterface;
struct TrackParams;

/// The game's value attached to an emitter; −1 when none was set.
typedef int32_t EmitterHandleUserData;

/// One playing instance of a data source: its decoder cursor, a ring of sample buffers and one
/// voice of the output driver. Requests from the game thread change the requested state and the
/// fades; the emitters pass's `Update` moves the voice toward them. Every public operation takes
/// the object mutex; the voice's own locks are taken inside it.
class EmitterObj : public Handlable
{
public:
    enum State
    {
        STATE_ERROR = -1,
        STATE_INITIAL = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_STOPPED = 3
    };
    static constexpr int k3DParameterCount = 11;
    static constexpr int kMusicStateLength = 32;

    /// The deferred-load form: the cursor and buffers are made on the first update.
    EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* voice,
               DataObj* data);
    /// The immediate form: the cursor is ready and the buffer ring is set up now. Without a cursor
    /// or a voice, or with an empty ring, the emitter only waits to die.
    EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, int32_t bufferSize,
               DriverSourceInterface* voice, DecoderCursorInterface* cursor, DataObj* data);
    /// Frees the ring's storage; the buffers themselves go in `CleanUp`.
    ~EmitterObj() override = default;

    /// Bytes of one ring buffer for a track: in reference mode (voice and cursor both reference)
    /// numSamples × bitsPerSample / 8, else a quarter second of frames; `roundToFrame` cuts the
    /// first to whole frames. 0 when the size is not positive or too large.
    static int32_t ComputeBufferSize(const TrackParams& params, bool referenceMode, bool roundToFrame);

    // Playback requests; fades in seconds.
    void Play(float fade);
    void Stop(float fade);
    void Pause(float fade);
    void Resume(float fade);
    void SetGain(float gain, float fade);
    void SetPitch(float pitch, float fade);
    void SetLoop(bool loop);
    /// The next update rewinds cursor and voice.
    void Reset();
    /// Moves playback to `seconds` (clamped to the track); a paused emitter becomes stopped.
    void SetPlayCursor(float seconds);

    float GetGain();
    float GetPitch();
    bool GetLoop();
    int32_t GetState();
    int32_t GetGroup();
    bool IsGroup(unsigned mask);
    EmitterHandleUserData GetUserData();
    /// Seconds into the track, kept inside it for a looping emitter.
    float GetPlayCursor();
    /// 1 playing, 17 fading in, 33 fading out, 2 paused, 4 initial or stopped, 0 error.
    int32_t GetStatus();
    bool IsPlaying();
    bool IsDone();
    bool IsReady();
    /// Done with no handle left, or asked to die, or failed.
    bool ShouldDie();
    bool IsAlive() { return !ShouldDie(); }

    void SetGroup(int32_t group);
    void SetUserData(EmitterHandleUserData& userData);
    void SetAutoKillAfterDone(bool autoKill);
    int32_t GetPriority();
    void SetPriority(int32_t priority);
    /// Id 0: the name of the bus the voice plays into, applied in the next update.
    void SetDSPParameter(int id, const void* value);

    // 3D parameters: ids 0 (int), 1 to 7 (float), 8 to 10 (three floats). Setters mark the id
    // changed; wrong ids print a level-4 line and change nothing.
    void Set3DParameteri(int id, int value);
    void Get3DParameteri(int id, int& value);
    void Set3DParameterf(int id, float value);
    void Get3DParameterf(int id, float& value);
    void Set3DParameter3f(int id, float x, float y, float z);
    void Get3DParameter3f(int id, float& x, float& y, float& z);
    void Set3DParameterfv(int id, const QoroVector3f& value);
    void Get3DParameterfv(int id, QoroVector3f& value);
    void SetDefaultParameters();

    /// One step of the emitters pass (dt in seconds, at most 0.1).
    void Update(float dt);
    /// Queues an interactive-music state change for the next update; the name is cut to 31 bytes.
    void SetInteractiveMusicStateChange(const char* name);
    /// Frees the buffers and bus names; called once when the emitter is killed.
    void CleanUp();
    void PrintDebug();

    bool m_needsLoad;
    int64_t m_bytesPerSecond = 1;
    int64_t m_totalBytes = 0;
    int32_t m_group = 0;
    int32_t m_priority;
    int32_t m_priorityBankId;
    bool m_inPriorityBank = false;
    float m_lastGain = 1.0f;
    float m_gain = 1.0f;
    float m_gainModifier = 1.0f;
    Fader m_gainFader;
    Fader m_stateFader;
    float m_lastPitch = 1.0f;
    float m_pitch = 1.0f;
    Fader m_pitchFader;
    bool m_loopApplied = false;
    bool m_loop = false;
    int32_t m_state = STATE_INITIAL;
    int32_t m_requestedState = STATE_INITIAL;
    bool m_rewindPending = false;
    QoroVector3f m_position = {};
    QoroVector3f m_direction = {};
    QoroVector3f m_velocity = {};
    int32_t m_relative = 0;
    /// Ids 1 to 7.
    float m_3DFloats[7] = {5000.0f, 100.0f, 1.0f, 360.0f, 360.0f, 0.0f, 3.4028235e38f};
    bool m_3DChanged[k3DParameterCount] = {};
    char* m_dspBusName = nullptr;
    char* m_pendingDspBusName = nullptr;
    std::vector<unsigned char*, SAllocator<unsigned char*>> m_buffers;
    int32_t m_bufferIndex = 0;
    int32_t m_bufferCount = 0;
    int32_t m_bufferSize = 0;
    DriverSourceInterface* m_driverSource;
    DecoderCursorInterface* m_decoderCursor = nullptr;
    DataObj* m_dataObj;
    bool m_needToDie = false;
    bool m_autoKillAfterDone = false;
    int32_t m_userData = -1;
    int32_t m_decoderType = -1;
    bool m_musicStatePending = false;
    bool m_restartPending = true;
    char m_musicState[kMusicStateLength] = {};

private:
    bool LoadAsync();
    void FailLoad();
    /// Allocates the ring for the current voice and cursor.
    void SetUpBuffers();
    void ProcessNonNativeData(float dt);
    void ProcessNativeData(float dt);
    void UpdateDSP(float dt);
    void Update3D();
    /// Uploads the next decoded buffer when the voice wants one.
    void FeedOne();
    void AdvanceBufferIndex() { m_bufferIndex = m_bufferCount > 0 ? (m_bufferIndex + 1) % m_bufferCount : 0; }
    void TakeTrack(const TrackParams& params);
    void ReadDecoderType();
    bool IsDoneLocked() const;
    bool Check3DId(int id, int firstOfType, int lastOfType, const char* typeText);
};

} // namespace qoro
