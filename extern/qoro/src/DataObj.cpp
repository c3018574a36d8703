/*
 * Takes one sound from a requested load to its release and answers questions about it meanwhile.
 * Once the state is STATE_LOADING, Update reads the track parameters through temporary cursors
 * and, depending on the loading flags, swaps the stream, or both stream and decoder, for ones that
 * work from memory. The resulting m_state decides whether a duration is available and, with the
 * emitters, the reference count and the kill flag, whether ShouldDie asks for removal. m_mutex
 * covers the data and m_stateMutex the state; where both are held, m_mutex is taken first.
 */
#include "extern/qoro/src/DataObj.h"

#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <algorithm>

namespace qoro
{

namespace
{

const char* const kBanner = "###############################################################################";

} // namespace

// A new object is in STATE_READY, so Update does nothing with it until m_state is set to
// STATE_LOADING.
DataObj::DataObj(int64_t id, int32_t group, StreamInterface* stream, DecoderInterface* decoder)
    : Handlable(id), m_group(group), m_stream(stream), m_decoder(decoder)
{
}

// Locks only the state mutex, so the answer does not wait for a load during which Update holds
// m_mutex.
bool DataObj::IsReady()
{
    ScopedLock lock(m_stateMutex);
    return m_state == STATE_READY;
}

int32_t DataObj::GetGroup()
{
    ScopedLock lock(m_mutex);
    return m_group;
}

bool DataObj::IsGroup(unsigned groupMask)
{
    int32_t group;
    {
        ScopedLock lock(m_mutex);
        group = m_group & 0xFF;
    }
    // Groups from 32 up are refused before the shift, which would be undefined for them. Group
    // 0x105 is reduced to 5 and matches mask 0x20; group -1 becomes 255 and matches no mask.
    return group < 32 && (groupMask & (1u << group)) != 0;
}

int32_t DataObj::GetUserData()
{
    ScopedLock lock(m_mutex);
    return m_userData;
}

void DataObj::SetUserData(const DataHandleUserData& userData)
{
    ScopedLock lock(m_mutex);
    m_userData = userData;
}

float DataObj::GetDuration()
{
    // Tested before m_mutex is taken, so a question about a loading source returns 0 instead of
    // waiting for the load to finish.
    if (!IsReady())
    {
        QORO_PRINT(4, "Current data source state doesn't allow %s calls\n", "GetDuration");
        return 0.0f;
    }
    ScopedLock lock(m_mutex);
    // A source made ready without track parameters has no rate to divide by.
    if (m_trackParams.samplingRate == 0)
        return 0.0f;
    // The count is read as unsigned, so one with the top bit set still gives a positive length.
    // 66,150 samples at 44,100 Hz give 1.5 s.
    return static_cast<float>(static_cast<uint32_t>(m_trackParams.numSamples)) /
           static_cast<float>(m_trackParams.samplingRate);
}

bool DataObj::ShouldDie()
{
    ScopedLock lock(m_mutex);
    // Emitters and references must both be gone for an unused source to die, while a kill request
    // or a failed load wins even with emitters still registered.
    return (m_emitterIds.empty() && m_refCount == 0) || m_killRequested || m_state == STATE_FAILED;
}

// The flag is the lasting mark. An Update that is finishing its load can overwrite STATE_DYING
// with its own result, but m_killRequested stays set, so ShouldDie remains true.
void DataObj::NeedToDie()
{
    {
        ScopedLock lock(m_mutex);
        m_killRequested = true;
    }
    ScopedLock lock(m_stateMutex);
    m_state = STATE_DYING;
}

void DataObj::RegisterEmitter(int64_t emitterId)
{
    ScopedLock lock(m_mutex);
    // Duplicates are not filtered: an id registered twice has to be unregistered twice before the
    // list is empty.
    m_emitterIds.push_back(emitterId);
}

void DataObj::UnregisterEmitter(int64_t emitterId)
{
    ScopedLock lock(m_mutex);
    const auto it = std::find(m_emitterIds.begin(), m_emitterIds.end(), emitterId);
    if (it != m_emitterIds.end())
        m_emitterIds.erase(it);
}

// Opens a pair of cursors just to read the track parameters; the stream and decoder themselves
// stay in place for playback.
int32_t DataObj::LoadStreamed()
{
    if (m_stream && m_decoder)
    {
        StreamCursorInterface* streamCursor = m_stream->CreateNewCursor();
        if (streamCursor)
        {
            DecoderCursorInterface* decoderCursor = m_decoder->CreateNewCursor(streamCursor);
            if (decoderCursor)
            {
                m_trackParams = decoderCursor->GetTrackParams();
                // The decoder cursor uses the stream cursor without owning it, so it has to go
                // first.
                m_decoder->DestroyCursor(decoderCursor);
            }
            m_stream->DestroyCursor(streamCursor);
        }
    }
    // A decoder can return a cursor for a stream it refused, with zero track parameters, so the
    // channel count decides and not the cursor pointer.
    if (m_trackParams.numChannels <= 0)
    {
        QORO_PRINT(2, "%s\n", "Unable to load data source");
        return STATE_FAILED;
    }
    return STATE_READY;
}

int32_t DataObj::DecodedSize(const TrackParams& params)
{
    // Every factor is checked before the product: each is below 2^31, so the frame size (two
    // factors) fits 64 bits, and the sample count is compared against the bound by division.
    const int64_t bytesPerSample = params.bitsPerSample / 8;
    if (params.numSamples < 1 || params.numChannels < 1 || bytesPerSample < 1)
        return 0;
    const int64_t frameBytes = static_cast<int64_t>(params.numChannels) * bytesPerSample;
    // Stereo 16-bit sound has 4-byte frames, so 536,870,911 frames still fit and one more returns
    // 0.
    if (params.numSamples > kMaxDecodedBytes / frameBytes)
        return 0;
    return static_cast<int32_t>(params.numSamples * frameBytes);
}

// Copies the still encoded bytes into memory and keeps the decoder, so decoding is left to
// playback.
int32_t DataObj::LoadToRam()
{
    if (!m_stream || !m_decoder)
        return STATE_FAILED;
    const int32_t size = m_stream->Size();
    if (size <= 0)
        return STATE_FAILED;
    unsigned char* buffer =
        static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(size), QORO_MEM_DEFAULT));
    if (!buffer)
        return STATE_FAILED;
    StreamCursorInterface* reader = m_stream->CreateNewCursor();
    const int32_t read = reader ? reader->Read(buffer, size) : 0;
    m_stream->DestroyCursor(reader);
    // A short read fails the load, because the decoder would otherwise run into bytes that never
    // came from the stream. The reader is already destroyed here and is only tested for having
    // existed.
    if (!reader || read != size)
    {
        QoroFree(buffer);
        return STATE_FAILED;
    }
    StreamMemoryBufferParams params = {buffer, size, false, true};
    StreamInterface* memory = StreamMemoryBufferFactory(&params);
    if (!memory)
    {
        QoroFree(buffer);
        return STATE_FAILED;
    }
    // The old stream is deleted only once its replacement exists, so the failures above leave
    // m_stream intact.
    QoroDelete(m_stream);
    m_stream = memory;

    // The parameters are read from the copy, which also shows that the decoder can open it. If it
    // cannot, the source fails but keeps the memory stream.
    int32_t state = STATE_FAILED;
    StreamCursorInterface* streamCursor = m_stream->CreateNewCursor();
    if (streamCursor)
    {
        if (DecoderCursorInterface* decoderCursor = m_decoder->CreateNewCursor(streamCursor))
        {
            m_trackParams = decoderCursor->GetTrackParams();
            state = STATE_READY;
            m_decoder->DestroyCursor(decoderCursor);
        }
        m_stream->DestroyCursor(streamCursor);
    }
    return state;
}

// Decodes the whole track in one call, then replaces both stream and decoder so that playback
// reads plain PCM. One second of stereo 16-bit sound at 44,100 Hz takes 176,400 bytes.
int32_t DataObj::LoadAndDecode()
{
    if (!m_stream || !m_decoder)
        return STATE_FAILED;
    StreamCursorInterface* streamCursor = m_stream->CreateNewCursor();
    DecoderCursorInterface* decoderCursor = streamCursor ? m_decoder->CreateNewCursor(streamCursor) : nullptr;
    if (!decoderCursor)
    {
        m_stream->DestroyCursor(streamCursor);
        return STATE_FAILED;
    }
    m_trackParams = decoderCursor->GetTrackParams();
    // A size of 0 skips the allocation and the decoding, and reaches the shared failure exit after
    // both cursors are destroyed.
    const int32_t size = DecodedSize(m_trackParams);
    unsigned char* buffer =
        size > 0 ? static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(size), QORO_MEM_DEFAULT))
                 : nullptr;
    const int32_t decoded = buffer ? decoderCursor->Decode(buffer, size) : 0;
    // Both cursors must be gone before the stream and decoder that made them are deleted below.
    m_decoder->DestroyCursor(decoderCursor);
    m_stream->DestroyCursor(streamCursor);
    if (!buffer || decoded < 1)
    {
        QoroFree(buffer);
        return STATE_FAILED;
    }
    // The whole buffer is kept: bytes the decoder did not deliver stay zero (silence).
    StreamMemoryBufferParams params = {buffer, size, false, true};
    StreamInterface* memory = StreamMemoryBufferFactory(&params);
    DecoderInterface* raw = memory ? DecoderRawFactory(&m_trackParams) : nullptr;
    if (!raw)
    {
        // Once the memory stream exists, the buffer is released through it; freeing the buffer as
        // well would release it twice.
        if (memory)
            QoroDelete(memory);
        else
            QoroFree(buffer);
        return STATE_FAILED;
    }
    QoroDelete(m_stream);
    m_stream = memory;
    QoroDelete(m_decoder);
    m_decoder = raw;
    return STATE_READY;
}

// Holds m_mutex for the whole load, so calls that need the data wait, but takes m_stateMutex only
// for moments.
void DataObj::Update()
{
    if (IsReady())
        return;
    ScopedLock lock(m_mutex);
    int32_t state;
    {
        ScopedLock stateLock(m_stateMutex);
        state = m_state;
    }
    // Only a requested load runs; a source that has failed or is dying is not loaded again.
    if (state != STATE_LOADING)
        return;
    // The whole value is compared, not its low 16 bits: anything but 0, 1 or 2, such as 0x10001,
    // takes the default branch and becomes ready without a load.
    switch (m_loadingFlags)
    {
    case QORO_SOURCE_STREAMED:
        state = LoadStreamed();
        break;
    case QORO_SOURCE_LOAD_TO_RAM:
        state = LoadToRam();
        break;
    case QORO_SOURCE_LOAD_AND_DECODE:
        state = LoadAndDecode();
        break;
    default:
        state = STATE_READY;
        break;
    }
    // The result is published last, so IsReady cannot turn true before the new stream, decoder and
    // track parameters are in place.
    ScopedLock stateLock(m_stateMutex);
    m_state = state;
}

void DataObj::PrintDebug()
{
    // Called before the lock because GetDuration locks m_mutex itself. A source that is not ready
    // is printed with a duration of 0.
    const float duration = GetDuration();
    ScopedLock lock(m_mutex);
    QORO_PRINT(1, "%s\n", kBanner);
    QORO_PRINT(1, "%s\n", "############################      Data Source      ############################");
    QORO_PRINT(1, "%s\n", kBanner);
    QORO_PRINT(1, "%s\n", "#");
    QORO_PRINT(1, "#    Data source Id : %lld\n", static_cast<long long>(m_id));
    QORO_PRINT(1, "%s\n", "#");
    QORO_PRINT(1, "#    Stream : %d\n", m_stream ? m_stream->GetType() : -1);
    QORO_PRINT(1, "#    Decoder : %d\n", m_decoder ? m_decoder->GetType() : -1);
    QORO_PRINT(1, "%s\n", "#");
    QORO_PRINT(1, "#    Sampling Rate : %d\n", m_trackParams.samplingRate);
    QORO_PRINT(1, "#    Channels : %d\n", m_trackParams.numChannels);
    QORO_PRINT(1, "#    Bits per sample(per channel) : %d\n", m_trackParams.bitsPerSample);
    QORO_PRINT(1, "#    Duration : %4.3f s\n", static_cast<double>(duration));
    QORO_PRINT(1, "%s\n", "#");
    QORO_PRINT(1, "#    GroupId : %d\n", m_group);
    QORO_PRINT(1, "#    Reference count : %d\n", m_refCount);
    QORO_PRINT(1, "#    Active Emitter : %d\n", static_cast<int>(m_emitterIds.size()));
    QORO_PRINT(1, "%s\n", "#");
    QORO_PRINT(1, "%s\n", kBanner);
}

void DataObj::GetDebugInfo(DebugChunk_dataSource& out)
{
    // Fetched ahead of the lock as in PrintDebug, so the duration can be slightly older than the
    // other fields.
    const float duration = GetDuration();
    ScopedLock lock(m_mutex);
    out.id = m_id;
    out.streamType = m_stream ? m_stream->GetType() : -1;
    out.decoderType = m_decoder ? m_decoder->GetType() : -1;
    out.priorityBankId = m_priorityBankId;
    out.samplingRate = m_trackParams.samplingRate;
    out.numChannels = m_trackParams.numChannels;
    out.bitsPerSample = m_trackParams.bitsPerSample;
    out.duration = duration;
    out.group = m_group;
    out.refCount = m_refCount;
}

} // namespace qoro
