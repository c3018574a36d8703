/*
 * Holds usage events in a fixed array, packed from index 0 in order of arrival, and moves them to
 * and from a save file. Game indices are translated when an event is added, so memory, file and
 * upload share the same ids and loading must not map them again. The file is the entry size, the
 * count and then the entries, as little-endian 32-bit integers. Slots from `m_count` on stay zero,
 * because the upload takes a type of 0 as the end of the log. Loading appends, so a second load
 * without `Init` between would duplicate the events.
 */
#include "game/mp/TrackingLog.h"

#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/io/SaveFile.h"
#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "game/mp/MpShellServices.h"

#include <cstring>
#include <ctime>
#include <vector>

TrackingLog* TrackingLog::Singleton = nullptr;

namespace
{

// Indexed by the value passed as `d2`: 1 gives 1973. The ids are not in ascending order, so an
// offset could not replace the table.
const int MPMAP_NAME[] = {1976, 1973, 1975, 1974};
const int MPMODE_NAME[] = {0, 2149, 1977, 2150};
// Several indices share an id (0 and 1 both give 2109), so the index cannot always be recovered
// from a logged event.
const int ITEM_NAME_IDS[] = {2109, 2109, 2110, 2110, 2111, 2111, 2093, 2093, 2094, 2094, 2095, 2095,
                             2096, 2096, 2108, 2108, 2097, 2097, 2098, 2098, 2099, 2099, 2100, 2100,
                             2101, 2102, 2103, 2104, 2105, 2106, 2107, 0,    2118, 2112, 2115, 2114,
                             2116, 2113, 2117, 2148, 2119, 2120, 2123, 2122, 2126, 2121, 2125, 2144,
                             2145, 2146, 2127, 2124, 2147, 2128, 2129, 2130, 2131, 2132, 2133, 2134,
                             2135, 2136, 2137, 2138, 2139, 2140, 2141, 2142, 2143};
static_assert(sizeof ITEM_NAME_IDS / sizeof ITEM_NAME_IDS[0] == 69, "one name per shop item");
const int ACHIEVEMENT_IDS_FIRST = 1978;
const int ACHIEVEMENT_COUNT = 38;

// The entry of `table` at `index`; an index beyond the table is outside the callers' contract and
// is kept as it came rather than read from past the table.
template <int N>
int MapThrough(const int (&table)[N], int index)
{
    // Tests the upper bound alone; a negative index must be filtered out before the call, as
    // `AddEntry` does.
    return index < N ? table[index] : index;
}

const char kFileName[] = "tracklog.dat";

std::string& TrackingServer()
{
    // Built on first use, so it does not depend on the initialisation order of other files'
    // statics.
    static std::string server = TrackingLog::DEFAULT_TRACKING_SERVER;
    return server;
}

int ReadLE(const unsigned char* bytes)
{
    // Widening to unsigned before the shift keeps a top byte of 0x80 or more from overflowing a
    // signed int. The bytes 38 00 00 00 give 56 on a host of either byte order.
    return static_cast<int>(static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
                            static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24);
}

void WriteLE(std::vector<unsigned char>& out, int value)
{
    // Shifting the unsigned value is well defined for negatives: -1 is written as FF FF FF FF and
    // `ReadLE` returns -1 again.
    const unsigned v = static_cast<unsigned>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

} // namespace

int GetCurrentDate(int* out)
{
    const int now = static_cast<int>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

TrackingLog::TrackingLog()
{
    Singleton = this;
    Init();
}

TrackingLog::~TrackingLog()
{
    // Destroying an older instance must not unregister a newer one that has replaced it.
    if (Singleton == this)
        Singleton = nullptr;
}

void TrackingLog::Init()
{
    std::memset(m_entries, 0, sizeof m_entries);
    m_count = 0;
}

void TrackingLog::AddEntry(int type, int d1, int d2, int d3, int d4, int d5, int d6, int d7, int d8, int d9,
                           int d10, int d11, int d12)
{
    if (m_count >= MAX_ENTRIES)
        return;
    int* entry = m_entries[m_count];
    entry[0] = type;
    entry[1] = GetCurrentDate(nullptr);
    const int details[12] = {d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12};
    for (int i = 0; i < 12; ++i)
    {
        int value = details[i];
        if (value >= 0)
        {
            // The case numbers follow the parameter names, while storage starts at `entry[2]`:
            // `d1` = 3 is stored as 1964 in `entry[2]`, and -1 skips the switch and stays -1.
            switch (i + 1)
            {
            case 1:
                value += 1961;
                break;
            case 2:
                value = MapThrough(MPMAP_NAME, value);
                break;
            case 3:
                value = MapThrough(MPMODE_NAME, value);
                break;
            case 5:
                value += 2015;
                break;
            case 6:
                value += 2088;
                break;
            case 7:
            case 9:
            case 10:
                value = MapThrough(ITEM_NAME_IDS, value);
                break;
            case 8:
                // Indices 0 to 37 become 1978 to 2015; 38 and above stay as they are.
                value = value < ACHIEVEMENT_COUNT ? ACHIEVEMENT_IDS_FIRST + value : value;
                break;
            default:
                break;
            }
        }
        entry[2 + i] = value;
    }
    ++m_count;
}

void TrackingLog::SetTrackingServer(const char* hostPort)
{
    TrackingServer() = hostPort ? hostPort : DEFAULT_TRACKING_SERVER;
}

const std::string& TrackingLog::GetTrackingServer()
{
    return TrackingServer();
}

void TrackingLog::LoadLog()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    vitrel::io::IFileSystem* fileSystem = MP_GetFileSystem();
    vitrel::io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(name) : nullptr;
    if (!file)
        return;
    const long size = file->getSize();
    unsigned char head[8];
    // The order of the tests matters: `head` is uninitialised until `read` has reported all four
    // bytes.
    if (size < 4 || file->read(head, 4) != 4 || ReadLE(head) != ENTRY_SIZE)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: not a log of %d-byte events; not read", kFileName,
                                  ENTRY_SIZE);
        file->drop();
        return;
    }
    // Stays 0 for a file of 4 to 7 bytes, which has room for the entry size but not for the count.
    int stored = 0;
    if (size >= 8 && file->read(head + 4, 4) == 4)
        stored = ReadLE(head + 4);
    // The count comes from the file: it is kept within the log and to the whole events present.
    const long present = size >= 8 ? (size - 8) / ENTRY_SIZE : 0;
    // A stored count of 3000 in a file of 176 bytes is first cut to 2000, then to the (176 - 8) /
    // 56 = 3 events present.
    int count = stored < 0 ? 0 : (stored > MAX_ENTRIES ? MAX_ENTRIES : stored);
    if (count > present)
        count = static_cast<int>(present);
    if (count != stored)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: %d events stored, %d read", kFileName, stored,
                                  count);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * ENTRY_SIZE);
    // With no events the read is skipped and `got` equals the empty size, so the check below
    // passes.
    const int got = bytes.empty() ? 0 : file->read(bytes.data(), static_cast<unsigned>(bytes.size()));
    file->drop();
    if (got != static_cast<int>(bytes.size()))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: could not be read whole; not read", kFileName);
        return;
    }
    // When both do not fit, the stored events take the place of the newest ones held.
    if (m_count + count > MAX_ENTRIES)
        m_count = MAX_ENTRIES - count;
    // With 1990 events held and 50 read, the cut above leaves 1950, so these go to slots 1950 to
    // 1999 and the index stays inside the array.
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* source = bytes.data() + static_cast<std::size_t>(i) * ENTRY_SIZE;
        // An event without a type would end every upload before the events after it.
        if (ReadLE(source) == 0)
        {
            vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: event %d has no type; skipped", kFileName, i);
            // `m_count` does not move, so the next event takes this slot and no gap arises.
            continue;
        }
        for (int k = 0; k < ENTRY_INTS; ++k)
            m_entries[m_count][k] = ReadLE(source + 4 * k);
        ++m_count;
    }
    // After a cut, skipped events can leave old entries above the new count; without this they
    // would still be uploaded.
    for (int i = m_count; i < MAX_ENTRIES; ++i)
        std::memset(m_entries[i], 0, sizeof m_entries[i]);
}

bool TrackingLog::SaveLog()
{
    std::vector<unsigned char> bytes;
    bytes.reserve(8 + static_cast<std::size_t>(m_count) * ENTRY_SIZE);
    // Must match the order `LoadLog` reads. Three events make 8 + 3 * 56 = 176 bytes.
    WriteLE(bytes, ENTRY_SIZE);
    WriteLE(bytes, m_count);
    for (int i = 0; i < m_count; ++i)
        for (int k = 0; k < ENTRY_INTS; ++k)
            WriteLE(bytes, m_entries[i][k]);
    char name[256];
    GetSaveFilePath(name, kFileName);
    return vitrel::io::writeSaveFile(name, bytes.data(), bytes.size());
}
