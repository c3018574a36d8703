/*
 * Implements the platform callbacks over C buffered files, with a `FILE*` travelling as the opaque
 * handle. Constructing a `FileSystemStdio` points the shared `m_IOFunc` table at these functions,
 * and `QoroNewFileSystem` builds that object when the singleton is first requested.
 */
#include "extern/qoro/src/FileSystemStdio.h"

#include "extern/qoro/src/QoroMemory.h"

#include <cstdio>

namespace qoro
{

namespace
{

void* openStdIO(const char* path, QoroFileAccessMode mode)
{
    // Indexed by the mode's value, so the order must match `QoroFileAccessMode`:
    // `QORO_FILE_RPLUSB` is 9 and picks "r+b".
    static const char* const kModes[] = {"r",  "w",  "a",  "r+",  "w+",  "a+",
                                         "rb", "wb", "ab", "r+b", "w+b", "a+b"};
    if (!path || static_cast<int>(mode) < 0 || static_cast<int>(mode) > 11)
        return nullptr;
    return std::fopen(path, kModes[mode]);
}

int readStdIO(void* dst, int size, int count, void* file)
{
    // A negative size or count would become a huge `size_t` in the casts below.
    if (size <= 0 || count <= 0)
        return 0;
    return static_cast<int>(
        std::fread(dst, static_cast<size_t>(size), static_cast<size_t>(count), static_cast<FILE*>(file)));
}

int writeStdIO(const void* src, int size, int count, void* file)
{
    if (size <= 0 || count <= 0)
        return 0;
    return static_cast<int>(
        std::fwrite(src, static_cast<size_t>(size), static_cast<size_t>(count), static_cast<FILE*>(file)));
}

int seekStdIO(void* file, int offset, QoroFileSeekOrigin origin)
{
    // An origin other than end or current counts from the start of the file.
    const int whence = origin == QORO_SEEK_END ? SEEK_END : origin == QORO_SEEK_CUR ? SEEK_CUR : SEEK_SET;
    return std::fseek(static_cast<FILE*>(file), offset, whence);
}

int tellStdIO(void* file)
{
    return static_cast<int>(std::ftell(static_cast<FILE*>(file)));
}

int closeStdIO(void* file)
{
    return std::fclose(static_cast<FILE*>(file));
}

} // namespace

FileSystemStdio::FileSystemStdio()
{
    m_IOFunc.openFunc = &openStdIO;
    m_IOFunc.readFunc = &readStdIO;
    m_IOFunc.writeFunc = &writeStdIO;
    m_IOFunc.seekFunc = &seekStdIO;
    m_IOFunc.tellFunc = &tellStdIO;
    m_IOFunc.closeFunc = &closeStdIO;
}

FileSystemInterface* QoroNewFileSystem()
{
    return QoroNew<FileSystemStdio>();
}

} // namespace qoro
