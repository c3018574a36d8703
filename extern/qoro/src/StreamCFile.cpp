/*
 * Reads sound data from a file through the audio file system. The stream opens the file briefly to
 * learn its size and keeps only the path and that size; each cursor then opens the file for
 * itself, so cursors move independently. Cursors use the stream's path, size and file system, so
 * the stream must outlive them.
 */
#include "extern/qoro/src/StreamCFile.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

namespace qoro
{

StreamCFile::StreamCFile(const char* path)
{
    if (path)
        m_path = path;
    if (!m_path.empty())
        Init();
}

void StreamCFile::Init()
{
    // Set first, so that each early return below leaves the stream empty and CreateNewCursor gives
    // null.
    m_size = 0;
    m_fileSystem = FileSystemInterface::GetInstance();
    if (m_path.empty() || !m_fileSystem)
        return;
    FileInterface* file = m_fileSystem->OpenFile(m_path.c_str(), QORO_FILE_RB);
    if (!file)
    {
        QORO_PRINT(1, "%s could not access %s\n", "Init", m_path.c_str());
        return;
    }
    // The offset at the end of the file is its length; a negative answer is taken as 0.
    file->Seek(0, QORO_SEEK_END);
    m_size = file->Tell();
    if (m_size < 0)
        m_size = 0;
    m_fileSystem->CloseFile(file);
}

StreamCursorInterface* StreamCFile::CreateNewCursor()
{
    if (m_size <= 0)
        return nullptr;
    StreamCFileCursor* cursor = QoroNew<StreamCFileCursor>(this);
    // If the open fails, the cursor has no file: it reads 0 bytes, tells −1 and reports the end of
    // the stream.
    if (cursor)
        cursor->Init();
    return cursor;
}

void StreamCFile::DestroyCursor(StreamCursorInterface* cursor)
{
    QoroDelete(cursor);
}

StreamInterface* StreamCFileFactory(void* params)
{
    return QoroNew<StreamCFile>(static_cast<const char*>(params));
}

StreamCFileCursor::~StreamCFileCursor()
{
    Shutdown();
}

void StreamCFileCursor::Init()
{
    // An open file is kept, so a repeated call does not leak a handle.
    if (m_file || !m_stream || !m_stream->GetFileSystem())
        return;
    m_file = m_stream->GetFileSystem()->OpenFile(m_stream->GetPath(), QORO_FILE_RB);
    if (!m_file)
        QORO_PRINT(2, "Could not load file %s\n\n", m_stream->GetPath());
}

void StreamCFileCursor::Shutdown()
{
    if (!m_file)
        return;
    FileSystemInterface* fileSystem = m_stream && m_stream->GetFileSystem()
                                          ? m_stream->GetFileSystem()
                                          : FileSystemInterface::GetInstance();
    if (fileSystem)
        fileSystem->CloseFile(m_file);
    // Cleared so that the destructor's Shutdown does not close the file again, and Init can reopen
    // it.
    m_file = nullptr;
}

int32_t StreamCFileCursor::Position()
{
    if (m_position < 0 && m_file)
        m_position = m_file->Tell();
    return m_position;
}

int32_t StreamCFileCursor::Tell()
{
    if (!m_file)
        return -1;
    return Position();
}

int32_t StreamCFileCursor::Read(unsigned char* dst, int size)
{
    if (!m_file || size <= 0)
        return 0;
    // Fetches an unset position before the read; otherwise 100 bytes read from the start would be
    // counted from −1 and give 99.
    Position();
    const int count = m_file->Read(dst, 1, size);
    if (count > 0)
        m_position += count;
    return count > 0 ? count : 0;
}

int32_t StreamCFileCursor::Seek(int offset, int origin)
{
    if (!m_file)
        return -1;
    // 64-bit arithmetic keeps position plus offset from overflowing before the range check.
    const int64_t size = m_stream ? m_stream->Size() : 0;
    int64_t target;
    switch (origin)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<int64_t>(Position()) + offset;
        break;
    case 2:
        // Counted back from the last byte: Seek(0, 2) lands on it.
        target = size - 1 - offset;
        break;
    default:
        target = Position();
        break;
    }
    // In a file of 100 bytes, target 100 is allowed and means the end, while 101 fails. The file
    // itself has not moved, so the next Position call fetches its old place.
    if (target < 0 || target > size)
    {
        m_position = -1;
        return -1;
    }
    m_position = static_cast<int32_t>(target);
    return m_file->Seek(m_position, QORO_SEEK_SET);
}

bool StreamCFileCursor::EndOfStream()
{
    if (!m_file)
        return true;
    // At the end only once the last byte has been read, as for memory streams, so a looping
    // reader never skips it.
    return Position() >= (m_stream ? m_stream->Size() : 0);
}

} // namespace qoro
