// The level's potentially-visible-set data: the ".pvs" file beside the level file and the cell the
// active camera stands in.
#include "game/level/CLevel.h"

#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "game/level/ILevelPresentation.h"

#include <algorithm>
#include <cstring>

using vitrel::core::vector3d;
using vitrel::os::Printer;

namespace
{

/// Header: origin and three steps (12 floats), three cell counts, the key-map entry count.
constexpr std::uint64_t kHeaderBytes = 64;
// Three 32-bit words: the value first, then the two words that PackLOMAP joins into the map key.
constexpr std::uint64_t kKeyEntryBytes = 12;
/// Two unused words and the listed-cell count after the key map.
constexpr std::uint64_t kMiddleBytes = 12;
/// A listed cell: its id (4 bytes) and its entry (8 bytes).
constexpr std::uint64_t kCellBytes = 12;

/// Reads raw values in the file's little-endian order.
class CPvsReader
{
public:
    // Keeps a reference to the bytes, not a copy, so the vector must outlive the reader and keep
    // its size while it is in use.
    CPvsReader(const std::vector<unsigned char>& data, std::size_t pos) : m_data(data), m_pos(pos) {}

    // Nothing here checks the end of the data. The caller has to prove that the bytes exist before
    // it reads, which is why LoadPVS compares each count with the file size first.
    std::uint32_t U32()
    {
        const unsigned char* p = m_data.data() + m_pos;
        m_pos += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    float F32()
    {
        // The bits are copied with memcpy because reading an integer through a float pointer would
        // break the aliasing rules.
        const std::uint32_t bits = U32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    vector3d<float> Vec()
    {
        // Three separate statements fix the reading order; as arguments of one constructor call
        // the three reads could run in any order and swap the axes.
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return vector3d<float>(x, y, z);
    }
    void Skip(std::size_t bytes) { m_pos += bytes; }

private:
    const std::vector<unsigned char>& m_data;
    std::size_t m_pos;
};

} // namespace

// Reads the whole file into memory, checks it there and only then fills the members. On the main
// menu it returns before touching anything; later failures leave m_hasPVS false, which turns
// UpdatePVS and updateCell into no-ops.
bool CLevel::LoadPVS()
{
    if (m_bMainMenu)
        return false;
    std::string name = m_fileName;
    // Only the part from the last dot on is replaced, so "a.b.lvl" becomes "a.b.pvs"; a name
    // without a dot just gets the suffix.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".pvs";

    vitrel::io::IFileSystem* fileSystem = LoadingFileSystem();
    vitrel::io::IReadFile* file =
        fileSystem != nullptr ? fileSystem->createAndOpenFile(name.c_str()) : nullptr;
    if (file == nullptr)
    {
        m_hasPVS = false;
        return false;
    }
    const long size = file->getSize();
    std::vector<unsigned char> data;
    // The upper limit keeps the later cast to unsigned int exact. An empty file counts as read
    // here and is turned down by the header check below.
    bool readAll = size >= 0 && size <= 0x7FFFFFFF;
    if (readAll)
    {
        data.resize(static_cast<std::size_t>(size));
        readAll = size == 0 || file->read(data.data(), static_cast<unsigned int>(size)) == size;
    }
    // The bytes are in memory now, so the file is released before the checks and none of their
    // early returns has to do it.
    file->drop();

    // Every count is checked against the bytes that follow it before anything is read or sized,
    // and the grid must be usable, so that a damaged file leaves the level without PVS rather than
    // with lists read past their ends.
    m_hasPVS = false;
    // The sums are done in 64 bits: even the largest 32-bit count times 12 cannot wrap and slip
    // past a size check.
    const std::uint64_t bytes = data.size();
    if (!readAll || bytes < kHeaderBytes)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: cut off in its header; no visibility sets", name.c_str());
        return false;
    }
    CPvsReader header(data, 0);
    const vector3d<float> origin = header.Vec();
    const vector3d<float> stepX = header.Vec();
    const vector3d<float> stepY = header.Vec();
    const vector3d<float> stepZ = header.Vec();
    const std::uint32_t countX = header.U32();
    const std::uint32_t countY = header.U32();
    const std::uint32_t countZ = header.U32();
    const std::uint32_t keyCount = header.U32();
    const CPVSCellSpace space(origin, stepX, stepY, stepZ, countX, countY, countZ);
    if (!space.hasValidSteps())
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: cell sizes not finite and positive; no visibility sets",
                      name.c_str());
        return false;
    }
    // With 10 keys the map ends at 64 + 120 = 184, where the middle words begin.
    const std::uint64_t middle = kHeaderBytes + kKeyEntryBytes * keyCount;
    if (middle + kMiddleBytes > bytes)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: %u key entries do not fit the file; no visibility sets",
                      name.c_str(), keyCount);
        return false;
    }
    // Skips the two unused words. With 10 keys the cell count is read at 192 and the ids start at
    // 196.
    CPvsReader cells(data, static_cast<std::size_t>(middle + 8));
    const std::uint32_t cellCount = cells.U32();
    if (middle + kMiddleBytes + kCellBytes * cellCount > bytes)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: %u listed cells do not fit the file; no visibility sets",
                      name.c_str(), cellCount);
        return false;
    }
    // Sized only after the check above, so a wild count cannot ask for a huge allocation.
    std::vector<std::uint32_t> ids(cellCount);
    for (std::uint32_t i = 0; i < cellCount; ++i)
    {
        // All ids are stored in one run before all entries, so after this loop the reader stands
        // on the first entry. Equal neighbours are accepted.
        ids[i] = cells.U32();
        // The binary search of the camera's cell needs the ids in order.
        if (i > 0 && ids[i] < ids[i - 1])
        {
            Printer::logf(vitrel::ELL_ERROR, "%s: cell ids not ascending at %u; no visibility sets",
                          name.c_str(), i);
            return false;
        }
    }

    // From here on nothing is refused, so the members change only for a file that passed every
    // check.
    m_hasPVS = true;
    m_pvsCellSpace = space;
    m_pvsKeyMap.clear();
    CPvsReader keys(data, static_cast<std::size_t>(kHeaderBytes));
    for (std::uint32_t i = 0; i < keyCount; ++i)
    {
        const std::uint32_t value = keys.U32();
        const std::uint32_t low = keys.U32();
        const std::uint32_t high = keys.U32();
        // When a key occurs twice the later value wins, and the map then holds fewer entries than
        // keyCount.
        m_pvsKeyMap[PackLOMAP(low, high)] = value;
    }
    m_pvsCellIds = std::move(ids);
    // The choice depends on the number of distinct keys, not on keyCount: 31 keys use the first
    // list, 32 the second.
    std::vector<std::uint32_t>& values = m_pvsCellValues[m_pvsKeyMap.size() > 31 ? 1 : 0];
    values.resize(cellCount);
    for (std::uint32_t i = 0; i < cellCount; ++i)
    {
        // Only the first 4 bytes of each 8-byte entry are kept; the skip brings the reader to the
        // next entry.
        values[i] = cells.U32();
        cells.Skip(4);
    }
    // Forgets the cell found with earlier data, so that an equal cell number does not keep
    // updateCell from searching the new lists.
    m_pvsCurrentCell = -1;
    m_pvsCurrentEntry = -1;
    return true;
}

void CLevel::UnloadPVS()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() on a vector would
    // keep its capacity.
    std::map<std::uint64_t, std::uint32_t>().swap(m_pvsKeyMap);
    std::vector<std::uint32_t>().swap(m_pvsCellIds);
    std::vector<std::uint32_t>().swap(m_pvsCellValues[0]);
    std::vector<std::uint32_t>().swap(m_pvsCellValues[1]);
}

void CLevel::UpdatePVS()
{
    if (!m_hasPVS)
        return;
    // Without a presentation or an active camera the last cell and entry stay in force.
    ILevelPresentation* presentation = ILevelPresentation::Get();
    vitrel::core::CMatrix4<float> projectionView;
    vector3d<float> position;
    if (presentation != nullptr && presentation->GetActiveCamera(projectionView, position))
        updateCell(position);
}

void CLevel::updateCell(const vector3d<float>& point)
{
    if (!m_hasPVS)
        return;
    const std::uint32_t cell = m_pvsCellSpace.getCellForPosition(point);
    // The search runs only when the camera has moved to another cell.
    if (static_cast<std::int32_t>(cell) == m_pvsCurrentCell)
        return;
    m_pvsCurrentCell = static_cast<std::int32_t>(cell);
    // Ids and values share their index. With ids 3, 7, 9, cell 7 gives entry 1, while the unlisted
    // cell 8 gives 3, one past the last value; code that uses the entry must test for that before
    // indexing.
    const auto found = std::lower_bound(m_pvsCellIds.begin(), m_pvsCellIds.end(), cell);
    if (found != m_pvsCellIds.end() && *found == cell)
        m_pvsCurrentEntry = static_cast<std::int32_t>(found - m_pvsCellIds.begin());
    else
        m_pvsCurrentEntry = static_cast<std::int32_t>(PVSCellValues().size());
}
