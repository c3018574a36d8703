#include "extern/qoro/src/FileLimited.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"

#include <cstdint>

namespace qoro
{

FileLimited::FileLimited(void* filePtr, const char* filePath, int32_t offset, int32_t size)
    : FileInterface(filePtr, filePath), m_offset(offset), m_size(size), m_position(0)
{
    // The window must lie where a 32-bit seek reaches: a negative offset or size (a stated size of
    // 2^31 or more) leaves nothing, and the end is cut at the largest reachable position.
    if (m_offset < 0 || m_size < 0)
    {
        QORO_PRINT(2, "Archive member %s has a size or offset beyond 2 GiB\n", filePath ? filePath : "");
        m_offset = 0;
        m_size = 0;
    }
    else if (m_size > INT32_MAX - m_offset)
    {
        QORO_PRINT(2, "Archive member %s ends beyond 2 GiB\n", filePath ? filePath : "");
        m_size = INT32_MAX - m_offset;
    }
    Seek(0, QORO_SEEK_SET);
}

int FileLimited::Read(void* dst, int size, int count)
{
    // A position before the window (after a failed seek) does not match the handle any more, and
    // a zero or negative item size would make the fit test below meaningless.
    if (size <= 0 || count <= 0 || m_position < 0 || !dst || !m_filePtr ||
        !FileSystemInterface::m_IOFunc.readFunc)
        return 0;
    if (static_cast<int64_t>(m_position) + static_cast<int64_t>(size) * count > m_size)
    {
        count = (m_size - m_position) / size;
        if (count <= 0)
            return 0;
    }
    const int items = FileSystemInterface::m_IOFunc.readFunc(dst, size, count, m_filePtr);
    if (items > 0)
        m_position += size * items;
    return items;
}

int FileLimited::Seek(int offset, QoroFileSeekOrigin origin)
{
    int64_t target;
    switch (origin)
    {
    case QORO_SEEK_SET:
        target = offset;
        break;
    case QORO_SEEK_CUR:
        target = static_cast<int64_t>(m_position) + offset;
        break;
    case QORO_SEEK_END:
        if (offset > 0)
        {
            m_position = m_size;
            return -1;
        }
        if (static_cast<int64_t>(offset) < -static_cast<int64_t>(m_size))
        {
            m_position = -1;
            return -1;
        }
        target = static_cast<int64_t>(m_size) + offset;
        break;
    default:
        return -1;
    }
    if (target > m_size)
    {
        m_position = m_size;
        return -1;
    }
    if (target < 0)
    {
        m_position = -1;
        return -1;
    }
    if (!m_filePtr || !FileSystemInterface::m_IOFunc.seekFunc)
        return -1;
    // The window ends at or below INT32_MAX, so the absolute position fits.
    const int64_t absolute = static_cast<int64_t>(m_offset) + target;
    const int result =
        FileSystemInterface::m_IOFunc.seekFunc(m_filePtr, static_cast<int>(absolute), QORO_SEEK_SET);
    if (result == 0)
        m_position = static_cast<int32_t>(target);
    return result;
}

} // namespace qoro
