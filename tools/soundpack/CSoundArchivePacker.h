#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Packs sound files into an audio archive: a zip of stored members, followed by the member
/// table ("ZET_") that the audio engine reads instead of walking the local headers.
class CSoundArchivePacker
{
public:
    /// A member named `name` (stored as given, folders included) holding `data`.
    void Add(const std::string& name, const std::vector<uint8_t>& data);
    /// A member named `name` with the content of the file at `path`; false when it cannot be read.
    bool AddFile(const std::string& name, const std::string& path);

    /// Writes the archive to `path` (replacing it); with `withTable` the member table is appended
    /// through the audio engine's archive reader and table serializer, which use the audio file
    /// system (created when it does not exist yet). False when anything could not be written.
    bool Write(const std::string& path, bool withTable = true) const;
    /// Appends the member table to the stored zip at `path` (made by this packer or another zip
    /// tool), read through the audio engine's archive reader; false when it is not a valid archive
    /// or the table cannot be written.
    static bool AppendTable(const std::string& path);

private:
    struct Member
    {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Member> m_members;
};
