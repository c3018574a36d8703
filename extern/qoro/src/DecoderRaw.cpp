/*
 * Serves raw PCM by handing on the stream's bytes, either copied or by reference, with no
 * conversion. The decoder keeps only a track description and gives it to each cursor it creates;
 * the cursor uses it to turn frame numbers into byte offsets. Looping is done by seeking the
 * stream back to byte 0 when it reports its end.
 */
#include "extern/qoro/src/DecoderRaw.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <cstdint>
#include <limits>

namespace qoro
{

DecoderRaw::DecoderRaw(const TrackParams* params)
{
    if (params)
        m_trackParams = *params;
}

DecoderCursorInterface* DecoderRaw::CreateNewCursor(StreamCursorInterface* streamCursor)
{
    // The cursor stores its own copy of the parameters, so a later change through GetParam does
    // not reach it. Cursors made here go back through DestroyCursor.
    return QoroNew<DecoderRawCursor>(this, streamCursor, m_trackParams);
}

void DecoderRaw::DestroyCursor(DecoderCursorInterface* cursor)
{
    QoroDelete(cursor);
}

DecoderInterface* DecoderRawFactory(void* params)
{
    return QoroNew<DecoderRaw>(static_cast<const TrackParams*>(params));
}

DecoderRawCursor::DecoderRawCursor(DecoderInterface* decoder, StreamCursorInterface* streamCursor,
                                   const TrackParams& params)
    : DecoderCursorInterface(decoder, streamCursor)
{
    m_trackParams = params;
}

int32_t DecoderRawCursor::Decode(void* dst, int size)
{
    if (size <= 0 || !dst || !m_streamCursor)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dst);
    int total = 0;
    // Repeats because one read may return less than was asked. A looping stream with 100 bytes
    // left fills a request of 250 with those 100, rewinds, and reads on from the start.
    do
    {
        const int count = m_streamCursor->Read(out + total, size - total);
        // Also ends the loop for an empty stream, which would otherwise rewind forever.
        if (count < 1)
            break;
        total += count;
        if (m_loop && m_streamCursor->EndOfStream() && m_streamCursor->Seek(0, 0) != 0)
            break;
    } while (total < size);
    return total;
}

int32_t DecoderRawCursor::DecodeRef(void*& ref, int size)
{
    // In this case the data is written to where `ref` already points, so the caller must pass a
    // real buffer of `size` bytes even when hoping for a reference.
    if (!m_streamCursor || !m_streamCursor->AllowBufferReference())
        return Decode(ref, size);
    unsigned char* bytes = static_cast<unsigned char*>(ref);
    const int32_t count = m_streamCursor->ReadRef(bytes, size);
    ref = bytes;
    if (m_loop && m_streamCursor->EndOfStream())
        m_streamCursor->Seek(0, 0);
    return count;
}

bool DecoderRawCursor::HasData()
{
    if (!m_streamCursor)
        return false;
    if (m_loop && m_streamCursor->EndOfStream())
        Seek(0);
    return !m_streamCursor->EndOfStream();
}

int32_t DecoderRawCursor::Seek(unsigned int frame)
{
    // Checked before the product: both factors of the frame size are below 2^31, so it fits 64
    // bits; a byte offset beyond what a stream can address is outside the stream as well.
    const int64_t frameBytes =
        static_cast<int64_t>(m_trackParams.numChannels) * (m_trackParams.bitsPerSample / 8);
    const int64_t frames = m_trackParams.numSamples > 0 ? m_trackParams.numSamples : 0;
    const int64_t maxOffset = std::numeric_limits<int32_t>::max();
    // Dividing the limit keeps the product in range: 4-byte frames allow frame numbers up to
    // 2147483647 / 4 = 536870911. The test for a positive frame size also prevents a division by
    // zero. A frame equal to the sample count is accepted and means the end.
    if (static_cast<int64_t>(frame) > frames || frameBytes < 0 ||
        (frameBytes > 0 && static_cast<int64_t>(frame) > maxOffset / frameBytes))
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    const int64_t offset = static_cast<int64_t>(frame) * frameBytes;
    if (m_streamCursor)
        m_streamCursor->Seek(static_cast<int>(offset), 0);
    return 0;
}

bool DecoderRawCursor::AllowBufferReference()
{
    return m_streamCursor ? m_streamCursor->AllowBufferReference() : false;
}

} // namespace qoro
