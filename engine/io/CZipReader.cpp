/*
 * Lists the members of a zip archive by walking its local headers from front to back, and opens
 * them by name or by index. The constructor builds the entry list and sorts it by key; findFile
 * runs a binary search on it, so names are folded there under the same options as the keys. Stored
 * members are served as windows onto the archive, while deflated ones are inflated whole into
 * memory. With pooling on, windows take their handles from the archive file and a list of clones,
 * chosen by the count of open windows, and each reports back through releasePoolSlot when
 * destroyed.
 */
#include "engine/io/CZipReader.h"

#include "engine/io/CLimitReadFile.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CZipPoolReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <map>
#include <new>

namespace vitrel
{
namespace io
{

namespace
{

// Signatures are written as Read32 returns them: the bytes 50 4B 03 04 in the file read as
// 0x04034B50.
const std::uint32_t kLocalHeaderSignature = 0x04034B50u;
const std::uint32_t kCentralHeaderSignature = 0x02014B50u;
const std::uint32_t kEndRecordSignature = 0x06054B50u;
const std::uint32_t kDataDescriptorSignature = 0x08074B50u;
const int kLocalHeaderSize = 30;
const int kCentralHeaderSize = 46;
const int kEndRecordSize = 22;
// Names are read into a buffer of this size, with room for a terminating NUL.
const std::uint32_t kNameBufferSize = 1024;
// Deflate cannot expand data by more than about 1032 to 1: a larger stated size is damage.
const std::uint64_t kMaxDeflateRatio = 1032;
const std::uint16_t kFlagDataDescriptor = 8;

std::uint16_t Read16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// shifted by 24 would not fit. Building the value from bytes also works at unaligned addresses and
// on either byte order.
std::uint32_t Read32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Picks each field from its fixed offset in the file rather than copying the bytes over the
// struct, so padding in SZIPFileHeader does not matter. The caller must supply all
// kLocalHeaderSize bytes.
SZIPFileHeader ParseLocalHeader(const unsigned char* raw)
{
    SZIPFileHeader header;
    header.signature = Read32(raw);
    header.versionToExtract = Read16(raw + 4);
    header.generalBitFlag = Read16(raw + 6);
    header.compressionMethod = static_cast<std::int16_t>(Read16(raw + 8));
    header.lastModFileTime = Read16(raw + 10);
    header.lastModFileDate = Read16(raw + 12);
    header.crc32 = Read32(raw + 14);
    header.compressedSize = Read32(raw + 18);
    header.uncompressedSize = Read32(raw + 22);
    header.fileNameLength = Read16(raw + 26);
    header.extraFieldLength = Read16(raw + 28);
    return header;
}

// Changes only A to Z, in place. Bytes of non-ASCII names pass through untouched and the result
// does not depend on the locale, so keys and searched names fold alike.
void LowerAscii(core::stringc& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// The three values that buildDirectory copies over a local header whose member uses a data
// descriptor.
struct SCentralSizes
{
    std::uint32_t crc32;
    std::uint32_t compressedSize;
    std::uint32_t uncompressedSize;
};

using CentralDirectory = std::map<std::uint32_t, SCentralSizes>;

// Reads the central directory (found through the end record near the end of the file) into a map
// from local-header offset to the member's sizes. Empty when there is none or it is damaged.
CentralDirectory ReadCentralDirectory(IReadFile* file)
{
    CentralDirectory directory;
    const long fileSize = file->getSize();
    if (fileSize < kEndRecordSize)
        return directory;
    // The end record is followed by a comment of at most 65535 bytes.
    const long tailSize = std::min<long>(fileSize, kEndRecordSize + 65535);
    std::vector<unsigned char, core::SAllocator<unsigned char, 0>> tail(static_cast<std::size_t>(tailSize));
    if (!file->seek(fileSize - tailSize, false) ||
        file->read(tail.data(), static_cast<unsigned int>(tailSize)) != tailSize)
        return directory;
    long end = -1;
    // The search runs backwards from the last place where a whole end record still fits, so the
    // reads at 12 and 16 bytes past a match stay inside the tail.
    for (long at = tailSize - kEndRecordSize; at >= 0; --at)
        if (Read32(&tail[static_cast<std::size_t>(at)]) == kEndRecordSignature)
        {
            end = at;
            break;
        }
    if (end < 0)
        return directory;
    const std::uint32_t size = Read32(&tail[static_cast<std::size_t>(end) + 12]);
    const std::uint32_t offset = Read32(&tail[static_cast<std::size_t>(end) + 16]);
    // The sum is made in 64 bits, since two 32-bit values could wrap around and pass the test. It
    // also bounds the allocation below by the size of the file.
    if (static_cast<long long>(offset) + size > fileSize)
        return directory;
    std::vector<unsigned char, core::SAllocator<unsigned char, 0>> records(size);
    if (!file->seek(static_cast<long>(offset), false) ||
        file->read(records.data(), size) != static_cast<int>(size))
        return directory;
    std::size_t at = 0;
    // Each step passes the fixed part and the three variable fields: a 9-byte name with no extra
    // field or comment moves on by 46 + 9 = 55 bytes. The walk ends at the first record that is
    // cut short or has another signature, and those read before it stay in the map.
    while (at + kCentralHeaderSize <= records.size() && Read32(&records[at]) == kCentralHeaderSignature)
    {
        const unsigned char* record = &records[at];
        directory[Read32(record + 42)] =
            SCentralSizes{Read32(record + 16), Read32(record + 20), Read32(record + 24)};
        at += kCentralHeaderSize + static_cast<std::size_t>(Read16(record + 28)) + Read16(record + 30) +
              Read16(record + 32);
    }
    return directory;
}

} // namespace

// The options must be set before buildDirectory runs, because deriveKey reads them for every key
// it makes. With a null file the reader stays empty, and lookups and opens fail quietly.
CZipReader::CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, unsigned int poolSetting)
    : m_file(file)
{
    if (ignoreCase)
        m_options |= OPTION_IGNORE_CASE;
    if (ignorePaths)
        m_options |= OPTION_IGNORE_PATHS;
    if (poolSetting != 0)
        m_options |= OPTION_POOLED;
    if (!m_file)
        return;
    m_file->grab();
    m_archiveName = m_file->getFileName();
    buildDirectory(poolSetting);
}

// Sets the options only: no archive is attached and no directory is read.
CZipReader::CZipReader(bool ignoreCase, bool ignorePaths)
{
    if (ignoreCase)
        m_options |= OPTION_IGNORE_CASE;
    if (ignorePaths)
        m_options |= OPTION_IGNORE_PATHS;
}

CZipReader::~CZipReader()
{
    for (IReadFile* handle : m_pool)
        handle->drop();
    if (m_file)
        m_file->drop();
}

// Starts at the file's current position, so the file must stand at the first local header. The
// loop ends at the first header with another signature, normally the start of the central
// directory, or at damage. Members collected before a damaged one are still sorted and remain
// usable.
void CZipReader::buildDirectory(unsigned int poolSetting)
{
    const long long fileSize = m_file->getSize();
    CentralDirectory central;
    bool centralRead = false;
    char name[kNameBufferSize];

    for (;;)
    {
        const long long headerPosition = m_file->getPos();
        // Zeroed first, so a short read at the end leaves no signature.
        unsigned char raw[kLocalHeaderSize] = {};
        m_file->read(raw, kLocalHeaderSize);
        SZipFileEntry entry;
        entry.header = ParseLocalHeader(raw);
        if (entry.header.signature != kLocalHeaderSignature)
            break;

        const std::uint32_t nameLength = entry.header.fileNameLength;
        const std::uint32_t extraLength = entry.header.extraFieldLength;
        // Positions are kept in 64 bits so that adding lengths taken from the file cannot wrap
        // before they are compared with its size.
        const long long dataPosition = headerPosition + kLocalHeaderSize + nameLength + extraLength;
        if (dataPosition > fileSize)
        {
            os::Printer::logf(ELL_ERROR, "Zip archive %s: member at %lld runs past the end",
                              m_archiveName.c_str(), headerPosition);
            break;
        }

        bool keep = true;
        if (nameLength >= kNameBufferSize)
        {
            os::Printer::logf(ELL_ERROR, "Zip archive %s: member at %lld has a name of %u bytes; skipped",
                              m_archiveName.c_str(), headerPosition, nameLength);
            keep = false;
        }
        else
        {
            // The name directly follows the header just read. The extra field is never read; the
            // absolute seek further down passes over it.
            if (m_file->read(name, nameLength) != static_cast<int>(nameLength))
                break;
            name[nameLength] = 0;
            entry.storedName = name;
        }

        if (entry.header.generalBitFlag & kFlagDataDescriptor)
        {
            // The sizes follow the data; the central directory has them.
            if (!centralRead)
            {
                // This moves the file position, which does no harm here: the name has already been
                // read and the next access seeks to an absolute position. The directory is loaded
                // at most once, and only for archives that need it.
                central = ReadCentralDirectory(m_file);
                centralRead = true;
            }
            auto found = central.find(static_cast<std::uint32_t>(headerPosition));
            if (found == central.end())
            {
                os::Printer::logf(ELL_ERROR, "Zip archive %s: no sizes for the member at %lld",
                                  m_archiveName.c_str(), headerPosition);
                break;
            }
            entry.header.crc32 = found->second.crc32;
            entry.header.compressedSize = found->second.compressedSize;
            entry.header.uncompressedSize = found->second.uncompressedSize;
        }

        long long next = dataPosition + entry.header.compressedSize;
        // The entry stores its data position in 32 signed bits, so a member starting beyond
        // INT_MAX cannot be represented and ends the scan.
        if (next > fileSize || dataPosition > INT_MAX)
        {
            os::Printer::logf(ELL_ERROR, "Zip archive %s: member at %lld runs past the end",
                              m_archiveName.c_str(), headerPosition);
            break;
        }
        if (entry.header.generalBitFlag & kFlagDataDescriptor)
        {
            // CRC and both sizes, optionally preceded by their own signature.
            unsigned char descriptor[4] = {};
            if (!m_file->seek(static_cast<long>(next), false))
                break;
            m_file->read(descriptor, 4);
            // With data at 50 and 100 compressed bytes, next is 150; a descriptor with its
            // signature moves it to 166, one without to 162.
            next += Read32(descriptor) == kDataDescriptorSignature ? 16 : 12;
            if (next > fileSize)
                break;
        }
        if (!m_file->seek(static_cast<long>(next), false))
            break;
        // An overlong name is dropped only here, after the seek, so the scan goes on at the
        // following member.
        if (!keep)
            continue;
        entry.dataPosition = static_cast<std::int32_t>(dataPosition);
        if (nameLength != 0)
            deriveKey(entry);
        m_entries.push_back(std::move(entry));
    }

    // findFile needs this order for its binary search. Indexes refer to the sorted list, not to
    // the order in the archive. Members with equal keys end up side by side in no fixed order.
    if (m_entries.size() >= 2)
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const SZipFileEntry& a, const SZipFileEntry& b) { return a.key < b.key; });
    // The archive's own handle serves the first window, so one clone fewer is needed. The number
    // only reserves room; openStored may grow the pool past it.
    if (poolSetting >= 2)
        m_pool.reserve(poolSetting - 1);
}

// Folds case in the stored name itself, then cuts the path from the key alone. With both options,
// Data/Maps/A.txt is stored as data/maps/a.txt under the key a.txt. A name whose only slash is its
// first character keeps it.
void CZipReader::deriveKey(SZipFileEntry& entry) const
{
    if (m_options & OPTION_IGNORE_CASE)
        LowerAscii(entry.storedName);
    entry.key = entry.storedName;
    if (m_options & OPTION_IGNORE_PATHS)
    {
        const std::size_t slash = entry.storedName.rfind('/');
        if (slash != core::stringc::npos && slash != 0)
            entry.key = entry.storedName.substr(slash + 1);
    }
}

// Returns a position in the sorted list, or -1 for a null name, an empty list or no match. Among
// equal keys it gives the first in sorted order.
int CZipReader::findFile(const char* name)
{
    if (name == nullptr || m_entries.empty())
        return -1;
    core::stringc wanted(name);
    if (m_options & OPTION_IGNORE_CASE)
        LowerAscii(wanted);
    if (m_options & OPTION_IGNORE_PATHS)
    {
        // A searched name may use either slash, so Maps\A.txt and Maps/A.txt both shorten to
        // A.txt.
        const std::size_t separator = wanted.find_last_of("/\\");
        if (separator != core::stringc::npos && separator != 0)
            wanted.erase(0, separator + 1);
    }
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), wanted,
                                  [](const SZipFileEntry& entry, const core::stringc& key)
                                  { return entry.key < key; });
    // lower_bound gives the first key not less than the wanted one, which may be a different name,
    // hence the second test.
    if (found == m_entries.end() || found->key != wanted)
        return -1;
    return static_cast<int>(found - m_entries.begin());
}

IReadFile* CZipReader::openFile(const char* name)
{
    const int index = findFile(name);
    return index < 0 ? nullptr : openFile(index);
}

// Only methods 0 (stored) and 8 (deflate) can be opened; others are logged and give null.
IReadFile* CZipReader::openFile(int index)
{
    if (!m_file || index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return nullptr;
    const SZipFileEntry& entry = m_entries[static_cast<std::size_t>(index)];
    switch (entry.header.compressionMethod)
    {
    case 0:
        return openStored(entry);
    case 8:
        return openDeflated(entry);
    default:
        os::Printer::log("file has unsupported compression method.", entry.key.c_str(), ELL_ERROR);
        return nullptr;
    }
}

IReadFile* CZipReader::openStored(const SZipFileEntry& entry)
{
    const char* fullPath = (m_options & OPTION_KEY_AS_FULL_PATH) ? entry.key.c_str() : nullptr;
    const long size = static_cast<long>(entry.header.uncompressedSize);
    // A stored member is a window onto the archive: it cannot hold more than the bytes after its
    // header, and callers size their buffers by what the window reports.
    const long long available = static_cast<long long>(m_file->getSize()) - entry.dataPosition;
    if (static_cast<long long>(entry.header.uncompressedSize) > available)
    {
        os::Printer::logf(ELL_ERROR, "Zip archive %s: stored member %s claims %u bytes, %lld follow it",
                          m_archiveName.c_str(), entry.key.c_str(), entry.header.uncompressedSize,
                          available < 0 ? 0LL : available);
        return nullptr;
    }
    if (!(m_options & OPTION_POOLED))
    {
        // The window begins where the handle stands, so the seek has to come before it is created.
        if (!m_file->seek(entry.dataPosition, false))
            return nullptr;
        return new CLimitReadFile(m_file, size, entry.key.c_str(), fullPath, true);
    }

    // The number of open windows picks the handle: with none open it is the archive file itself,
    // with two open it is m_pool[1], and clones are added until that index exists. Clones made
    // before a failure stay in the pool for later opens.
    const std::uint32_t k = m_openPooledFiles;
    IReadFile* handle = m_file;
    if (k != 0)
    {
        while (m_pool.size() < k)
        {
            IReadFile* clone = m_file->clone(false);
            if (!clone)
            {
                os::Printer::log("Could not open another read handle on the archive", entry.key.c_str(),
                                 ELL_ERROR);
                return nullptr;
            }
            m_pool.push_back(clone);
        }
        handle = m_pool[k - 1];
    }
    if (!handle->seek(entry.dataPosition, false))
        return nullptr;
    // Counted only once the seek has succeeded, so a failed open takes no slot.
    ++m_openPooledFiles;
    return new CZipPoolReadFile(this, static_cast<std::int32_t>(k), handle, size, entry.key.c_str(),
                                fullPath);
}

IReadFile* CZipReader::openDeflated(const SZipFileEntry& entry)
{
    const std::uint32_t compressedSize = entry.header.compressedSize;
    const std::uint32_t uncompressedSize = entry.header.uncompressedSize;
    // Checked before allocating, so a damaged size cannot ask for a huge buffer. Ten compressed
    // bytes allow at most 10 * 1032 + 64 = 10384. The product is made in 64 bits because it can
    // exceed 32.
    if (uncompressedSize > static_cast<std::uint32_t>(INT_MAX) ||
        uncompressedSize > static_cast<std::uint64_t>(compressedSize) * kMaxDeflateRatio + 64)
    {
        os::Printer::log("Stated uncompressed size is impossible", entry.key.c_str(), ELL_ERROR);
        return nullptr;
    }
    void* output = ::operator new(uncompressedSize == 0 ? 1 : uncompressedSize, std::nothrow);
    void* input = ::operator new(compressedSize == 0 ? 1 : compressedSize, std::nothrow);
    if (!output || !input)
    {
        ::operator delete(output);
        ::operator delete(input);
        os::Printer::log("Not enough memory for decompressing", entry.key.c_str(), ELL_ERROR);
        return nullptr;
    }
    // From here on, every failing path deletes both buffers before returning null.
    if (!m_file->seek(entry.dataPosition, false) ||
        m_file->read(input, compressedSize) != static_cast<int>(compressedSize))
    {
        ::operator delete(input);
        ::operator delete(output);
        os::Printer::log("Error decompressing", entry.key.c_str(), ELL_ERROR);
        return nullptr;
    }

    z_stream stream = {};
    stream.next_in = static_cast<Bytef*>(input);
    stream.avail_in = compressedSize;
    stream.next_out = static_cast<Bytef*>(output);
    stream.avail_out = uncompressedSize;
    // Raw deflate: zip members carry no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    {
        ::operator delete(input);
        os::Printer::log("Error decompressing", entry.key.c_str(), ELL_ERROR);
        ::operator delete(output);
        return nullptr;
    }
    // All the input and the whole output buffer are in place, so one call with Z_FINISH does the
    // job and anything but Z_STREAM_END is a failure.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    ::operator delete(input);
    // Anything short of the whole stated size would hand out zeros as data.
    if (result != Z_STREAM_END || produced != uncompressedSize)
    {
        ::operator delete(output);
        os::Printer::log("Error decompressing", entry.key.c_str(), ELL_ERROR);
        return nullptr;
    }
    // On success only the input has been deleted; the output buffer passes on to the memory file,
    // which carries the stored name with its path rather than the key.
    return createMemoryReadFile(output, static_cast<long>(uncompressedSize), entry.storedName.c_str(), true);
}

void CZipReader::releasePoolSlot(std::int32_t slot)
{
    // After releaseUnusedPoolHandles a late-released slot may lie beyond the pool: leave it alone.
    if (slot != 0)
    {
        if (static_cast<std::size_t>(slot - 1) < m_pool.size())
            std::swap(m_pool[static_cast<std::size_t>(slot - 1)], m_pool.back());
    }
    else if (!m_pool.empty())
        std::swap(m_file, m_pool.back());
    if (m_openPooledFiles > 0)
        --m_openPooledFiles;
}

// Trims the pool to one handle fewer than the open windows, as the archive file counts as the
// first. With 3 open and 5 pooled, it drops the last 3, keeps 2 and returns 3. With fewer than two
// windows open it does nothing.
int CZipReader::releaseUnusedPoolHandles()
{
    const std::uint32_t k = m_openPooledFiles;
    if (k < 2 || m_pool.size() < k)
        return 0;
    int released = 0;
    for (std::size_t i = k - 1; i < m_pool.size(); ++i, ++released)
        m_pool[i]->drop();
    m_pool.resize(k - 1);
    return released;
}

// Tests only the first four bytes, so an archive that does not begin with a local header is
// refused. The file's position is put back whether or not the read worked, and a null file gives
// false.
bool CZipReader::isValid(IReadFile* file)
{
    if (!file)
        return false;
    const long position = file->getPos();
    unsigned char signature[4] = {};
    bool read = file->seek(0, false) && file->read(signature, 4) == 4;
    file->seek(position, false);
    return read && Read32(signature) == kLocalHeaderSignature;
}

} // namespace io
} // namespace vitrel
