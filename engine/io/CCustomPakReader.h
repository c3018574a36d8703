#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/SAllocator.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{
class IReadFile;
} // namespace io
} // namespace vitrel

/// One entry of a game archive as held in memory.
struct SCustomPakFileEntry
{
    /// Where the entry's data begins in the archive file.
    std::int32_t dataOffset;
    /// Bytes of data (unused for external entries).
    std::int32_t dataSize;
    /// The entry's name, inside the reader's names block (NUL-terminated there).
    const char* name;
    /// 1: the data is scrambled; 2: the data names a file on the disk (2 decides when both are set).
    std::int32_t flags;
};

/// Reads a game archive (".qva"): a big-endian header of four words (unused, end of the names block,
/// start of the names block, entry count), a table of 16-byte entries, a block of scrambled names and
/// the entries' data. The whole table and names block are loaded and checked at construction; an
/// archive that does not hold together is kept with no entries and a log line. Main thread only.
class CCustomPakReader : public vitrel::IReferenceCounted
{
public:
    /// The seed of every name and content scrambled in a game archive. The tool that writes the
    /// archives uses the same value; changing it makes every existing archive unreadable.
    static constexpr std::uint32_t ScrambleSeed = 0x5A3C96E1u;

    /// Entry flag: the content is stored scrambled.
    static constexpr std::int32_t FlagScrambled = 1;
    /// Entry flag: the content is a whole file on the disk whose path the entry holds.
    static constexpr std::int32_t FlagExternal = 2;

    /// Grabs `file` (null gives an empty reader) and loads the archive from the file's position.
    CCustomPakReader(vitrel::io::IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CCustomPakReader() override;

    /// A new read file for the named entry (one reference owned by the caller), or null.
    virtual vitrel::io::IReadFile* openFile(const char* fileName);
    /// A new read file for the entry at `index` (from `findFile`), or null with a log line when the
    /// entry cannot be served.
    vitrel::io::IReadFile* openFile(int index);
    /// The index of the entry named `fileName` after applying the reader's case and path rules, or -1.
    int findFile(const char* fileName) const;

    /// The archive file, or null for an empty reader.
    vitrel::io::IReadFile* getArchiveFile() const { return m_file; }
    std::size_t getEntryCount() const { return m_entries.size(); }
    const SCustomPakFileEntry& getEntry(std::size_t index) const { return m_entries[index]; }

private:
    bool load();

    vitrel::io::IReadFile* m_file = nullptr;
    std::int32_t m_header[4] = {0, 0, 0, 0};
    char* m_names = nullptr;
    std::int32_t m_namesSize = 0;
    std::vector<SCustomPakFileEntry, vitrel::core::SAllocator<SCustomPakFileEntry, 0>> m_entries;
    bool m_ignoreCase;
    bool m_ignorePaths;
};
