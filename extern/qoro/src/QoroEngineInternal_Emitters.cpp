/*
 * Creates emitters on data sources, advances them every tick and tears them down. A new emitter
 * gets a driver voice, is registered with its source and waits in the pending container until
 * UpdateEmitters merges it into the main one. Killing has two steps: the emitter is detached under
 * write access to m_emittersAccess, then KillEmitter releases its bank entry, voice and cursors
 * and deletes it. The remaining methods resolve a handle under read access and return a fixed
 * fallback if the emitter is gone.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/DriverSourceInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

namespace qoro
{

// Gives the emitter its source's group and records its id in the source. That record is what
// ReleaseDatasource walks to kill the emitters before it deletes the source.
void QoroEngineInternal::AttachEmitterToData(EmitterObj* emitter, DataObj* data)
{
    int32_t group = data->GetGroup();
    // The group indexes the 32 group gains, so a data source's group outside them is not kept.
    if (static_cast<uint32_t>(group) >= static_cast<uint32_t>(kGroupCount))
    {
        QORO_PRINT(3, "Emitter group Id cannot be %d (needs %d~%d), set to k_nQoroGroupId_default\n", group,
                   0, kGroupCount - 1);
        group = 0;
    }
    emitter->SetGroup(group);
    data->RegisterEmitter(emitter->m_id);
}

// Makes a finished emitter visible to other threads. The handle is built before the emitter is
// added, and the raw pointer isn't used after that, since another thread may kill the emitter from
// then on.
EmitterHandle QoroEngineInternal::PublishEmitter(EmitterObj* emitter)
{
    const uint32_t slot = TakeTimeStampSlot();
    emitter->m_timeStampSlot = static_cast<int32_t>(slot);
    EmitterHandle local(emitter->m_id, GetEngineReference(), emitter, GetTimeStamp(slot), slot);
    {
        ScopedWriteAccess pending(m_pendingEmittersAccess);
        m_pendingEmitters.Add(emitter);
    }
    EmitterHandle result(local);
    return result;
}

// Opens the stream and decoder cursors right away, so the emitter starts with a working decoder.
// The source must be ready. Each failure path undoes the steps already taken, and the caller gets
// an empty handle.
EmitterHandle QoroEngineInternal::CreateEmitter(DataHandle& data, int priority, void* driverData)
{
    EmitterObj* emitter = nullptr;
    {
        ScopedReadAccess dataAccess(m_dataSourcesAccess);
        DataObj* source = static_cast<DataObj*>(GetDataObject(data));
        if (!source)
        {
            QORO_PRINT(3, "%s\n", "Could not get a data source, cannot create emitter");
            return EmitterHandle();
        }
        if (!source->IsReady())
        {
            QORO_PRINT(3, "%s\n", "Data source not ready yet, cannot create emitter");
            return EmitterHandle();
        }
        StreamInterface* stream = source->m_stream;
        DecoderInterface* decoder = source->m_decoder;
        if (!stream || !decoder)
            return EmitterHandle();
        StreamCursorInterface* streamCursor = stream->CreateNewCursor();
        if (!streamCursor)
            return EmitterHandle();
        DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
        if (!cursor)
        {
            stream->DestroyCursor(streamCursor);
            return EmitterHandle();
        }
        // Shared by the failure paths below, up to the point where the emitter takes the cursors
        // over. They go in reverse order of creation.
        auto destroyCursors = [&]
        {
            decoder->DestroyCursor(cursor);
            stream->DestroyCursor(streamCursor);
        };
        TrackParams trackParams = cursor->GetTrackParams();
        if (trackParams.numChannels <= 0 || !m_driver)
        {
            destroyCursors();
            return EmitterHandle();
        }
        DriverSourceInterface* voice = m_driver->CreateDriverSource(&trackParams, driverData, priority);
        if (!voice)
        {
            destroyCursors();
            return EmitterHandle();
        }
        // Buffers are referenced only if both the voice and the cursor allow it; the answer feeds
        // into the buffer size.
        const bool reference = voice->AllowBufferReference() && cursor->AllowBufferReference();
        const int32_t bufferSize = EmitterObj::ComputeBufferSize(trackParams, reference, true);
        // With no usable buffer size, no id is taken and `emitter` stays null, so this case shares
        // the cleanup below with a failed allocation.
        const int64_t id = bufferSize > 0 ? GetFreeEmitterObjectId() : -1;
        if (bufferSize > 0)
            emitter = QoroNew<EmitterObj>(id, priority, source->m_priorityBankId, bufferSize, voice, cursor,
                                          source);
        if (!emitter)
        {
            destroyCursors();
            m_driver->DestroyDriverSource(voice);
            return EmitterHandle();
        }
        AttachEmitterToData(emitter, source);
    }
    // Published after the data source lock is released, so the two container locks are not nested
    // here.
    return PublishEmitter(emitter);
}

// Creates the voice now but opens no cursors, so there are none to clean up on failure. The format
// comes from the track parameters stored in the source instead of from a cursor. IsReady on the
// emitter's handle stays false while m_needsLoad is set.
EmitterHandle QoroEngineInternal::CreateEmitterAsync(DataHandle& data, int priority, void* driverData)
{
    EmitterObj* emitter = nullptr;
    {
        ScopedReadAccess dataAccess(m_dataSourcesAccess);
        DataObj* source = static_cast<DataObj*>(GetDataObject(data));
        if (!source)
        {
            QORO_PRINT(3, "%s\n", "Could not get a data source, cannot create emitter");
            return EmitterHandle();
        }
        if (!source->IsReady())
        {
            QORO_PRINT(3, "%s\n", "Data source not ready yet, cannot create emitter");
            return EmitterHandle();
        }
        if (!source->m_stream || !source->m_decoder)
            return EmitterHandle();
        TrackParams trackParams;
        {
            // The parameters are copied as a whole under the source's mutex, and the copy is used
            // from here on.
            ScopedLock lock(source->m_mutex);
            trackParams = source->m_trackParams;
        }
        if (trackParams.numChannels <= 0 || !m_driver)
            return EmitterHandle();
        DriverSourceInterface* voice = m_driver->CreateDriverSource(&trackParams, driverData, priority);
        if (!voice)
            return EmitterHandle();
        const int64_t id = GetFreeEmitterObjectId();
        emitter = QoroNew<EmitterObj>(id, priority, source->m_priorityBankId, voice, source);
        if (!emitter)
        {
            m_driver->DestroyDriverSource(voice);
            return EmitterHandle();
        }
        AttachEmitterToData(emitter, source);
    }
    return PublishEmitter(emitter);
}

// Call with write access to m_emittersAccess. Whoever detaches the emitter owns its teardown; a
// second attempt on the same id finds nothing and gets null. The stamp is raised under the same
// lock, so older handles stop matching at once.
EmitterObj* QoroEngineInternal::DetachEmitterForKill(int64_t id)
{
    Handlable* object = DetachEmitterObject(id);
    if (object)
        IncrementTimeStamp(object->m_timeStampSlot);
    return static_cast<EmitterObj*>(object);
}

// Write access is held only for the detaching; the longer teardown runs without it.
void QoroEngineInternal::KillEmitter(EmitterHandle& handle)
{
    EmitterObj* emitter;
    {
        ScopedWriteAccess emitters(m_emittersAccess);
        emitter = DetachEmitterForKill(handle.GetId());
    }
    if (emitter)
        KillEmitter(emitter);
}

// Expects an emitter already taken out of its container, and ends by deleting it. Null is accepted
// because UpdateEmitters passes on the result of DetachEmitterForKill unchecked.
void QoroEngineInternal::KillEmitter(EmitterObj* emitter)
{
    if (!emitter)
        return;
    IncrementTimeStamp(emitter->m_timeStampSlot);
    bool inBank;
    int32_t bankId;
    {
        // The bank state is copied out so that the emitter's mutex isn't held during the call into
        // the bank manager.
        ScopedLock lock(emitter->m_mutex);
        inBank = emitter->m_inPriorityBank;
        bankId = emitter->m_priorityBankId;
    }
    // The bank is given the raw pointer for removal, and this must happen before the delete below
    // or it could be left with a dangling one.
    if (inBank && m_priorityBankManager)
        m_priorityBankManager->RemoveEmitter(bankId, emitter);
    if (emitter->m_driverSource && m_driver)
        m_driver->DestroyDriverSource(emitter->m_driverSource);
    emitter->m_driverSource = nullptr;
    emitter->CleanUp();
    {
        ScopedReadAccess data(m_dataSourcesAccess);
        if (DataObj* source = emitter->m_dataObj)
        {
            if (DecoderCursorInterface* cursor = emitter->m_decoderCursor)
            {
                // The stream cursor is reachable only through the decoder cursor, so it is fetched
                // before that one is destroyed.
                StreamCursorInterface* streamCursor = cursor->GetStreamCursor();
                if (source->m_stream)
                    source->m_stream->DestroyCursor(streamCursor);
                else
                    QoroDelete(streamCursor);
                if (source->m_decoder)
                    source->m_decoder->DestroyCursor(cursor);
                else
                    QoroDelete(cursor);
                emitter->m_decoderCursor = nullptr;
            }
            // The source may just have lost its last emitter, so it is queued for another look.
            // During ReleaseDatasource the source's m_queued flag is already set to prevent that.
            source->UnregisterEmitter(emitter->m_id);
            QueueDataSource(source);
        }
    }
    QoroDelete(emitter);
}

// An emitter killed before its first update is still in the pending container, so both are
// searched. Only the pending lock is taken here; the caller holds the main one.
Handlable* QoroEngineInternal::DetachEmitterObject(int64_t id)
{
    if (Handlable* object = m_emitters.Detach(id))
        return object;
    ScopedWriteAccess pending(m_pendingEmittersAccess);
    return m_pendingEmitters.Detach(id);
}

// Runs one tick: engine-wide updates, merging of new emitters, the update of each emitter, then
// removal of those that should die.
void QoroEngineInternal::UpdateEmitters(float dt)
{
    {
        ScopedLock lock(m_mutex);
        // While suspended the whole tick is skipped, so pending emitters stay unmerged and queued
        // routing changes wait.
        if (m_suspendCount.load() > 0)
            return;
        // Written as a negation so that NaN, for which every comparison is false, becomes 0 along
        // with negative steps. Long steps are capped: 0.25 becomes 0.1.
        if (!(dt >= 0.0f))
            dt = 0.0f;
        else if (dt > 0.1f)
            dt = 0.1f;
        m_lastEmittersStep.store(dt);
        Update3D();
        UpdateDSP(dt);
        UpdateGains(dt);
    }
    {
        // The main lock is taken before the pending one, as in GetAllEmitters and the kill path;
        // reversing the order in one place could deadlock.
        ScopedWriteAccess emitters(m_emittersAccess);
        ScopedWriteAccess pending(m_pendingEmittersAccess);
        if (!m_pendingEmitters.Empty())
        {
            m_emitters.Merge(&m_pendingEmitters);
            // The merged emitters now belong to the main container, so the pending one has to let
            // go of them.
            m_pendingEmitters.DetachAll();
        }
    }
    {
        ScopedReadAccess emitters(m_emittersAccess);
        for (auto& entry : m_emitters)
        {
            EmitterObj* emitter = static_cast<EmitterObj*>(entry.second);
            if (!emitter)
                continue;
            {
                ScopedLock lock(emitter->m_mutex);
                // The mask keeps the index within the table and works because the group count, 32,
                // is a power of two: group 5 stays 5, and 37 would also give 5.
                emitter->m_gainModifier = m_effectiveGroupGains[emitter->m_group & (kGroupCount - 1)];
            }
            emitter->Update(dt);
        }
        for (auto& entry : m_emitters)
        {
            EmitterObj* emitter = static_cast<EmitterObj*>(entry.second);
            // Only collected here, because killing removes entries from the container being walked
            // and needs write access, while this block holds read access.
            if (emitter && emitter->ShouldDie())
                m_emittersToKill.push_back(emitter);
        }
        if (m_priorityBankManager)
            m_priorityBankManager->Update();
    }
    // Most of the cost of the removal step is write access, which is not requested when nothing
    // has to die.
    if (m_emittersToKill.empty())
        return;
    ScopedWriteAccess emitters(m_emittersAccess);
    while (!m_emittersToKill.empty())
    {
        EmitterObj* emitter = m_emittersToKill.back();
        m_emittersToKill.pop_back();
        KillEmitter(DetachEmitterForKill(emitter->m_id));
    }
}

// Lists merged emitters first, then pending ones, up to `max`. Both locks are scoped, so returning
// from inside the loop releases them.
int QoroEngineInternal::GetAllEmitters(EmitterHandle* out, int max)
{
    if (!out || max < 1)
        return 0;
    int count = 0;
    ScopedReadAccess emitters(m_emittersAccess);
    ScopedReadAccess pending(m_pendingEmittersAccess);
    for (HandlableContainer* container : {&m_emitters, &m_pendingEmitters})
    {
        for (auto& entry : *container)
        {
            if (count >= max)
                return count;
            Handlable* object = entry.second;
            if (!object)
                continue;
            const uint32_t slot = static_cast<uint32_t>(object->m_timeStampSlot);
            out[count++] =
                EmitterHandle(object->m_id, GetEngineReference(), object, GetTimeStamp(slot), slot);
        }
    }
    return count;
}

bool QoroEngineInternal::IsValid(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    return GetEmitterObject(handle) != nullptr;
}

// False means either that the emitter still needs loading or that the handle no longer resolves.
bool QoroEngineInternal::IsReady(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    if (!emitter)
        return false;
    ScopedLock lock(emitter->m_mutex);
    return !emitter->m_needsLoad;
}

// An emitter that no longer exists counts as done, unlike in the other state queries, so a caller
// waiting for the end also stops after a kill.
bool QoroEngineInternal::IsDone(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    return emitter ? emitter->IsDone() : true;
}

bool QoroEngineInternal::IsPlaying(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    return emitter && emitter->IsPlaying();
}

bool QoroEngineInternal::IsAlive(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    return emitter && emitter->IsAlive();
}

// Read access protects the container, and the emitter's own mutex protects the field. The voice
// got its priority at creation and isn't told about the change here.
void QoroEngineInternal::SetPriority(EmitterHandle& handle, int priority)
{
    ScopedReadAccess emitters(m_emittersAccess);
    if (EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle)))
    {
        ScopedLock lock(emitter->m_mutex);
        emitter->m_priority = priority;
    }
}

int QoroEngineInternal::GetPriority(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    // This is -2^30, the answer for a handle that no longer resolves; callers should test for it
    // before comparing priorities.
    if (!emitter)
        return -1073741824;
    ScopedLock lock(emitter->m_mutex);
    return emitter->m_priority;
}

// Gives -1 for a dead handle, so user data of -1 can't be told apart from a missing emitter.
EmitterHandleUserData QoroEngineInternal::GetUserData(EmitterHandle& handle)
{
    ScopedReadAccess emitters(m_emittersAccess);
    EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle));
    if (!emitter)
        return -1;
    ScopedLock lock(emitter->m_mutex);
    return emitter->m_userData;
}

void QoroEngineInternal::SetUserData(EmitterHandle& handle, EmitterHandleUserData& userData)
{
    ScopedReadAccess emitters(m_emittersAccess);
    if (EmitterObj* emitter = static_cast<EmitterObj*>(GetEmitterObject(handle)))
    {
        ScopedLock lock(emitter->m_mutex);
        emitter->m_userData = userData;
    }
}

} // namespace qoro
