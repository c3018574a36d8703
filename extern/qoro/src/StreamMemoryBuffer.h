#pragma once

#include "extern/qoro/src/StreamInterface.h"

#include <cstdint>

namespace qoro
{

class StreamMemoryBuffer;

/// Parameter of the memory stream factory.
struct StreamMemoryBufferParams
{
    /// The caller's bytes.
    void* buffer;
    int32_t size;
    /// The stream must hold the data itself.
    bool copy;
    /// The stream adopts `buffer` and frees it with `QoroFree`.
    bool takeOwnership;
};

/// A cursor over a memory stream; its position always lies in 0..Size().
class StreamMemoryBufferCursor : public StreamCursorInterface
{
public:
    explicit StreamMemoryBufferCursor(StreamMemoryBuffer* stream) : m_stream(stream) {}

    /// Origin 0 start, 1 current, 2 `Size() − 1 − offset`, other values the current position.
    /// A target outside 0..Size() returns −1 and keeps the position.
    int32_t Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    int32_t Tell() override { return m_position; }
    int32_t Read(unsigned char* dst, int size) override;
    /// Points `ref` into the stream's buffer (valid while the stream lives) and advances past the
    /// bytes it covers, at most up to the end.
    int32_t ReadRef(unsigned char*& ref, int size) override;
    /// True at position `Size()` only.
    bool EndOfStream() override;
    bool AllowBufferReference() override { return true; }

    StreamMemoryBuffer* m_stream;
    int32_t m_position = 0;
};

/// Sound data held in memory (a file loaded whole, or decoded PCM). Type id 0.
class StreamMemoryBuffer : public StreamInterface
{
public:
    /// With null `params` an empty stream. A copy that cannot be allocated leaves an empty stream.
    explicit StreamMemoryBuffer(const StreamMemoryBufferParams* params);
    /// Frees the buffer when the stream owns it.
    ~StreamMemoryBuffer() override;

    /// Null when there is no buffer.
    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int32_t GetType() override { return 0; }

    unsigned char* GetBuffer() const { return m_buffer; }

    unsigned char* m_buffer = nullptr;
    bool m_ownsBuffer = true;
};

/// Builds a memory stream from a `StreamMemoryBufferParams*` (null: an empty stream).
StreamInterface* StreamMemoryBufferFactory(void* params);

} // namespace qoro
