#pragma once

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DriverInterface.h"
#include "extern/qoro/src/EmitterObj.h"
#include "extern/qoro/src/Handle.h"
#include "extern/qoro/src/PriorityBankManager.h"
#include "extern/qoro/src/Qoro3DEmitterParameters.h"
#include "extern/qoro/src/Qoro3DGeneralParameters.h"
#include "extern/qoro/src/StreamInterface.h"

#include <atomic>
#include <cstdint>

namespace qoro
{

class QoroEngineInternal;
class QoroThread;
struct DebugInfo;
struct QoroDSPGeneralParameters;
class MinibusDataGeneratorInterface;

/// The one public object of the audio engine. Every operation but the life cycle and the update
/// entry points forwards to the engine internals; without internals each prints one assertion line
/// and returns a fixed default. Called from the game thread; the update thread started by
/// `Initialize` runs `UpdateThreaded` about every 100 to 200 ms.
class QoroEngine
{
public:
    /// Clock of the emitters step, in seconds.
    typedef double (*Clock)();

    /// The singleton, created on the first call; null when its allocation fails.
    static QoroEngine* GetQoroEngine();
    /// Stops the update thread, destroys the internals, then the facade. Game thread only.
    static void DestroyQoroEngine();

    QoroEngine();
    virtual ~QoroEngine();
    QoroEngine(const QoroEngine&) = delete;
    QoroEngine& operator=(const QoroEngine&) = delete;

    /// Accepted once: initialises the internals, registers the stream and decoder types and starts
    /// the update thread "QoroEngine::Update".
    virtual void Initialize();
    /// Stops and joins the update thread; the internals stay usable. Safe to call more than once.
    virtual void Shutdown();
    virtual void SuspendEngine();
    virtual void ResumeEngine();
    virtual bool IsEngineSuspended();

    /// One pass of the update thread: sources pass, then emitters pass.
    void UpdateThreaded();
    void UpdateSourcesThreaded();
    /// Emitters pass with the step since the previous one (negative steps become 0).
    void UpdateEmittersThreaded();
    static void UpdateThreaded(void* engine, void*);
    static void UpdateSourcesThreaded(void* engine, void*);
    static void UpdateEmittersThreaded(void* engine, void*);
    /// Refused: the engine always runs its passes on its own thread.
    void Update(float dt);
    void UpdateEmitters(float dt);
    void UpdateSources();

    /// Replaces the clock of the emitters step (the engine clock by default).
    void SetClock(Clock clock) { m_clock = clock ? clock : m_defaultClock; }
    bool IsInitialized() const { return m_initialized; }
    bool HasUpdateThread() const { return m_thread != nullptr; }
    double GetLastUpdateTime() const { return m_lastUpdateTime.load(); }
    static QoroEngineInternal* GetInternal() { return m_internal; }

    void RegisterForEmitterStateChangeNotification(EmitterHandle&, void (*)(EmitterHandle&, int, void*),
                                                   void*)
    {
    }
    void UnregisterForEmitterStateChangeNotification(EmitterHandle&) {}

    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams,
                              int group);
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                   int group, QoroSourceLoadingFlags flags);
    DataHandle ConvertToRawSource(DataHandle& source);
    DataHandle ConvertToRamBufferSource(DataHandle& source);
    void ReleaseDatasource(DataHandle& handle);
    void ReleaseDatasource(unsigned groupMask);
    int GetAllDataSources(DataHandle* out, int max);
    bool IsReady(DataHandle& handle);
    bool IsValid(DataHandle& handle);
    float GetDuration(DataHandle& handle);
    int GetUid(DataHandle& handle);
    void SetUid(DataHandle& handle, int uid);
    void SetPriorityBankId(DataHandle& handle, int bankId);
    DataHandleUserData GetUserData(DataHandle& handle);
    void SetUserData(DataHandle& handle, DataHandleUserData& userData);
    DataHandle GetData(EmitterHandle& handle);

    EmitterHandle CreateEmitterAsync(DataHandle& data, int priority, void* param);
    void KillEmitter(EmitterHandle& handle);
    void SetPriority(EmitterHandle& handle, int priority);
    int GetPriority(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    bool IsPlaying(EmitterHandle& handle);
    bool IsAlive(EmitterHandle& handle);
    bool IsValid(EmitterHandle& handle);
    bool IsReady(EmitterHandle& handle);
    EmitterHandleUserData GetUserData(EmitterHandle& handle);
    void SetUserData(EmitterHandle& handle, EmitterHandleUserData& userData);
    /// Silent without internals.
    int GetAllEmitters(EmitterHandle* out, int max);

    // Emitter playback, groups, priority banks and 3D parameters.
    EmitterHandle CreateEmitter(DataHandle& data, int priority, void* param);
    int GetEmitterHandles(DataHandle& data, EmitterHandle* out, int max);
    void Play(EmitterHandle& handle, bool loop, float fade);
    void Stop(EmitterHandle& handle, float fade);
    void Pause(EmitterHandle& handle, float fade);
    void Resume(EmitterHandle& handle, float fade);
    void SetGain(EmitterHandle& handle, float gain, float fade);
    void SetPitch(EmitterHandle& handle, float pitch, float fade);
    float GetGain(EmitterHandle& handle);
    float GetPitch(EmitterHandle& handle);
    void SetLoop(EmitterHandle& handle, bool loop);
    bool GetLoop(EmitterHandle& handle);
    void SetGroup(EmitterHandle& handle, int group);
    int GetGroup(EmitterHandle& handle);
    void SetPlayCursor(EmitterHandle& handle, float seconds);
    float GetPlayCursor(EmitterHandle& handle);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    int GetStatus(EmitterHandle& handle);
    void SetInteractiveMusicState(EmitterHandle& handle, const char* stateName);
    void SetDSPEmitterParameter(EmitterHandle& handle, int id, const void* value);
    void PlayAllEmitters(unsigned groupMask, float fade);
    void StopAllEmitters(unsigned groupMask, float fade);
    void PauseAllEmitters(unsigned groupMask, float fade);
    void ResumeAllEmitters(unsigned groupMask, float fade);
    void SetGroupGain(unsigned groupMask, float gain, float fade);
    float GetGroupGain(int group);
    void SetMasterGain(float gain, float fade);
    float GetMasterGain();
    void SetPriorityBank(int bankId, int minPriority, int playbackLimit, PriorityBankBehavior behaviour);
    void Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterVelocity(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterDirection(EmitterHandle& handle, float x, float y, float z);
    void Get3DEmitterPosition(EmitterHandle& handle, float& x, float& y, float& z);
    void Get3DEmitterVelocity(EmitterHandle& handle, float& x, float& y, float& z);
    void Get3DEmitterDirection(EmitterHandle& handle, float& x, float& y, float& z);
    void Set3DEmitterParameters(EmitterHandle& handle, const Qoro3DEmitterParameters& parameters);
    void Get3DEmitterParameters(EmitterHandle& handle, Qoro3DEmitterParameters& parameters);
    void Set3DEmitterParameterf(EmitterHandle& handle, int id, float value);
    void Set3DEmitterParameteri(EmitterHandle& handle, int id, int value);
    void Get3DEmitterParameterf(EmitterHandle& handle, int id, float& value);
    void Get3DEmitterParameteri(EmitterHandle& handle, int id, int& value);
    void Set3DListenerPosition(float x, float y, float z);
    void Set3DListenerVelocity(float x, float y, float z);
    void Get3DListenerPosition(float& x, float& y, float& z);
    void Get3DListenerVelocity(float& x, float& y, float& z);
    void Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY, float& upZ);
    void Set3DGeneralParameter(const Qoro3DGeneralParameters& parameters);
    void Get3DGeneralParameter(Qoro3DGeneralParameters& parameters);
    void Set3DGeneralParameterf(int id, float value);
    void Set3DGeneralParameteri(int id, int value);
    void Get3DGeneralParameterf(int id, float& value);
    void Get3DGeneralParameteri(int id, int& value);

    void SetOutputMode(QoroOutputMode mode);
    QoroOutputMode GetOutputMode();
    void GetDebugInfo(DebugInfo& info);
    void PrintDebug();
    int RegisterDecoderType(DecoderFactory factory);
    int RegisterStreamType(StreamFactory factory);

    // Buses and effects.
    void SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters);
    void GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters);
    void SetDSPGeneralParameterf(const char* bus, int id, float value);
    void SetDSPGeneralParameteri(const char* bus, int id, int value);
    void GetDSPGeneralParameterf(const char* bus, int id, float& value);
    void GetDSPGeneralParameteri(const char* bus, int id, int& value);
    void SetStaticBusRouting(char* routing);
    void SetDynamicBusRouting(char* routing);
    /// Takes effect at the next update pass.
    void SetRoutingVolume(char* bus, char* secondName, QoroDSPGeneralParameter::BusRoutingType type,
                          float dryVolume, float wetVolume, float fadeTime);
    void SetSFXPresetActive(int preset, bool active, float time);
    /// 1 when `generator` (not owned; it must outlive its registration) was attached, else 0.
    int RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* bus);
    void UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator);

private:
    static QoroEngineInternal* m_internal;
    static QoroEngine* s_qoroEngine;

    QoroThread* m_thread = nullptr;
    /// Written by `Initialize` while the update thread may already run its first pass, so atomic.
    std::atomic<double> m_lastUpdateTime{0.0};
    bool m_initialized = false;
    Clock m_defaultClock;
    Clock m_clock;
};

} // namespace qoro
