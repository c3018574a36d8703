#pragma once

#include "extern/qoro/src/DecoderInterface.h"

#include <cstddef>
#include <cstdint>

struct stb_vorbis;

namespace qoro
{

/// The standard-I/O calls through which the Vorbis library reads its input, with a stream cursor in
/// place of the file handle. The adapter's own source compiles the library against these.
namespace stbvorbis_io
{
/// One byte as 0..255; −1 without a cursor or when no byte could be read.
int fgetc(StreamCursorInterface* cursor);
/// Whole items of `size` bytes read; 0 without a cursor or for an item size of 0.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, StreamCursorInterface* cursor);
/// The cursor's position; −1 without a cursor.
long ftell(StreamCursorInterface* cursor);
/// Moves the cursor (origins 0 start, 1 current, 2 end as the cursor defines it); 0 whatever the
/// cursor answered, −1 without a cursor.
int fseek(StreamCursorInterface* cursor, long offset, int origin);
/// Never needed: prints an assertion line and returns 0; the cursor stays open.
int fclose(StreamCursorInterface* cursor);
} // namespace stbvorbis_io

/// A cursor of the Ogg Vorbis decoder: 16-bit interleaved output straight from the library.
class DecoderStbVorbisCursor : public DecoderCursorInterface
{
public:
    /// Opens the library decoder over `streamCursor`; a stream it refuses prints "Could not open
    /// vorbis stream" and leaves zero track parameters.
    DecoderStbVorbisCursor(DecoderInterface* decoder, StreamCursorInterface* streamCursor);
    ~DecoderStbVorbisCursor() override;

    /// Whole frames only. A looping cursor that reaches the end rewinds after the call.
    int32_t Decode(void* dst, int size) override;
    /// Only frame 0 can be reached; any other frame prints an assertion line and returns −1.
    int32_t Seek(unsigned int frame) override;
    bool HasData() override;

private:
    stb_vorbis* m_vorbis = nullptr;
    uint32_t m_position = 0;
};

/// The Ogg Vorbis decoder (type 2); holds no state.
class DecoderStbVorbis : public DecoderInterface
{
public:
    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int32_t GetType() override { return 2; }
    void* GetParam() override { return nullptr; }
};

/// Builds an Ogg Vorbis decoder; the parameter is ignored.
DecoderInterface* DecoderStbVorbisFactory(void* params);

} // namespace qoro
