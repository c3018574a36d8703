/*
 * Turns frame positions in a segment into ADPCM blocks, loads those blocks from the stream and
 * hands out their decoded frames. ReadFrames takes frames from the slot's buffer and, once they
 * are used up, has LoadBlock fetch the next block at the slot's byte position. SeekSlot and Refill
 * enter the same path at a chosen frame: they load the block around it and mark the frames ahead
 * of it as consumed. The slots share one stream and one raw block buffer, so LoadBlock reads and
 * decodes in a single call. Emulation takes the same steps on counts alone.
 */
#include "extern/qoro/src/QoroNativeSubDecoderADPCM.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qoro
{

QoroNativeSubDecoderADPCM::QoroNativeSubDecoderADPCM(StreamCursorInterface* stream,
                                                     const NativeChunks* chunks, DecoderNative* tables,
                                                     NativePlaylistsManager* playlists)
    : QoroNativeSubDecoder(stream, chunks, tables, playlists)
{
}

QoroNativeSubDecoderADPCM::~QoroNativeSubDecoderADPCM()
{
    for (int16_t*& block : m_decodedBlocks)
    {
        QoroFree(block);
        block = nullptr;
    }
    QoroFree(m_blockBuffer);
}

// Runs from the subclass constructor, because FramesInBlock is pure virtual here and cannot be
// called any earlier. If one allocation fails, the format is refused and the destructor frees the
// buffers that were obtained.
void QoroNativeSubDecoderADPCM::AllocateBuffers()
{
    if (!IsUsable())
        return;
    // Four bytes of output per block byte, and never less than a whole block's frames.
    const int64_t bytes =
        std::max<int64_t>(4 * static_cast<int64_t>(m_blockAlign),
                          static_cast<int64_t>(FramesInBlock(m_blockAlign)) * m_channels * 2);
    bool ok = true;
    for (int16_t*& block : m_decodedBlocks)
    {
        block = static_cast<int16_t*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT));
        ok = ok && block;
    }
    m_blockBuffer =
        static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(m_blockAlign), QORO_MEM_DEFAULT));
    if (!ok || !m_blockBuffer)
        Refuse("no memory for the ADPCM buffers");
}

int32_t QoroNativeSubDecoderADPCM::GetBytePositionFromSampleOffset(int frame)
{
    if (m_samplesPerBlock <= 0)
        return 0;
    // Whole blocks only: with 65 samples in a 36-byte block, frame 200 lies in block 3, so the
    // result is 108.
    return static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(frame / m_samplesPerBlock) * m_blockAlign, INT32_MAX));
}

int32_t QoroNativeSubDecoderADPCM::GetDecodingBuffer()
{
    for (int i = 0; i < 3; ++i)
    {
        if (!m_inUse[i])
        {
            m_inUse[i] = 1;
            // Zero counts make the next read load a block instead of handing out frames left by
            // the former holder.
            m_decodedFrames[i] = m_consumedFrames[i] = 0;
            return i;
        }
    }
    return -1;
}

void QoroNativeSubDecoderADPCM::ReleaseDecodingBuffer(int id)
{
    if (id < 0 || id > 2)
        return;
    m_inUse[id] = 0;
    m_decodedFrames[id] = m_consumedFrames[id] = 0;
}

void QoroNativeSubDecoderADPCM::Reset()
{
    for (int i = 0; i < 3; ++i)
        ReleaseDecodingBuffer(i);
    QoroNativeSubDecoder::Reset();
}

void QoroNativeSubDecoderADPCM::GetState(NativeSubDecoderState& snapshot)
{
    QoroNativeSubDecoder::GetState(snapshot);
    if (NativeSubDecoderADPCMState* s = dynamic_cast<NativeSubDecoderADPCMState*>(&snapshot))
        std::memcpy(s->m_inUse, m_inUse, sizeof(m_inUse));
}

void QoroNativeSubDecoderADPCM::SetState(NativeSubDecoderState& snapshot)
{
    QoroNativeSubDecoder::SetState(snapshot);
    // The flags belong with the buffer numbers held by the restored slots; a mismatch could give
    // one buffer to two slots.
    if (NativeSubDecoderADPCMState* s = dynamic_cast<NativeSubDecoderADPCMState*>(&snapshot))
        std::memcpy(m_inUse, s->m_inUse, sizeof(m_inUse));
    // Block contents are not in a snapshot: every sounding slot decodes its block again.
    for (SegmentState& slot : m_slots)
        if (slot.life == 3 || slot.life == 4)
            slot.repositionPending = 1;
}

int32_t QoroNativeSubDecoderADPCM::SlotBuffer(int slot)
{
    SegmentState& s = m_slots[slot];
    if (s.decodingBuffer < 0 || s.decodingBuffer > 2)
        s.decodingBuffer = GetDecodingBuffer();
    return s.decodingBuffer;
}

int32_t QoroNativeSubDecoderADPCM::LoadBlock(int slot, bool emulate)
{
    SegmentState& s = m_slots[slot];
    const int32_t buffer = SlotBuffer(slot);
    const AudioSegmentInfo* segment = Segment(s.segment);
    if (buffer < 0)
        return 0;
    // Emptied first, so that each early return below leaves nothing to read and ReadFrames reports
    // −1.
    m_decodedFrames[buffer] = 0;
    if (!segment || !m_stream || m_samplesPerBlock <= 0)
        return 0;
    const int64_t blockStart = static_cast<int64_t>(s.bytePosition / m_blockAlign) * m_samplesPerBlock;
    const int64_t count =
        std::min<int64_t>(m_blockAlign, static_cast<int64_t>(segment->byteLength) - s.bytePosition);
    // The data offset is widened as unsigned, so values from 2^31 up stay positive and are then
    // turned down, as the stream seeks by int.
    const int64_t at =
        static_cast<int64_t>(static_cast<uint32_t>(m_dataOffset)) + segment->dataOffset + s.bytePosition;
    if (count <= 0 || at > INT32_MAX)
        return 0;
    int32_t frames;
    if (emulate)
    {
        s.bytePosition += static_cast<int32_t>(count);
        frames = FramesInBlock(static_cast<int>(count));
    }
    else
    {
        // Another slot may have moved the shared stream since this slot's last block; when reading
        // runs straight on, the seek is skipped.
        if (m_stream->Tell() != at && m_stream->Seek(static_cast<int>(at), 0) != 0)
            return 0;
        const int32_t got = m_stream->Read(m_blockBuffer, static_cast<int>(count));
        if (got <= 0)
            return 0;
        s.bytePosition += got;
        frames = DecodeBlock(m_blockBuffer, got, m_decodedBlocks[buffer]);
    }
    // Frames past the segment's end are cut: with 65 samples per block and a 100-frame segment,
    // the second block starts at frame 65 and keeps at most 35.
    frames = static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(frames, segment->frameCount - blockStart)));
    m_decodedFrames[buffer] = frames;
    return frames;
}

void QoroNativeSubDecoderADPCM::Refill(int slot, bool emulate)
{
    SegmentState& s = m_slots[slot];
    const int32_t buffer = SlotBuffer(slot);
    if (buffer < 0 || m_samplesPerBlock <= 0)
        return;
    // Frame 200 with 65 samples per block gives block start 195; five frames then count as
    // consumed, and reading resumes at 200.
    const int32_t blockStart = m_samplesPerBlock * (s.framePosition / m_samplesPerBlock);
    s.bytePosition = GetBytePositionFromSampleOffset(blockStart);
    LoadBlock(slot, emulate);
    m_consumedFrames[buffer] = s.framePosition - blockStart;
}

int32_t QoroNativeSubDecoderADPCM::SeekSlot(int frame, int slot, bool emulate)
{
    SegmentState& s = m_slots[slot];
    const AudioSegmentInfo* segment = Segment(s.segment);
    if (frame < 0)
        frame = s.loopStart;
    if (!segment || static_cast<int64_t>(frame) > segment->frameCount || m_samplesPerBlock <= 0)
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    const int32_t block = frame / m_samplesPerBlock;
    const int64_t bytes = static_cast<int64_t>(block) * m_blockAlign;
    const int64_t at =
        static_cast<int64_t>(static_cast<uint32_t>(m_dataOffset)) + segment->dataOffset + bytes;
    if (at > INT32_MAX)
        return -1;
    if (!emulate && m_stream)
    {
        const int32_t result = m_stream->Seek(static_cast<int>(at), 0);
        if (result != 0)
            return result;
    }
    // The slot's positions change only after the stream seek has succeeded, so a failed seek
    // leaves them as they were.
    s.bytePosition = static_cast<int32_t>(bytes);
    s.framePosition = frame;
    LoadBlock(slot, emulate);
    const int32_t buffer = s.decodingBuffer;
    if (buffer >= 0)
        m_consumedFrames[buffer] = frame - block * m_samplesPerBlock;
    s.repositionPending = 0;
    return 0;
}

// Hands out at most the rest of one block, so a caller that wants more has to ask again.
int32_t QoroNativeSubDecoderADPCM::ReadFrames(int slot, unsigned char* out, int maxFrames, bool emulate)
{
    SegmentState& s = m_slots[slot];
    if (s.repositionPending || s.decodingBuffer < 0)
    {
        Refill(slot, emulate);
        s.repositionPending = 0;
    }
    const int32_t buffer = s.decodingBuffer;
    if (buffer < 0)
        return -1;
    if (m_consumedFrames[buffer] >= m_decodedFrames[buffer])
    {
        LoadBlock(slot, emulate);
        m_consumedFrames[buffer] = 0;
    }
    if (m_decodedFrames[buffer] == 0)
        return -1;
    // The end cue is inclusive, hence the + 1: at frame 60 with end cue 99, 40 frames remain, but
    // a 65-frame block with 60 consumed gives only 5.
    const int64_t n =
        std::min<int64_t>(std::min<int64_t>(maxFrames, static_cast<int64_t>(s.endCue) - s.framePosition + 1),
                          m_decodedFrames[buffer] - m_consumedFrames[buffer]);
    // Past the end cue the answer is 0, not −1: the present play is over, but the data is not
    // exhausted.
    if (n <= 0)
        return 0;
    if (out && !emulate)
        std::memcpy(out,
                    m_decodedBlocks[buffer] + static_cast<std::size_t>(m_consumedFrames[buffer]) * m_channels,
                    static_cast<std::size_t>(n) * m_channels * 2);
    m_consumedFrames[buffer] += static_cast<int32_t>(n);
    s.framePosition += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

} // namespace qoro
