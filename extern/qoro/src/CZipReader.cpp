/*
 * Builds an index of an archive's members and answers lookups with the offset and size of a
 * member's bytes. The constructor fills m_entries either from a ready-made table through
 * ImportHeader or by walking the archive's local headers with scanLocalHeader. Both routes pass
 * each member through extractFilename, which sets the key, and then Store. getFileInfo shapes the
 * requested name by the same two flags before it searches, so key building and lookup must change
 * together. ExportHeader writes the index in the field order that ImportHeader reads.
 */
#include "extern/qoro/src/CZipReader.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/ZipTableSerializer.h"

#include <cstring>

namespace qoro
{

namespace
{

const int kLocalHeaderSize = 30;
const int kMaxNameLength = 1023;
/// Bytes of one table entry besides its name.
const int kTableEntryFixedSize = 22;
/// General-purpose flag bit 3: sizes and CRC follow the data in a descriptor.
const uint16_t kFlagDataDescriptor = 0x0008;

// Zip fields are little-endian: bytes 0x1E 0x00 give 30.
uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted
    // by 24 would overflow a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Only ASCII letters change, so the length stays the same and bytes of multi-byte characters are
// left alone.
void FoldLowerCase(QoroString& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

} // namespace

CZipReader::CZipReader(const char* path, bool lowerCase, bool baseNamesOnly)
    : m_lowerCase(lowerCase), m_baseNamesOnly(baseNamesOnly)
{
    FileSystemInterface* fileSystem = FileSystemInterface::GetInstance();
    if (!fileSystem || !path)
        return;
    ZipTableSerializer serializer(path, QORO_ZIP_STREAM_READ);
    if (serializer.GetStatus() == 0)
    {
        if (ImportHeader(serializer))
        {
            m_archivePath = serializer.GetFilePath();
            m_isValid = true;
        }
    }
    else if (serializer.GetStatus() == 1)
    {
        // The serializer is closed before the same path is opened again for the scan.
        serializer.Close();
        m_file = fileSystem->_OpenFile(path, QORO_FILE_RB);
        if (m_file)
        {
            m_isValid = true;
            // Set before the scan, because scanLocalHeader prints this path in its warning.
            m_archivePath = m_file->GetFilePath();
            // Each call consumes one member and leaves the file at the next header. The walk ends
            // at the first bytes that are not a local header, normally the central directory.
            while (scanLocalHeader())
            {
            }
        }
    }
}

CZipReader::~CZipReader()
{
    if (m_file)
    {
        if (FileSystemInterface* fileSystem = FileSystemInterface::GetInstance())
            fileSystem->_CloseFile(m_file);
        m_file = nullptr;
    }
}

// A later member with the same key replaces the earlier one. With base names only, a/x.txt and
// b/x.txt share the key x.txt, and the last one stored wins.
void CZipReader::Store(SZipFileEntry& entry)
{
    const QoroString key = entry.baseName;
    m_entries[key] = entry;
}

// Returns true whenever the serializer's status is 0, even if the table is empty, too short or cut
// off; the entries read before the break are kept.
bool CZipReader::ImportHeader(ZipTableSerializer& serializer)
{
    if (serializer.GetStatus() != 0)
        return false;
    int count = 0;
    if (!serializer.ReadInt(count))
        return true;
    // Every entry takes at least its fixed bytes, so a count beyond that cannot be right.
    const int64_t room = (static_cast<int64_t>(serializer.GetTableSize()) - 4) / kTableEntryFixedSize;
    // The 4 bytes taken off are the count itself. A table of 70 bytes has room for (70 - 4) / 22 =
    // 3 entries; a negative count passes here but the loop below never runs.
    if (count > room)
    {
        QORO_PRINT(2, "Archive table of %s holds %d entries, more than fit\n", serializer.GetFilePath(),
                   count);
        return true;
    }
    char name[kMaxNameLength + 1];
    for (int i = 0; i < count; ++i)
    {
        int length = -1;
        if (!serializer.ReadInt(length) || length < 0 || length > kMaxNameLength)
            break;
        if (length > 0 && serializer.Read(name, static_cast<unsigned>(length)) != length)
            break;
        name[length] = '\0';
        SZipFileEntry entry;
        int offset = 0;
        short flags = 0;
        short method = 0;
        int compressedSize = 0;
        int uncompressedSize = 0;
        short extraLength = 0;
        // All fields are read before any is judged, so skipping a bad entry still leaves the
        // serializer at the start of the next one.
        if (!serializer.ReadInt(offset) || !serializer.ReadShort(flags) || !serializer.ReadShort(method) ||
            !serializer.ReadInt(compressedSize) || !serializer.ReadInt(uncompressedSize) ||
            !serializer.ReadShort(extraLength))
            break;
        // A damaged entry would point a window outside the archive.
        if (offset < 0 || compressedSize < 0 || uncompressedSize < 0)
            continue;
        entry.fullName = name;
        entry.dataOffset = offset;
        entry.localHeader.generalBitFlag = static_cast<uint16_t>(flags);
        entry.localHeader.compressionMethod = static_cast<uint16_t>(method);
        entry.localHeader.compressedSize = compressedSize;
        entry.localHeader.uncompressedSize = uncompressedSize;
        entry.localHeader.extraFieldLength = static_cast<uint16_t>(extraLength);
        entry.localHeader.fileNameLength = static_cast<uint16_t>(length);
        extractFilename(&entry);
        Store(entry);
    }
    return true;
}

// Names go out as held in the index, so they are already in lower case if that flag was set.
bool CZipReader::ExportHeader(ZipTableSerializer& serializer)
{
    if (m_entries.empty())
        return false;
    bool ok = serializer.WriteInt(static_cast<int>(m_entries.size())) != 0;
    for (const auto& pair : m_entries)
    {
        const SZipFileEntry& entry = pair.second;
        const SZIPFileHeader& h = entry.localHeader;
        const unsigned length = h.fileNameLength;
        ok = ok && serializer.WriteInt(static_cast<int>(length)) != 0;
        // A name cut at an embedded NUL is written back with its NULs.
        const unsigned kept =
            entry.fullName.size() < length ? static_cast<unsigned>(entry.fullName.size()) : length;
        ok = ok && serializer.Write(entry.fullName.data(), kept) == static_cast<int>(kept);
        // With a recorded length of 10 and 7 characters kept, three zero bytes follow, so the
        // reader finds the next field in place.
        for (unsigned i = kept; ok && i < length; ++i)
            ok = serializer.WriteByte(0) != 0;
        ok = ok && serializer.WriteInt(entry.dataOffset) &&
             serializer.WriteShort(static_cast<short>(h.generalBitFlag)) &&
             serializer.WriteShort(static_cast<short>(h.compressionMethod)) &&
             serializer.WriteInt(h.compressedSize) && serializer.WriteInt(h.uncompressedSize) &&
             serializer.WriteShort(static_cast<short>(h.extraFieldLength));
    }
    return ok;
}

// True means the file stands at the next header and the scan may go on, even if this member was
// not stored; false ends the scan and keeps what was found so far.
bool CZipReader::scanLocalHeader()
{
    if (!m_file)
        return false;
    unsigned char raw[kLocalHeaderSize] = {};
    if (m_file->Read(raw, 1, kLocalHeaderSize) != kLocalHeaderSize)
        return false;
    const bool standard = raw[0] == 0x50 && raw[1] == 0x4B && raw[2] == 0x03 && raw[3] == 0x04;
    const bool alternate = raw[0] == 0x51 && raw[1] == 0x4C && raw[2] == 0x04 && raw[3] == 0x05;
    if (!standard && !alternate)
        return false;
    SZipFileEntry entry;
    SZIPFileHeader& h = entry.localHeader;
    h.signature = ReadU32(raw);
    h.versionToExtract = ReadU16(raw + 4);
    h.generalBitFlag = ReadU16(raw + 6);
    h.compressionMethod = ReadU16(raw + 8);
    h.lastModFileTime = ReadU16(raw + 10);
    h.lastModFileDate = ReadU16(raw + 12);
    h.crc32 = ReadU32(raw + 14);
    // A size of 2 GB or more turns negative here and is caught by the checks below.
    h.compressedSize = static_cast<int32_t>(ReadU32(raw + 18));
    h.uncompressedSize = static_cast<int32_t>(ReadU32(raw + 22));
    h.fileNameLength = ReadU16(raw + 26);
    h.extraFieldLength = ReadU16(raw + 28);
    if (h.generalBitFlag & kFlagDataDescriptor)
    {
        // The sizes in this header are not the member's, so the next header cannot be found.
        QORO_PRINT(2, "Archive %s: member sizes follow the data, scan stopped\n", m_archivePath.c_str());
        return false;
    }

    const int nameLength = h.fileNameLength;
    if (nameLength > kMaxNameLength)
    {
        // Outside the format: the member is stepped over, not stored.
        if (m_file->Seek(nameLength + h.extraFieldLength, QORO_SEEK_CUR) != 0 || h.compressedSize < 0 ||
            m_file->Seek(h.compressedSize, QORO_SEEK_CUR) != 0)
            return false;
        return true;
    }
    char name[kMaxNameLength + 1] = {};
    if (m_file->Read(name, 1, nameLength) != nameLength)
        return false;
    entry.fullName = name;
    extractFilename(&entry);
    if (h.extraFieldLength != 0 && m_file->Seek(h.extraFieldLength, QORO_SEEK_CUR) != 0)
        return false;
    // After the name and extra field the position is the first data byte: a header at 0 with an
    // 8-byte name and 4 extra bytes gives 30 + 8 + 4 = 42.
    entry.dataOffset = m_file->Tell();
    // A negative size would step backwards and could scan the same headers for ever.
    if (entry.dataOffset < 0 || h.compressedSize < 0 || m_file->Seek(h.compressedSize, QORO_SEEK_CUR) != 0)
        return false;
    // A negative uncompressed size drops only this member, as the file has already moved past its
    // data.
    if (h.uncompressedSize >= 0)
        Store(entry);
    return true;
}

// Splits data/img/a.png into directory data/img/ and base name a.png. A slash only at position 0
// does not split, and an empty name leaves the base name, and so the key, empty.
void CZipReader::extractFilename(SZipFileEntry* entry) const
{
    if (!entry || entry->localHeader.fileNameLength == 0)
        return;
    if (m_lowerCase)
        FoldLowerCase(entry->fullName);
    const std::size_t slash = entry->fullName.rfind('/');
    if (slash != QoroString::npos && slash != 0)
    {
        entry->baseName = entry->fullName.substr(slash + 1);
        entry->directory = entry->fullName.substr(0, slash + 1);
    }
    else
    {
        entry->baseName = entry->fullName;
        entry->directory.clear();
    }
    // Without the base-name flag the key is the whole path, though the directory is still filled
    // in.
    if (!m_baseNamesOnly)
        entry->baseName = entry->fullName;
}

void CZipReader::deletePathFromFilename(QoroString& name)
{
    // Backslashes count as separators here too, so a request for img\a.png finds the key a.png.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != QoroString::npos && slash != 0)
        name = name.substr(slash + 1);
}

// The key must already be in stored form, since no folding or path stripping happens here; an
// unknown key gives null.
const SZipFileEntry* CZipReader::GetEntry(const QoroString& key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

// On false, offset and size are left untouched.
bool CZipReader::getFileInfo(const char* name, int& offset, int& size)
{
    if (!name)
        return false;
    QoroString key(name);
    if (m_baseNamesOnly)
        deletePathFromFilename(key);
    if (m_lowerCase)
        FoldLowerCase(key);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    // Method 0 means the data is stored uncompressed, so the uncompressed size is also the number
    // of bytes to read at the offset.
    if (it->second.localHeader.compressionMethod != 0)
    {
        QORO_PRINT(2, "Archive file %s has unsupported compression method.\n", it->second.baseName.c_str());
        return false;
    }
    offset = it->second.dataOffset;
    size = it->second.localHeader.uncompressedSize;
    return true;
}

} // namespace qoro
