#include "extern/qoro/src/CZipReader.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"

#include <cstring>

namespace qoro
{

namespace
{

const int kLocalHeaderSize = 30;
const int kMaxNameLength = 1023;

uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t ReadI32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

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
    m_file = fileSystem->_OpenFile(path, QORO_FILE_RB);
    if (!m_file)
    {
        QORO_PRINT(2, "Could not load file %s\n\n", path);
        return;
    }
    m_isValid = true;
    m_archivePath = m_file->GetFilePath();
    while (scanLocalHeader())
    {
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

bool CZipReader::scanLocalHeader()
{
    unsigned char header[kLocalHeaderSize] = {};
    if (m_file->Read(header, 1, kLocalHeaderSize) != kLocalHeaderSize)
        return false;
    const bool standard = header[0] == 0x50 && header[1] == 0x4B && header[2] == 0x03 && header[3] == 0x04;
    const bool alternate = header[0] == 0x51 && header[1] == 0x4C && header[2] == 0x04 && header[3] == 0x05;
    if (!standard && !alternate)
        return false;
    SZipFileEntry entry;
    entry.compressionMethod = ReadU16(header + 8);
    entry.compressedSize = ReadI32(header + 18);
    entry.uncompressedSize = ReadI32(header + 22);
    const int nameLength = ReadU16(header + 26);
    const int extraLength = ReadU16(header + 28);

    // Names longer than the format's limit are cut to it; the rest of the name is skipped.
    char name[kMaxNameLength + 1] = {};
    const int kept = nameLength < kMaxNameLength ? nameLength : kMaxNameLength;
    if (m_file->Read(name, 1, kept) != kept)
        return false;
    if (nameLength > kept && m_file->Seek(nameLength - kept, QORO_SEEK_CUR) != 0)
        return false;
    entry.fullName = name;
    extractFilename(entry);
    if (extraLength != 0 && m_file->Seek(extraLength, QORO_SEEK_CUR) != 0)
        return false;
    entry.dataOffset = m_file->Tell();
    // A negative size would step backwards and could scan the same headers for ever.
    if (entry.dataOffset < 0 || entry.compressedSize < 0 ||
        m_file->Seek(entry.compressedSize, QORO_SEEK_CUR) != 0)
        return false;
    const QoroString key = entry.baseName;
    m_entries[key] = entry;
    return true;
}

void CZipReader::extractFilename(SZipFileEntry& entry) const
{
    if (entry.fullName.empty())
        return;
    if (m_lowerCase)
        FoldLowerCase(entry.fullName);
    const std::size_t slash = entry.fullName.rfind('/');
    if (slash != QoroString::npos && slash != 0)
    {
        entry.baseName = entry.fullName.substr(slash + 1);
        entry.directory = entry.fullName.substr(0, slash + 1);
    }
    else
    {
        entry.baseName = entry.fullName;
        entry.directory.clear();
    }
    if (!m_baseNamesOnly)
        entry.baseName = entry.fullName;
}

bool CZipReader::getFileInfo(const char* name, int& offset, int& size)
{
    if (!name)
        return false;
    QoroString key(name);
    if (m_baseNamesOnly)
    {
        const std::size_t slash = key.find_last_of("/\\");
        if (slash != QoroString::npos && slash != 0)
            key = key.substr(slash + 1);
    }
    if (m_lowerCase)
        FoldLowerCase(key);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    if (it->second.compressionMethod != 0)
    {
        QORO_PRINT(2, "Archive file %s has unsupported compression method.\n", it->second.baseName.c_str());
        return false;
    }
    offset = it->second.dataOffset;
    size = it->second.uncompressedSize;
    return true;
}

} // namespace qoro
