#include "extern/qoro/src/DecoderStbVorbis.h"

#include "extern/qoro/src/OggVorbisHeaderCheck.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

// The system headers the library pulls in come first, so that the names mapped below reach only
// the library's own code.
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <alloca.h>

namespace qoro
{
namespace stbvorbis_io
{

int fgetc(StreamCursorInterface* cursor)
{
    if (!cursor)
        return -1;
    unsigned char byte = 0;
    if (cursor->Read(&byte, 1) != 1)
        return -1;
    return byte;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, StreamCursorInterface* cursor)
{
    if (!cursor || size == 0)
        return 0;
    const std::size_t bytes = size * count;
    if (count != 0 && (bytes / count != size || bytes > static_cast<std::size_t>(INT_MAX)))
        return 0;
    const int32_t read = cursor->Read(static_cast<unsigned char*>(buffer), static_cast<int>(bytes));
    return read > 0 ? static_cast<std::size_t>(read) / size : 0;
}

long ftell(StreamCursorInterface* cursor)
{
    return cursor ? cursor->Tell() : -1;
}

int fseek(StreamCursorInterface* cursor, long offset, int origin)
{
    if (!cursor)
        return -1;
    cursor->Seek(static_cast<int>(offset), origin);
    return 0;
}

int fclose(StreamCursorInterface*)
{
    std::printf("[QORO W%d] Assertion failed (%s:%d): Must not use this method\n", 1, "fclose", 51);
    return 0;
}

} // namespace stbvorbis_io
} // namespace qoro

// The library's implementation, compiled here once with its file input mapped onto a stream
// cursor. Opening by file name is not offered: it would bypass the audio file system.
#define FILE ::qoro::StreamCursorInterface
#define fgetc(f) ::qoro::stbvorbis_io::fgetc(f)
#define fread(b, s, n, f) ::qoro::stbvorbis_io::fread((b), (s), (n), (f))
#define ftell(f) ::qoro::stbvorbis_io::ftell(f)
#define fseek(f, o, w) ::qoro::stbvorbis_io::fseek((f), (o), (w))
#define fclose(f) ::qoro::stbvorbis_io::fclose(f)
#define fopen(name, mode) (static_cast<::qoro::StreamCursorInterface*>(nullptr))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop
#undef FILE
#undef fgetc
#undef fread
#undef ftell
#undef fseek
#undef fclose
#undef fopen

namespace qoro
{

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderInterface* decoder, StreamCursorInterface* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor)
{
    // The library trusts the sizes in the headers: a damaged stream could make it loop over them
    // or leave its setup half-way without freeing what it took, so the headers are checked first.
    const char* reason = "";
    const OggVorbisHeaderCheck check = CheckOggVorbisHeaders(streamCursor, reason);
    if (check != OGG_VORBIS_HEADERS_OK)
    {
        const int error = check == OGG_VORBIS_NOT_OGG ? VORBIS_missing_capture_pattern
                          : check == OGG_VORBIS_CUT   ? VORBIS_unexpected_eof
                                                      : VORBIS_invalid_setup;
        QORO_PRINT(3, "Could not open vorbis stream, error %d\n", error);
        QORO_PRINT(3, "Vorbis stream refused: %s\n", reason);
        return;
    }
    int error = 0;
    m_vorbis = stb_vorbis_open_file(streamCursor, 0, &error, nullptr);
    if (!m_vorbis)
    {
        QORO_PRINT(3, "Could not open vorbis stream, error %d\n", error);
        return;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(m_vorbis);
    m_trackParams.numChannels = info.channels;
    m_trackParams.samplingRate = static_cast<int32_t>(info.sample_rate);
    m_trackParams.bitsPerSample = 16;
    m_trackParams.numSamples = static_cast<int32_t>(stb_vorbis_stream_length_in_samples(m_vorbis));
}

DecoderStbVorbisCursor::~DecoderStbVorbisCursor()
{
    if (m_vorbis)
        stb_vorbis_close(m_vorbis);
}

int32_t DecoderStbVorbisCursor::Decode(void* dst, int size)
{
    if (!m_vorbis || size <= 0)
        return 0;
    const int channels = m_trackParams.numChannels;
    const int n =
        stb_vorbis_get_samples_short_interleaved(m_vorbis, channels, static_cast<short*>(dst), size / 2);
    m_position += static_cast<uint32_t>(n);
    if ((n == 0 || m_position == static_cast<uint32_t>(m_trackParams.numSamples)) && m_loop)
        Seek(0);
    return n * channels * 2;
}

int32_t DecoderStbVorbisCursor::Seek(unsigned int frame)
{
    if (!m_vorbis)
        return -1;
    if (frame > static_cast<unsigned int>(m_trackParams.numSamples))
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    if (frame == 0)
    {
        stb_vorbis_seek_start(m_vorbis);
        m_position = 0;
        return 0;
    }
    // A sound restarted from a checkpoint goes on where it was saved: the library finds the page
    // holding the frame and decodes up to it, so the position is exact.
    if (!stb_vorbis_seek(m_vorbis, frame))
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : the stream could not be sought; it restarts");
        stb_vorbis_seek_start(m_vorbis);
        m_position = 0;
        return -1;
    }
    m_position = frame;
    return 0;
}

bool DecoderStbVorbisCursor::HasData()
{
    return HasFramesFrom(m_position);
}

DecoderCursorInterface* DecoderStbVorbis::CreateNewCursor(StreamCursorInterface* streamCursor)
{
    return QoroNew<DecoderStbVorbisCursor>(this, streamCursor);
}

void DecoderStbVorbis::DestroyCursor(DecoderCursorInterface* cursor)
{
    QoroDelete(cursor);
}

DecoderInterface* DecoderStbVorbisFactory(void*)
{
    return QoroNew<DecoderStbVorbis>();
}

} // namespace qoro
