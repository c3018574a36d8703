// The object template library: reading "gol.bin", damaged libraries, and building objects from
// templates and per-instance level data.

#include "game/objects/CGameObjectManager.h"

#include "ObjectFakes.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CComponentEnemySpawnPoint.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CCoverPoint.h"
#include "tools/TempFolder.h"
#include "tools/gol/EnemySpawnPointRecordWriter.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

/// Records the messages logged while it is installed.
class LogCapture : public vitrel::ILogger
{
public:
    // The logger is global. The previous one is remembered here and put back by the destructor, so
    // captures have to end in the reverse order of their creation.
    LogCapture() : m_previous(vitrel::os::Printer::Logger) { vitrel::os::Printer::Logger = this; }
    ~LogCapture() override { vitrel::os::Printer::Logger = m_previous; }

    // Reports the debug level, so that code which asks for the level before logging does not hold
    // a message back.
    vitrel::ELOG_LEVEL getLogLevel() const override { return vitrel::ELL_DEBUG; }
    void setLogLevel(vitrel::ELOG_LEVEL) override {}
    void log(const char* text, vitrel::ELOG_LEVEL level) override { Add(text, level); }
    void log(const char* text, const char* hint, vitrel::ELOG_LEVEL level) override
    {
        Add(std::string(text) + ": " + hint, level);
    }
    // Wide text is not converted: a placeholder line is kept, and the level still counts towards
    // the errors.
    void log(const wchar_t*, const wchar_t*, vitrel::ELOG_LEVEL level) override { Add("(wide)", level); }
    void log(const wchar_t*, vitrel::ELOG_LEVEL level) override { Add("(wide)", level); }
    void vlogf(vitrel::ELOG_LEVEL level, const char* format, va_list arguments) override
    {
        char buffer[512];
        // Longer messages are cut to 511 characters, so Contains can only find text within that
        // length.
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        Add(buffer, level);
    }

    int Errors() const { return m_errors; }
    // Matches any part of any line and is case-sensitive, so a test can name just the id or file
    // it expects.
    bool Contains(const std::string& part) const
    {
        for (const std::string& line : m_lines)
        {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    void Add(const std::string& line, vitrel::ELOG_LEVEL level)
    {
        m_lines.push_back(line);
        // Warnings and lower levels are kept as lines but not counted, which lets a test demand a
        // message and no error at once.
        if (level >= vitrel::ELL_ERROR)
            ++m_errors;
    }

    std::vector<std::string> m_lines;
    int m_errors = 0;
    vitrel::ILogger* m_previous;
};

GolBytes BaseRecord(int id, float x, float y, float z, bool visible = true)
{
    GolBytes b;
    // The layout is id, three vectors and the visible flag, 4 + 36 + 1 = 41 bytes. The second and
    // third vector are fixed at zeros and ones, so tests vary only the id, the first vector and
    // the flag.
    b.Int(id).Vec3(x, y, z).Vec3(0, 0, 0).Vec3(1, 1, 1).Flag(visible);
    return b;
}

GolBytes MeshRecord(const std::string& file, const std::string& batchIds = "")
{
    GolBytes b;
    // The batch ids travel as text, such as "12, 13, ", and an empty string means that the object
    // is not given any.
    b.Str(file).Flag(false).Flag(false).Flag(false).Flag(false).Flag(false).Str(batchIds);
    return b;
}

GolBytes HealthRecord(float health)
{
    GolBytes b;
    // Only the health value varies. The lists are written with count 0 and the strings empty, but
    // they must still be there, as the reader finds the next record by reading this one to its
    // end.
    b.Float(health).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
    return b;
}

GolBytes PoolRecord(int templateId, int initial, int limit)
{
    GolBytes b;
    // A list of one pool: the template it holds, how many to start with and the limit.
    b.Count(1).Int(templateId).Int(initial).Int(limit);
    return b;
}

/// One cover point at `position`, facing along the object's y axis.
GolBytes CoverRecord(float x, float y, float z)
{
    GolBytes b;
    // The first and third flag are set, which gives flags 1 | 4 = 5, and the last value is the
    // cone's angle in radians.
    b.Count(1).Vec3(x, y, z).Float(0).Float(0).Float(0).Flag(true).Flag(false).Flag(true).Float(0.5f);
    return b;
}

// The record defaults to no bytes, for types whose entry in the component list is not followed by
// any data.
GolComponent Component(short type, bool fixed, GolBytes record = GolBytes())
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = std::move(record);
    return component;
}

/// A health component kind that reads a private record from the level stream, as the real kinds do.
class HealthComponent : public IComponent
{
public:
    explicit HealthComponent(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 17; }
    void Load(CMemoryStream* stream) override
    {
        ++s_loads;
        // A null stream means that the component is fixed or built from the library alone. No
        // private record is made then, and Record falls back on the template's.
        if (stream == nullptr)
            return;
        m_private = std::make_unique<CComponentHealth>();
        m_private->Load(stream);
    }
    void Update(int) override {}
    const CComponentHealth* Record() const
    {
        // A private record from the level data takes precedence over the one shared through the
        // library.
        return m_private ? m_private.get() : static_cast<const CComponentHealth*>(GetTemplate());
    }

    std::unique_ptr<CComponentHealth> m_private;
    static inline int s_loads = 0;
};

IComponent* MakeHealth(CGameObject* owner)
{
    return new HealthComponent(owner);
}

/// Installs the health kind for one test.
struct HealthKind
{
    // The factory's table of makers is global, so the maker is installed for the life of this
    // object and removed again. Otherwise later tests would find a maker for kind 17 that they did
    // not ask for.
    HealthKind()
    {
        HealthComponent::s_loads = 0;
        CComponentFactory::RegisterMaker(17, &MakeHealth);
    }
    ~HealthKind() { CComponentFactory::RegisterMaker(17, nullptr); }
};

class GameObjectManagerTest : public ::testing::Test
{
protected:
    /// Replaces the library with `bytes`.
    bool LoadBytes(const std::vector<std::uint8_t>& bytes)
    {
        // The bytes are copied into the fixture first, so the buffer lives longer than the stream
        // that reads it.
        m_bytes = bytes;
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        return m_manager.Load(&stream);
    }

    // Built without a file system, so the library comes from LoadBytes and not from a file.
    CGameObjectManager m_manager{nullptr};
    std::vector<std::uint8_t> m_bytes;
};

// Three templates that between them have references, fixed and non-fixed components, and types
// with and without records. Each call builds the same library, so Write and Offsets from separate
// calls describe the same bytes.
GolLibraryWriter SampleLibrary()
{
    GolTemplate crate;
    crate.id = 100;
    crate.name = "crate";
    crate.references = {200, 300};
    // Listed as 17, 0, 1, 2 on purpose: the records follow in this order, while lookups go by
    // type.
    crate.components = {Component(17, false, HealthRecord(50)), Component(0, true, BaseRecord(7, 1, 2, 3)),
                        Component(1, true, MeshRecord("crate.vdae")), Component(2, true)};
    GolTemplate pool;
    pool.id = 200;
    pool.name = "pools";
    pool.components = {Component(56, true, PoolRecord(100, 4, 8))};
    GolTemplate empty;
    empty.id = 300;
    empty.name = "markers";
    // Record types without fields: nothing follows the component list.
    empty.components = {Component(48, true), Component(63, false), Component(74, true)};
    GolLibraryWriter writer;
    writer.Add(crate).Add(pool).Add(empty);
    return writer;
}

// Checks the three tables that loading fills: ids by name, references by id, and components by id
// and type. Reading the right values from a later record also shows that the records before it
// were read to their exact end.
TEST_F(GameObjectManagerTest, ReadsNamesReferencesFixedFlagsAndRecords)
{
    ASSERT_TRUE(LoadBytes(SampleLibrary().Write()));

    EXPECT_EQ(m_manager.GetNames(),
              (std::map<vitrel::core::stringc, int>{{"crate", 100}, {"pools", 200}, {"markers", 300}}));
    EXPECT_EQ(m_manager.GetReferences().at(100), (std::vector<int>{200, 300}));
    EXPECT_TRUE(m_manager.GetReferences().at(300).empty());

    const auto& crate = m_manager.GetTemplates().at(100);
    ASSERT_EQ(crate.size(), 4u);
    EXPECT_TRUE(crate.at(0).m_fixed);
    EXPECT_FALSE(crate.at(17).m_fixed);
    // The type still has its entry with the fixed flag. Only the record pointer is null, so a
    // caller cannot take a missing record for a missing component.
    EXPECT_EQ(crate.at(2).m_record, nullptr) << "type 2 has no record";
    const auto* base = static_cast<CComponentBase*>(m_manager.GetComponentTemplateFromObject(100, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->m_id, 7);
    EXPECT_EQ(base->m_position.Z, 3.0f);
    const auto* mesh = static_cast<CComponentMesh*>(m_manager.GetComponentTemplateFromObject(100, 1));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_meshFile, "crate.vdae");
    const auto* health = static_cast<CComponentHealth*>(m_manager.GetComponentTemplateFromObject(100, 17));
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->m_health, 50.0f);
    const auto* pools = static_cast<CComponentLevelPool*>(m_manager.GetComponentTemplateFromObject(200, 56));
    ASSERT_NE(pools, nullptr);
    ASSERT_EQ(pools->m_pools.size(), 1u);
    EXPECT_EQ(pools->m_pools[0].m_limit, 8);
    EXPECT_EQ(m_manager.GetTemplates().at(300).size(), 3u);
    EXPECT_FALSE(m_manager.GetTemplates().at(300).at(63).m_fixed);

    // The lookup gives null both for a type that the template lacks and for a template that the
    // library lacks.
    EXPECT_EQ(m_manager.GetComponentTemplateFromObject(100, 5), nullptr);
    EXPECT_EQ(m_manager.GetComponentTemplateFromObject(999, 0), nullptr);
}

TEST_F(GameObjectManagerTest, LoadsThroughTheFileSystem)
{
    testsupport::TempPattern folder{"gol-test-"};
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/gol.bin";
    const std::vector<std::uint8_t> bytes = SampleLibrary().Write();
    {
        // The inner scope closes the file, and so writes it out, before anything tries to read it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    boost::intrusive_ptr<vitrel::io::IFileSystem> fileSystem(vitrel::io::createFileSystem());
    {
        LogCapture log;
        // The folder has not been added to the file system yet, so the constructor finds no
        // library. The manager stays empty and the log names the file.
        CGameObjectManager missing(fileSystem.get());
        EXPECT_TRUE(missing.GetTemplates().empty());
        EXPECT_TRUE(log.Contains("gol.bin"));
    }
    // The manager opens the library by its bare name, so the folder has to be added before the
    // next one is constructed.
    ASSERT_TRUE(fileSystem->addFolderFileArchive(folder));
    CGameObjectManager manager(fileSystem.get());
    EXPECT_EQ(manager.GetTemplates().size(), 3u);
    EXPECT_EQ(manager.GetNames().at("markers"), 300);
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(folder);
}

// Every kind of damage must end the same way: Load returns false, all three tables are empty and
// at least one error is logged.
TEST_F(GameObjectManagerTest, DamagedLibrariesLeaveItEmptyWithALogLine)
{
    const std::vector<std::uint8_t> good = SampleLibrary().Write();
    const std::vector<std::int32_t> offsets = SampleLibrary().Offsets();
    // Writes a 32-bit value high byte first, as the file stores it: i = 0 shifts by 24 and i = 3
    // by 0. The vector is taken by value, so `good` itself is never changed.
    auto patchInt = [](std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (24 - 8 * i));
        return bytes;
    };
    struct DamageCase
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The template count is at byte 4 and the offset table starts at 8, four bytes per template. A
    // template begins with its id, so its reference count is 4 bytes in. The count 0x40000000
    // matters because four bytes each make 2^32, which wraps to 0 in 32 bits and would slip past a
    // size check done that way.
    std::vector<DamageCase> cases = {
        {"another magic", SampleLibrary().Write(0x474E)},
        {"another version", SampleLibrary().Write(GolLibraryWriter::kMagic, 2)},
        {"huge template count", patchInt(good, 4, 0x7FFFFFFF)},
        {"negative template count", patchInt(good, 4, -1)},
        {"offset past the end", patchInt(good, 12, static_cast<std::int32_t>(good.size()) + 100)},
        {"negative offset", patchInt(good, 8, -4)},
        {"huge reference count", patchInt(good, static_cast<std::size_t>(offsets[0]) + 4, 0x40000000)},
        {"negative reference count", patchInt(good, static_cast<std::size_t>(offsets[0]) + 4, -2)},
        {"empty file", {}},
    };
    // Every cut of the file inside the header, offset table or a template.
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + cut)});
    // A component count larger than the bytes left, and a name longer than the file.
    {
        std::vector<std::uint8_t> bytes = good;
        // The second template has no references, so its component count follows directly after the
        // id and the reference count, 8 bytes in. The length of its name starts two bytes later.
        const std::size_t countAt = static_cast<std::size_t>(offsets[1]) + 8;
        // Raises the high byte of the count, so one component becomes 0x7F01, or 32513.
        bytes[countAt] = 0x7F;
        cases.push_back({"huge component count", bytes});
        bytes = good;
        bytes[countAt + 2] = 0x7F;
        cases.push_back({"name past the end", bytes});
    }

    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
        // A good library is loaded before each damaged one, so the empty tables below prove that a
        // failed load also drops the earlier content. The log capture starts only after it and
        // sees the damaged load alone.
        ASSERT_TRUE(LoadBytes(good));
        LogCapture log;
        EXPECT_FALSE(LoadBytes(c.bytes));
        EXPECT_TRUE(m_manager.GetTemplates().empty());
        EXPECT_TRUE(m_manager.GetNames().empty());
        EXPECT_TRUE(m_manager.GetReferences().empty());
        EXPECT_GE(log.Errors(), 1);
    }
}

// The later template replaces the earlier one as a whole and is not merged with it: the pool
// component, the reference and the name "old" must all be gone.
TEST_F(GameObjectManagerTest, RepeatedTemplateIdReplacesTheEarlierOne)
{
    GolTemplate first;
    first.id = 5;
    first.name = "old";
    first.references = {1};
    first.components = {Component(17, true, HealthRecord(10)), Component(56, true, PoolRecord(1, 1, 1))};
    GolTemplate second;
    second.id = 5;
    second.name = "new";
    second.components = {Component(17, false, HealthRecord(20)),
                         // The same type twice: the later record counts, the earlier one is freed.
                         Component(0, true, BaseRecord(1, 0, 0, 0)),
                         Component(0, false, BaseRecord(2, 0, 0, 0))};
    GolLibraryWriter writer;
    writer.Add(first).Add(second);
    // Repeating an id is not a failure: the load succeeds, but the log has to mention the
    // template.
    LogCapture log;
    ASSERT_TRUE(LoadBytes(writer.Write()));

    const auto& components = m_manager.GetTemplates().at(5);
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components.count(56), 0u);
    EXPECT_FALSE(components.at(17).m_fixed);
    EXPECT_EQ(static_cast<CComponentHealth*>(components.at(17).m_record)->m_health, 20.0f);
    // Of two entries with the same type the last one wins, with both its record (id 2) and its
    // fixed flag (false).
    EXPECT_EQ(static_cast<CComponentBase*>(components.at(0).m_record)->m_id, 2);
    EXPECT_FALSE(components.at(0).m_fixed);
    EXPECT_TRUE(m_manager.GetReferences().at(5).empty());
    EXPECT_EQ(m_manager.GetNames(), (std::map<vitrel::core::stringc, int>{{"new", 5}}));
    EXPECT_TRUE(log.Contains("template 5"));
}

TEST_F(GameObjectManagerTest, SpawnPointRecordIsReadInPlaceAmongOthers)
{
    // Records carry no length: the spawn point's own lists decide where the next record starts.
    testsupport::EnemySpawnPointRecord spawn;
    // Two lists of different lengths, so a reader that assumed a fixed size for this record would
    // start the next one at the wrong byte.
    spawn.enemyTemplateIds = {9001, 9002};
    spawn.waypointIds = {7};
    GolTemplate point;
    point.id = 1;
    point.name = "spawner";
    // The pool record comes right after the spawn point in the same template. It is the one that
    // turns out wrong if the spawn point is read too short or too long.
    point.components = {Component(17, true, HealthRecord(30)), Component(59, true, spawn.Write()),
                        Component(56, true, PoolRecord(1, 2, 3))};
    GolTemplate after;
    after.id = 2;
    after.name = "after";
    after.components = {Component(56, true, PoolRecord(4, 5, 6))};
    GolLibraryWriter writer;
    writer.Add(point).Add(after);
    ASSERT_TRUE(LoadBytes(writer.Write()));

    const auto& components = m_manager.GetTemplates().at(1);
    ASSERT_EQ(components.size(), 3u);
    const auto* record =
        static_cast<CComponentEnemySpawnPoint*>(m_manager.GetComponentTemplateFromObject(1, 59));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_enemyTemplateIds, (std::vector<int>{9001, 9002}));
    EXPECT_EQ(record->m_waypointIds, std::vector<int>{7});
    const auto* pools = static_cast<CComponentLevelPool*>(m_manager.GetComponentTemplateFromObject(1, 56));
    ASSERT_NE(pools, nullptr);
    EXPECT_EQ(pools->m_pools[0].m_templateId, 1);
    pools = static_cast<CComponentLevelPool*>(m_manager.GetComponentTemplateFromObject(2, 56));
    ASSERT_NE(pools, nullptr);
    // Templates start at their own offsets, so this value shows that the second template is found
    // as well, independent of the reading above.
    EXPECT_EQ(pools->m_pools[0].m_templateId, 4);
}

TEST_F(GameObjectManagerTest, ComponentTypeOutOfRangeReadsNothingAndTheTemplateGoesOn)
{
    // Tries the number right after 76, the highest type used elsewhere in these tests, then one
    // far beyond it and a negative one.
    for (short type : {77, 300, -1})
    {
        SCOPED_TRACE(type);
        GolTemplate odd;
        odd.id = 1;
        odd.name = "odd";
        // The out-of-range type has no record bytes: the next record follows its list entry's
        // records directly.
        odd.components = {Component(17, true, HealthRecord(30)), Component(type, true, GolBytes()),
                          Component(56, false, PoolRecord(1, 2, 3))};
        GolLibraryWriter writer;
        writer.Add(odd);
        LogCapture log;
        ASSERT_TRUE(LoadBytes(writer.Write()));

        const auto& components = m_manager.GetTemplates().at(1);
        ASSERT_EQ(components.size(), 3u);
        // The entry is kept with its fixed flag, so the template still counts three components,
        // but there is no record behind it.
        EXPECT_EQ(components.at(type).m_record, nullptr);
        EXPECT_TRUE(components.at(type).m_fixed);
        EXPECT_EQ(static_cast<CComponentHealth*>(components.at(17).m_record)->m_health, 30.0f);
        const auto* pools = static_cast<CComponentLevelPool*>(components.at(56).m_record);
        ASSERT_NE(pools, nullptr);
        EXPECT_EQ(pools->m_pools[0].m_templateId, 1);
        // An unknown type is reported below the error level, as the rest of the template can still
        // be used.
        EXPECT_EQ(log.Errors(), 0);
        EXPECT_TRUE(log.Contains("component type " + std::to_string(type)));

        // An object made from it gets no component for that type.
        std::unique_ptr<CGameObject> object(m_manager.CreateObjectFromLibrary(1, nullptr, nullptr));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetComponent(type), nullptr);
    }
}

// Adds a library made for building objects, and the health kind, to the loading fixture. The kind
// is a member, so it is registered before SetUp runs and removed after each test.
class ObjectCreationTest : public GameObjectManagerTest
{
protected:
    void SetUp() override { ASSERT_TRUE(LoadBytes(Library())); }

    // Static, and returning plain bytes, so that a test can load the same library into a manager
    // of its own.
    static std::vector<std::uint8_t> Library()
    {
        GolTemplate placed;
        placed.id = 10;
        placed.name = "placed";
        // Listed out of type order; per-instance data follows ascending type.
        placed.components = {
            Component(17, false, HealthRecord(100)), Component(1, false, MeshRecord("lib.vdae")),
            Component(0, false, BaseRecord(1, 0, 0, 0)), Component(56, false, PoolRecord(1, 1, 1))};
        GolTemplate fixedBase;
        fixedBase.id = 11;
        fixedBase.name = "fixed";
        // The mixed case: base and health are fixed and come from the library, while type 76 has
        // to read its list from the stream.
        fixedBase.components = {Component(0, true, BaseRecord(77, 5, 6, 7, false)),
                                Component(17, true, HealthRecord(40)),
                                Component(76, false, GolBytes().Count(0))};
        GolTemplate meshOnly;
        meshOnly.id = 12;
        meshOnly.name = "mesh";
        meshOnly.components = {Component(1, true, MeshRecord("lib.vdae"))};
        GolLibraryWriter writer;
        writer.Add(placed).Add(fixedBase).Add(meshOnly);
        return writer.Write();
    }

    HealthKind m_healthKind;
};

TEST_F(ObjectCreationTest, NonFixedComponentsReadTheirDataInAscendingType)
{
    GolBytes level;
    // The data is written for types 0, 1 and 17 in that order, although the template lists 17, 1,
    // 0. Level data in list order would be read as the wrong records.
    level.Append(BaseRecord(42, 10, 20, 30));
    // The trailing comma is part of the case: "12, 13, " must give two ids and not a third, empty
    // one.
    level.Append(MeshRecord("own.vdae", "12, 13, "));
    level.Append(HealthRecord(75));
    // A marker byte after the last record. If the position stops just before it, exactly the three
    // records were read.
    level.Byte(0xA5);
    CMemoryStream stream(level.Data().data(), static_cast<unsigned>(level.Size()), false);

    std::unique_ptr<CGameObject> object(m_manager.CreateObject(10, &stream, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(stream.GetPos(), static_cast<int>(level.Size()) - 1)
        << "type 56 has no component: nothing read";
    EXPECT_EQ(object->GetId(), 42);
    EXPECT_EQ(object->GetPosition().Y, 20.0f);
    EXPECT_EQ(object->GetMeshFile(), "own.vdae");
    EXPECT_TRUE(object->IsBatched());
    EXPECT_EQ(object->GetBatchIds(), (std::vector<std::int32_t>{12, 13}));
    // Base and mesh data go into the object itself, so only health appears in the component list.
    ASSERT_EQ(object->GetComponents().size(), 1u);
    const auto* health = static_cast<HealthComponent*>(object->GetComponent(17));
    ASSERT_NE(health, nullptr);
    ASSERT_NE(health->m_private, nullptr);
    EXPECT_EQ(health->Record()->m_health, 75.0f);
    // Being non-fixed, the base data goes into a record of the object's own, and the library's
    // record must not be the one the object points to.
    EXPECT_NE(object->GetBaseRecord(), m_manager.GetComponentTemplateFromObject(10, 0))
        << "a private base record";

    // The base record alone is 4 + 36 + 1 bytes.
    EXPECT_EQ(BaseRecord(0, 0, 0, 0).Size(), 41u);
}

TEST_F(ObjectCreationTest, FixedComponentsUseTheLibraryAndReadNothing)
{
    const std::uint8_t sentinel = 0xA5;
    CMemoryStream stream(&sentinel, 1, false);
    // Type 76 is not fixed: its cover list (count 0) comes from the stream.
    GolBytes level;
    level.Count(0).Byte(sentinel);
    CMemoryStream coverStream(level.Data().data(), static_cast<unsigned>(level.Size()), false);

    std::unique_ptr<CGameObject> object(m_manager.CreateObject(11, &coverStream, nullptr));
    ASSERT_NE(object, nullptr);
    // The list count takes 4 bytes and is all that may be read: the fixed base and health take
    // nothing, and the marker byte stays.
    EXPECT_EQ(coverStream.GetPos(), 4);
    EXPECT_EQ(object->GetId(), 77);
    EXPECT_EQ(object->GetPosition().Z, 7.0f);
    EXPECT_FALSE(object->IsVisible());
    // The fixed case is the reverse of the private one: the object points at the library's own
    // record, so the manager has to outlive that use.
    EXPECT_EQ(object->GetBaseRecord(), m_manager.GetComponentTemplateFromObject(11, 0));
    const auto* health = static_cast<HealthComponent*>(object->GetComponent(17));
    ASSERT_NE(health, nullptr);
    // No private record means that the component's Load was not given the stream, so the 40 below
    // comes from the library.
    EXPECT_EQ(health->m_private, nullptr);
    EXPECT_EQ(health->Record()->m_health, 40.0f);
    EXPECT_TRUE(object->GetCoverPoints().empty());

    // A template the library does not hold: no components, nothing read.
    std::unique_ptr<CGameObject> unknown(m_manager.CreateObject(999, &stream, nullptr));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->GetComponents().empty());
    EXPECT_EQ(stream.GetPos(), 0);
}

TEST_F(ObjectCreationTest, CutOffInstanceDataGivesNoObject)
{
    GolBytes level;
    level.Append(BaseRecord(42, 10, 20, 30));
    level.Append(MeshRecord("own.vdae"));
    level.Append(HealthRecord(75));
    // Tries every length short of the complete data, including 0, so the end falls inside each
    // field of all three records and also exactly between two of them.
    for (std::size_t cut = 0; cut < level.Size(); ++cut)
    {
        SCOPED_TRACE(cut);
        CMemoryStream stream(level.Data().data(), static_cast<unsigned>(cut), false);
        LogCapture log;
        std::unique_ptr<CGameObject> object(m_manager.CreateObject(10, &stream, nullptr));
        // A partly filled object must not reach the caller: running out of data in any record
        // gives null and a log line naming the template.
        EXPECT_EQ(object, nullptr);
        EXPECT_TRUE(log.Contains("template 10"));
    }
}

TEST_F(ObjectCreationTest, KindWithoutAMakerStillPassesOverItsRecord)
{
    // Takes away the maker that the fixture installed. The fixture clears it once more at the end,
    // which changes nothing.
    CComponentFactory::RegisterMaker(17, nullptr);
    GolBytes level;
    level.Append(BaseRecord(42, 10, 20, 30));
    level.Append(MeshRecord("own.vdae"));
    level.Append(HealthRecord(75));
    level.Byte(0xA5);
    CMemoryStream stream(level.Data().data(), static_cast<unsigned>(level.Size()), false);
    LogCapture log;
    std::unique_ptr<CGameObject> object(m_manager.CreateObject(10, &stream, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->GetComponents().empty());
    // The 75-health record is read although no component wants it. Otherwise whatever follows in
    // the level stream would be read from the wrong place.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(level.Size()) - 1);
    EXPECT_TRUE(log.Contains("kind 17"));
}

vitrel::scene::ISceneNode* FakeScene(const char* fileName)
{
    // The node takes the file name as its own name, so a test can tell which mesh was asked for.
    return new fakes::FakeSceneNode(fileName);
}

// A type of its own, so that a dynamic_cast can tell a camera made by the maker from a plain
// object.
class CameraObject : public CGameObject
{
public:
    CameraObject() : CGameObject(static_cast<short>(CGameObjectManager::kGameCameraTemplateId)) {}
};

CGameObject* MakeCamera()
{
    return new CameraObject();
}

TEST_F(ObjectCreationTest, ZonesRootNodeCameraAndLibraryObjects)
{
    // The scene constructor is a static setting shared by all objects, so it is set back to null
    // at the end of the test.
    CGameObject::SetSceneConstructor(&FakeScene);
    fakes::FakeSceneNode root("root");
    // The fixture's manager has no root node, so this test needs its own. The root is declared
    // first and therefore outlives the manager that points to it.
    CGameObjectManager manager(nullptr, &root);
    const std::vector<std::uint8_t> bytes = Library();
    CMemoryStream library(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    ASSERT_TRUE(manager.Load(&library));

    // Without a zone the node goes under the root node.
    std::unique_ptr<CGameObject> loose(manager.CreateObjectFromLibrary(12, nullptr, nullptr));
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(loose->GetSceneNode(), nullptr);
    EXPECT_EQ(static_cast<fakes::FakeSceneNode*>(loose->GetSceneNode())->getName(), std::string("lib.vdae"));
    {
        const std::uint8_t nothing = 0;
        // A stream without any bytes is enough, as the one component of template 12 is fixed and
        // reads nothing.
        CMemoryStream stream(&nothing, 0, false);
        std::unique_ptr<CGameObject> placed(manager.CreateObject(12, &stream, nullptr));
        ASSERT_NE(placed->GetSceneNode(), nullptr);
        EXPECT_EQ(static_cast<fakes::FakeSceneNode*>(placed->GetSceneNode())->getParent(), &root);
    }

    // A mesh file name for one object leaves the template's record as it was.
    std::unique_ptr<CGameObject> other(manager.CreateObjectFromLibrary(12, nullptr, "other.vdae"));
    EXPECT_EQ(other->GetMeshFile(), "other.vdae");
    EXPECT_EQ(static_cast<CComponentMesh*>(manager.GetComponentTemplateFromObject(12, 1))->m_meshFile,
              "lib.vdae");
    EXPECT_EQ(manager.CreateObjectFromLibrary(-1, nullptr, nullptr), nullptr);

    // Library objects ignore the fixed flags and never read data.
    std::unique_ptr<CGameObject> fromLibrary(manager.CreateObjectFromLibrary(10, nullptr, nullptr));
    // Template 10 has no fixed component and there is no stream, so id 1 and health 100 must both
    // come from the library's records.
    EXPECT_EQ(fromLibrary->GetId(), 1);
    ASSERT_NE(fromLibrary->GetComponent(17), nullptr);
    EXPECT_EQ(static_cast<HealthComponent*>(fromLibrary->GetComponent(17))->Record()->m_health, 100.0f);

    // With a zone the object joins it and takes it as its home zone.
    fakes::FakeZone zone(3);
    const std::uint8_t nothing = 0;
    CMemoryStream stream(&nothing, 0, false);
    std::unique_ptr<CGameObject> zoned(manager.CreateObject(12, &stream, &zone));
    EXPECT_EQ(zoned->GetZone(), &zone);
    EXPECT_EQ(zoned->GetHomeZone(), &zone);
    // Exactly one "add": the object joins the zone once, even though the same zone is also set as
    // its home zone.
    EXPECT_EQ(zone.m_log, (std::vector<std::string>{"add"}));
    // The object leaves the zone here, while both of them still exist.
    zoned->SetZone(nullptr);

    // The camera template makes the camera object once its maker is installed.
    CGameObjectManager::SetCameraMaker(&MakeCamera);
    std::unique_ptr<CGameObject> camera(
        manager.CreateObject(CGameObjectManager::kGameCameraTemplateId, &stream, nullptr));
    EXPECT_NE(dynamic_cast<CameraObject*>(camera.get()), nullptr);
    CGameObjectManager::SetCameraMaker(nullptr);
    CGameObject::SetSceneConstructor(nullptr);
}

// Builds the points from a record read through the stream, checks their placement, and then
// initialises the object in a zone to see the order of the calls.
TEST(GameObjectCoverTest, CoverPointsFollowThePlacement)
{
    GolBytes bytes = CoverRecord(1, 0, 0);
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
    CComponentBuiltinCover cover;
    ASSERT_TRUE(cover.Load(&stream));

    CGameObject object(1);
    // Position and scale are both set so that their order shows: 1 · 2 + 10 = 12, while moving
    // before scaling would give 22.
    object.SetPosition(CGameObject::vector3df(10, 0, 0));
    object.SetScale(CGameObject::vector3df(2, 2, 2));
    object.InitComponentCover(&cover);
    // A null record must change nothing: the one point from the call before is still there.
    object.InitComponentCover(nullptr);
    ASSERT_EQ(object.GetCoverPoints().size(), 1u);
    const CCoverPoint* point = object.GetCoverPoints()[0];
    EXPECT_EQ(point->object, &object);
    EXPECT_FLOAT_EQ(point->position.X, 12.0f) << "scaled, then moved";
    EXPECT_EQ(point->flags, 1 | 4);
    EXPECT_NEAR(point->cosAngle, 0.87758256f, 1e-6f) << "the angle is in radians";
    EXPECT_NEAR(point->direction.Y, 1.0f, 1e-6f);

    // Placing the object in a zone hands the cover points over before the components start.
    std::vector<std::string> calls;
    fakes::FakeZone zone(4);
    zone.m_callLog = &calls;
    // Zone and component write into the same log, which is what makes their order visible.
    object.AddComponent(new fakes::FakeComponent(&object, 17, &calls));
    object.Init(&zone);
    // The zone receives the object's own pointers and not copies, so a point reserved through the
    // zone is the same one the object holds.
    EXPECT_EQ(zone.m_coverPoints, object.GetCoverPoints());
    // The cover points come first, so a component may already rely on the zone knowing them when
    // its own start runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"zone:cover", "17:init"}));
    object.SetZone(nullptr);
}

} // namespace
