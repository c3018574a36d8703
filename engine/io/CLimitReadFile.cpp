/*
 * Presents a byte range of another read file as a file of its own. The constructor fixes the range
 * as absolute offsets in the underlying file, and `m_current` is the authoritative position, also
 * absolute; callers see offsets relative to the window. Reads first bring the underlying file to
 * `m_current`, so windows sharing one file do not disturb each other when used in turn.
 */
#include "engine/io/CLimitReadFile.h"

#include <climits>

namespace vitrel
{
namespace io
{

CLimitReadFile::CLimitReadFile(IReadFile* file, long size, const char* name)
    : CLimitReadFile(file, size, name, nullptr, true)
{
}

CLimitReadFile::CLimitReadFile(IReadFile* file, long size, const char* name, const char* fullPath,
                               bool cloneFile)
    : m_name(name ? name : "")
{
    if (fullPath)
        m_fullPath = fullPath;
    else if (file)
    {
        m_fullPath = file->getFullPath();
        m_fullPath += '/';
        m_fullPath += m_name;
    }
    // Without a file the window stays empty and every operation refuses.
    if (!file)
        return;
    long start = file->getPos();
    // A position that is negative or does not fit 32 bits is replaced by the start of the file.
    if (start < 0 || start > INT_MAX)
        start = 0;
    long long end = static_cast<long long>(start) + (size > 0 ? size : 0);
    // A window from 2147483000 with size 1000 is cut at 2147483647 and holds 647 bytes. A negative
    // size gives an empty window.
    if (end > INT_MAX)
        end = INT_MAX;
    m_windowStart = m_current = static_cast<std::int32_t>(start);
    m_windowEnd = static_cast<std::int32_t>(end);
    // If the clone fails, `m_file` stays null and reads, seeks and clones refuse. The shared case
    // grabs the file to balance the drop in the destructor.
    if (cloneFile)
        m_file = file->clone(true);
    else
    {
        m_file = file;
        m_file->grab();
    }
}

// Takes over the reference held by `file` without grabbing it, which suits the fresh clone that
// `clone` passes in.
CLimitReadFile::CLimitReadFile(const CLimitReadFile& other, IReadFile* file, bool keepPosition)
    : IReadFile(), m_name(other.m_name), m_fullPath(other.m_fullPath), m_windowStart(other.m_windowStart),
      m_windowEnd(other.m_windowEnd), m_file(file),
      m_current(keepPosition ? other.m_current : other.m_windowStart)
{
}

CLimitReadFile::~CLimitReadFile()
{
    if (m_file)
        m_file->drop();
}

int CLimitReadFile::read(void* buffer, unsigned int count)
{
    if (!m_file)
        return 0;
    // Several windows may share one file: never trust the position left behind.
    if (m_file->getPos() != m_current && !m_file->seek(m_current, false))
        return 0;
    if (m_current >= m_windowEnd)
        return 0;
    long long left = static_cast<long long>(m_windowEnd) - m_current;
    // In a window from 100 to 150 with the position at 140, a request for 64 bytes is cut to 10.
    unsigned int n = static_cast<long long>(count) >= left ? static_cast<unsigned int>(left) : count;
    int r = m_file->read(buffer, n);
    // Advances by what was really read; an error result is returned with the position unchanged.
    if (r > 0)
        m_current += r;
    return r;
}

bool CLimitReadFile::readAsync(void* buffer, unsigned int count, ReadFileCallback callback, void* userData)
{
    return readAsync(buffer, count, getPos(), callback, userData);
}

bool CLimitReadFile::readAsync(void* buffer, unsigned int count, long offset, ReadFileCallback callback,
                               void* userData)
{
    // An offset before the window would read bytes that do not belong to it.
    if (!m_file || offset < 0)
        return false;
    // The position is taken first, also when it lies at or past the end and nothing is read.
    const long long target = static_cast<long long>(m_windowStart) + offset;
    m_current = static_cast<std::int32_t>(target > INT_MAX ? INT_MAX : target);
    if (m_current >= m_windowEnd)
        return false;
    long long left = static_cast<long long>(m_windowEnd) - m_current;
    unsigned int n = static_cast<long long>(count) >= left ? static_cast<unsigned int>(left) : count;
    bool taken = m_file->readAsync(buffer, n, m_current, callback, userData);
    // Moves past the requested bytes at once, without waiting for the callback or looking at
    // `taken`.
    m_current += static_cast<std::int32_t>(n);
    return taken;
}

// In a window from 100 to 150 with the position at 140, a relative move of 20 stops at 150, while
// an absolute 60 is refused.
bool CLimitReadFile::seek(long position, bool relative)
{
    if (!m_file || position < INT_MIN || position > INT_MAX)
        return false;
    long long target;
    if (relative)
    {
        target = static_cast<long long>(m_current) + position;
        if (target > m_windowEnd)
            target = m_windowEnd;
    }
    else
    {
        target = static_cast<long long>(m_windowStart) + position;
        if (target > m_windowEnd)
            return false;
    }
    if (target < m_windowStart)
        return false;
    // Set before the underlying seek, so if that fails the next `read` tries the new position
    // again.
    m_current = static_cast<std::int32_t>(target);
    // The distance is taken from where the underlying file really stands, as another user may have
    // moved it: from 300 to a target of 120 it is -180.
    if (relative)
        return m_file->seek(static_cast<long>(target - m_file->getPos()), true);
    return m_file->seek(static_cast<long>(target), false);
}

IReadFile* CLimitReadFile::clone(bool keepPosition) const
{
    if (!m_file)
        return nullptr;
    IReadFile* file = m_file->clone(true);
    if (!file)
        return nullptr;
    return new CLimitReadFile(*this, file, keepPosition);
}

IReadFile* createLimitReadFile(const char* name, IReadFile* file, long size)
{
    return new CLimitReadFile(file, size, name);
}

} // namespace io
} // namespace vitrel
