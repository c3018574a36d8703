#pragma once

#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <map>

namespace qoro
{

class FileInterface;
class ZipTableSerializer;

/// A zip local file header (30 bytes in the file, little-endian), as read from the archive or as
/// filled from the table cache.
struct SZIPFileHeader
{
    uint32_t signature = 0;
    uint16_t versionToExtract = 0;
    uint16_t generalBitFlag = 0;
    uint16_t compressionMethod = 0;
    uint16_t lastModFileTime = 0;
    uint16_t lastModFileDate = 0;
    uint32_t crc32 = 0;
    int32_t compressedSize = 0;
    int32_t uncompressedSize = 0;
    uint16_t fileNameLength = 0;
    uint16_t extraFieldLength = 0;
};

/// One member of an archive.
struct SZipFileEntry
{
    /// The name as stored (with its directories), lower-cased when the archive folds case.
    QoroString fullName;
    /// The map key: the base name, or the whole name when members are not keyed by base name.
    QoroString baseName;
    /// Up to and including the last '/', or empty.
    QoroString directory;
    /// Absolute offset of the member's data in the archive file.
    int32_t dataOffset = 0;
    SZIPFileHeader localHeader;
};

/// A zip archive whose stored members are read in place through windows on the archive file.
/// Its member table comes from the "ZET_" table at the end of the file when there is one, else
/// from a walk over the local headers. Built and queried only under the file system's lock, so it
/// calls the unlocked open and close.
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

    /// Reads the table from a serializer whose status is 0; false otherwise. The import stops,
    /// keeping the entries read, at a short read, a name length outside 0..1023 or a count that
    /// cannot fit the table; entries with a negative offset or size are skipped.
    bool ImportHeader(ZipTableSerializer& serializer);
    /// Writes the member table in key order through a serializer opened for append or write; false
    /// when there are no members or a write fails. The serializer adds the trailer when destroyed.
    bool ExportHeader(ZipTableSerializer& serializer);
    /// Reads one local header and steps over its member; false at anything that is not one, and at
    /// a member whose sizes follow its data (flag bit 3).
    bool scanLocalHeader();
    /// Fills the base name and directory from the full name (folding case first when asked).
    void extractFilename(SZipFileEntry* entry) const;
    /// Drops the directory part ('/' or '\') of a looked-up name.
    static void deletePathFromFilename(QoroString& name);

    /// The member stored under `key`, or null.
    const SZipFileEntry* GetEntry(const QoroString& key) const;

private:
    void Store(SZipFileEntry& entry);

    FileInterface* m_file = nullptr;
    QoroString m_archivePath;
    bool m_lowerCase;
    bool m_baseNamesOnly;
    std::map<QoroString, SZipFileEntry, StringComp, SAllocator<std::pair<const QoroString, SZipFileEntry>>>
        m_entries;
    bool m_isValid = false;
};

} // namespace qoro
