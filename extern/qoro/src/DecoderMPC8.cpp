/*
 * Decodes Musepack data to 16-bit samples with the mpcdec library. The library pulls its bytes
 * from the stream cursor through callbacks and delivers float frames into a buffer, from which
 * Decode converts as many as the caller asked for. Frames left in the buffer are handed out first
 * by the next call, so the buffer counters and the track position have to stay in step. The
 * declared track length, not the library's frame boundaries, decides where playback stops or
 * loops.
 */
#include "extern/qoro/src/DecoderMPC8.h"

#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <mpc/mpcdec.h>

#include <cmath>
#include <cstring>

namespace qoro
{

namespace
{

StreamCursorInterface* CursorOf(mpc_reader* reader)
{
    return reader ? static_cast<StreamCursorInterface*>(reader->data) : nullptr;
}

mpc_int32_t mpc_read(mpc_reader* reader, void* buffer, mpc_int32_t size)
{
    StreamCursorInterface* cursor = CursorOf(reader);
    if (!cursor || size <= 0)
        return 0;
    return cursor->Read(static_cast<unsigned char*>(buffer), size);
}

mpc_bool_t mpc_seek(mpc_reader* reader, mpc_int32_t offset)
{
    StreamCursorInterface* cursor = CursorOf(reader);
    if (!cursor)
        return MPC_FALSE;
    // Offsets count from the start of the stream (origin 0). The cursor reports success as 0,
    // which must be turned into the library's true.
    return cursor->Seek(offset, 0) == 0 ? MPC_TRUE : MPC_FALSE;
}

mpc_int32_t mpc_tell(mpc_reader* reader)
{
    StreamCursorInterface* cursor = CursorOf(reader);
    return cursor ? cursor->Tell() : 0;
}

/// Bytes of the stream behind the cursor: the end origin places the cursor on the last byte.
mpc_int32_t mpc_getsize(mpc_reader* reader)
{
    StreamCursorInterface* cursor = CursorOf(reader);
    if (!cursor)
        return 0;
    const int32_t position = cursor->Tell();
    int32_t size = 0;
    // In a stream of 1,000 bytes the cursor lands on 999, hence the added 1. A failed seek reports
    // a size of 0.
    if (cursor->Seek(0, 2) == 0)
        size = cursor->Tell() + 1;
    // Puts the cursor back, since the library goes on reading from where it was.
    cursor->Seek(position, 0);
    return size;
}

// Rewinding for Seek and for loops moves the stream backwards, so the reader has to be announced
// as seekable.
mpc_bool_t mpc_canseek(mpc_reader*)
{
    return MPC_TRUE;
}

} // namespace

void ConvertFloatToShort(int16_t* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float v = src[i] * 32768.0f;
        // Clamped as a float first: converting an out-of-range float to an integer is undefined.
        if (std::isnan(v))
            v = 0.0f;
        else if (v > 32767.0f)
            v = 32767.0f;
        else if (v < -32768.0f)
            v = -32768.0f;
        // 0.5 becomes 16,384 and -1.0 becomes -32,768, while 1.0 would be 32,768 and is clamped to
        // 32,767.
        dst[i] = static_cast<int16_t>(static_cast<int32_t>(v));
    }
}

DecoderMPC8Cursor::DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor)
{
    m_reader.read = &mpc_read;
    m_reader.seek = &mpc_seek;
    m_reader.tell = &mpc_tell;
    m_reader.get_size = &mpc_getsize;
    m_reader.canseek = &mpc_canseek;
    m_reader.data = streamCursor;
    m_samples = static_cast<float*>(QoroAlloc(kSampleBufferLength * sizeof(float), QORO_MEM_DEFAULT));
    if (!m_samples)
        return;
    // The library reads the stream header here, so the callbacks must already be set. It keeps the
    // pointer to m_reader, which therefore has to stay at this address until mpc_demux_exit.
    m_demux = mpc_demux_init(&m_reader);
    if (!m_demux)
        return;
    mpc_streaminfo info;
    std::memset(&info, 0, sizeof(info));
    mpc_demux_get_info(m_demux, &info);
    m_trackParams.numChannels = static_cast<int32_t>(info.channels);
    m_trackParams.samplingRate = decoder && decoder->m_sampleRateOverride > 0
                                     ? decoder->m_sampleRateOverride
                                     : static_cast<int32_t>(info.sample_freq);
    // Describes what ConvertFloatToShort writes, not a property of the encoded data.
    m_trackParams.bitsPerSample = 16;
    // Keeps the low 32 bits of the library's count; the position checks cast the field back to
    // unsigned.
    m_trackParams.numSamples = static_cast<int32_t>(static_cast<uint32_t>(info.samples));
}

DecoderMPC8Cursor::~DecoderMPC8Cursor()
{
    if (m_demux)
        mpc_demux_exit(m_demux);
    QoroFree(m_samples);
}

int32_t DecoderMPC8Cursor::Decode(void* dst, int size)
{
    const int channels = m_trackParams.numChannels;
    if (!m_demux || channels <= 0 || size <= 0)
        return 0;
    int16_t* out = static_cast<int16_t*>(dst);
    // Rounds down to whole frames: 4,098 bytes of stereo ask for 1,024 frames, and the last 2
    // bytes stay untouched.
    const int wanted = size / (channels * 2);
    int remaining = wanted;

    const int left = m_frameLength - m_frameUsed;
    // Leftovers are used up before the library is called again, because its next frame overwrites
    // the same buffer.
    if (left > 0)
    {
        const int take = TakeCount(remaining, left);
        ConvertFloatToShort(out, m_samples + m_frameUsed * channels, take * channels);
        m_frameUsed += take;
        m_position += static_cast<uint32_t>(take);
        remaining -= take;
        if (remaining == 0)
            return wanted * channels * 2;
        if (AtTrackEndStops())
            return (wanted - remaining) * channels * 2;
    }

    while (remaining > 0)
    {
        mpc_frame_info frame;
        std::memset(&frame, 0, sizeof(frame));
        frame.buffer = m_samples;
        const mpc_status status = mpc_demux_decode(m_demux, &frame);
        const int decoded = static_cast<int>(frame.samples);
        // The library signals the end of its data with no frames (bits −1) or an error; a stream
        // shorter than its declared length ends the call there instead of asking again forever.
        // A frame that claims more than the buffer holds is taken as corrupt.
        if (status != MPC_STATUS_OK || frame.bits == -1 || decoded <= 0 ||
            decoded * channels > kSampleBufferLength)
        {
            m_frameLength = 0;
            m_frameUsed = 0;
            break;
        }
        // If 1,000 frames are wanted and the library delivers 1,152, 1,000 are converted and
        // m_frameUsed becomes 1,000; the next call starts with the remaining 152.
        m_frameLength = decoded;
        m_frameUsed = 0;
        const int take = TakeCount(remaining, decoded);
        ConvertFloatToShort(out + (wanted - remaining) * channels, m_samples, take * channels);
        m_frameUsed = take;
        m_position += static_cast<uint32_t>(take);
        remaining -= take;
        // For a looping cursor this rewinds and returns false, so the next round continues the
        // same output with the track's first frames.
        if (AtTrackEndStops())
            break;
    }
    return (wanted - remaining) * channels * 2;
}

int DecoderMPC8Cursor::TakeCount(int remaining, int available) const
{
    // With 2,000 frames wanted, 1,152 available and the position at 9,500 of 10,000, the result is
    // 500.
    int take = remaining < available ? remaining : available;
    // A last library frame longer than the declared track is cut at the track's end, so looping
    // and the end of data count against the declared length.
    const int64_t toEnd = static_cast<int64_t>(static_cast<uint32_t>(m_trackParams.numSamples)) - m_position;
    if (toEnd > 0 && take > toEnd)
        take = static_cast<int>(toEnd);
    return take;
}

bool DecoderMPC8Cursor::AtTrackEndStops()
{
    // An exact comparison is enough because TakeCount cuts a step that would cross the end, so the
    // position lands on it.
    if (m_position != static_cast<uint32_t>(m_trackParams.numSamples))
        return false;
    // Whatever is left of the last library frame lies past the track's end.
    m_frameLength = 0;
    m_frameUsed = 0;
    // Without looping the library is not touched. If the rewind fails, the position stays at the
    // end and the call stops as for a finished track.
    if (!m_loop || mpc_demux_seek_sample(m_demux, 0) != MPC_STATUS_OK)
        return true;
    m_position = 0;
    return false;
}

int32_t DecoderMPC8Cursor::Seek(unsigned int frame)
{
    if (frame != 0 || !m_demux)
        return -1;
    if (mpc_demux_seek_sample(m_demux, 0) != MPC_STATUS_OK)
        return -1;
    // The counters change only after the library has rewound. HasFramesFrom relies on this: after
    // a failed rewind the position is still at the end, so it reports no data.
    m_position = 0;
    m_frameLength = 0;
    m_frameUsed = 0;
    return 0;
}

// Not a pure query: on a looping cursor at the track's end it rewinds to frame 0 and drops the
// buffered frames.
bool DecoderMPC8Cursor::HasData()
{
    return HasFramesFrom(m_position);
}

// The cursor is returned even if the library refused the stream; callers recognise that by a
// channel count of 0.
DecoderCursorInterface* DecoderMPC8::CreateNewCursor(StreamCursorInterface* streamCursor)
{
    return QoroNew<DecoderMPC8Cursor>(this, streamCursor);
}

void DecoderMPC8::DestroyCursor(DecoderCursorInterface* cursor)
{
    QoroDelete(cursor);
}

DecoderInterface* DecoderMPC8Factory(void* params)
{
    // Without parameters the rate is -1, which the cursor treats like any value below 1: it
    // reports the rate found in the stream.
    const int32_t rate = params ? static_cast<const DecoderMPC8Params*>(params)->samplingRate : -1;
    return QoroNew<DecoderMPC8>(rate);
}

} // namespace qoro
