#pragma once

#include "extern/qoro/src/AccessController.h"
#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DriverInterface.h"
#include "extern/qoro/src/EmitterObj.h"
#include "extern/qoro/src/Fader.h"
#include "extern/qoro/src/Handle.h"
#include "extern/qoro/src/HandlableContainer.h"
#include "extern/qoro/src/ListenerParameters.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/PriorityBankManager.h"
#include "extern/qoro/src/Qoro3DEmitterParameters.h"
#include "extern/qoro/src/Qoro3DGeneralParameters.h"
#include "extern/qoro/src/SAllocator.h"
#include "extern/qoro/src/StreamInterface.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

namespace qoro
{

class MinibusDataGeneratorInterface;
struct QoroDSPGeneralParameters;

/// Counts filled by `GetDebugInfo`; pending objects are not counted.
struct DebugInfo
{
    int32_t m_dataSourceCount;
    int32_t m_emitterCount;
    int32_t m_playingEmitterCount;
    int32_t m_extra;
};

/// The engine itself: every data source and emitter, the factory registries, the output driver and
/// the locks shared by the game thread and the update thread.
///
/// Locks, outer first: `m_dataSourcesAccess` → `m_pendingDataSourcesAccess`; `m_dataSourcesAccess`
/// → `m_dataSourcesToCheckMutex`; `m_emittersAccess` → `m_pendingEmittersAccess`; data (read) →
/// emitters (read) in `PrintDebug`; emitters (write) → data (read) when an emitter is killed;
/// `m_mutex` inside any of these and before the driver's own lock. New objects go into the pending
/// containers, which the passes merge, so creation never inserts into a container a pass walks.
class QoroEngineInternal
{
public:
    static constexpr int kMaxFactoryTypes = 32;
    static constexpr int kTimeStampSlots = 16;
    static constexpr int kGroupCount = 32;
    static constexpr int kPriorityBankCount = 20;
    static constexpr int k3DParameterCount = 25;

    /// The singleton, created on the first call; null (with a level-1 line) when allocation fails.
    static QoroEngineInternal* GetQoroEngineInternal();
    /// Address of the singleton pointer: the engine reference that handles hold.
    static QoroEngineInternal** GetEngineReference() { return &s_qoroEngineInternal; }

    QoroEngineInternal();
    virtual ~QoroEngineInternal();
    QoroEngineInternal(const QoroEngineInternal&) = delete;
    QoroEngineInternal& operator=(const QoroEngineInternal&) = delete;

    /// Creates the output driver (once) and the audio services the engine needs.
    virtual void Initialize();
    /// Counted suspension: the first suspends the driver, the passes stop while any is pending.
    virtual void Suspend();
    /// Undoes one `Suspend`; the last one resumes the driver.
    virtual void Resume();
    virtual bool IsSuspended();
    /// The sources pass: merges pending data sources, destroys those that must die, completes loads.
    /// Update thread only.
    virtual void UpdateSources();
    /// The emitters pass with a step in seconds (clamped to 0..0.1). Update thread only.
    virtual void UpdateEmitters(float dt);
    /// Destroys one emitter that is already out of both containers.
    virtual void KillEmitter(EmitterObj* emitter);
    /// Fades every group of the mask to `gain` (clamped to 0..1) over `fade` + 0.001 seconds.
    virtual void SetGroupGain(unsigned groupMask, float gain, float fade);
    /// Fades the master gain to `gain` (clamped to 0..1) over `fade` + 0.001 seconds.
    virtual void SetMasterGain(float gain, float fade);

    /// Sets the function `Initialize` uses to create the driver (the build's `CreateDriver` by default).
    void SetDriverFactory(DriverInterface* (*factory)()) { m_createDriver = factory; }
    DriverInterface* GetDriver() const { return m_driver; }
    QoroOutputMode GetOutputMode();
    void SetOutputMode(QoroOutputMode mode);

    /// Registers a factory under the next type id (0..30); −1 when the table is full.
    int32_t RegisterDecoderType(DecoderFactory factory);
    int32_t RegisterStreamType(StreamFactory factory);

    int64_t GetFreeDataObjectId();
    int64_t GetFreeEmitterObjectId();

    void GetDebugInfo(DebugInfo& info);
    void PrintDebug();
    void UpdateDebugServer() {}
    /// The step the last emitters pass used, after clamping (seconds).
    float GetLastEmittersStep() const { return m_lastEmittersStep.load(); }

    // Handle services. Callers of the two lookups hold read access of the kind's main gate around
    // the call and every use of the result.
    Handlable* GetDataObject(DataHandle& handle);
    Handlable* GetEmitterObject(EmitterHandle& handle);
    void IncreaseDataObjectRefCount(DataHandle& handle);
    void DecreaseDataObjectRefCount(DataHandle& handle);
    void IncreaseEmitterObjectRefCount(EmitterHandle& handle);
    void DecreaseEmitterObjectRefCount(EmitterHandle& handle);
    /// Current stamp of a slot (0..15).
    uint32_t GetTimeStamp(uint32_t slot) const { return m_timeStamps[slot & 15u].load(); }

    // Data sources.
    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams,
                              int group);
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                   int group, QoroSourceLoadingFlags flags);
    /// A new data source over a memory copy of the source's stream, same decoder type and parameter.
    /// The source is unchanged; invalid handle on failure.
    DataHandle ConvertToRamBufferSource(DataHandle& source);
    /// A new raw (type 0) data source over the source's whole track decoded to PCM. The source is
    /// unchanged; invalid handle on failure.
    DataHandle ConvertToRawSource(DataHandle& source);
    void ReleaseDatasource(DataHandle& handle);
    void ReleaseDatasource(unsigned groupMask);
    /// Destroys a detached data source at once, with its emitters, decoder and stream.
    void ReleaseDatasource(DataObj* source);
    /// Detaches from the main container (caller holds its write access) or else from the pending one.
    Handlable* DetachDataObject(int64_t id);
    int GetAllDataSources(DataHandle* out, int max);
    DataHandle GetData(EmitterHandle& handle);
    bool IsValid(DataHandle& handle);
    bool IsReady(DataHandle& handle);
    float GetDuration(DataHandle& handle);
    int GetUid(DataHandle& handle);
    void SetUid(DataHandle& handle, int uid);
    void SetPriorityBankId(DataHandle& handle, int bankId);
    DataHandleUserData GetUserData(DataHandle& handle);
    void SetUserData(DataHandle& handle, DataHandleUserData& userData);

    // Emitters.
    /// An emitter whose cursor and buffers are made now; it plays from the next pass.
    EmitterHandle CreateEmitter(DataHandle& data, int priority, void* driverData);
    EmitterHandle CreateEmitterAsync(DataHandle& data, int priority, void* driverData);
    void KillEmitter(EmitterHandle& handle);
    /// Detaches from the main container (caller holds its write access) or else from the pending one.
    Handlable* DetachEmitterObject(int64_t id);
    int GetAllEmitters(EmitterHandle* out, int max);
    bool IsValid(EmitterHandle& handle);
    bool IsReady(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    bool IsPlaying(EmitterHandle& handle);
    bool IsAlive(EmitterHandle& handle);
    void SetPriority(EmitterHandle& handle, int priority);
    int GetPriority(EmitterHandle& handle);
    EmitterHandleUserData GetUserData(EmitterHandle& handle);
    void SetUserData(EmitterHandle& handle, EmitterHandleUserData& userData);
    int GetEmitterHandles(DataHandle& data, EmitterHandle* out, int max);
    /// Plays through the emitter's priority bank: a replay starts again from the beginning; a
    /// refused emitter is stopped.
    void Play(EmitterHandle& handle, bool loop, float fade);
    void Stop(EmitterHandle& handle, float fade);
    void Play(EmitterObj* emitter, bool loop, float fade);
    void Stop(EmitterObj* emitter, float fade);
    void Pause(EmitterHandle& handle, float fade);
    void Resume(EmitterHandle& handle, float fade);
    void SetGain(EmitterHandle& handle, float gain, float fade);
    void SetPitch(EmitterHandle& handle, float pitch, float fade);
    float GetGain(EmitterHandle& handle);
    float GetPitch(EmitterHandle& handle);
    void SetLoop(EmitterHandle& handle, bool loop);
    bool GetLoop(EmitterHandle& handle);
    void SetPlayCursor(EmitterHandle& handle, float seconds);
    float GetPlayCursor(EmitterHandle& handle);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    int GetStatus(EmitterHandle& handle);
    void SetDSPEmitterParameter(EmitterHandle& handle, int id, const void* value);
    void SetInteractiveMusicState(EmitterHandle& handle, const char* name);
    void SetPriorityBank(int bankId, int minPriority, int playbackLimit, PriorityBankBehavior behaviour);
    PriorityBankManager* GetPriorityBankManager() const { return m_priorityBankManager; }

    // Groups and master gain.
    float GetGroupGain(int group);
    float GetMasterGain();
    /// A group outside 0..31 becomes 0, with a level-3 line.
    void SetGroup(EmitterHandle& handle, int group);
    int GetGroup(EmitterHandle& handle);
    void PlayAllEmitters(unsigned groupMask, float fade);
    void StopAllEmitters(unsigned groupMask, float fade);
    void PauseAllEmitters(unsigned groupMask, float fade);
    void ResumeAllEmitters(unsigned groupMask, float fade);
    /// The effective gain (master × group) of the last emitters pass; update thread only.
    float GetEffectiveGroupGain(int group) const { return m_effectiveGroupGains[group & 31]; }

    // 3D parameters. Emitter values travel in the emitter's next update (mono voices only); listener
    // and general values at the start of the next emitters pass, each changed value once.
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
    void Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void Get3DListenerPosition(float& x, float& y, float& z);
    void Get3DListenerVelocity(float& x, float& y, float& z);
    void Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY, float& upZ);
    void Set3DGeneralParameter(const Qoro3DGeneralParameters& parameters);
    void Get3DGeneralParameter(Qoro3DGeneralParameters& parameters);
    void Set3DGeneralParameterf(int id, float value);
    void Set3DGeneralParameteri(int id, int value);
    void Get3DGeneralParameterf(int id, float& value);
    void Get3DGeneralParameteri(int id, int& value);

    // Buses and effects; each takes `m_mutex` for its whole run.
    void SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters);
    void GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters);
    void SetDSPGeneralParameteri(const char* bus, int id, int value);
    void SetDSPGeneralParameterf(const char* bus, int id, float value);
    void GetDSPGeneralParameteri(const char* bus, int id, int& value);
    void GetDSPGeneralParameterf(const char* bus, int id, float& value);
    void SetSFXPresetActive(int preset, bool active, float time);
    void SetDynamicBusRouting(char* routing);
    void SetStaticBusRouting(char* routing);
    /// Attaches `generator` (not owned) to "AUX1", "AUX2" or, for any other name, the master bus;
    /// 1 when attached, 0 otherwise.
    int RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* bus);
    void UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator);
    /// Queues a routing-volume change (copies of the names are kept) for the next emitters pass.
    /// Nothing happens when either name is null.
    void SetRoutingVolume(char* bus, char* secondName, QoroDSPGeneralParameter::BusRoutingType type,
                          float dryVolume, float wetVolume, float fadeTime);
    /// Applies the queued routing changes, then advances the bus fades by `dt` seconds. Runs inside
    /// the emitters pass under `m_mutex`.
    void UpdateDSP(float dt);

private:
    /// Runs `f` on the handle's emitter under read access of the emitter gate; `notFound` without one.
    template <class R, class F>
    R WithEmitter(EmitterHandle& handle, R notFound, F f)
    {
        ScopedReadAccess emitters(m_emittersAccess);
        EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
        return emitter ? f(emitter) : notFound;
    }
    template <class F>
    void OnEmitter(EmitterHandle& handle, F f)
    {
        ScopedReadAccess emitters(m_emittersAccess);
        if (EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle)))
            f(emitter);
    }
    /// Runs `f` on every emitter of the mask, main container then pending, under both gates (read).
    template <class F>
    void ForEachEmitterInGroups(unsigned groupMask, F f)
    {
        ScopedReadAccess emitters(m_emittersAccess);
        ScopedReadAccess pending(m_pendingEmittersAccess);
        for (HandlableContainer* container : {&m_emitters, &m_pendingEmitters})
            for (auto& entry : *container)
            {
                EmitterObj* emitter = static_cast<EmitterObj*>(entry.second);
                if (emitter && emitter->IsGroup(groupMask))
                    f(emitter);
            }
    }
    /// Passes the changed listener and general parameters to the driver; under `m_mutex`.
    void Update3D();
    /// Advances the master and group fades and recomputes the effective gains; under `m_mutex`.
    void UpdateGains(float dt);
    /// Address of the stored value of general or listener parameter `id`.
    void* General3DValue(int id);

    /// A handle's object: through its cached pointer while the slot's stamp still matches, else
    /// looked up in the main container and then, under the pending gate, in the pending one; a
    /// found object refreshes the handle's stamp.
    Handlable* FindHandled(Handle& handle, HandlableContainer& objects, AccessController& pendingAccess,
                           HandlableContainer& pending);

    using DataObjList = std::list<DataObj*, SAllocator<DataObj*>>;
    using EmitterVector = std::vector<EmitterObj*, SAllocator<EmitterObj*>>;

    /// Builds a data source, gives it the next slot, puts it in the pending container and returns its
    /// handle (the caller's handle holds the only reference; the data source ends up queued).
    DataHandle CreateDataObject(StreamInterface* stream, DecoderInterface* decoder, int group, int32_t state,
                                const TrackParams& trackParams, int32_t loadingFlags);
    /// Gives a new emitter its group, registers it on its data source (caller holds data read access).
    void AttachEmitterToData(EmitterObj* emitter, DataObj* data);
    /// Slot, handle and pending insertion of a new emitter; returns its handle.
    EmitterHandle PublishEmitter(EmitterObj* emitter);
    /// Queues a data source for the next sources pass unless it already stands in the check list.
    void QueueDataSource(DataObj* source);
    /// Frees every queued routing change without applying it.
    void DiscardBusRoutingChanges();
    /// Takes the next time-stamp slot for a new object.
    uint32_t TakeTimeStampSlot();
    void IncrementTimeStamp(int32_t slot);
    /// Detaches an emitter for destruction and makes its slot's cached pointers stale; the caller
    /// holds write access of the emitter gate.
    EmitterObj* DetachEmitterForKill(int64_t id);

    static QoroEngineInternal* s_qoroEngineInternal;

    HandlableContainer m_dataSources;
    HandlableContainer m_pendingDataSources;
    AccessController m_dataSourcesAccess;
    AccessController m_pendingDataSourcesAccess;
    DataObjList m_dataSourcesToCheck;
    Mutex m_dataSourcesToCheckMutex;
    HandlableContainer m_emitters;
    HandlableContainer m_pendingEmitters;
    EmitterVector m_emittersToKill;
    AccessController m_emittersAccess;
    AccessController m_pendingEmittersAccess;
    PriorityBankManager* m_priorityBankManager = nullptr;
    Fader m_masterGain;
    Fader m_groupGains[kGroupCount];
    float m_effectiveGroupGains[kGroupCount];
    /// Guards the gains, the 3D parameters and their flags, the suspend count changes and the
    /// driver calls of suspension, debug output, 3D and DSP.
    Mutex m_mutex;
    float m_listenerPosition[3] = {};
    float m_listenerVelocity[3] = {};
    float m_listenerOrientation[6] = {};
    Qoro3DGeneralParameters m_3DGeneralParameters;
    bool m_3DParameterChanged[k3DParameterCount] = {};
    StreamFactory m_streamFactories[kMaxFactoryTypes] = {};
    int32_t m_streamTypeCount = 0;
    DecoderFactory m_decoderFactories[kMaxFactoryTypes] = {};
    int32_t m_decoderTypeCount = 0;
    DriverInterface* m_driver = nullptr;
    /// Read without a lock by lookups on any thread, so each stamp is atomic.
    std::atomic<uint32_t> m_timeStamps[kTimeStampSlots] = {};
    std::atomic<int32_t> m_nextTimeStampSlot{0};
    /// Changed under `m_mutex`, read without it by the sources pass: atomic.
    std::atomic<int32_t> m_suspendCount{0};
    DriverInterface* (*m_createDriver)() = &CreateDriver;
    /// Routing changes waiting for the next pass, oldest first; guarded by `m_mutex`.
    std::list<BusRoutingChange*, SAllocator<BusRoutingChange*>> m_busRoutingChanges;
    std::atomic<float> m_lastEmittersStep{0.0f};
};

} // namespace qoro
