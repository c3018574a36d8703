/*
 * Builds and queries byte tables that replace a renderer's base technique with another, chosen by
 * a (map, group) pair. Loading lays the techniques of the registered renderers end to end, so each
 * renderer owns a slice of every table. The load state's clear assigns the slices and must run
 * before insert, which sizes tables by their total; processRule then rewrites entries and postLoad
 * packs the result into one buffer. For lookups, setCurrentTechniqueMap hands the driver one row
 * of table pointers, and mapTechnique reads through it.
 */
#include "engine/core/IDevice.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SSharedProcessArray.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IMaterialTechniqueMapsReader.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>
#include <map>
#include <new>

namespace vitrel
{
namespace video
{

/// Stores what the reader finds in the manager: the names, the renderers' slices and one remap
/// table per declared (map, group) pair, laid out into one buffer at the end.
class CMaterialRendererManager::CMaterialTechniqueMapLoadState : public IMaterialTechniqueMapsReader
{
public:
    /// One remap table, T bytes in scratch memory.
    using Table = core::SSharedProcessArray<std::uint8_t>;

    explicit CMaterialTechniqueMapLoadState(CMaterialRendererManager& manager)
        : IMaterialTechniqueMapsReader(manager), m_owner(manager)
    {
    }

    std::int32_t getIDCount(E_MAP_GROUP group) const override
    {
        return static_cast<std::int32_t>(m_owner.TechniqueMapNames[group].size());
    }

    // A new name takes the current number of names as its id, so ids run 0, 1, 2 without gaps and
    // can index the grid in postLoad. A repeated name keeps its first id.
    std::int32_t getID(E_MAP_GROUP group, const char* name) override
    {
        std::map<std::string, std::int32_t>& names = m_owner.TechniqueMapNames[group];
        return names.emplace(name ? name : "", static_cast<std::int32_t>(names.size())).first->second;
    }

    void clearIDs(E_MAP_GROUP group) override { m_owner.TechniqueMapNames[group].clear(); }

    // Slices follow registry order: renderers with 2 and 3 techniques get offsets 0 and 2, and T
    // becomes 5. Existing tables were sized for the previous T, so they are dropped as well.
    void clear() override
    {
        // The driver may hold a row pointer into the buffer, so it is detached before the buffer
        // is freed.
        if (IVideoDriver* driver = m_owner.Driver)
            driver->setCurrentTechniqueMap(nullptr, &m_owner);
        m_owner.TechniqueMapBuffer.reset();
        m_owner.TechniqueMapCount = m_owner.TechniqueGroupCount = 0;
        std::uint32_t total = 0;
        for (auto it = m_owner.Renderers.idBegin(); it != m_owner.Renderers.idEnd(); ++it)
        {
            m_owner.Renderers.getProperties(it->second.ID).TechniqueOffset = static_cast<std::int32_t>(total);
            total += m_owner.Renderers.get(it->second.ID)->getTechniqueCount();
        }
        m_owner.TechniqueMapTechniqueCount = total;
        m_tables.clear();
        m_current = nullptr;
    }

    // A pair declared twice keeps its table and the rules already applied to it. When scratch
    // memory runs out the pair gets no table, and lookups fall back to the base technique.
    void insert(const SMapGroupKey& key) override
    {
        auto found = m_tables.find(key);
        if (found == m_tables.end())
        {
            Table table(m_owner.TechniqueMapTechniqueCount);
            if (!table)
                return;
            std::memset(table.get(), 0, m_owner.TechniqueMapTechniqueCount);
            // Every technique first maps to itself, counted within its renderer: counts 2 and 3
            // give the bytes 0 1 0 1 2.
            forEachSlice(
                [&](std::uint16_t, std::int32_t offset, std::uint8_t count)
                {
                    for (std::uint8_t t = 0; t < count; ++t)
                        table[offset + t] = t;
                });
            found = m_tables.emplace(key, table).first;
        }
        if (key == SMapGroupKey{m_currentIds[EMG_MAP], m_currentIds[EMG_GROUP]})
            m_current = &found->second;
    }

    void endMapGroup(E_MAP_GROUP) override { m_current = nullptr; }

    // While a table is current, the rule changes that one alone. Otherwise it reaches each table
    // made so far whose ids match: a wildcard map with group 1 changes (0, 1) and (2, 1) but not
    // (0, 0).
    void processRule(const char* from, std::uint8_t fromIndex, const char* to, std::uint8_t toIndex) override
    {
        if (m_current)
        {
            assign(*m_current, from, fromIndex, to, toIndex);
            return;
        }
        for (auto& entry : m_tables)
        {
            const bool mapMatches = m_wildcards[EMG_MAP] || entry.first.Map == m_currentIds[EMG_MAP];
            const bool groupMatches = m_wildcards[EMG_GROUP] || entry.first.Group == m_currentIds[EMG_GROUP];
            if (mapMatches && groupMatches)
                assign(entry.second, from, fromIndex, to, toIndex);
        }
    }

    // The name pointers start on a pointer boundary after the tables. With 8-byte pointers, 2
    // maps, 3 groups, T = 10 and 2 tables, the tables span 48 to 68, the names start at 72 and the
    // size is 112. Zero filling leaves null cells for pairs without a table.
    void postLoad() override
    {
        const std::uint32_t maps = static_cast<std::uint32_t>(getIDCount(EMG_MAP));
        const std::uint32_t groups = static_cast<std::uint32_t>(getIDCount(EMG_GROUP));
        const std::size_t T = m_owner.TechniqueMapTechniqueCount;
        const std::size_t cell = sizeof(void*);
        std::size_t tablesAt = cell * maps * groups;
        std::size_t namesAt = tablesAt + T * m_tables.size();
        namesAt = (namesAt + cell - 1) / cell * cell;
        const std::size_t size = namesAt + cell * (maps + groups);
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]());
        auto* grid = reinterpret_cast<const std::uint8_t**>(buffer.get());
        std::uint8_t* table = buffer.get() + tablesAt;
        for (const auto& entry : m_tables)
        {
            std::memcpy(table, entry.second.get(), T);
            if (entry.first.Map >= 0 && entry.first.Group >= 0 &&
                static_cast<std::uint32_t>(entry.first.Map) < maps &&
                static_cast<std::uint32_t>(entry.first.Group) < groups)
                grid[entry.first.Map * groups + entry.first.Group] = table;
            table += T;
        }
        auto* names = reinterpret_cast<const char**>(buffer.get() + namesAt);
        // Map names come first, then group names, each at its id. The pointers borrow the strings
        // in TechniqueMapNames and are valid only while those entries exist.
        for (int kind = 0; kind < 2; ++kind)
            for (const auto& name : m_owner.TechniqueMapNames[kind])
                names[(kind == EMG_MAP ? 0 : maps) + name.second] = name.first.c_str();
        m_owner.TechniqueMapBuffer = std::move(buffer);
        m_owner.TechniqueMapCount = maps;
        m_owner.TechniqueGroupCount = groups;
    }

private:
    // Visits only renderers whose whole slice lies inside the tables; an offset still at -1 is
    // skipped.
    template <class Visit>
    void forEachSlice(Visit visit) const
    {
        for (auto it = m_owner.Renderers.idBegin(); it != m_owner.Renderers.idEnd(); ++it)
        {
            const std::uint16_t id = it->second.ID;
            const std::int32_t offset = m_owner.Renderers.getProperties(id).TechniqueOffset;
            const std::uint8_t count = m_owner.Renderers.get(id)->getTechniqueCount();
            // Offsets past the tables belong to renderers registered after the slices were made.
            if (offset >= 0 &&
                offset + count <= static_cast<std::int32_t>(m_owner.TechniqueMapTechniqueCount))
                visit(id, offset, count);
        }
    }

    // A fromIndex of 255 means every technique of the slice. In 0 1 0 1 2, with offset 2 and count
    // 3, the rule 1 to 0 gives 0 1 0 0 2, and 255 to 0 gives 0 1 0 0 0. An index beyond the slice
    // is ignored, or it would write into the next one.
    void assignSlice(const Table& table, std::int32_t offset, std::uint8_t count, std::uint8_t fromIndex,
                     std::uint8_t toIndex) const
    {
        if (fromIndex != 255)
        {
            if (fromIndex < count)
                table[offset + fromIndex] = toIndex;
            return;
        }
        for (std::uint8_t t = 0; t < count; ++t)
            table[offset + t] = toIndex;
    }

    // With a current renderer, the indices apply as given to its slice alone. Without one, the
    // names are resolved per renderer, since a name may have a different index in each; those
    // where getTechniqueIDs answers false stay unchanged.
    void assign(const Table& table, const char* from, std::uint8_t fromIndex, const char* to,
                std::uint8_t toIndex)
    {
        if (m_currentRenderer != 0xFFFF)
        {
            forEachSlice(
                [&](std::uint16_t id, std::int32_t offset, std::uint8_t count)
                {
                    if (id == m_currentRenderer)
                        assignSlice(table, offset, count, fromIndex, toIndex);
                });
            return;
        }
        forEachSlice(
            [&](std::uint16_t id, std::int32_t offset, std::uint8_t count)
            {
                std::uint8_t f = 255, t = 255;
                if (getTechniqueIDs(id, from, f, to, t))
                    assignSlice(table, offset, count, f, t);
            });
    }

    CMaterialRendererManager& m_owner;
    std::map<SMapGroupKey, Table> m_tables;
    const Table* m_current = nullptr;
};

bool CMaterialRendererManager::loadMaterialTechniqueMaps(io::IReadFile* file,
                                                         collada::CColladaFactory* factory)
{
    // The load state and its tables live in scratch memory, which may spill into the general heap
    // while the file is read.
    core::SScopedEnableProcessBufferHeapExcess excess;
    void* memory = core::allocProcessBuffer(static_cast<int>(sizeof(CMaterialTechniqueMapLoadState)));
    if (!memory)
        return false;
    CMaterialTechniqueMapLoadState* state = new (memory) CMaterialTechniqueMapLoadState(*this);
    const bool loaded = state->load(file, factory);
    // The object was made by placement new, so it is destroyed explicitly, before its memory is
    // released.
    state->~CMaterialTechniqueMapLoadState();
    core::releaseProcessBuffer(memory);
    return loaded;
}

// A missing driver, device, file system or path counts as a file that cannot be opened. The
// reference to the opened file is dropped here whatever the load answers.
bool CMaterialRendererManager::loadMaterialTechniqueMaps(const char* path, collada::CColladaFactory* factory)
{
    IDevice* device = Driver ? Driver->getDevice() : nullptr;
    io::IReadFile* file = device && device->getFileSystem() && path
                              ? device->getFileSystem()->createAndOpenFile(path)
                              : nullptr;
    if (!file)
        return false;
    const bool loaded = loadMaterialTechniqueMaps(file, factory);
    file->drop();
    return loaded;
}

std::int32_t CMaterialRendererManager::getNameID(const char* name, std::int32_t group) const
{
    if (!name || group < 0 || group > 1)
        return -1;
    const auto found = TechniqueMapNames[group].find(name);
    return found == TechniqueMapNames[group].end() ? -1 : found->second;
}

// The grid is stored map by map: with 3 groups, pair (2, 1) is cell 2 * 3 + 1 = 7.
const std::uint8_t* CMaterialRendererManager::getTechniqueMapTable(std::int32_t map, std::int32_t group) const
{
    if (!TechniqueMapBuffer || map < 0 || group < 0 || static_cast<std::uint32_t>(map) >= TechniqueMapCount ||
        static_cast<std::uint32_t>(group) >= TechniqueGroupCount)
        return nullptr;
    return reinterpret_cast<const std::uint8_t* const*>(
        TechniqueMapBuffer.get())[map * TechniqueGroupCount + group];
}

// The driver receives the address of the map's row, leaving only the group to index. An unknown
// map still clears the driver's current one before false is returned.
bool CMaterialRendererManager::setCurrentTechniqueMap(std::int32_t map)
{
    if (!Driver)
        return false;
    const bool known = TechniqueMapBuffer && map >= 0 && static_cast<std::uint32_t>(map) < TechniqueMapCount;
    Driver->setCurrentTechniqueMap(
        known ? reinterpret_cast<const std::uint8_t* const*>(TechniqueMapBuffer.get()) +
                    map * TechniqueGroupCount
              : nullptr,
        this);
    return known;
}

// Offset 2 and base 1 read byte 3 of the group's table. The limit checked is T rather than the
// renderer's own count, so base must be one of its techniques, or the entry may belong to another
// renderer.
std::uint8_t CMaterialRendererManager::mapTechnique(std::uint16_t renderer, std::uint8_t group,
                                                    std::uint8_t base) const
{
    const std::uint8_t* const* row = Driver ? Driver->getCurrentTechniqueMap() : nullptr;
    if (!row || !Renderers.get(renderer) || group >= TechniqueGroupCount)
        return base;
    const std::int32_t offset = Renderers.getProperties(renderer).TechniqueOffset;
    const std::uint8_t* table = row[group];
    if (offset < 0 || !table || static_cast<std::uint32_t>(offset) + base >= TechniqueMapTechniqueCount)
        return base;
    return table[offset + base];
}

} // namespace video
} // namespace vitrel
