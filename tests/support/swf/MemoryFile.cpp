/*
 * Implements the callbacks of a file object over a byte vector, with one cursor shared by reading,
 * seeking and the end test. Each callback gets the MemoryFile back through the handle given to
 * m_file, so the object must stay at its address while the file is in use. The data is read-only:
 * write takes no bytes and reports 0.
 */
#include "tests/support/swf/MemoryFile.h"

#include <cstring>

namespace testsupport
{

MemoryFile::MemoryFile(std::vector<std::uint8_t> data)
    : m_data(std::move(data)), m_file(this, read, write, seek, seekToEnd, tell, getEof, close)
{
}

int MemoryFile::read(void* dst, int bytes, void* handle)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    ++f->readCalls;
    const int left = static_cast<int>(f->m_data.size()) - f->m_position;
    const int count = bytes < left ? bytes : left;
    // Covers both the end of the data and a zero or negative request; the call has been counted by
    // then.
    if (count <= 0)
    {
        return 0;
    }
    std::memcpy(dst, f->m_data.data() + f->m_position, static_cast<std::size_t>(count));
    f->m_position += count;
    f->bytesRead += count;
    return count;
}

int MemoryFile::write(const void*, int, void*)
{
    return 0;
}

int MemoryFile::seek(int position, void* handle)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    ++f->seekCalls;
    // The position just past the last byte is valid: with 10 bytes, 10 succeeds and 11 fails.
    if (position < 0 || position > static_cast<int>(f->m_data.size()))
    {
        return 4;
    }
    f->m_position = position;
    return 0;
}

// Moves the cursor without adding to seekCalls.
int MemoryFile::seekToEnd(void* handle)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    f->m_position = static_cast<int>(f->m_data.size());
    return 0;
}

int MemoryFile::tell(const void* handle)
{
    return static_cast<const MemoryFile*>(handle)->m_position;
}

bool MemoryFile::getEof(void* handle)
{
    const MemoryFile* f = static_cast<const MemoryFile*>(handle);
    return f->m_position >= static_cast<int>(f->m_data.size());
}

int MemoryFile::close(void*)
{
    return 0;
}

} // namespace testsupport
