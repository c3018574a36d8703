#pragma once

#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <map>

namespace qoro
{

class FileInterface;

/// One member of an archive.
struct SZipFileEntry
{
    QoroString fullName;
    /// The map key: the base name, or the whole name when members are not keyed by base name.
    QoroString baseName;
    QoroString directory;
    int32_t dataOffset = 0;
    uint16_t compressionMethod = 0;
    int32_t compressedSize = 0;
    int32_t uncompressedSize = 0;
};

/// A zip archive whose stored members are read in place through windows on the archive file.
/// Built and queried only under the file system's lock, so it calls the unlocked open and close.
/// This reader walks the zip local headers from the start of the file.
class CZipReader
{
public:
    CZipReader(const char* path, bool lowerCase, bool baseNamesOnly);
    virtual ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    /// The data offset and uncompressed size of a stored member named `name` (after the
    /// archive's case and base-name rules); false when absent or compressed.
    virtual bool getFileInfo(const char* name, int& offset, int& size);
    int getFileCount() const { return static_cast<int>(m_entries.size()); }
    bool IsValid() const { return m_isValid; }
    const char* GetArchivePath() const { return m_archivePath.c_str(); }

private:
    /// Reads one local header and steps over its member; false at anything that is not one.
    bool scanLocalHeader();
    void extractFilename(SZipFileEntry& entry) const;

    FileInterface* m_file = nullptr;
    QoroString m_archivePath;
    bool m_lowerCase;
    bool m_baseNamesOnly;
    std::map<QoroString, SZipFileEntry, std::less<QoroString>,
             SAllocator<std::pair<const QoroString, SZipFileEntry>>>
        m_entries;
    bool m_isValid = false;
};

} // namespace qoro
