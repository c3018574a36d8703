#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/vitrelString.h"
#include "engine/io/IFileArchive.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{

class IReadFile;

/// The 30-byte local file header of a zip member, as read (little-endian on disk).
struct SZIPFileHeader
{
    std::uint32_t signature = 0;
    std::uint16_t versionToExtract = 0;
    std::uint16_t generalBitFlag = 0;
    std::int16_t compressionMethod = 0;
    std::uint16_t lastModFileTime = 0;
    std::uint16_t lastModFileDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t fileNameLength = 0;
    std::uint16_t extraFieldLength = 0;
};

/// One member of a zip archive.
struct SZipFileEntry
{
    /// The name as stored (lower-cased when the reader ignores case).
    core::stringc storedName;
    /// The name the member is looked up by.
    core::stringc key;
    /// Absolute offset of the member's data in the archive file.
    std::int32_t dataPosition = 0;
    SZIPFileHeader header;
};

/// Presents a zip archive as named read files. The directory is built from the local headers alone,
/// walking from the archive's position; members whose sizes follow their data (general-purpose bit 3)
/// are sized from the central directory. Stored members are served as windows onto the archive (with
/// pooling, through a small pool of read handles), deflated ones are inflated whole into memory files
/// when opened. Main thread only.
class CZipReader : public IFileArchive
{
public:
    enum EOption : std::uint32_t
    {
        /// Entry files report their key as their full path.
        OPTION_KEY_AS_FULL_PATH = 1,
        OPTION_IGNORE_CASE = 2,
        OPTION_IGNORE_PATHS = 4,
        OPTION_POOLED = 8
    };

    /// Grabs `file` (positioned at the archive's start) and builds the directory. `poolSetting` not 0
    /// serves stored members through pooled handles, reserving room for `poolSetting` - 1 of them.
    CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, unsigned int poolSetting);
    ~CZipReader() override;

    /// The named member as a new read file (one reference owned by the caller), or null.
    IReadFile* openFile(const char* name) override;
    /// The index of the member whose key equals `name` after the reader's case and path rules, or -1.
    int findFile(const char* name) override;
    const char* getArchiveName() const override { return m_archiveName.c_str(); }
    /// Drops pool handles that no open entry needs; returns how many.
    int releaseUnusedPoolHandles() override;

    /// The member at `index` as a new read file, or null with a log line (unsupported method, no
    /// memory, a member that does not inflate to its stated size).
    IReadFile* openFile(int index);

    /// Whether `file` starts with the local-header signature; the file's position is kept.
    static bool isValid(IReadFile* file);

    void setOptions(std::uint32_t options) { m_options = options; }
    std::uint32_t getOptions() const { return m_options; }
    std::size_t getEntryCount() const { return m_entries.size(); }
    const SZipFileEntry& getEntry(std::size_t index) const { return m_entries[index]; }
    std::size_t getPoolSize() const { return m_pool.size(); }

protected:
    /// A folder reader: no archive file.
    CZipReader(bool ignoreCase, bool ignorePaths);

private:
    friend class CZipPoolReadFile;

    void buildDirectory(unsigned int poolSetting);
    void deriveKey(SZipFileEntry& entry) const;
    IReadFile* openStored(const SZipFileEntry& entry);
    IReadFile* openDeflated(const SZipFileEntry& entry);
    /// Called by a pooled entry file when it goes.
    void releasePoolSlot(std::int32_t slot);

    IReadFile* m_file = nullptr;
    std::uint32_t m_options = 0;
    std::vector<SZipFileEntry, core::SAllocator<SZipFileEntry, 0>> m_entries;
    std::vector<IReadFile*, core::SAllocator<IReadFile*, 0>> m_pool;
    std::uint32_t m_openPooledFiles = 0;
    /// The archive file's name at mounting: the archive handle itself may be exchanged with a pooled
    /// clone later, whose name is its full path.
    core::stringc m_archiveName;
};

} // namespace io
} // namespace vitrel
