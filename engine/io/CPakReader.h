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

/// One directory entry of a pak archive.
struct SPakFileEntry
{
    /// The name as stored (lower-cased when the reader ignores case).
    core::stringc fullName;
    /// The name the entry is looked up by.
    core::stringc simpleName;
    /// The folder part including its final '/', or empty.
    core::stringc path;
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

/// Reads pak archives: a 12-byte little-endian header ("PA", directory offset, directory length), a
/// directory of 64-byte entries (56-byte name, offset, length) and the stored files. Files open as
/// windows onto the archive. Entries whose data lies outside the archive are left out with a log
/// line. Main thread only.
class CPakReader : public IFileArchive
{
public:
    /// Grabs `file` (null gives an empty reader) and loads the directory.
    CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CPakReader() override;

    IReadFile* openFile(const char* fileName) override;
    int findFile(const char* fileName) override;
    const char* getArchiveName() const override { return m_archiveName.c_str(); }

    std::size_t getEntryCount() const { return m_entries.size(); }
    const SPakFileEntry& getEntry(std::size_t index) const { return m_entries[index]; }

private:
    void load();

    IReadFile* m_file = nullptr;
    unsigned char m_header[12] = {};
    std::vector<SPakFileEntry, core::SAllocator<SPakFileEntry, 0>> m_entries;
    bool m_ignoreCase;
    bool m_ignorePaths;
    core::stringc m_archiveName;
};

} // namespace io
} // namespace vitrel
