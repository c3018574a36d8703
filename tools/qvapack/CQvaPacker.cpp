/*
 * Gathers named entries and packs them into one archive: a 16-byte header, a 16-byte table row per
 * entry, the scrambled names, then the data. The add methods append to m_entries; build checks
 * names and sizes over the whole set, sorts it and lays the archive out in memory, and writeFile
 * stores that result on disk. Failures come back as false with a message in `error`.
 */
#include "tools/qvapack/CQvaPacker.h"

#include "engine/io/CCustomPakReader.h"
#include "engine/io/CustomPakScrambler.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

// Overwrites four bytes in place, so `out` must already reach at + 4.
void PutBigEndian32(std::string& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<char>(value >> 24);
    out[at + 1] = static_cast<char>(value >> 16);
    out[at + 2] = static_cast<char>(value >> 8);
    out[at + 3] = static_cast<char>(value);
}

// The name under which the game looks an entry up: without folders, in lower case.
std::string FoldedName(const std::string& name)
{
    // Both kinds of slash end a folder, so "Music\Theme.OGG" folds to "theme.ogg".
    const std::size_t slash = name.find_last_of("/\\");
    std::string folded = slash == std::string::npos ? name : name.substr(slash + 1);
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 0x7F can be.
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// Stops at the first file it cannot read; entries added before that stay in the packer.
bool CQvaPacker::addFolder(const std::string& folder, std::int32_t flags, std::string& error)
{
    std::error_code failure;
    // The error_code forms report a listing failure through `failure` instead of throwing. The
    // loop ends on either a failure or the end of the tree, and the check after it tells them
    // apart.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure))
    {
        if (!it->is_regular_file())
            continue;
        std::string content;
        if (!ReadWholeFile(it->path(), content))
        {
            error = "cannot read " + it->path().string();
            return false;
        }
        // The relative path is kept for messages; only the base name is stored.
        m_entries.push_back(SEntry{it->path().filename().string(), content, flags,
                                   std::filesystem::relative(it->path(), folder).generic_string()});
    }
    if (failure)
    {
        error = "cannot list " + folder + ": " + failure.message();
        return false;
    }
    return true;
}

void CQvaPacker::addFile(const std::string& name, const std::string& content, std::int32_t flags)
{
    // The name doubles as the source, which build uses to word its message about clashing entries.
    m_entries.push_back(SEntry{name, content, flags, name});
}

void CQvaPacker::addExternal(const std::string& name, const std::string& path)
{
    // Here the content is the path itself; the file is not opened, and the flag makes build store
    // a reference.
    m_entries.push_back(SEntry{name, path, CCustomPakReader::FlagExternal, name});
}

bool CQvaPacker::build(std::string& archive, std::string& error) const
{
    std::vector<const SEntry*> sorted;
    // Pointers are sorted, which leaves m_entries in the order of adding. Equal names are refused
    // below, so the order of adding does not affect an archive that succeeds.
    for (const SEntry& entry : m_entries)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(),
              [](const SEntry* a, const SEntry* b) { return a->name < b->name; });

    std::map<std::string, const SEntry*> byFoldedName;
    std::size_t namesSize = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i)
    {
        const SEntry& entry = *sorted[i];
        if (entry.name.empty() || entry.name.find('\0') != std::string::npos)
        {
            error = "entry name is empty or holds a NUL byte";
            return false;
        }
        // emplace keeps the entry already there and returns it, which gives the messages below
        // both sides of the clash.
        const auto folded = byFoldedName.emplace(FoldedName(entry.name), &entry);
        // The same source means the same thing was added twice, such as one folder packed two
        // times; "x/a.ogg" and "y/a.ogg" have different sources and get the longer message.
        if (!folded.second && folded.first->second->source == entry.source)
        {
            error = "two entries named " + entry.name;
            return false;
        }
        if (!folded.second)
        {
            error = "entries " + folded.first->second->source + " and " + entry.source +
                    " differ only in letter case or folder; the game finds entries by base name "
                    "without regard to case, so only one of them could be read";
            return false;
        }
        // The stored length counts the NUL and may not exceed 32767, so the path itself can have
        // 32766 bytes.
        if ((entry.flags & CCustomPakReader::FlagExternal) &&
            (entry.content.empty() || entry.content.find('\0') != std::string::npos ||
             entry.content.size() + 1 > 32767))
        {
            error = "external path of " + entry.name + " is empty, holds a NUL or is too long";
            return false;
        }
        namesSize += entry.name.size() + 1;
    }

    const std::size_t count = sorted.size();
    // Three entries put the names at 16 + 16 × 3 = 64.
    const std::size_t namesStart = 16 + 16 * count;
    std::size_t dataStart = namesStart + namesSize;
    std::size_t total = dataStart;
    // Must agree with the data built below: an external path "a.ogg" takes 2 + 5 + 1 = 8 bytes.
    for (const SEntry* entry : sorted)
        total += (entry->flags & CCustomPakReader::FlagExternal) ? 2 + entry->content.size() + 1
                                                                 : entry->content.size();
    // Checked before the archive is allocated; it also keeps offsets and sizes within the 32-bit
    // fields and the signed lengths used for scrambling.
    if (total > static_cast<std::size_t>(INT_MAX))
    {
        error = "archive would reach 2 GiB";
        return false;
    }

    // The zero fill supplies the NUL after each name, as the loop below replaces the name bytes
    // alone.
    archive.assign(dataStart, '\0');
    PutBigEndian32(archive, 0, HeaderTag);
    PutBigEndian32(archive, 4, static_cast<std::uint32_t>(namesStart + namesSize));
    PutBigEndian32(archive, 8, static_cast<std::uint32_t>(namesStart));
    PutBigEndian32(archive, 12, static_cast<std::uint32_t>(count));

    std::size_t nameOffset = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const SEntry& entry = *sorted[i];
        std::string data;
        if (entry.flags & CCustomPakReader::FlagExternal)
        {
            // A 16-bit little-endian length that counts the path's NUL, then the path and its NUL.
            const std::size_t length = entry.content.size() + 1;
            data.push_back(static_cast<char>(length & 0xFF));
            data.push_back(static_cast<char>(length >> 8));
            data += entry.content;
            data.push_back('\0');
        }
        else
        {
            data = entry.content;
            // Scrambled in place, which leaves the size unchanged. External entries take the other
            // branch and stay plain even with this flag set.
            if (entry.flags & CCustomPakReader::FlagScrambled)
                ENCODE_XOR32(&data[0], static_cast<std::int32_t>(data.size()), &data[0],
                             CCustomPakReader::ScrambleSeed);
        }

        const std::size_t tableAt = 16 + 16 * i;
        // The current end of the archive is where this entry's data will go, so the row has to be
        // written before the data is appended.
        PutBigEndian32(archive, tableAt, static_cast<std::uint32_t>(archive.size()));
        PutBigEndian32(archive, tableAt + 4, static_cast<std::uint32_t>(data.size()));
        // Relative to the start of the names, unlike the data offset, which counts from the start
        // of the archive.
        PutBigEndian32(archive, tableAt + 8, static_cast<std::uint32_t>(nameOffset));
        PutBigEndian32(archive, tableAt + 12, static_cast<std::uint32_t>(entry.flags));

        std::string name = entry.name;
        ENCODE_XOR32(&name[0], static_cast<std::int32_t>(name.size()), &name[0],
                     CCustomPakReader::ScrambleSeed);
        // Replaces as many bytes as it inserts, so nothing behind the names moves.
        archive.replace(namesStart + nameOffset, name.size(), name);
        // Steps over the NUL: after "a.ogg" at 0 the next name starts at 6.
        nameOffset += name.size() + 1;
        archive += data;
    }
    return true;
}

bool CQvaPacker::writeFile(const std::string& path, std::string& error) const
{
    std::string archive;
    // Building first means that a refused set of entries leaves an existing file at `path`
    // untouched.
    if (!build(archive, error))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    // Closed even after a short write. Buffered bytes may reach the disk only here, so a full disk
    // can show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        error = "cannot write " + path;
        // Removes the partial file, so that it cannot be taken for a finished archive.
        std::remove(path.c_str());
        return false;
    }
    return true;
}
