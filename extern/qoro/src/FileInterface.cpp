/*
 * Passes reads, writes, seeks and position queries on an open handle to the shared callback table
 * `FileSystemInterface::m_IOFunc`. The table is consulted at each call, so a back end has to fill
 * it before a file can do anything. A missing handle or callback gives 0 items for a transfer and
 * −1 for a seek or position.
 */
#include "extern/qoro/src/FileInterface.h"

#include "extern/qoro/src/FileSystemInterface.h"

namespace qoro
{

FileInterface::FileInterface(void* filePtr, const char* filePath) : m_filePtr(filePtr)
{
    // A null path leaves `m_filePath` as default-constructed.
    if (filePath)
        m_filePath = filePath;
}

int FileInterface::Read(void* dst, int size, int count)
{
    if (!dst || !m_filePtr || !FileSystemInterface::m_IOFunc.readFunc)
        return 0;
    return FileSystemInterface::m_IOFunc.readFunc(dst, size, count, m_filePtr);
}

int FileInterface::Write(const void* src, int size, int count)
{
    if (!src || !m_filePtr || !FileSystemInterface::m_IOFunc.writeFunc)
        return 0;
    return FileSystemInterface::m_IOFunc.writeFunc(src, size, count, m_filePtr);
}

int FileInterface::Seek(int offset, QoroFileSeekOrigin origin)
{
    if (!m_filePtr || !FileSystemInterface::m_IOFunc.seekFunc)
        return -1;
    return FileSystemInterface::m_IOFunc.seekFunc(m_filePtr, offset, origin);
}

int FileInterface::Tell()
{
    if (!m_filePtr || !FileSystemInterface::m_IOFunc.tellFunc)
        return -1;
    return FileSystemInterface::m_IOFunc.tellFunc(m_filePtr);
}

} // namespace qoro
