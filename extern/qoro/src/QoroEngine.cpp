/*
 * Gives the game one object through which it drives the audio engine, and owns the thread that
 * keeps the engine moving. Construction creates the internals, Initialize prepares them, registers
 * the built-in stream and decoder types and then starts the thread, and each thread pass updates
 * sources before emitters. Nearly all remaining calls are thin forwarders that check the shared
 * internals pointer and hand the arguments on. Destruction runs the other way: thread, internals,
 * then buses.
 */
#include "extern/qoro/src/QoroEngine.h"

#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/DecoderMPC8.h"
#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/DecoderNative.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/DecoderStbVorbis.h"
#include "extern/qoro/src/StreamCFile.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroEngineForward.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroThread.h"
#include "extern/qoro/src/QoroTime.h"

namespace qoro
{

namespace
{

// Registration order gives the type ids: streams 0 memory, 1 file; decoders 0 raw, 1 WAV,
// 2 Vorbis, 3 Musepack, 4 native music, 5 none. An entry whose type is not built in this build
// is registered empty, so its id is kept and loads of that type fail.
const StreamFactory kStreamFactories[] = {
    &StreamMemoryBufferFactory,
    &StreamCFileFactory,
};

// The table order is part of the interface, because callers pass these positions as type numbers.
// Append new entries at the end, after the null one, or existing ids shift.
const DecoderFactory kDecoderFactories[] = {
    &DecoderRawFactory,
    &DecoderMSWavFactory,
    &DecoderStbVorbisFactory,
    &DecoderMPC8Factory,
    &DecoderNativeFactory,
    nullptr, // no decoder
};

} // namespace

QoroEngineInternal* QoroEngine::m_internal = nullptr;
QoroEngine* QoroEngine::s_qoroEngine = nullptr;

QoroEngine* QoroEngine::GetQoroEngine()
{
    if (s_qoroEngine)
        return s_qoroEngine;
    // Memory comes from the engine's allocator and the object is built in place, so it has to be
    // freed with QoroDelete, as DestroyQoroEngine does.
    void* block = QoroAlloc(static_cast<unsigned>(sizeof(QoroEngine)), QORO_MEM_DEFAULT);
    if (!block)
    {
        QORO_ASSERT_FAILED("GetQoroEngine", "QoroEngine creation failed\n\n");
        return nullptr;
    }
    s_qoroEngine = new (block) QoroEngine();
    return s_qoroEngine;
}

// Does nothing when no engine exists, so a repeated call is harmless. A later GetQoroEngine builds
// a new engine.
void QoroEngine::DestroyQoroEngine()
{
    if (!s_qoroEngine)
        return;
    QoroDelete(s_qoroEngine);
    s_qoroEngine = nullptr;
}

// Both clocks start as the engine clock. SetClock replaces only m_clock, and passing it null
// brings back m_defaultClock. If the internals cannot be created the object still exists, and the
// forwarders fall back to their defaults.
QoroEngine::QoroEngine() : m_defaultClock(&_GetTime), m_clock(&_GetTime)
{
    std::printf("QORO: Internal init.\n");
    m_internal = QoroEngineInternal::GetQoroEngineInternal();
    if (!m_internal)
        QORO_ASSERT_FAILED("QoroEngine", "QORO: Internal couldn't init.\n");
}

QoroEngine::~QoroEngine()
{
    // The thread goes first, so no pass can run on destroyed internals.
    Shutdown();
    QoroDelete(m_internal);
    m_internal = nullptr;
    // The buses go after the driver that mixes them.
    QoroDelete(MiniBusManager::GetInstance());
    // The constructor is public, so an engine made outside GetQoroEngine must not clear a pointer
    // to a different one.
    if (s_qoroEngine == this)
        s_qoroEngine = nullptr;
}

void QoroEngine::Initialize()
{
    if (!m_internal)
    {
        QORO_ASSERT_FAILED("Initialize", "QoroInternal doesn't exist\n\n");
        return;
    }
    if (m_initialized)
    {
        QORO_ASSERT_FAILED("Initialize", "Qoro already initialized\n\n");
        return;
    }
    // Shutdown leaves this flag set, so Initialize is refused even after the thread has been
    // stopped.
    m_initialized = true;
    m_internal->Initialize();
    // Ids are handed out in call order. A type registered through the facade before this point
    // would take id 0 and push the built-in ones up by one; registered afterwards, the first extra
    // stream type gets 2 and the first extra decoder type 6.
    for (StreamFactory factory : kStreamFactories)
        m_internal->RegisterStreamType(factory);
    for (DecoderFactory factory : kDecoderFactories)
        m_internal->RegisterDecoderType(factory);
    // The cast picks the static overload taking two pointers over the member function of the same
    // name. The thread starts after registration, so its first pass finds the type tables filled.
    m_thread = QoroNew<QoroThread>(static_cast<QoroThreadCallback>(&QoroEngine::UpdateThreaded), this,
                                   nullptr, "QoroEngine::Update");
    m_lastUpdateTime.store(m_clock());
}

void QoroEngine::Shutdown()
{
    if (!m_thread)
        return;
    QoroDelete(m_thread);
    m_thread = nullptr;
}

void QoroEngine::SuspendEngine()
{
    if (m_internal)
        m_internal->Suspend();
}

void QoroEngine::ResumeEngine()
{
    if (m_internal)
        m_internal->Resume();
}

// Reports suspended when there are no internals, and prints no assertion line, unlike the
// forwarders built on QORO_FORWARD.
bool QoroEngine::IsEngineSuspended()
{
    return m_internal ? m_internal->IsSuspended() : true;
}

// Sources go first, so data sources that were pending are already in the main container when the
// emitters pass runs.
void QoroEngine::UpdateThreaded()
{
    UpdateSourcesThreaded();
    UpdateEmittersThreaded();
}

void QoroEngine::UpdateSourcesThreaded()
{
    if (!m_internal)
    {
        QORO_ASSERT_FAILED("UpdateSourcesThreaded", "QoroInternal doesn't exist\n\n");
        return;
    }
    m_internal->UpdateSources();
}

void QoroEngine::UpdateEmittersThreaded()
{
    if (!m_internal)
    {
        QORO_ASSERT_FAILED("UpdateEmittersThreaded", "QoroInternal doesn't exist\n\n");
        return;
    }
    // The difference is taken in double and only the small result is narrowed to float. From 10.0
    // to 10.15 the step is 0.15 s. If SetClock switches to a clock reading 2.0, the raw step of
    // -8.0 becomes 0, and storing 2.0 lets the next pass measure normally.
    const double now = m_clock();
    double step = now - m_lastUpdateTime.load();
    if (step < 0.0)
        step = 0.0;
    m_lastUpdateTime.store(now);
    m_internal->UpdateEmitters(static_cast<float>(step));
}

// Thread entry point: the first argument has to be the QoroEngine pointer given at thread
// creation, and the second is unused.
void QoroEngine::UpdateThreaded(void* engine, void*)
{
    static_cast<QoroEngine*>(engine)->UpdateThreaded();
}

void QoroEngine::UpdateSourcesThreaded(void* engine, void*)
{
    static_cast<QoroEngine*>(engine)->UpdateSourcesThreaded();
}

void QoroEngine::UpdateEmittersThreaded(void* engine, void*)
{
    static_cast<QoroEngine*>(engine)->UpdateEmittersThreaded();
}

// Refuses whether or not the thread is actually running, so calling it before Initialize or after
// Shutdown does not advance anything either.
void QoroEngine::Update(float)
{
    QORO_PRINT(1, "%s cannot be call when threading is enabled\n", "Update");
}

void QoroEngine::UpdateEmitters(float)
{
    QORO_PRINT(1, "%s cannot be call when threading is enabled\n", "UpdateEmitters");
}

void QoroEngine::UpdateSources()
{
    QORO_PRINT(1, "%s cannot be call when threading is enabled\n", "UpdateSources");
}

// QORO_FORWARD returns on both of its paths, so it has to be the last statement of a forwarder.
// Without internals the caller gets a default-constructed handle.
DataHandle QoroEngine::LoadDataSource(int streamType, void* streamParams, int decoderType,
                                      void* decoderParams, int group)
{
    QORO_FORWARD("LoadDataSource", DataHandle(),
                 LoadDataSource(streamType, streamParams, decoderType, decoderParams, group));
}

DataHandle QoroEngine::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType,
                                           void* decoderParams, int group, QoroSourceLoadingFlags flags)
{
    QORO_FORWARD("LoadDataSourceAsync", DataHandle(),
                 LoadDataSourceAsync(streamType, streamParams, decoderType, decoderParams, group, flags));
}

DataHandle QoroEngine::ConvertToRawSource(DataHandle& source)
{
    QORO_FORWARD("ConvertToRawSource", DataHandle(), ConvertToRawSource(source));
}

DataHandle QoroEngine::ConvertToRamBufferSource(DataHandle& source)
{
    QORO_FORWARD("ConvertToRamBufferSource", DataHandle(), ConvertToRamBufferSource(source));
}

// The empty second argument makes the macro's fallback a plain return. Its other path returns a
// void call, which C++ allows in a void function.
void QoroEngine::ReleaseDatasource(DataHandle& handle)
{
    QORO_FORWARD("ReleaseDatasource", , ReleaseDatasource(handle));
}

void QoroEngine::ReleaseDatasource(unsigned groupMask)
{
    QORO_FORWARD("ReleaseDatasource", , ReleaseDatasource(groupMask));
}

int QoroEngine::GetAllDataSources(DataHandle* out, int max)
{
    QORO_FORWARD("GetAllDataSources", 0, GetAllDataSources(out, max));
}

bool QoroEngine::IsReady(DataHandle& handle)
{
    QORO_FORWARD("IsReady", false, IsReady(handle));
}

bool QoroEngine::IsValid(DataHandle& handle)
{
    QORO_FORWARD("IsValid", false, IsValid(handle));
}

float QoroEngine::GetDuration(DataHandle& handle)
{
    QORO_FORWARD("GetDuration", 0.0f, GetDuration(handle));
}

int QoroEngine::GetUid(DataHandle& handle)
{
    QORO_FORWARD("GetUid", -1, GetUid(handle));
}

void QoroEngine::SetUid(DataHandle& handle, int uid)
{
    QORO_FORWARD("SetUid", , SetUid(handle, uid));
}

void QoroEngine::SetPriorityBankId(DataHandle& handle, int bankId)
{
    QORO_FORWARD("SetPriorityBankId", , SetPriorityBankId(handle, bankId));
}

DataHandleUserData QoroEngine::GetUserData(DataHandle& handle)
{
    QORO_FORWARD("GetUserData", -1, GetUserData(handle));
}

void QoroEngine::SetUserData(DataHandle& handle, DataHandleUserData& userData)
{
    QORO_FORWARD("SetUserData", , SetUserData(handle, userData));
}

DataHandle QoroEngine::GetData(EmitterHandle& handle)
{
    QORO_FORWARD("GetData", DataHandle(), GetData(handle));
}

EmitterHandle QoroEngine::CreateEmitterAsync(DataHandle& data, int priority, void* param)
{
    QORO_FORWARD("CreateEmitterAsync", EmitterHandle(), CreateEmitterAsync(data, priority, param));
}

void QoroEngine::KillEmitter(EmitterHandle& handle)
{
    QORO_FORWARD("KillEmitter", , KillEmitter(handle));
}

void QoroEngine::SetPriority(EmitterHandle& handle, int priority)
{
    QORO_FORWARD("SetPriority", , SetPriority(handle, priority));
}

int QoroEngine::GetPriority(EmitterHandle& handle)
{
    QORO_FORWARD("GetPriority", -1073741824, GetPriority(handle));
}

// The fallback is true while IsPlaying and IsAlive fall back to false, so code waiting for an
// emitter to finish does not wait forever when there are no internals.
bool QoroEngine::IsDone(EmitterHandle& handle)
{
    QORO_FORWARD("IsDone", true, IsDone(handle));
}

bool QoroEngine::IsPlaying(EmitterHandle& handle)
{
    QORO_FORWARD("IsPlaying", false, IsPlaying(handle));
}

bool QoroEngine::IsAlive(EmitterHandle& handle)
{
    QORO_FORWARD("IsAlive", false, IsAlive(handle));
}

bool QoroEngine::IsValid(EmitterHandle& handle)
{
    QORO_FORWARD("IsValid", false, IsValid(handle));
}

bool QoroEngine::IsReady(EmitterHandle& handle)
{
    QORO_FORWARD("IsReady", false, IsReady(handle));
}

EmitterHandleUserData QoroEngine::GetUserData(EmitterHandle& handle)
{
    QORO_FORWARD("GetUserData", -1, GetUserData(handle));
}

void QoroEngine::SetUserData(EmitterHandle& handle, EmitterHandleUserData& userData)
{
    QORO_FORWARD("SetUserData", , SetUserData(handle, userData));
}

// Without internals the output array is left untouched and the count is 0.
int QoroEngine::GetAllEmitters(EmitterHandle* out, int max)
{
    return m_internal ? m_internal->GetAllEmitters(out, max) : 0;
}

void QoroEngine::SetOutputMode(QoroOutputMode mode)
{
    QORO_FORWARD("SetOutputMode", , SetOutputMode(mode));
}

// The internals return the same -1 when they have no driver, so a caller cannot tell the two cases
// apart by the value.
QoroOutputMode QoroEngine::GetOutputMode()
{
    QORO_FORWARD("GetOutputMode", -1, GetOutputMode());
}

void QoroEngine::GetDebugInfo(DebugInfo& info)
{
    QORO_FORWARD("GetDebugInfo", , GetDebugInfo(info));
}

void QoroEngine::PrintDebug()
{
    QORO_FORWARD("PrintDebug", , PrintDebug());
}

// The result is the new type's id, or -1 when the table is full or there are no internals.
int QoroEngine::RegisterDecoderType(DecoderFactory factory)
{
    QORO_FORWARD("RegisterDecoderType", -1, RegisterDecoderType(factory));
}

int QoroEngine::RegisterStreamType(StreamFactory factory)
{
    QORO_FORWARD("RegisterStreamType", -1, RegisterStreamType(factory));
}

} // namespace qoro
