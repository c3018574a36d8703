/*
 * Loads an archive's entry table and names into memory once, then serves lookups and opens from
 * them. The constructor runs load, which checks sizes, descrambles the names, applies the case
 * rule and sorts the entries for binary search. findFile brings a query into the same form and
 * returns a position in that sorted list, which openFile turns into a read file. The entries' name
 * pointers lead into m_names, so that block must stay in place as long as the entries are used.
 * Opening moves the position of the shared m_file.
 */
#include "engine/io/CCustomPakReader.h"

#include "engine/core/vitrelString.h"
#include "engine/io/CLimitReadFile.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/CReadFile.h"
#include "engine/io/CustomPakScrambler.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <new>

using vitrel::ELL_ERROR;
using vitrel::io::IReadFile;
using vitrel::os::Printer;

namespace
{

const int kHeaderSize = 16;
const int kEntrySize = 16;

// Widens each byte to unsigned before shifting, so a high first byte is not shifted into the sign
// bit of an int. The bytes 00 00 01 20 give 288.
std::int32_t ReadBigEndian32(const unsigned char* at)
{
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
        (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]));
}

// Changes only A to Z and leaves NUL bytes alone, so load can pass the whole names block in one
// call without disturbing the ends of the names.
void LowerAscii(char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

// Both the sort in load and the binary search in findFile use this order; if they differed,
// lookups would miss entries that are present.
bool NameLess(const SCustomPakFileEntry& a, const SCustomPakFileEntry& b)
{
    // strcmp compares the bytes as unsigned values, up to the first NUL.
    return std::strcmp(a.name, b.name) < 0;
}

} // namespace

CCustomPakReader::CCustomPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : m_file(file), m_ignoreCase(ignoreCase), m_ignorePaths(ignorePaths)
{
    if (!m_file)
        return;
    m_file->grab();
    // load can fail with entries already added, so the entries are cleared before the block their
    // names point into is freed. m_file is kept, which lets the file system still find this reader
    // by its archive's name.
    if (!load())
    {
        m_entries.clear();
        delete[] m_names;
        m_names = nullptr;
        m_namesSize = 0;
    }
}

CCustomPakReader::~CCustomPakReader()
{
    delete[] m_names;
    if (m_file)
        m_file->drop();
}

bool CCustomPakReader::load()
{
    const char* archiveName = m_file->getFileName();
    const long long fileSize = m_file->getSize();

    unsigned char header[kHeaderSize];
    if (m_file->read(header, kHeaderSize) != kHeaderSize)
    {
        Printer::logf(ELL_ERROR, "Game archive %s: header cut short", archiveName);
        return false;
    }
    CMemoryStream headerStream(header, kHeaderSize, false);
    for (std::int32_t& word : m_header)
        word = headerStream.ReadInt();

    const std::int32_t count = m_header[3];
    if (count < 1)
    {
        // A count of 0 is an empty archive; a negative one is damage.
        if (count < 0)
            Printer::logf(ELL_ERROR, "Game archive %s: negative entry count %d", archiveName, count);
        return false;
    }
    // Computed in 64 bits because a damaged count could overflow 32: 268435456 entries of 16 bytes
    // make 4294967296. Checking against the file size first also keeps such a count from asking
    // for a huge table allocation.
    const long long tableEnd = kHeaderSize + static_cast<long long>(kEntrySize) * count;
    if (tableEnd > fileSize)
    {
        Printer::logf(ELL_ERROR, "Game archive %s: %d entries do not fit in %lld bytes", archiveName, count,
                      fileSize);
        return false;
    }
    // The names are read straight after the table, and the header gives only their length. With 3
    // entries the table ends at 64; header words of 100 and 64 then give 36 bytes of names, which
    // need a file of at least 100 bytes.
    const long long namesSize = static_cast<long long>(m_header[1]) - m_header[2];
    if (namesSize <= 0 || tableEnd + namesSize > fileSize)
    {
        Printer::logf(ELL_ERROR, "Game archive %s: names block of %lld bytes does not fit the archive",
                      archiveName, namesSize);
        return false;
    }

    std::vector<unsigned char, vitrel::core::SAllocator<unsigned char, 0>> table(
        static_cast<std::size_t>(kEntrySize) * static_cast<std::size_t>(count));
    if (m_file->read(table.data(), static_cast<unsigned int>(table.size())) != static_cast<int>(table.size()))
    {
        Printer::logf(ELL_ERROR, "Game archive %s: entry table cut short", archiveName);
        return false;
    }
    m_namesSize = static_cast<std::int32_t>(namesSize);
    m_names = new char[static_cast<std::size_t>(m_namesSize)];
    if (m_file->read(m_names, static_cast<unsigned int>(m_namesSize)) != m_namesSize)
    {
        Printer::logf(ELL_ERROR, "Game archive %s: names block cut short", archiveName);
        return false;
    }
    // The last name runs to the end of the block: without a final NUL it would never end.
    if (m_names[m_namesSize - 1] != 0)
    {
        Printer::logf(ELL_ERROR, "Game archive %s: names block does not end with NUL", archiveName);
        return false;
    }

    m_entries.reserve(static_cast<std::size_t>(count));
    // Starting at -1 lets the first name sit at offset 0. Offsets must then rise strictly, so 0,
    // 6, 6 is refused at the third entry; the length computation below depends on this.
    std::int32_t previousNameOffset = -1;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* at = table.data() + static_cast<std::size_t>(i) * kEntrySize;
        SCustomPakFileEntry entry;
        entry.dataOffset = ReadBigEndian32(at);
        entry.dataSize = ReadBigEndian32(at + 4);
        const std::int32_t nameOffset = ReadBigEndian32(at + 8);
        entry.flags = ReadBigEndian32(at + 12);

        // Each name needs at least its NUL before the next one begins.
        if (nameOffset <= previousNameOffset || nameOffset >= m_namesSize)
        {
            Printer::logf(ELL_ERROR, "Game archive %s: entry %d has a bad name offset %d", archiveName, i,
                          nameOffset);
            return false;
        }
        // Data offsets and sizes are checked only when the entry is opened: one damaged entry
        // leaves the others of the archive readable.
        entry.name = m_names + nameOffset;
        m_entries.push_back(entry);
        previousNameOffset = nameOffset;
    }

    // Each name is scrambled on its own; its NUL is stored plain.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        char* name = const_cast<char*>(m_entries[i].name);
        // A name ends one byte before the next one starts, so this must run while the entries are
        // still in table order, before the sort. With offsets 0 and 6 in a block of 11 bytes, the
        // names are 5 and 4 bytes long.
        const char* end = i + 1 < m_entries.size() ? m_entries[i + 1].name - 1 : m_names + m_namesSize - 1;
        DECODE_XOR32(name, static_cast<std::int32_t>(end - name), name, ScrambleSeed);
    }
    // Lowering has to come after descrambling, since it works on plain letters, and before
    // sorting, since it can change the order of the names.
    if (m_ignoreCase)
        LowerAscii(m_names, static_cast<std::size_t>(m_namesSize));
    // From here an index means a place in name order, not in the archive's table. Entries with
    // equal names end up in no defined order among themselves.
    if (m_entries.size() >= 2)
        std::sort(m_entries.begin(), m_entries.end(), NameLess);
    return true;
}

// Applies the case and path rules to a copy of the query, then searches the sorted entries. With
// both rules on, "Data/Ui/Icon.PNG" is looked up as "icon.png". Only the query loses its path;
// stored names are compared as they are.
int CCustomPakReader::findFile(const char* fileName) const
{
    if (fileName == nullptr || m_entries.empty())
        return -1;
    vitrel::core::stringc name(fileName);
    if (m_ignoreCase)
        LowerAscii(&name[0], name.size());
    if (m_ignorePaths)
    {
        const std::size_t separator = name.find_last_of("/\\");
        if (separator != vitrel::core::stringc::npos && separator != 0)
            name.erase(0, separator + 1);
    }
    // NameLess reads nothing but the name, so the other fields are fillers. The key points into
    // the local string, which must outlive the search.
    SCustomPakFileEntry key{0, 0, name.c_str(), 0};
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key, NameLess);
    if (found == m_entries.end() || std::strcmp(found->name, key.name) != 0)
        return -1;
    return static_cast<int>(found - m_entries.begin());
}

// A null means either no such entry, which is silent, or one that could not be served, which is
// logged by the overload below.
IReadFile* CCustomPakReader::openFile(const char* fileName)
{
    const int index = findFile(fileName);
    return index < 0 ? nullptr : openFile(index);
}

// Picks one of three sources by the entry's flags: a file on the disk, a descrambled copy in
// memory, or a window on the archive itself. External is tested first, so flags of 3 are treated
// as external and the content is not descrambled.
IReadFile* CCustomPakReader::openFile(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return nullptr;
    const SCustomPakFileEntry& entry = m_entries[static_cast<std::size_t>(index)];
    // Every branch below depends on this position: the path length is read from here, and the
    // windows on m_file are given a size but no offset.
    if (!m_file->seek(entry.dataOffset, false))
    {
        Printer::log("Could not seek to a game archive entry", entry.name, ELL_ERROR);
        return nullptr;
    }

    if (entry.flags & FlagExternal)
    {
        // A 16-bit little-endian length, then the path with its NUL.
        unsigned char lengthBytes[2];
        if (m_file->read(lengthBytes, 2) != 2)
        {
            Printer::log("External entry cut short", entry.name, ELL_ERROR);
            return nullptr;
        }
        // The low byte comes first here, unlike in the entry table: 0C 00 is 12. The value is
        // signed, so FF FF becomes -1 and is refused by the next check.
        const std::int16_t length = static_cast<std::int16_t>(lengthBytes[0] | (lengthBytes[1] << 8));
        if (length < 1 || static_cast<long long>(entry.dataOffset) + 2 + length > m_file->getSize())
        {
            Printer::log("External entry path length outside the archive", entry.name, ELL_ERROR);
            return nullptr;
        }
        vitrel::core::stringc path(static_cast<std::size_t>(length), '\0');
        if (m_file->read(&path[0], static_cast<unsigned int>(length)) != length || path.back() != '\0')
        {
            Printer::log("External entry path is not terminated", entry.name, ELL_ERROR);
            return nullptr;
        }
        // Cuts the string at its first NUL so that its size matches the text: "maps/a.dat" stored
        // with two NULs has length 12 and shrinks to 10.
        path.resize(std::strlen(path.c_str()));
        // Straight to the disk: an external path never reaches into other archives.
        vitrel::io::CReadFile* disk = new vitrel::io::CReadFile(path.c_str(), false);
        if (!disk->isOpen())
        {
            Printer::log("External file of a game archive entry cannot be opened", path.c_str(), ELL_ERROR);
            disk->drop();
            return nullptr;
        }
        // The window carries the entry's name, not the disk path, so callers see the name known to
        // the archive. The drop after it leaves the window to keep the disk file open.
        IReadFile* window = vitrel::io::createLimitReadFile(entry.name, disk, disk->getSize());
        disk->drop();
        return window;
    }

    if (entry.flags & FlagScrambled)
    {
        // The whole entry is read into memory before it is descrambled: one that does not lie
        // inside the archive would be served with bytes it does not hold.
        if (entry.dataSize < 0 ||
            static_cast<long long>(entry.dataOffset) + entry.dataSize > m_file->getSize())
        {
            Printer::log("Scrambled game archive entry lies outside the archive", entry.name, ELL_ERROR);
            return nullptr;
        }
        IReadFile* window = vitrel::io::createLimitReadFile(entry.name, m_file, entry.dataSize);
        const std::size_t size = static_cast<std::size_t>(entry.dataSize);
        // An empty entry still gets a one-byte buffer. The nothrow form turns a failed allocation
        // into a logged null instead of an exception.
        void* buffer = ::operator new(size == 0 ? 1 : size, std::nothrow);
        if (!buffer)
        {
            window->drop();
            Printer::log("Not enough memory for a scrambled game archive entry", entry.name, ELL_ERROR);
            return nullptr;
        }
        const int got = window->read(buffer, static_cast<unsigned int>(size));
        window->drop();
        if (got != entry.dataSize)
        {
            ::operator delete(buffer);
            Printer::log("Scrambled game archive entry cut short", entry.name, ELL_ERROR);
            return nullptr;
        }
        DECODE_XOR32(buffer, entry.dataSize, buffer, ScrambleSeed);
        // The buffer is not freed here after this call; ownership goes to the memory file with the
        // last argument.
        return vitrel::io::createMemoryReadFile(buffer, entry.dataSize, entry.name, true);
    }

    // Plain content is not copied: the window reads from the archive file itself.
    return vitrel::io::createLimitReadFile(entry.name, m_file, entry.dataSize);
}
