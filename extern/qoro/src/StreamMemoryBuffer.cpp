/*
 * Serves sound data from one block of memory, which the stream borrows, adopts or copies according
 * to its parameters. Cursors hold only a position and read straight from the stream's buffer,
 * either by copying bytes out or by lending a pointer, so the stream must outlive both the cursors
 * and the pointers they lend.
 */
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include "extern/qoro/src/QoroMemory.h"

#include <cstring>

namespace qoro
{

namespace
{

// The byte target of a cursor seek; origin 2 counts back from the last byte.
int64_t SeekTarget(int offset, int origin, int64_t position, int64_t size)
{
    // With 100 bytes, offset 4 from origin 2 gives 95, and offset −1 gives 100, the end.
    switch (origin)
    {
    case 0:
        return offset;
    case 1:
        return position + offset;
    case 2:
        return size - 1 - offset;
    default:
        return position;
    }
}

} // namespace

StreamMemoryBuffer::StreamMemoryBuffer(const StreamMemoryBufferParams* params)
{
    if (!params)
        return;
    m_size = params->size;
    m_ownsBuffer = params->copy ? true : params->takeOwnership;
    // Ownership wins over copying: with both flags set, the buffer is adopted as it is. With
    // neither, it is only borrowed, so the caller must keep it alive and free it.
    if (!params->copy || params->takeOwnership)
    {
        m_buffer = static_cast<unsigned char*>(params->buffer);
        return;
    }
    if (m_size <= 0)
        return;
    m_buffer = static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(m_size), QORO_MEM_DEFAULT));
    if (!m_buffer)
    {
        // Size goes back to 0 so that it does not promise bytes the stream does not hold.
        m_size = 0;
        return;
    }
    if (params->buffer)
        std::memcpy(m_buffer, params->buffer, static_cast<std::size_t>(m_size));
}

StreamMemoryBuffer::~StreamMemoryBuffer()
{
    if (m_buffer && m_ownsBuffer)
        QoroFree(m_buffer);
    m_buffer = nullptr;
}

StreamCursorInterface* StreamMemoryBuffer::CreateNewCursor()
{
    if (!m_buffer)
        return nullptr;
    return QoroNew<StreamMemoryBufferCursor>(this);
}

void StreamMemoryBuffer::DestroyCursor(StreamCursorInterface* cursor)
{
    QoroDelete(cursor);
}

StreamInterface* StreamMemoryBufferFactory(void* params)
{
    return QoroNew<StreamMemoryBuffer>(static_cast<const StreamMemoryBufferParams*>(params));
}

int32_t StreamMemoryBufferCursor::Read(unsigned char* dst, int size)
{
    if (!dst || !m_stream || !m_stream->GetBuffer() || size <= 0)
        return 0;
    // At position 90 of 100, a request for 32 bytes copies 10; the next one returns 0.
    const int32_t left = m_stream->Size() - m_position;
    const int32_t count = left < size ? left : size;
    if (count <= 0)
        return 0;
    std::memcpy(dst, m_stream->GetBuffer() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

int32_t StreamMemoryBufferCursor::ReadRef(unsigned char*& ref, int size)
{
    if (!m_stream || !m_stream->GetBuffer() || size < 1)
        return 0;
    // Set before the remaining length is checked, so at the end it points just past the data and
    // the returned 0 means it must not be read.
    ref = m_stream->GetBuffer() + m_position;
    const int32_t left = m_stream->Size() - m_position;
    const int32_t count = left < size ? left : size;
    if (count <= 0)
        return 0;
    m_position += count;
    return count;
}

int32_t StreamMemoryBufferCursor::Seek(int offset, int origin)
{
    // 64-bit arithmetic lets a large offset fail the range check instead of wrapping round to a
    // valid position.
    const int64_t size = m_stream ? m_stream->Size() : 0;
    const int64_t target = SeekTarget(offset, origin, m_position, size);
    if (target < 0 || target > size)
        return -1;
    m_position = static_cast<int32_t>(target);
    return 0;
}

bool StreamMemoryBufferCursor::EndOfStream()
{
    return !m_stream || m_position >= m_stream->Size();
}

} // namespace qoro
