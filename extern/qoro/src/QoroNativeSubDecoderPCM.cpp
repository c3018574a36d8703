/*
 * Feeds 16-bit PCM segments from the stream into the output without conversion. SeekSlot and
 * ReadFrames keep a slot's frame and byte position relative to its segment, and work out the
 * absolute stream offset again at each use. With emulate set, the positions move on while the
 * stream is left where it is.
 */
#include "extern/qoro/src/QoroNativeSubDecoderPCM.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>
#include <climits>

namespace qoro
{

QoroNativeSubDecoderPCM::QoroNativeSubDecoderPCM(StreamCursorInterface* stream, const NativeChunks* chunks,
                                                 DecoderNative* tables, NativePlaylistsManager* playlists)
    : QoroNativeSubDecoder(stream, chunks, tables, playlists)
{
    // Frames are copied straight into output frames of 2 bytes per channel.
    if (IsUsable() && m_blockAlign != m_channels * 2)
        Refuse("PCM block align is not 2 bytes per channel");
}

int32_t QoroNativeSubDecoderPCM::GetBytePositionFromSampleOffset(int frame)
{
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(frame) * m_blockAlign, INT32_MAX));
}

int32_t QoroNativeSubDecoderPCM::SeekSlot(int frame, int slot, bool emulate)
{
    SegmentState& s = m_slots[slot];
    const AudioSegmentInfo* segment = Segment(s.segment);
    // A negative frame asks for the slot's loop start, which is how ReadSlot begins a repeat. A
    // frame equal to the segment's length is still accepted.
    if (frame < 0)
        frame = s.loopStart;
    if (!segment || static_cast<int64_t>(frame) > segment->frameCount)
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    const int64_t bytes = static_cast<int64_t>(frame) * m_blockAlign;
    // Widening the offset as unsigned keeps one above 2 GiB positive, so it fails the limit below
    // instead of turning negative.
    const int64_t at =
        static_cast<int64_t>(static_cast<uint32_t>(m_dataOffset)) + segment->dataOffset + bytes;
    if (bytes > INT32_MAX || at > INT32_MAX)
        return -1;
    if (!emulate && m_stream)
    {
        const int32_t result = m_stream->Seek(static_cast<int>(at), 0);
        if (result != 0)
            return result;
    }
    // Reached only when no seek was needed or it succeeded, so a failure leaves the slot's
    // position as it was.
    s.framePosition = frame;
    s.bytePosition = static_cast<int32_t>(bytes);
    return 0;
}

int32_t QoroNativeSubDecoderPCM::ReadFrames(int slot, unsigned char* out, int maxFrames, bool emulate)
{
    SegmentState& s = m_slots[slot];
    const AudioSegmentInfo* segment = Segment(s.segment);
    if (!segment || !m_stream)
        return -1;
    // The end cue is inclusive: from position 100 to end cue 149 there are 50 frames left.
    const int64_t wanted = std::min<int64_t>(maxFrames, static_cast<int64_t>(s.endCue) - s.framePosition + 1);
    if (wanted <= 0)
        return 0;
    // Never past the segment's own bytes, which the next segment's follow.
    int64_t bytes =
        std::min<int64_t>(wanted * m_blockAlign, static_cast<int64_t>(segment->byteLength) - s.bytePosition);
    bytes -= bytes % m_blockAlign;
    const int64_t at =
        static_cast<int64_t>(static_cast<uint32_t>(m_dataOffset)) + segment->dataOffset + s.bytePosition;
    if (bytes <= 0 || at > INT32_MAX)
        return -1;
    int64_t got = bytes;
    if (!emulate)
    {
        // The slots share one stream, and a short read may end inside a frame, so the stream can
        // stand elsewhere than this slot expects.
        if (m_stream->Tell() != at && m_stream->Seek(static_cast<int>(at), 0) != 0)
            return -1;
        got = m_stream->Read(out, static_cast<int>(bytes));
        got -= got % m_blockAlign;
        if (got <= 0)
            return -1;
    }
    s.bytePosition += static_cast<int32_t>(got);
    s.framePosition = s.bytePosition / m_blockAlign;
    return static_cast<int32_t>(got / m_blockAlign);
}

} // namespace qoro
