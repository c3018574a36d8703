#pragma once

#include <cstdint>

namespace qoro
{

class FileInterface;

/// How a table serializer opens its archive: 0 read, 1 append, 2 write.
enum QoroZipStreamMode
{
    QORO_ZIP_STREAM_READ = 0,
    QORO_ZIP_STREAM_APPEND = 1,
    QORO_ZIP_STREAM_WRITE = 2
};

/// Reads or writes the member table kept at the end of an archive file: the table, then the
/// 8-byte trailer "ZET_" and the int32 table length + 8, all little-endian. Opens its file through
/// the file system's unlocked `_OpenFile`, so it is used only while the file system's lock is held
/// (or where no other thread uses the file system).
class ZipTableSerializer
{
public:
    /// Length of the trailer.
    static const int k_extensionHeaderSize = 8;

    /// Mode 0 opens `path` read-only and, when it ends with a table, positions at the table's
    /// start (status 0; 1 when it has none). Mode 1 opens it for update and positions at its end
    /// when it has no table yet (status 1); a file that has one is closed again. Mode 2 creates or
    /// empties it (status 1). "Could not load file" is printed when no file is open at the end.
    ZipTableSerializer(const char* path, QoroZipStreamMode mode);
    /// Appends the trailer when the file was written (modes 1 and 2, status not −1), then closes.
    ~ZipTableSerializer();
    ZipTableSerializer(const ZipTableSerializer&) = delete;
    ZipTableSerializer& operator=(const ZipTableSerializer&) = delete;

    /// Looks for the trailer: true, status 0, when the tag matches and the table is longer than
    /// 0 bytes; status 1 without the tag. A table that would start before the file makes the
    /// serializer unusable (status −1).
    bool ParseExtensionHeader();
    /// `n` when all `n` bytes arrived, else 0; only in mode 0 with status 0.
    int Read(void* dst, unsigned n);
    int ReadByte(unsigned char& value);
    int ReadShort(short& value);
    int ReadInt(int& value);
    /// `n` when all `n` bytes were written, else 0; only in modes 1 and 2 with status 1.
    int Write(const void* src, unsigned n);
    int WriteByte(unsigned char value);
    int WriteShort(short value);
    int WriteInt(int value);

    /// −1 unusable, 0 a table may be read, 1 the file may be written.
    int GetStatus() const { return m_status; }
    /// Bytes of table, from the trailer.
    int GetTableSize() const { return m_tableSize; }
    /// Bytes read or written so far.
    int GetByteCount() const { return m_byteCount; }
    /// The open file's resolved name; null without a file.
    const char* GetFilePath() const;
    void Close();

private:
    bool CanRead() const;
    bool CanWrite() const;

    FileInterface* m_file = nullptr;
    QoroZipStreamMode m_mode;
    int32_t m_tableSize = 0;
    int32_t m_byteCount = 0;
    int32_t m_status = -1;
};

} // namespace qoro
