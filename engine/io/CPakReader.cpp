/*
 * Loads a pak directory once into a list sorted by lookup name, then finds entries by binary
 * search and opens them as windows onto the archive file. The case and path flags shape the stored
 * names while loading, and findFile puts each request through matching steps before it compares.
 * If the header or the directory position is rejected, the list stays empty and every lookup
 * misses.
 */
#include "engine/io/CPakReader.h"

#include "engine/io/CLimitReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <algorithm>

namespace vitrel
{
namespace io
{

namespace
{

const int kHeaderSize = 12;
const int kEntrySize = 64;
const int kNameSize = 56;

std::int32_t Read32(const unsigned char* at)
{
    // Each byte is widened to unsigned before shifting, so a top byte of 128 or more does not
    // overflow a signed int. Such a value comes out negative, which load rejects for the directory
    // fields.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
        (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24));
}

void LowerAscii(core::stringc& text)
{
    // Touches only A to Z, whatever the locale; bytes above 127 stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Byte by byte with each byte as a signed value; a name that begins the other comes first.
bool SignedLess(const core::stringc& a, const core::stringc& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // As a signed value, byte 0xE9 is -23 and sorts before 'a' (97). The sort in load and the
        // search in findFile must share this order.
        const signed char x = static_cast<signed char>(a[i]);
        const signed char y = static_cast<signed char>(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

CPakReader::CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : m_file(file), m_ignoreCase(ignoreCase), m_ignorePaths(ignorePaths)
{
    // With no file the list stays empty, so findFile returns -1 and openFile never reaches the
    // null pointer.
    if (!m_file)
        return;
    m_file->grab();
    // Set before load, whose error message prints it.
    m_archiveName = m_file->getFileName();
    load();
}

CPakReader::~CPakReader()
{
    if (m_file)
        m_file->drop();
}

void CPakReader::load()
{
    // Reads from the file's current position, without seeking to the start first.
    if (m_file->read(m_header, kHeaderSize) != kHeaderSize || m_header[0] != 'P' || m_header[1] != 'A')
        return;
    const long long fileSize = m_file->getSize();
    const std::int32_t directoryOffset = Read32(m_header + 4);
    const std::int32_t directoryLength = Read32(m_header + 8);
    if (directoryOffset < 0 || directoryLength < 0 || directoryOffset > fileSize)
    {
        os::Printer::logf(ELL_ERROR, "Pak archive %s: directory (offset %d, length %d) outside the archive",
                          m_archiveName.c_str(), directoryOffset, directoryLength);
        return;
    }
    // A directory that reaches past the end ends at the last entry that can be read whole.
    long long count = directoryLength / kEntrySize;
    // The offset check above keeps this difference from going negative. With 1000 bytes in the
    // file and the directory at 900, 100 / 64 leaves room for 1 entry, whatever length the header
    // claims.
    count = std::min(count, (fileSize - directoryOffset) / kEntrySize);
    if (!m_file->seek(directoryOffset, false))
        return;

    m_entries.reserve(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i)
    {
        unsigned char raw[kEntrySize];
        // A short read ends the loop, but the entries gathered so far are kept and still sorted.
        if (m_file->read(raw, kEntrySize) != kEntrySize)
            break;
        SPakFileEntry entry;
        std::size_t nameLength = 0;
        // A name may fill all 56 bytes with no terminating zero, so the length bound is needed as
        // well.
        while (nameLength < static_cast<std::size_t>(kNameSize) && raw[nameLength] != 0)
            ++nameLength;
        entry.fullName.assign(reinterpret_cast<const char*>(raw), nameLength);
        entry.offset = Read32(raw + kNameSize);
        entry.length = Read32(raw + kNameSize + 4);
        // Data offsets and lengths are not checked against the archive: an entry that runs past
        // the end opens as a window that reads short.

        if (m_ignoreCase)
            LowerAscii(entry.fullName);
        // "maps/start.bsp" splits into "maps/" and "start.bsp". A name whose only slash is its
        // first character stays whole, as it does in findFile.
        const std::size_t slash = entry.fullName.rfind('/');
        if (slash == core::stringc::npos || slash == 0)
            entry.simpleName = entry.fullName;
        else
        {
            entry.path = entry.fullName.substr(0, slash + 1);
            entry.simpleName = entry.fullName.substr(slash + 1);
        }
        // When paths count, lookups compare the whole name, folders included; path stays filled
        // either way.
        if (!m_ignorePaths)
            entry.simpleName = entry.fullName;
        m_entries.push_back(std::move(entry));
    }

    // Entries with equal names land in no particular order, and findFile returns the first of
    // them.
    if (m_entries.size() >= 2)
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const SPakFileEntry& a, const SPakFileEntry& b)
                  { return SignedLess(a.simpleName, b.simpleName); });
}

int CPakReader::findFile(const char* fileName)
{
    if (fileName == nullptr || m_entries.empty())
        return -1;
    core::stringc name(fileName);
    if (m_ignoreCase)
        LowerAscii(name);
    if (m_ignorePaths)
    {
        const std::size_t separator = name.find_last_of("/\\");
        if (separator != core::stringc::npos && separator != 0)
            name.erase(0, separator + 1);
    }
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                  [](const SPakFileEntry& entry, const core::stringc& key)
                                  { return SignedLess(entry.simpleName, key); });
    // The search gives the first entry not less than the name, which may be a different one: "b"
    // among "a" and "c" lands on "c", hence the equality test.
    if (found == m_entries.end() || found->simpleName != name)
        return -1;
    // The index refers to the sorted list, as getEntry does, not to the order in the archive.
    return static_cast<int>(found - m_entries.begin());
}

IReadFile* CPakReader::openFile(const char* fileName)
{
    const int index = findFile(fileName);
    if (index < 0)
        return nullptr;
    const SPakFileEntry& entry = m_entries[static_cast<std::size_t>(index)];
    // A window made where a refused seek left the file would show another entry's bytes.
    if (!m_file->seek(entry.offset, false))
    {
        os::Printer::logf(ELL_ERROR, "Pak archive %s: entry %s starts outside the archive (offset %d)",
                          m_archiveName.c_str(), entry.fullName.c_str(), entry.offset);
        return nullptr;
    }
    // The window begins where the seek above left the archive, so nothing may move the file in
    // between.
    return createLimitReadFile(entry.simpleName.c_str(), m_file, entry.length);
}

} // namespace io
} // namespace vitrel
