#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Builds game archives (".qva") that the game's archive reader serves: a big-endian header (a tag
/// word, end and start of the names block, entry count), the entry table sorted by name, the names
/// block with each name scrambled on its own and followed by a plain NUL, then the entries' data.
class CQvaPacker
{
public:
    /// The first header word; the reader does not look at it.
    static constexpr std::uint32_t HeaderTag = 0x51564131u; // "QVA1"

    /// Adds an entry whose content is stored plain (flags 0) or scrambled (flags with bit 1).
    /// Flags with bit 2 make `content` the path of an external file instead (see `addExternal`).
    void addFile(const std::string& name, const std::string& content, std::int32_t flags = 0);
    /// Adds an entry served from the file at `path` on the disk (flag 2); the path is stored, the
    /// file itself is not read.
    void addExternal(const std::string& name, const std::string& path);
    /// Adds every regular file below `folder` (recursively) under its base name, stored plain or
    /// with `flags`. The game mounts archives ignoring case and folders, so a folder part would
    /// never be found. False, with the reason in `error`, when the folder or a file cannot be read.
    bool addFolder(const std::string& folder, std::int32_t flags, std::string& error);

    /// The archive's bytes. False, with the reason in `error`, for an empty name, a name holding a
    /// NUL, two entries with one name or with names that differ only in letter case or folder (the
    /// game could find only one of them), an external path that is empty or of 32767 bytes or
    /// more, or an archive of 2 GiB or more.
    bool build(std::string& archive, std::string& error) const;
    /// Builds and writes the archive to `path`.
    bool writeFile(const std::string& path, std::string& error) const;

private:
    struct SEntry
    {
        std::string name;
        std::string content;
        std::int32_t flags;
        std::string source; // where the entry came from, for messages
    };
    std::vector<SEntry> m_entries;
};
