/*
 * Locates, reads or appends a table that sits at the end of a file, closed off by an 8-byte
 * trailer. The constructor opens the file and leaves it positioned where the table starts or will
 * start, and the status it settles on decides whether later reads or writes are let through. The
 * typed calls assemble or split little-endian values byte by byte and go through Read or Write,
 * which count the bytes moved. For a written file that count becomes the length in the trailer,
 * which the destructor adds last, so the table must be complete by then.
 */
#include "extern/qoro/src/ZipTableSerializer.h"

#include "extern/qoro/src/FileInterface.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"

#include <cstring>

namespace qoro
{

namespace
{

const char kTableTag[4] = {'Z', 'E', 'T', '_'};

} // namespace

ZipTableSerializer::ZipTableSerializer(const char* path, QoroZipStreamMode mode) : m_mode(mode)
{
    FileSystemInterface* fileSystem = FileSystemInterface::GetInstance();
    if (path && fileSystem)
    {
        if (mode == QORO_ZIP_STREAM_READ)
        {
            m_file = fileSystem->_OpenFile(path, QORO_FILE_RB);
            // Seeks back over table and trailer together: a trailer total of 28 gives a table size
            // of 20, so the position ends up 28 bytes before the end.
            if (m_file && ParseExtensionHeader())
                m_file->Seek(-(m_tableSize + k_extensionHeaderSize), QORO_SEEK_END);
        }
        else if (mode == QORO_ZIP_STREAM_APPEND)
        {
            m_file = fileSystem->_OpenFile(path, QORO_FILE_RPLUSB);
            if (m_file)
            {
                // A file that already ends with a trailer (valid or not) gets no second table.
                ParseExtensionHeader();
                // Parsing has moved the position, so it is put back at the end before the first
                // write.
                if (m_status == 1)
                    m_file->Seek(0, QORO_SEEK_END);
                else
                    Close();
            }
        }
        else if (mode == QORO_ZIP_STREAM_WRITE)
        {
            m_file = fileSystem->_OpenFile(path, QORO_FILE_WPLUSB);
            if (m_file)
                m_status = 1;
        }
    }
    if (!m_file)
        QORO_PRINT(2, "Could not load file %s\n\n", path ? path : "(null)");
}

ZipTableSerializer::~ZipTableSerializer()
{
    if (m_file && m_status != -1 && (m_mode == QORO_ZIP_STREAM_APPEND || m_mode == QORO_ZIP_STREAM_WRITE))
    {
        // The stored length includes the trailer itself. A table of 300 bytes gives 308, or 0x134,
        // stored as the bytes 34 01 00 00.
        const int32_t total = m_byteCount + k_extensionHeaderSize;
        unsigned char trailer[8];
        std::memcpy(trailer, kTableTag, 4);
        for (int i = 0; i < 4; ++i)
            trailer[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(total) >> (8 * i));
        m_file->Write(trailer, 1, 8);
    }
    Close();
}

bool ZipTableSerializer::ParseExtensionHeader()
{
    if (!m_file)
        return false;
    // Preset so that a failed read never matches the tag.
    unsigned char tag[4] = {0, 0, 0, 0};
    // A failed seek or a short read counts as having no tag, so such a file gets status 1 and can
    // still be appended to.
    if (m_file->Seek(-k_extensionHeaderSize, QORO_SEEK_END) != 0 || m_file->Read(tag, 1, 4) != 4 ||
        std::memcmp(tag, kTableTag, 4) != 0)
    {
        m_status = 1;
        return false;
    }
    int32_t total = 0;
    unsigned char length[4];
    if (m_file->Read(length, 1, 4) == 4)
        total = static_cast<int32_t>(
            static_cast<uint32_t>(length[0]) | (static_cast<uint32_t>(length[1]) << 8) |
            (static_cast<uint32_t>(length[2]) << 16) | (static_cast<uint32_t>(length[3]) << 24));
    // Computed in 64 bits because a damaged length near the lowest int32 would overflow when 8 is
    // subtracted.
    const int64_t tableSize = static_cast<int64_t>(total) - k_extensionHeaderSize;
    // A length that could not be read stays 0 and ends here too. The status keeps its earlier
    // value, which is -1 during construction.
    if (tableSize <= 0)
        return false;
    // The trailer has just been read, so the position is the file's length.
    const int64_t fileLength = m_file->Tell();
    if (tableSize + k_extensionHeaderSize > fileLength)
    {
        QORO_PRINT(2, "Archive table of %s starts before the file\n", m_file->GetFilePath());
        m_status = -1;
        return false;
    }
    m_tableSize = static_cast<int32_t>(tableSize);
    m_status = 0;
    return true;
}

bool ZipTableSerializer::CanRead() const
{
    return m_file && m_status == 0 && m_mode == QORO_ZIP_STREAM_READ;
}

bool ZipTableSerializer::CanWrite() const
{
    return m_file && m_status == 1 && (m_mode == QORO_ZIP_STREAM_APPEND || m_mode == QORO_ZIP_STREAM_WRITE);
}

int ZipTableSerializer::Read(void* dst, unsigned n)
{
    // The size limit keeps n representable as the int that the file call takes and this method
    // returns.
    if (!CanRead() || !dst || n > 0x7FFFFFFFu)
        return 0;
    if (m_file->Read(dst, 1, static_cast<int>(n)) != static_cast<int>(n))
        return 0;
    m_byteCount += static_cast<int32_t>(n);
    return static_cast<int>(n);
}

int ZipTableSerializer::ReadByte(unsigned char& value)
{
    unsigned char b;
    if (Read(&b, 1) != 1)
        return 0;
    // Assigned only after a full read, so the caller's value is unchanged on failure; ReadShort
    // and ReadInt do the same.
    value = b;
    return 1;
}

int ZipTableSerializer::ReadShort(short& value)
{
    unsigned char b[2];
    if (Read(b, 2) != 2)
        return 0;
    value = static_cast<short>(b[0] | (b[1] << 8));
    return 1;
}

int ZipTableSerializer::ReadInt(int& value)
{
    unsigned char b[4];
    if (Read(b, 4) != 4)
        return 0;
    value = static_cast<int>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return 1;
}

int ZipTableSerializer::Write(const void* src, unsigned n)
{
    // A null source is accepted only with n = 0, which writes nothing and returns 0.
    if (!CanWrite() || (!src && n) || n > 0x7FFFFFFFu)
        return 0;
    if (n && m_file->Write(src, 1, static_cast<int>(n)) != static_cast<int>(n))
        return 0;
    m_byteCount += static_cast<int32_t>(n);
    return static_cast<int>(n);
}

int ZipTableSerializer::WriteByte(unsigned char value)
{
    return Write(&value, 1) == 1 ? 1 : 0;
}

int ZipTableSerializer::WriteShort(short value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return Write(b, 2) == 2 ? 1 : 0;
}

int ZipTableSerializer::WriteInt(int value)
{
    // Shifting the unsigned form keeps negative values well defined: -2 becomes FE FF FF FF, which
    // ReadInt turns back into -2.
    const uint32_t v = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return Write(b, 4) == 4 ? 1 : 0;
}

const char* ZipTableSerializer::GetFilePath() const
{
    return m_file ? m_file->GetFilePath() : nullptr;
}

void ZipTableSerializer::Close()
{
    if (!m_file)
        return;
    if (FileSystemInterface* fileSystem = FileSystemInterface::GetInstance())
        fileSystem->_CloseFile(m_file);
    m_file = nullptr;
    // With no file and status -1, later reads and writes return 0 and a second Close does nothing.
    // The destructor then adds no trailer either, so a written file gets its trailer only if it is
    // still open at destruction.
    m_status = -1;
}

} // namespace qoro
