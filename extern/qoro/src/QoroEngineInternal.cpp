/*
 * Holds the state behind the engine facade: the driver, the type tables, the priority banks and
 * the containers of data sources and emitters. New data sources wait in a pending container until
 * the sources pass merges them, and a queue names those that need an update or may be due to die.
 * Handles resolve to objects through a cached pointer checked against a time stamp, with an id
 * lookup as the fallback. Container gates are taken before the queue mutex, and the main data
 * source gate before the pending one; keep that order to avoid deadlocks.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroNativeSubDecoder.h"

namespace qoro
{

QoroEngineInternal* QoroEngineInternal::s_qoroEngineInternal = nullptr;

// Allocates through the engine's allocator and constructs in place. A failed allocation returns
// null and leaves the static pointer null, so a later call tries again.
QoroEngineInternal* QoroEngineInternal::GetQoroEngineInternal()
{
    if (s_qoroEngineInternal)
        return s_qoroEngineInternal;
    void* block = QoroAlloc(static_cast<unsigned>(sizeof(QoroEngineInternal)), QORO_MEM_DEFAULT);
    if (!block)
    {
        QORO_ASSERT_FAILED("GetQoroEngineInternal", "QoroEngineInternal creation failed\n\n");
        return nullptr;
    }
    s_qoroEngineInternal = new (block) QoroEngineInternal();
    return s_qoroEngineInternal;
}

QoroEngineInternal::QoroEngineInternal()
{
    // The emitters pass fills this list every pass; reserving keeps the common case allocation-free.
    m_emittersToKill.reserve(128);
    for (float& gain : m_effectiveGroupGains)
        gain = 1.0f;
    // The driver's own defaults, so nothing needs sending until a parameter is set.
    static const float kTweaks[Qoro3DGeneralParameters::kTweakParameterCount] = {
        0.96f, 0.355f, 0.555f, 40.0f, -0.5f, -0.1f, 0.0f, 0.025f,  5.0f,
        1.0f,  0.0f,   3.0f,   12.0f, 6.0f,  0.0f,  0.2f, 1500.0f, 1.0f};
    m_3DGeneralParameters.m_dopplerFactor = 1.0f;
    m_3DGeneralParameters.m_speedOfSound = 343.3f;
    m_3DGeneralParameters.m_distanceModel = 4;
    m_3DGeneralParameters.m_enable3dSimulation = 0;
    for (int i = 0; i < Qoro3DGeneralParameters::kTweakParameterCount; ++i)
        m_3DGeneralParameters.m_tweakParameters[i] = kTweaks[i];
    m_priorityBankManager = QoroNew<PriorityBankManager>(kPriorityBankCount);
}

QoroEngineInternal::~QoroEngineInternal()
{
    // No pass runs any more (the update thread is stopped before the engine goes), so the
    // containers are emptied without taking the gates.
    for (HandlableContainer* container : {&m_dataSources, &m_pendingDataSources})
    {
        // The id is read afresh from the first entry each time round, because detaching removes
        // that entry and no iterator may be kept across it. Detach hands back the object, which is
        // then released.
        while (!container->Empty())
        {
            const int64_t id = container->begin()->first;
            ReleaseDatasource(static_cast<DataObj*>(container->Detach(id)));
        }
    }
    // The loop above leaves both data source containers empty, so in practice this reports
    // emitters that are still listed.
    if (!m_dataSources.Empty() || !m_pendingDataSources.Empty() || !m_emitters.Empty() ||
        !m_pendingEmitters.Empty())
        QORO_ASSERT_FAILED("~QoroEngineInternal", "Not all data was released\n");
    QoroNativeSubDecoder::Clean();
    QoroDelete(m_priorityBankManager);
    m_priorityBankManager = nullptr;
    QoroDelete(m_driver);
    m_driver = nullptr;
    DiscardBusRoutingChanges();
    FileSystemInterface::DestroyInstance();
    if (s_qoroEngineInternal == this)
        s_qoroEngineInternal = nullptr;
    // Remaining members (the containers destroy any emitter still inside) go in reverse order.
}

// Runs before the facade starts its update thread. A driver that already exists is kept. Without a
// factory, or when it fails, m_driver stays null and the methods here that use it test for that.
void QoroEngineInternal::Initialize()
{
    if (!m_driver)
    {
        m_driver = m_createDriver ? m_createDriver() : nullptr;
        if (!m_driver)
            QORO_ASSERT_FAILED("Initialize", "Hardware driver could not be created\n");
    }
    FileSystemInterface::GetInstance();
}

// Suspensions nest, and the driver is called only at the outer level. Two Suspend calls take the
// count from 0 to 1 to 2 with one driver call; two Resume calls take it back through 1 to 0, and
// only the last one wakes the driver. Without a driver nothing is counted, so the engine does not
// report itself suspended.
void QoroEngineInternal::Suspend()
{
    QORO_PRINT(2, "%s\n", "Suspend");
    if (!m_driver)
        return;
    ScopedLock lock(m_mutex);
    if (m_suspendCount.load() == 0)
        m_driver->Suspend();
    m_suspendCount.fetch_add(1);
}

void QoroEngineInternal::Resume()
{
    QORO_PRINT(2, "%s\n", "Resume");
    {
        ScopedLock lock(m_mutex);
        // An unmatched call only prints this line: below, a count of 0 fits neither branch, so the
        // count cannot go negative.
        if (m_suspendCount.load() <= 0)
            QORO_PRINT(1, "%s\n", "Trying to resume a non-suspended engine");
    }
    if (!m_driver)
        return;
    ScopedLock lock(m_mutex);
    const int32_t count = m_suspendCount.load();
    if (count > 1)
    {
        m_suspendCount.store(count - 1);
    }
    else if (count == 1)
    {
        m_driver->Resume();
        m_suspendCount.store(0);
    }
}

bool QoroEngineInternal::IsSuspended()
{
    ScopedLock lock(m_mutex);
    return m_suspendCount.load() > 0;
}

QoroOutputMode QoroEngineInternal::GetOutputMode()
{
    return m_driver ? m_driver->GetOutputMode() : -1;
}

void QoroEngineInternal::SetOutputMode(QoroOutputMode mode)
{
    if (m_driver)
        m_driver->SetOutputMode(mode);
}

// With 30 types registered, the test 30 > 30 fails and the factory gets id 30; the next call sees
// 31 and is refused. A null factory is accepted and uses up an id, which the facade relies on for
// its "no decoder" entry.
int32_t QoroEngineInternal::RegisterDecoderType(DecoderFactory factory)
{
    // Ids 0..30 only: the last of the 32 entries is never used.
    if (m_decoderTypeCount > kMaxFactoryTypes - 2)
    {
        QORO_PRINT(2, "%s\n", "Maximum decoder type reached, cannot add new decoder type");
        return -1;
    }
    m_decoderFactories[m_decoderTypeCount] = factory;
    return m_decoderTypeCount++;
}

// Same limit and numbering as for decoders, with a separate counter.
int32_t QoroEngineInternal::RegisterStreamType(StreamFactory factory)
{
    if (m_streamTypeCount > kMaxFactoryTypes - 2)
    {
        QORO_PRINT(2, "%s\n", "Maximum stream type reached, cannot add new stream type");
        return -1;
    }
    m_streamFactories[m_streamTypeCount] = factory;
    return m_streamTypeCount++;
}

int64_t QoroEngineInternal::GetFreeDataObjectId()
{
    return m_dataSources.GetFreeHandleId();
}

int64_t QoroEngineInternal::GetFreeEmitterObjectId()
{
    return m_emitters.GetFreeHandleId();
}

// Deals out slots 0 to 15 in rotation: after 15, (15 + 1) & 15 gives 0. A failed exchange reloads
// slot with the current value, so the loop simply retries. Objects may share a slot; bumping its
// stamp then costs the others' handles one extra id lookup, not a wrong result.
uint32_t QoroEngineInternal::TakeTimeStampSlot()
{
    int32_t slot = m_nextTimeStampSlot.load();
    while (!m_nextTimeStampSlot.compare_exchange_weak(slot, (slot + 1) & 15))
    {
    }
    return static_cast<uint32_t>(slot);
}

void QoroEngineInternal::IncrementTimeStamp(int32_t slot)
{
    m_timeStamps[slot & 15].fetch_add(1u);
}

// The m_queued flag, guarded by the queue mutex, keeps a source from being in the queue twice. A
// second entry could outlive the source, since UpdateSources releases a dying one after taking out
// a single entry.
void QoroEngineInternal::QueueDataSource(DataObj* source)
{
    ScopedLock lock(m_dataSourcesToCheckMutex);
    if (source->m_queued)
        return;
    source->m_queued = true;
    m_dataSourcesToCheck.push_back(source);
}

void QoroEngineInternal::UpdateSources()
{
    // While suspended, pending sources and queued entries simply stay where they are until a pass
    // after Resume.
    if (m_suspendCount.load() > 0)
        return;
    {
        // Both gates are held for writing across the merge, so no reader can find a source missing
        // from both containers halfway through.
        ScopedWriteAccess data(m_dataSourcesAccess);
        ScopedWriteAccess pending(m_pendingDataSourcesAccess);
        if (!m_pendingDataSources.Empty())
        {
            m_dataSources.Merge(&m_pendingDataSources);
            m_pendingDataSources.DetachAll();
        }
    }
    std::size_t count;
    {
        ScopedLock lock(m_dataSourcesToCheckMutex);
        count = m_dataSourcesToCheck.size();
    }
    // Only the entries queued before this point are handled; later ones wait for the next pass.
    for (std::size_t i = 0; i < count; ++i)
    {
        // Write access is taken for each entry instead of the whole loop, so readers get a turn in
        // between. It comes before the queue mutex, in the same order as in
        // DecreaseDataObjectRefCount.
        m_dataSourcesAccess.GetWriteAccess();
        DataObj* source;
        {
            ScopedLock lock(m_dataSourcesToCheckMutex);
            if (m_dataSourcesToCheck.empty())
            {
                m_dataSourcesAccess.ReleaseWriteAccess();
                break;
            }
            source = m_dataSourcesToCheck.front();
            m_dataSourcesToCheck.pop_front();
        }
        // A dying source keeps m_queued set, so QueueDataSource will not put its pointer back in
        // the queue. It is released only after the write gate is dropped.
        if (source->ShouldDie())
        {
            DetachDataObject(source->m_id);
            // Stale cached pointers must be visible as stale before any reader can enter again.
            IncrementTimeStamp(source->m_timeStampSlot);
            m_dataSourcesAccess.ReleaseWriteAccess();
            ReleaseDatasource(source);
        }
        else
        {
            {
                // The flag is cleared before Update runs, so a request arriving during the update
                // is queued for a later pass and not lost.
                ScopedLock lock(m_dataSourcesToCheckMutex);
                source->m_queued = false;
            }
            // Write access is swapped for read access, so other readers are not shut out while the
            // source updates.
            m_dataSourcesAccess.ReleaseWriteAccess();
            ScopedReadAccess read(m_dataSourcesAccess);
            source->Update();
        }
    }
}

// The data source gate is dropped before the emitter gate is taken, so the counts may come from
// slightly different moments. Objects still pending are not counted.
void QoroEngineInternal::GetDebugInfo(DebugInfo& info)
{
    {
        ScopedReadAccess data(m_dataSourcesAccess);
        info.m_dataSourceCount = static_cast<int32_t>(m_dataSources.Size());
    }
    ScopedReadAccess emitters(m_emittersAccess);
    info.m_emitterCount = static_cast<int32_t>(m_emitters.Size());
    info.m_playingEmitterCount = 0;
    for (auto& entry : m_emitters)
    {
        if (entry.second && static_cast<EmitterObj*>(entry.second)->IsPlaying())
            ++info.m_playingEmitterCount;
    }
    info.m_extra = -1;
}

void QoroEngineInternal::PrintDebug()
{
    if (m_driver)
    {
        ScopedLock lock(m_mutex);
        m_driver->PrintDebug();
    }
    ScopedReadAccess data(m_dataSourcesAccess);
    ScopedReadAccess emitters(m_emittersAccess);
    std::vector<int64_t, SAllocator<int64_t>> ids;
    for (auto& entry : m_dataSources)
    {
        DataObj* source = static_cast<DataObj*>(entry.second);
        if (!source)
            continue;
        // The ids are copied under the source's own mutex so that it is released before the engine
        // mutex is taken. Ids not found in the main emitter container are skipped.
        source->PrintDebug();
        {
            ScopedLock lock(source->m_mutex);
            ids.assign(source->m_emitterIds.begin(), source->m_emitterIds.end());
        }
        ScopedLock lock(m_mutex);
        for (int64_t id : ids)
        {
            if (Handlable* emitter = m_emitters.Find(id))
                static_cast<EmitterObj*>(emitter)->PrintDebug();
        }
    }
}

// The caller must hold the gate of `objects`, at least for reading. That keeps a data source from
// being detached, and its stamp from being bumped, between the check here and the use of the
// pointer.
Handlable* QoroEngineInternal::FindHandled(Handle& handle, HandlableContainer& objects,
                                           AccessController& pendingAccess, HandlableContainer& pending)
{
    uint32_t stamp;
    uint32_t slot;
    handle.GetTimeStamp(stamp, slot);
    Handlable* cached = handle.GetObjectPointer();
    // The slot is range checked before it is used as an index. A matching stamp means the cached
    // pointer can be used without a lookup.
    if (cached && slot < kTimeStampSlots && m_timeStamps[slot].load() == stamp)
        return cached;
    Handlable* object = objects.Find(handle.GetId());
    if (!object)
    {
        // Covers objects created since the last merge. The pending gate is held only for this
        // lookup.
        ScopedReadAccess pendingGate(pendingAccess);
        object = pending.Find(handle.GetId());
    }
    if (!object)
        return nullptr;
    // Refreshes the handle with the object's current stamp and slot.
    const uint32_t objectSlot = static_cast<uint32_t>(object->m_timeStampSlot);
    handle.SetTimeStamp(GetTimeStamp(objectSlot), objectSlot);
    return object;
}

Handlable* QoroEngineInternal::GetDataObject(DataHandle& handle)
{
    return FindHandled(handle, m_dataSources, m_pendingDataSourcesAccess, m_pendingDataSources);
}

Handlable* QoroEngineInternal::GetEmitterObject(EmitterHandle& handle)
{
    return FindHandled(handle, m_emitters, m_pendingEmittersAccess, m_pendingEmitters);
}

void QoroEngineInternal::IncreaseDataObjectRefCount(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
        object->Retain();
}

// Does not destroy the source, even on the last reference. Queuing it makes the next sources pass
// ask ShouldDie, and the read gate held here keeps that pass from detaching the source between
// Release and the queuing.
void QoroEngineInternal::DecreaseDataObjectRefCount(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
    {
        object->Release();
        QueueDataSource(static_cast<DataObj*>(object));
    }
}

void QoroEngineInternal::IncreaseEmitterObjectRefCount(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    if (Handlable* object = GetEmitterObject(handle))
        object->Retain();
}

// Unlike the data source version, this only drops the reference and queues nothing.
void QoroEngineInternal::DecreaseEmitterObjectRefCount(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    if (Handlable* object = GetEmitterObject(handle))
        object->Release();
}

} // namespace qoro
