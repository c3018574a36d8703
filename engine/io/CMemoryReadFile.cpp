/*
 * Serves reads from a block of memory that is already filled. Reads and seeks work on one shared
 * position kept between 0 and the size, and a read copies from there and moves it on. Clones look
 * at the same block but carry their own position, and a shared pointer, set only when ownership
 * was handed over, decides when the block goes away.
 */
#include "engine/io/CMemoryReadFile.h"

#include <climits>
#include <cstring>
#include <new>

namespace vitrel
{
namespace io
{

namespace
{

// The shared pointer's default deleter would use a plain delete expression on a char pointer; this
// hands the raw block back to the global operator delete instead.
void ReleaseBlock(char* block)
{
    ::operator delete(block);
}

} // namespace

CMemoryReadFile::CMemoryReadFile(void* memory, long size, const char* name, bool takeOwnership)
    : m_block(static_cast<unsigned char*>(memory)), m_name(name ? name : "")
{
    // The size is a 32-bit count; a negative one (or no memory) leaves nothing to read.
    if (memory == nullptr || size < 0)
        m_size = 0;
    else
        m_size = size > INT_MAX ? INT_MAX : static_cast<std::int32_t>(size);
    // Ownership does not depend on the size: a block passed with a negative size reads as empty
    // but is still released.
    if (takeOwnership && memory != nullptr)
        m_blockOwner.reset(static_cast<char*>(memory), &ReleaseBlock);
}

CMemoryReadFile::CMemoryReadFile(const CMemoryReadFile& other, bool keepPosition)
    : IReadFile(), m_block(other.m_block), m_blockOwner(other.m_blockOwner), m_size(other.m_size),
      m_position(keepPosition ? other.m_position : 0), m_name(other.m_name)
{
}

int CMemoryReadFile::read(void* buffer, unsigned int count)
{
    if (count > static_cast<unsigned int>(INT_MAX) || m_position >= m_size)
        return 0;
    std::int32_t n = static_cast<std::int32_t>(count);
    // Comparing with the remainder avoids adding to the position, which could overflow. With size
    // 10 and position 8, a count of 5 becomes 2.
    if (n > m_size - m_position)
        n = m_size - m_position;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_block + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

bool CMemoryReadFile::readAsync(void* buffer, unsigned int count, ReadFileCallback callback, void* userData)
{
    // The copy and the callback both finish before this returns; the callback's second argument is
    // 1 when nothing was copied, a count of 0 included.
    int n = read(buffer, count);
    if (callback)
        callback(n, n == 0 ? 1 : 0, this, userData);
    return true;
}

bool CMemoryReadFile::readAsync(void* buffer, unsigned int count, long offset, ReadFileCallback callback,
                                void* userData)
{
    seek(offset, false);
    return readAsync(buffer, count, callback, userData);
}

bool CMemoryReadFile::seek(long position, bool relative)
{
    // Computed in 64 bits from values inside the 32-bit range, so nothing overflows.
    if (position < INT_MIN || position > INT_MAX)
        return false;
    long long target = relative ? static_cast<long long>(m_position) + position : position;
    // A target before the start would read outside the block: refused like one past the end.
    if (target < 0 || target > m_size)
        return false;
    m_position = static_cast<std::int32_t>(target);
    return true;
}

IReadFile* CMemoryReadFile::clone(bool keepPosition) const
{
    return new CMemoryReadFile(*this, keepPosition);
}

void* CMemoryReadFile::getBuffer(long* position)
{
    if (position)
        *position = m_position;
    return m_block;
}

IReadFile* createMemoryReadFile(void* memory, long size, const char* name, bool takeOwnership)
{
    return new CMemoryReadFile(memory, size, name, takeOwnership);
}

} // namespace io
} // namespace vitrel
