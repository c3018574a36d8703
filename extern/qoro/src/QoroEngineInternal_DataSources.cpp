/*
 * Creates, converts, queries and destroys data sources, each of which pairs a stream with a
 * decoder. The load methods build both from registered factories and pass them to
 * CreateDataObject, which puts the new source in the pending container and returns a handle; the
 * conversions copy a source into memory and load it again. Releasing by handle or group only marks
 * and queues a source, and the overload taking a pointer does the actual teardown. Pointers
 * obtained from GetDataObject are used under m_dataSourcesAccess, and where the pending lock is
 * needed as well it is taken second.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

namespace qoro
{

namespace
{

// Destroys a stream and a decoder that no data source took over.
void DestroyStreamAndDecoder(StreamInterface* stream, DecoderInterface* decoder)
{
    QoroDelete(decoder);
    QoroDelete(stream);
}

} // namespace

// Takes over the stream and decoder only on success. When the allocation fails it returns an empty
// handle, whose id is negative, and the caller still has to destroy both.
DataHandle QoroEngineInternal::CreateDataObject(StreamInterface* stream, DecoderInterface* decoder, int group,
                                                int32_t state, const TrackParams& trackParams,
                                                int32_t loadingFlags)
{
    const int64_t id = GetFreeDataObjectId();
    DataObj* source = QoroNew<DataObj>(id, group, stream, decoder);
    if (!source)
        return DataHandle();
    // These fields are set before the source enters the pending container, because other threads
    // can find it from then on.
    source->m_state = state;
    source->m_trackParams = trackParams;
    source->m_loadingFlags = loadingFlags;
    // The handle stores the slot together with its current stamp. ReleaseDatasource increments the
    // stamp in that slot, so the value held by older handles stops matching.
    const uint32_t slot = TakeTimeStampSlot();
    source->m_timeStampSlot = static_cast<int32_t>(slot);
    DataHandle local(id, GetEngineReference(), source, GetTimeStamp(slot), slot);
    {
        ScopedWriteAccess pending(m_pendingDataSourcesAccess);
        m_pendingDataSources.Add(source);
    }
    // The copy takes its own reference; dropping the local one then queues the data source, so the
    // next sources pass examines it.
    DataHandle result(local);
    return result;
}

// Loads synchronously and checks the result by opening a trial cursor, so a returned source is
// ready at once. Any failure destroys what was built so far and yields an empty handle.
DataHandle QoroEngineInternal::LoadDataSource(int streamType, void* streamParams, int decoderType,
                                              void* decoderParams, int group)
{
    // The range is tested before the table is indexed, and a type with no registered factory fails
    // in the same way.
    if (streamType < 0 || streamType >= m_streamTypeCount || !m_streamFactories[streamType])
        return DataHandle();
    StreamInterface* stream = m_streamFactories[streamType](streamParams);
    if (!stream)
        return DataHandle();
    DecoderInterface* decoder = nullptr;
    if (decoderType >= 0 && decoderType < m_decoderTypeCount && m_decoderFactories[decoderType])
        decoder = m_decoderFactories[decoderType](decoderParams);
    // An unknown decoder type and a factory that returned null both end here. The stream already
    // exists and has no owner yet, so it is deleted.
    if (!decoder)
    {
        QoroDelete(stream);
        return DataHandle();
    }

    // These cursors exist only to read the track parameters; emitters open their own later.
    StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    DecoderCursorInterface* decoderCursor = streamCursor ? decoder->CreateNewCursor(streamCursor) : nullptr;
    TrackParams trackParams;
    if (decoderCursor)
    {
        trackParams = decoderCursor->GetTrackParams();
        decoder->DestroyCursor(decoderCursor);
    }
    // Fewer than one channel counts as a failed load, even if both cursors could be opened.
    if (!streamCursor || !decoderCursor || trackParams.numChannels < 1)
    {
        if (streamCursor)
            stream->DestroyCursor(streamCursor);
        QORO_PRINT(2, "%s\n", "Could not create DataSource");
        DestroyStreamAndDecoder(stream, decoder);
        return DataHandle();
    }
    DataHandle handle = CreateDataObject(stream, decoder, group, DataObj::STATE_READY, trackParams, 0);
    stream->DestroyCursor(streamCursor);
    // The id is negative only if CreateDataObject could not allocate, in which case the stream and
    // decoder are still ours. The stream cursor has to be gone before its stream is destroyed.
    if (handle.GetId() < 0)
        DestroyStreamAndDecoder(stream, decoder);
    return handle;
}

// Creates the source in the loading state without opening a cursor, so unreadable data is not
// detected here. A valid handle therefore doesn't mean usable data: poll IsReady, since the
// emitter creation methods refuse a source that isn't ready.
DataHandle QoroEngineInternal::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType,
                                                   void* decoderParams, int group,
                                                   QoroSourceLoadingFlags flags)
{
    if (streamType < 0 || streamType >= m_streamTypeCount || !m_streamFactories[streamType])
        return DataHandle();
    StreamInterface* stream = m_streamFactories[streamType](streamParams);
    if (!stream)
        return DataHandle();
    DecoderInterface* decoder = nullptr;
    if (decoderType >= 0 && decoderType < m_decoderTypeCount && m_decoderFactories[decoderType])
        decoder = m_decoderFactories[decoderType](decoderParams);
    if (!decoder)
    {
        QoroDelete(stream);
        return DataHandle();
    }
    // Only the low 16 bits of the flags are stored: 0x12345 becomes 0x2345. The track parameters
    // stay at their defaults for now.
    DataHandle handle = CreateDataObject(stream, decoder, group, DataObj::STATE_LOADING, TrackParams(),
                                         static_cast<int32_t>(static_cast<uint32_t>(flags) & 0xFFFFu));
    if (handle.GetId() < 0)
    {
        DestroyStreamAndDecoder(stream, decoder);
        return handle;
    }
    // Queued explicitly so that the next pass loads it even while the caller holds its handle.
    ScopedReadAccess data(m_dataSourcesAccess);
    // The handle is resolved again under the lock, as the source may have been released since it
    // was published.
    if (Handlable* object = GetDataObject(handle))
        QueueDataSource(static_cast<DataObj*>(object));
    return handle;
}

// Copies the encoded bytes of a ready source into memory and loads them as a new source with the
// same decoder type and group. The original is left in place, and its handle remains the caller's
// to release.
DataHandle QoroEngineInternal::ConvertToRamBufferSource(DataHandle& source)
{
    unsigned char* buffer = nullptr;
    int32_t size = 0;
    int32_t group = 0;
    int decoderType = -1;
    void* decoderParam = nullptr;
    {
        ScopedReadAccess data(m_dataSourcesAccess);
        Handlable* object = GetDataObject(source);
        if (!object)
            return DataHandle();
        DataObj* dataObj = static_cast<DataObj*>(object);
        if (!dataObj->IsReady() || !dataObj->m_stream || !dataObj->m_decoder)
            return DataHandle();
        StreamCursorInterface* cursor = dataObj->m_stream->CreateNewCursor();
        if (!cursor)
            return DataHandle();
        size = dataObj->m_stream->Size();
        // Rejects empty streams, and also keeps a negative size from turning into a huge one in
        // the unsigned cast below.
        if (size < 1)
        {
            dataObj->m_stream->DestroyCursor(cursor);
            return DataHandle();
        }
        buffer = static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(size), QORO_MEM_DEFAULT));
        if (buffer)
        {
            cursor->Seek(0, 0);
            if (cursor->Read(buffer, size) != size)
                QORO_ASSERT_FAILED("ConvertToRamBufferSource", "Stream conversion error\n");
        }
        dataObj->m_stream->DestroyCursor(cursor);
        group = dataObj->GetGroup();
        decoderType = dataObj->m_decoder->GetType();
        decoderParam = dataObj->m_decoder->GetParam();
    }
    // A failed allocation is handled only here, so that the cursor above is destroyed on that path
    // too.
    if (!buffer)
        return DataHandle();
    // The decoder parameter is read by the new decoder's factory before this returns; the source
    // is still alive (the caller holds its handle) and decoder parameters never change.
    StreamMemoryBufferParams params = {buffer, size, false, true};
    // Stream type 0 receives StreamMemoryBufferParams, so the factory registered under 0 must be
    // the one that expects them.
    return LoadDataSource(0, &params, decoderType, decoderParam, group);
}

// Decodes a whole ready source once and keeps the output, where ConvertToRamBufferSource keeps the
// encoded bytes. The result uses decoder type 0, whose factory is given the track parameters,
// since raw samples carry no description of their own.
DataHandle QoroEngineInternal::ConvertToRawSource(DataHandle& source)
{
    unsigned char* buffer = nullptr;
    int32_t decoded = 0;
    int32_t group = 0;
    TrackParams trackParams;
    {
        ScopedReadAccess data(m_dataSourcesAccess);
        Handlable* object = GetDataObject(source);
        if (!object)
            return DataHandle();
        DataObj* dataObj = static_cast<DataObj*>(object);
        if (!dataObj->IsReady() || !dataObj->m_stream)
            return DataHandle();
        StreamCursorInterface* streamCursor = dataObj->m_stream->CreateNewCursor();
        if (!streamCursor)
            return DataHandle();
        DecoderCursorInterface* decoderCursor =
            dataObj->m_decoder ? dataObj->m_decoder->CreateNewCursor(streamCursor) : nullptr;
        if (!decoderCursor)
        {
            dataObj->m_stream->DestroyCursor(streamCursor);
            return DataHandle();
        }
        const int32_t size = DataObj::DecodedSize(decoderCursor->GetTrackParams());
        if (size < 1)
        {
            dataObj->m_decoder->DestroyCursor(decoderCursor);
            dataObj->m_stream->DestroyCursor(streamCursor);
            return DataHandle();
        }
        buffer = static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(size), QORO_MEM_DEFAULT));
        if (buffer)
        {
            decoderCursor->Seek(0);
            decoded = decoderCursor->Decode(buffer, size);
            // A short decode is logged but not fatal. With 4000 bytes expected and 3600 decoded,
            // the buffer stays 4000 bytes long while the new stream is told 3600.
            if (decoded != size)
                QORO_PRINT(4, "(%s) Data size not the size expected : %d B instead of %d B\n",
                           "ConvertToRawSource", decoded, size);
        }
        // Copied to a local because the cursor is destroyed below, while the new decoder's factory
        // needs the parameters after that.
        trackParams = decoderCursor->GetTrackParams();
        group = dataObj->GetGroup();
        dataObj->m_decoder->DestroyCursor(decoderCursor);
        dataObj->m_stream->DestroyCursor(streamCursor);
    }
    if (!buffer)
        return DataHandle();
    // The new stream owns the whole buffer but covers only the bytes that were decoded.
    StreamMemoryBufferParams params = {buffer, decoded, false, true};
    return LoadDataSource(0, &params, 0, &trackParams, group);
}

// Destroys nothing itself: the source is marked and queued, and a later sources pass deals with
// it. A handle that no longer resolves is ignored.
void QoroEngineInternal::ReleaseDatasource(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
    {
        DataObj* source = static_cast<DataObj*>(object);
        source->NeedToDie();
        QueueDataSource(source);
    }
}

// Marks every source whose group matches the mask, including those still waiting in the pending
// container.
void QoroEngineInternal::ReleaseDatasource(unsigned groupMask)
{
    {
        ScopedReadAccess data(m_dataSourcesAccess);
        for (auto& entry : m_dataSources)
        {
            DataObj* source = static_cast<DataObj*>(entry.second);
            if (source && source->IsGroup(groupMask))
            {
                source->NeedToDie();
                QueueDataSource(source);
            }
        }
    }
    ScopedReadAccess pending(m_pendingDataSourcesAccess);
    for (auto& entry : m_pendingDataSources)
    {
        DataObj* source = static_cast<DataObj*>(entry.second);
        if (source && source->IsGroup(groupMask))
        {
            source->NeedToDie();
            QueueDataSource(source);
        }
    }
}

// Final teardown of a source that has already been detached. The stamp goes up first so that old
// handles stop matching, then the emitters are killed, and the stream and decoder go last.
void QoroEngineInternal::ReleaseDatasource(DataObj* source)
{
    if (!source)
        return;
    IncrementTimeStamp(source->m_timeStampSlot);
    {
        // The source is out of every container; keep the kills below from queuing it again.
        ScopedLock lock(m_dataSourcesToCheckMutex);
        source->m_queued = true;
    }
    // Handles one emitter per round and reads the list afresh each time, because KillEmitter calls
    // back into UnregisterEmitter and changes it. For the same reason source->m_mutex is released
    // before the kill.
    for (;;)
    {
        int64_t emitterId;
        {
            ScopedLock lock(source->m_mutex);
            if (source->m_emitterIds.empty())
                break;
            emitterId = source->m_emitterIds.back();
        }
        EmitterObj* emitter;
        {
            ScopedWriteAccess emitters(m_emittersAccess);
            emitter = DetachEmitterForKill(emitterId);
        }
        // Without an emitter to kill, the id has to be removed by hand; otherwise back() would
        // return it again and the loop would never end.
        if (emitter)
            KillEmitter(emitter);
        else
            source->UnregisterEmitter(emitterId);
    }
    // KillEmitter returns its cursors through this stream and decoder, so they must outlive the
    // loop above.
    DestroyStreamAndDecoder(source->m_stream, source->m_decoder);
    source->m_stream = nullptr;
    source->m_decoder = nullptr;
    QoroDelete(source);
}

// Locks only the pending container, so the caller must already hold write access to m_dataSources.
// Returns null if neither container has the id, for example because it was detached before.
Handlable* QoroEngineInternal::DetachDataObject(int64_t id)
{
    if (Handlable* object = m_dataSources.Detach(id))
        return object;
    ScopedWriteAccess pending(m_pendingDataSourcesAccess);
    return m_pendingDataSources.Detach(id);
}

// Fills `out` with merged sources first and pending ones after, and returns the number written.
// With 5 merged, 3 pending and max 6, it writes all 5 and then 1 pending.
int QoroEngineInternal::GetAllDataSources(DataHandle* out, int max)
{
    if (!out || max < 1)
        return 0;
    int count = 0;
    ScopedReadAccess data(m_dataSourcesAccess);
    for (HandlableContainer* container : {&m_dataSources, &m_pendingDataSources})
    {
        const bool pending = container == &m_pendingDataSources;
        // Locked by hand because only the second round needs it. That is why the inner loop uses
        // break rather than return: the release below must still be reached.
        if (pending)
            m_pendingDataSourcesAccess.GetReadAccess();
        for (auto& entry : *container)
        {
            if (count >= max)
                break;
            Handlable* object = entry.second;
            if (!object)
                continue;
            const uint32_t slot = static_cast<uint32_t>(object->m_timeStampSlot);
            out[count++] = DataHandle(object->m_id, GetEngineReference(), object, GetTimeStamp(slot), slot);
        }
        if (pending)
            m_pendingDataSourcesAccess.ReleaseReadAccess();
    }
    return count;
}

// Copies the source's id while the emitter is locked in place, then builds the handle after the
// lock is gone. The handle gets the id alone, with no object pointer, stamp or slot. An emitter
// without a source gives an empty handle.
DataHandle QoroEngineInternal::GetData(EmitterHandle& handle)
{
    int64_t dataId = -1;
    {
        ScopedReadAccess emitters(m_emittersAccess);
        if (Handlable* object = GetEmitterObject(handle))
        {
            EmitterObj* emitter = static_cast<EmitterObj*>(object);
            if (emitter->m_dataObj)
                dataId = emitter->m_dataObj->m_id;
        }
    }
    if (dataId < 0)
        return DataHandle();
    return DataHandle(dataId, GetEngineReference(), nullptr, 0, 0);
}

// The lock has to span the lookup and any use of the pointer it returns, as the object could
// otherwise be detached and deleted in between. The accessors below follow the same pattern.
bool QoroEngineInternal::IsValid(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    return GetDataObject(handle) != nullptr;
}

// False covers both a source that isn't ready and a handle that no longer resolves; IsValid tells
// the two apart.
bool QoroEngineInternal::IsReady(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    Handlable* object = GetDataObject(handle);
    return object && static_cast<DataObj*>(object)->IsReady();
}

float QoroEngineInternal::GetDuration(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    Handlable* object = GetDataObject(handle);
    return object ? static_cast<DataObj*>(object)->GetDuration() : 0.0f;
}

// Gives -1 for a dead handle, which looks the same as a source whose uid was set to -1.
int QoroEngineInternal::GetUid(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    Handlable* object = GetDataObject(handle);
    return object ? static_cast<DataObj*>(object)->m_uid : -1;
}

void QoroEngineInternal::SetUid(DataHandle& handle, int uid)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
        static_cast<DataObj*>(object)->m_uid = uid;
}

// Emitters receive the bank id when they are constructed, so this affects those created afterwards
// and leaves existing ones in their bank.
void QoroEngineInternal::SetPriorityBankId(DataHandle& handle, int bankId)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
        static_cast<DataObj*>(object)->m_priorityBankId = bankId;
}

// Gives -1 when the handle no longer resolves.
DataHandleUserData QoroEngineInternal::GetUserData(DataHandle& handle)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    Handlable* object = GetDataObject(handle);
    return object ? static_cast<DataObj*>(object)->GetUserData() : -1;
}

void QoroEngineInternal::SetUserData(DataHandle& handle, DataHandleUserData& userData)
{
    ScopedReadAccess data(m_dataSourcesAccess);
    if (Handlable* object = GetDataObject(handle))
        static_cast<DataObj*>(object)->SetUserData(userData);
}

} // namespace qoro
