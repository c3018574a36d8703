/*
 * Writes small level files into a temporary folder and drives a level through loading and zone
 * group switches, then checks the zones, objects, pools and log lines that result. A test puts its
 * files in place, LoadAll hands the level its sources and steps it to the end, and the test
 * inspects the level's managers. Tests of a reload go on with SetZoneGroup, ReloadInit and
 * ReloadStep, in that order. The language and the clock are variables of the file read through
 * plain functions, so their values carry over from one test to the next unless they are set again.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Printer.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameText.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/support/services/CNullLevelLoadingServices.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/SampleLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::HeadWithId;
using lvc::LvcWriter;
using vitrel::test::LogCapture;

namespace
{

// Kept outside the fixture because the language source is a plain function with no object to read
// from. SetUp puts it back to ELANG_EN before each test.
int s_language = 0;
int Language()
{
    return s_language;
}

// Only the tests that reload use this clock. Each of them sets the step before its first
// ReloadStep, while the current time may be left over from an earlier test.
std::uint32_t s_clockMs = 0;
std::uint32_t s_clockStepMs = 0;
/// Each reading moves the clock on by the step.
std::uint32_t SteppingClock()
{
    // The reading is taken before the clock moves, so with a step of 30 the readings from 0 are 0,
    // 30, 60.
    const std::uint32_t now = s_clockMs;
    s_clockMs += s_clockStepMs;
    return now;
}

// Matches part of an entry, so a test can name the words it cares about and leave out the rest of
// the line. An empty log gives false.
bool Logged(const LogCapture& log, const std::string& text)
{
    for (const LogCapture::SEntry& entry : log.entries)
        if (entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

/// Writes level files and "gol.bin" into a folder of its own and reads them through a file
/// system rooted there.
class LevelLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the end of the pattern in place, so from here on m_folder holds the
        // path of the real folder. It has to come before the folder is handed to the file system.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        s_language = ELANG_EN;
        SetGameLanguageSource(&Language);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }
    void TearDown() override
    {
        SetGameLanguageSource(nullptr);
        // rmdir removes an empty folder only, so the files have to go first. A name put twice is
        // listed twice, and the second removal fails without harm because its result is ignored.
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder);
    }

    // A failed ASSERT here leaves this helper, not the test that called it: the test is marked as
    // failed but runs on.
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = std::string(m_folder) + "/" + name;
        ASSERT_TRUE(lvc::WriteFile(path, bytes));
        m_files.push_back(path);
    }

    /// Loads "level.lvc" as the loading state does: `InitLoading`, then `LoadStep` until it returns
    /// 0. Returns the number of steps, or -1 from `InitLoading`.
    int LoadAll(CLevel& level, int* initResult = nullptr)
    {
        // m_objects is null unless the test has set up a library, and the level is then given no
        // object manager from outside.
        level.SetLoadingSources(m_fileSystem.get(), m_objects.get());
        const int result = level.InitLoading("level.lvc");
        // The result of InitLoading goes out through initResult alone. A refused file is still
        // stepped, and its first LoadStep returns 0, so it counts as one step.
        if (initResult != nullptr)
            *initResult = result;
        int steps = 0;
        // The bound turns a load that does not end into a wrong step count of 100 instead of a
        // hanging test.
        while (steps < 100)
        {
            ++steps;
            if (level.LoadStep() == 0)
                break;
        }
        return steps;
    }

    void UseSampleLibrary()
    {
        Put("gol.bin", lvc::SampleLibrary());
        m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
    }

    testsupport::TempPattern m_folder{"lvc-test-"};
    std::vector<std::string> m_files;
    // Declared before m_objects so that it is destroyed after it: the object manager is given a
    // raw pointer to this file system.
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CGameObjectManager> m_objects;
};

TEST_F(LevelLoadingTest, EmptyLevelEndsAtTheFirstStepAndAWrongHeaderIsRefused)
{
    {
        Put("level.lvc", LvcWriter().Write());
        CLevel level;
        // InitLoading returns the number of records in the header, so 0 here means a file that was
        // opened and holds none, while -1 is a refusal.
        int result = 0;
        EXPECT_EQ(LoadAll(level, &result), 1);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(level.IsFirstLoad());
        ASSERT_NE(level.GetZonesManager(), nullptr);
        EXPECT_TRUE(level.GetZonesManager()->GetZones().empty());
        EXPECT_EQ(level.GetFileName(), "level.lvc");
    }
    struct Case
    {
        const char* what;
        lvc::Corruption corruption;
    };
    // Each corruption changes one header field. An intact file has version 3 and magic 0x4E56,
    // which is 20054, so 20055 is off by one.
    lvc::Corruption version2;
    version2.version = 2;
    lvc::Corruption magic;
    magic.magic = 20055;
    for (const Case& c : {Case{"version 2", version2}, Case{"another magic", magic}})
    {
        SCOPED_TRACE(c.what);
        // The file holds a zone, so an empty zone list afterwards shows that nothing behind the
        // refused header was read.
        Put("level.lvc", LvcWriter().Zone(HeadWithId(1)).Write(c.corruption));
        CLevel level;
        LogCapture log;
        int result = 0;
        EXPECT_EQ(LoadAll(level, &result), 1);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(level.GetLevelFileStream(), nullptr);
        EXPECT_TRUE(level.GetZonesManager()->GetZones().empty());
        EXPECT_TRUE(Logged(log, "not a level file"));
    }
    {
        CLevel level;
        level.SetLoadingSources(m_fileSystem.get(), nullptr);
        LogCapture log;
        EXPECT_EQ(level.InitLoading("missing.lvc"), -1);
        // Stepping after a failed InitLoading has to be harmless and report the end at once, or a
        // loop like the one in LoadAll would go on.
        EXPECT_EQ(level.LoadStep(), 0);
        EXPECT_TRUE(Logged(log, "missing.lvc: not found"));
    }
}

TEST_F(LevelLoadingTest, RecordsPerStepFollowTheLanguage)
{
    LvcWriter writer;
    for (int i = 0; i < 25; ++i)
        writer.AIGroup(i);
    Put("level.lvc", writer.Write());
    struct Case
    {
        int language;
        int steps;
    };
    // 10 records a step: 10, 20, then 5 and the end marker. 30 a step: all 25 and the marker.
    for (const Case& c : {Case{ELANG_EN, 3}, Case{5, 1}, Case{9, 1}, Case{4, 3}})
    {
        SCOPED_TRACE(c.language);
        s_language = c.language;
        CLevel level;
        int result = 0;
        EXPECT_EQ(LoadAll(level, &result), c.steps);
        // The language changes how many records one step reads, not the count that InitLoading
        // reports.
        EXPECT_EQ(result, 25);
    }
}

TEST_F(LevelLoadingTest, SampleLevelBuildsItsZoneWithFloorAndStartSpawnPoint)
{
    UseSampleLibrary();
    Put("level.lvc", lvc::SampleLevel().Write());
    CLevel level;
    int result = 0;
    EXPECT_EQ(LoadAll(level, &result), 1);
    // Properties, zone, floor, navigation mesh and spawn point.
    EXPECT_EQ(result, 5);
    ASSERT_NE(level.GetLevelProperties(), nullptr);
    CZone* zone = level.GetZonesManager()->FindZone(lvc::kSampleZone);
    ASSERT_NE(zone, nullptr);
    // The sample has one zone, yet the collision manager counts two: index 0 is already taken, and
    // zones made from records are numbered from 1.
    EXPECT_EQ(zone->GetCollisionZoneIndex(), 1);
    EXPECT_EQ(level.GetCollisionManager()->GetCollisionZoneCount(), 2);
    // Objects from the file wait among the zone's pending additions. This call moves them into its
    // object list, where the floor is then looked up.
    zone->UpdateAddRemoveLists();
    CGameObject* floor = zone->FindObject(lvc::kSampleFloor);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetTemplateId(), lvc::kFloorTemplate);
    EXPECT_EQ(floor->GetScale().X, 20.0f);
    ASSERT_EQ(zone->GetSpawnPoints().size(), 1u);
    EXPECT_EQ(zone->GetSpawnPoints()[0]->GetPosition().Z, 1.0f);
    EXPECT_EQ(level.GetLevelStartSpawnPointId(), lvc::kSampleSpawnPoint);
    EXPECT_EQ(level.GetPlayerStartSpawnPointId(), lvc::kSampleSpawnPoint);
    // The flag belongs to the class and not to the level, so all levels in the process share it.
    EXPECT_TRUE(CSpawnPointObject::startPointSet);
    // The library holds the templates the level asks for at start.
    for (int id : {lvc::kPlayerTemplate, lvc::kCameraTemplate, lvc::kAIControllerTemplate})
        EXPECT_EQ(m_objects->GetTemplates().count(id), 1u) << id;
    EXPECT_NE(m_objects->GetComponentTemplateFromObject(lvc::kAIControllerTemplate, 22), nullptr);
    EXPECT_NE(m_objects->GetComponentTemplateFromObject(lvc::kPlayerTemplate, 33), nullptr);
}

/// What the loader hands the scene and the AI for the records it reads itself.
class LoaderRecorder : public CNullLevelLoadingServices
{
public:
    // The previous services are read before this object takes their place, and the destructor puts
    // them back. Recorders therefore have to be destroyed in the reverse order of their creation.
    LoaderRecorder() : m_previous(ILevelLoadingServices::Get()) { ILevelLoadingServices::Set(this); }
    ~LoaderRecorder() override { ILevelLoadingServices::Set(m_previous); }
    LensFlareSceneNode* CreateSun(const SLevelSunRecord& record) override
    {
        // The record is copied, so the test can look at it after the load. The null result stands
        // for a node that was not made, which the loader has to accept.
        suns.push_back(record);
        return nullptr;
    }
    vitrel::scene::ISceneNode* CreateSkyBox(const std::string& model, bool ignoreCameraHeight,
                                            std::int32_t id) override
    {
        // The three arguments are folded into one string for a single comparison: model "sky",
        // true and 7 give "sky fixed 7".
        skyBoxes.push_back(model + (ignoreCameraHeight ? " fixed " : " follows ") + std::to_string(id));
        return nullptr;
    }
    void CreateAIGroup(std::int32_t groupId) override { aiGroups.push_back(groupId); }

    ILevelLoadingServices* m_previous;
    std::vector<SLevelSunRecord> suns;
    std::vector<std::string> skyBoxes;
    std::vector<std::int32_t> aiGroups;
};

// LvcWriter takes no part here, so a layout mistake shared by writer and loader would show. The
// sun's size adds up as 41 for the head, 16 for four floats, 4 for the flare count and 12 for the
// flare (2 + 1 for its name, 1 for the flag, 8 for two floats), 73 in all.
TEST_F(LevelLoadingTest, AFileLaidOutByHandIsReadRecordByRecord)
{
    // Every value big-endian: the header, then four framed records (type, body size, body) and the
    // end marker.
    const std::vector<std::uint8_t> bytes = {
        0x4E, 0x56, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, // magic "NV", version 3, 4 records
        // 13514, a record the game does not use: 3 bytes skipped by its size.
        0x00, 0x00, 0x34, 0xCA, 0x00, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC,
        // 1025, an AI group: id 9.
        0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09,
        // 13593, a sky box: model "sky", ignore-camera-height 1, id 7.
        0x00, 0x00, 0x35, 0x19, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x03, 's', 'k', 'y', 0x01, 0x00, 0x00, 0x00,
        0x07,
        // 13571, the sun: 73 bytes.
        0x00, 0x00, 0x35, 0x03, 0x00, 0x00, 0x00, 0x49,
        // Head: id 5, position, rotation and scale all 0, visible.
        0x00, 0x00, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01,
        // Azimuth 90, elevation 0, distance 100, scale 2, one flare: "f", flag 1, 0.5, 1.0.
        0x42, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 'f', 0x01, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0xFF}; // end marker
    Put("level.lvc", bytes);
    // Declared before the level, so it is installed when the load begins and is still there when
    // the level is destroyed.
    LoaderRecorder loader;
    CLevel level;
    int records = 0;
    EXPECT_EQ(LoadAll(level, &records), 1);
    // The count covers the record that is skipped, but not the end marker.
    EXPECT_EQ(records, 4);
    EXPECT_EQ(loader.aiGroups, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(loader.skyBoxes, (std::vector<std::string>{"sky fixed 7"}));
    // The sky box is listed under its id although the recorder returned no node for it.
    ASSERT_EQ(level.GetSkyBoxes().size(), 1u);
    EXPECT_EQ(level.GetSkyBoxes()[0].first, 7);
    ASSERT_EQ(loader.suns.size(), 1u);
    const SLevelSunRecord& sun = loader.suns[0];
    EXPECT_EQ(sun.id, 5);
    EXPECT_EQ(sun.azimuth, 90.0f);
    EXPECT_EQ(sun.elevation, 0.0f);
    EXPECT_EQ(sun.distance, 100.0f);
    EXPECT_EQ(sun.scale, 2.0f);
    ASSERT_EQ(sun.flares.size(), 1u);
    EXPECT_EQ(sun.flares[0].texture, "f");
    EXPECT_TRUE(sun.flares[0].flag);
    EXPECT_EQ(sun.flares[0].first, 0.5f);
    EXPECT_EQ(sun.flares[0].second, 1.0f);
    // (-d cos e sin a, d cos e cos a, d sin e) with a = 90 degrees: straight along -x.
    EXPECT_NEAR(sun.position.X, -100.0f, 1e-4f);
    // The cosine of 90 degrees does not come out as exactly 0 in floating point, and the distance
    // of 100 magnifies the error, hence the tolerance. The sine of 0 is exact, so Z is compared
    // directly.
    EXPECT_NEAR(sun.position.Y, 0.0f, 1e-4f);
    EXPECT_EQ(sun.position.Z, 0.0f);
}

TEST_F(LevelLoadingTest, GlobalRecordsAndRecordsOfOtherPassesAreSkippedBySize)
{
    LvcWriter writer;
    // The body is 13 bytes long, three ints and one byte. A loader that did not step over it by
    // its size would read the next record from the wrong place.
    writer.Record(13514, testsupport::GolBytes().Int(1).Int(2).Int(3).Byte(7));
    writer.Pools({{500, 2, 4}, {501, 0, 3}}, true);
    // Occlusions are kept as bare pairs of ids. This one comes before portal 7 and names an 8 that
    // no portal here has, and it is still expected back unchanged.
    writer.Occlusion(7, 8);
    writer.Zone(HeadWithId(1), "", "wind", 0.5f, false);
    // The portal names zone 2 before the record of that zone has been read, so its ends have to be
    // kept as ids.
    writer.Portal(HeadWithId(7), 1, 2, 4.0f, 3.0f, 250);
    // The next waypoint, 41, comes later in the file and lands in another zone. The link can be no
    // more than an id while the file is being read.
    writer.WayPoint(40, true, 1.0f, 2.0f, 3.0f, 41);
    // Zone 3 is not in the file. The list of members keeps its id all the same, because it holds
    // ids and not zones.
    writer.MetaZone(HeadWithId(2), {1, 3});
    writer.WayPoint(41, false, 0.0f, 0.0f, 0.0f, -1);
    writer.SkyBox("sky.vdae", true, 5);
    Put("level.lvc", writer.Write());
    CLevel level;
    EXPECT_EQ(LoadAll(level), 1);
    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetZones().size(), 2u);
    CZone* zone = zones->FindZone(1);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetAmbianceSound(), "wind");
    EXPECT_EQ(zone->GetBloom(), 0.5f);
    EXPECT_FALSE(zone->IsExterior());
    CZone* meta = zones->FindZone(2);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetMemberZoneIds(), (std::vector<int>{1, 3}));
    EXPECT_EQ(meta->GetCollisionZoneIndex(), 2);
    // Each collision zone mirrors its zone, so that the zone's activity decides whether it is searched.
    EXPECT_EQ(level.GetCollisionManager()->GetCollisionZoneZone(1), zone);
    EXPECT_EQ(level.GetCollisionManager()->GetCollisionZoneZone(2), meta);
    ASSERT_EQ(zones->GetPortals().size(), 1u);
    EXPECT_EQ(zones->FindPortal(7)->GetZoneId2(), 2);
    EXPECT_EQ(zones->FindPortal(7)->GetAmbianceCrossfadeDistance(), 250);
    EXPECT_EQ(zones->GetOcclusions(), (std::vector<std::pair<int, int>>{{7, 8}}));
    ASSERT_EQ(level.GetPoolRecord().size(), 2u);
    EXPECT_EQ(level.GetPoolRecord()[1].maximumCount, 3);
    EXPECT_TRUE(level.GetPoolRecordUsesLibrary());
    ASSERT_EQ(level.GetSkyBoxes().size(), 1u);
    EXPECT_EQ(level.GetSkyBoxes()[0].first, 5);
    // Waypoints go to the zone of the records before them and link across zones.
    ASSERT_NE(zone->GetWayPoint(40), nullptr);
    ASSERT_NE(meta->GetWayPoint(41), nullptr);
    // Init1 turns the stored id of the next waypoint into a pointer, searching beyond its own
    // zone. It has to run after all records are read, when waypoint 41 exists.
    zone->Init1();
    EXPECT_EQ(zone->GetWayPoint(40)->GetNext(), meta->GetWayPoint(41));
    EXPECT_EQ(zones->FindWayPoint(41), meta->GetWayPoint(41));
    // Init2 of the meta zone enters it in the zones it names, so zone 1 now lists it. The missing
    // zone 3 is passed over.
    meta->Init2();
    EXPECT_EQ(zone->GetMetaZones(), (std::vector<CZone*>{meta}));
}

TEST_F(LevelLoadingTest, PoolsOfUnknownTemplatesHandOutEmptyObjectsAndOversizedRecordsAreRefused)
{
    // Each entry asks for the larger of its initial and maximum size; a record asking for more than
    // 8192 objects in all is refused whole. An entry for a template the library lacks gets its
    // pool all the same, in its place, of objects with no components.
    const std::int32_t floor = lvc::kFloorTemplate;
    const std::int32_t camera = lvc::kCameraTemplate;
    struct Case
    {
        const char* what;
        std::vector<lvc::PoolEntry> entries;
        std::vector<int> pools; // template ids of the pools made
        int created;            // elements of the first pool after initialisation
        const char* logged;
    };
    // In the third case the entries count 4096 and 4097, the second by its initial size because
    // that is larger than its maximum of 1. The sum of 8193 is one above the bound, so not even
    // the first entry gets a pool. In the fourth case the negative entry counts 0, which leaves
    // 8192, and the second entry then sets the initial size of the same pool to 2.
    const std::vector<Case> cases = {
        {"2^31 - 1 objects", {{floor, 0x7FFFFFFF, 0x7FFFFFFF}}, {}, 0, "asks for 2147483647 objects"},
        {"at the bound", {{floor, 3, 8192}}, {floor}, 3, nullptr},
        {"one past the bound over two entries",
         {{floor, 0, 4096}, {camera, 4097, 1}},
         {},
         0,
         "asks for 8193 objects"},
        // A second entry of one template changes its sizes only.
        {"negative sizes ask for nothing", {{floor, -5, -0x7FFFFFFF}, {floor, 2, 8192}}, {floor}, 2, nullptr},
        {"unknown template", {{999, 2, 4}, {floor, 1, 2}}, {999, floor}, 2, nullptr},
    };
    // The pools are made by the level's own object manager.
    const std::vector<std::uint8_t> library = lvc::SampleLibrary();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LvcWriter writer;
        writer.Pools(c.entries);
        writer.Zone(HeadWithId(1));
        Put("level.lvc", writer.Write());
        CLevel level;
        // The templates go into the manager that the level owns. The fixture's m_objects stays
        // null in this test, so LoadAll passes no other.
        CMemoryStream stream(library.data(), static_cast<unsigned>(library.size()), false);
        ASSERT_TRUE(level.GetGameObjectManager()->Load(&stream));
        LogCapture log;
        LoadAll(level);
        std::vector<int> templates;
        for (CPool* pool : level.GetPools())
            templates.push_back(pool->GetTemplateId());
        EXPECT_EQ(templates, c.pools);
        if (!level.GetPools().empty())
        {
            EXPECT_EQ(level.GetPools()[0]->GetCreatedCount(), c.created);
        }
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(Logged(log, c.logged));
        }
        if (!c.pools.empty() && c.pools[0] == 999)
        {
            // The pool of the unknown template still gives out an object that carries the template
            // id. Index 1 then finds the floor, which it would not if the unknown entry had been
            // dropped and the later pools had moved up.
            CGameObject* empty = level.GetElementById(999, false, false);
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->GetTemplateId(), 999);
            EXPECT_TRUE(empty->GetComponents().empty());
            EXPECT_EQ(level.GetElementByIndex(1, false, false)->GetTemplateId(), floor);
        }
        EXPECT_EQ(level.GetZonesManager()->GetZones().size(), 1u); // the load goes on
    }
}

TEST_F(LevelLoadingTest, SwitchingZoneGroupsUnloadsAndReloadsOnlyTheChangedZones)
{
    UseSampleLibrary();
    lvc::LevelProperties properties;
    // A group has two lists of zones, and both count as loaded. Going from the first group to the
    // second means unloading 1 and 2, loading 4 and leaving 3 alone.
    properties.zoneGroups = {{{1, 2, 3}, {}}, {{3}, {4}}};
    LvcWriter writer;
    writer.Properties(properties);
    // One record of properties and three for each of four zones make 13, which at 10 records a
    // step takes two steps. Object ids are ten times the zone id and waypoint ids are 100 more, so
    // each can be traced to its zone.
    for (int id = 1; id <= 4; ++id)
    {
        writer.Zone(HeadWithId(id));
        writer.Object(lvc::kFloorTemplate, lvc::HeadBytes(HeadWithId(10 * id)));
        writer.WayPoint(100 + id, true, 0.0f, 0.0f, 0.0f, -1);
    }
    Put("level.lvc", writer.Write());
    CLevel level;
    EXPECT_EQ(LoadAll(level), 2);
    // Without saved progress the first group is selected; zone 4 is made but not filled.
    EXPECT_EQ(level.GetCurrentZoneGroup(), 0);
    EXPECT_EQ(level.GetLoadedZones(), (std::vector<int>{1, 2, 3}));
    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetZones().size(), 4u);
    EXPECT_EQ(zones->FindZone(4)->GetPendingAdditions().size(), 0u);
    EXPECT_EQ(zones->FindZone(4)->GetWayPoint(104), nullptr);
    for (CZone* zone : zones->GetZones())
        zone->UpdateAddRemoveLists();

    // Unchanged: the current group, a negative one, one past the last.
    for (int group : {0, -1, 2})
    {
        level.SetZoneGroup(group, true, false);
        EXPECT_EQ(level.GetCurrentZoneGroup(), 0);
        EXPECT_FALSE(level.IsReloading());
    }

    // This works out which zones differ and marks the level as reloading. The work itself is
    // queued by ReloadInit and carried out by ReloadStep.
    level.SetZoneGroup(1, true, false);
    EXPECT_TRUE(level.IsReloading());
    EXPECT_FALSE(CLevel::ReloadDone());
    EXPECT_EQ(level.GetZonesToUnload(), (std::vector<int>{1, 2}));
    EXPECT_EQ(level.GetZonesToLoad(), (std::vector<int>{4}));
    level.ReloadInit();
    CZone* z1 = zones->FindZone(1);
    CZone* z2 = zones->FindZone(2);
    CZone* z4 = zones->FindZone(4);
    // The queue in order: kind 0 unloads a zone, kind 1 prepares one for loading, kind 2 reads one
    // record, kinds 3 to 6 initialise the new zone and kind 7 finishes. The whole file is read
    // again, so there are 13 record tasks, and they name no zone. Zone 3 has no task because it is
    // in both groups.
    std::vector<std::pair<int, CZone*>> expected = {{0, z1}, {0, z2}, {1, z4}};
    for (int i = 0; i < 13; ++i)
        expected.push_back({2, nullptr});
    for (int kind = 3; kind <= 6; ++kind)
        expected.push_back({kind, z4});
    expected.push_back({7, nullptr});
    std::vector<std::pair<int, CZone*>> queued;
    for (const CLevel::SReloadTask& task : level.GetReloadQueue())
        queued.push_back({task.kind, task.zone});
    EXPECT_EQ(queued, expected);

    // With the clock standing still the frame's time is not used up, so a single ReloadStep runs
    // all 21 tasks, finds the queue empty and returns 1.
    s_clockMs = 0;
    s_clockStepMs = 0;
    level.SetReloadClock(&SteppingClock);
    EXPECT_EQ(level.ReloadStep(), 1);
    EXPECT_FALSE(level.IsReloading());
    EXPECT_TRUE(CLevel::ReloadDone());
    EXPECT_EQ(level.GetLoadedZones(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(level.GetZonesToLoad().empty());
    EXPECT_EQ(level.GetLevelFileStream(), nullptr);
    // Unloading empties a zone but does not remove it: all four zones are still there at the end,
    // and reading their records again has added no second copy.
    EXPECT_TRUE(z1->GetObjects().empty());
    EXPECT_EQ(z1->GetWayPoint(101), nullptr);
    // Zone 3 stays as it was; zone 4 now holds its floor and waypoint, once.
    EXPECT_EQ(zones->FindZone(3)->GetObjects().size(), 1u);
    EXPECT_NE(zones->FindZone(3)->GetWayPoint(103), nullptr);
    // The reload has already moved the floor out of the pending additions, so no call of
    // UpdateAddRemoveLists is needed here as it is after a first load.
    ASSERT_EQ(z4->GetObjects().size(), 1u);
    EXPECT_EQ(z4->GetObjects()[0]->GetId(), 40);
    EXPECT_EQ(z4->GetWayPoints().size(), 1u);
    EXPECT_EQ(zones->GetZones().size(), 4u);
}

TEST_F(LevelLoadingTest, ASlowReloadSpansFramesAndReportsTheEmptyQueueOnlyInALaterFrame)
{
    lvc::LevelProperties properties;
    properties.zoneGroups = {{{1}, {}}, {{2}, {}}};
    Put("level.lvc", LvcWriter().Properties(properties).Zone(HeadWithId(1)).Zone(HeadWithId(2)).Write());
    CLevel level;
    LoadAll(level);
    level.SetZoneGroup(1, true, false);
    level.ReloadInit();
    // Unload 1, load 2, three records, four initialisations of zone 2, finish.
    const std::size_t tasks = level.GetReloadQueue().size();
    ASSERT_EQ(tasks, 10u);
    // Every clock reading is 30 ms later: the first task runs at 30 ms, the check at 60 ms ends
    // the frame. One task per frame, then a frame that finds the queue empty.
    s_clockMs = 0;
    s_clockStepMs = 30;
    level.SetReloadClock(&SteppingClock);
    std::vector<int> results;
    // One frame more than there are tasks. The tenth frame runs the last task but is out of time
    // before it sees the empty queue, so it still returns 0, and the eleventh returns 1.
    for (std::size_t frame = 0; frame <= tasks; ++frame)
        results.push_back(level.ReloadStep());
    std::vector<int> expected(tasks, 0);
    expected.push_back(1);
    EXPECT_EQ(results, expected);
    EXPECT_EQ(level.GetLoadedZones(), (std::vector<int>{2}));
    // A budget of 20 ms a reading runs two tasks a frame (checks at 20 and 40 ms, stop at 60).
    level.SetZoneGroup(0, true, false);
    level.ReloadInit();
    // The clock is not set back to 0. The limit applies to the time since the frame's first
    // reading, so the start value does not matter. Two of ten tasks run, which leaves 8.
    s_clockStepMs = 20;
    EXPECT_EQ(level.ReloadStep(), 0);
    EXPECT_EQ(level.GetReloadQueue().size(), 8u);
}

TEST_F(LevelLoadingTest, NavMeshSpawnPointAndWaypointBeforeAnyZoneAreSkipped)
{
    LvcWriter writer;
    writer.Record(1001, testsupport::GolBytes().Int(0).Int(0));
    writer.SpawnPoint(HeadWithId(5), true);
    writer.WayPoint(6, true, 0.0f, 0.0f, 0.0f, -1);
    writer.Zone(HeadWithId(1));
    writer.SpawnPoint(HeadWithId(7), false);
    Put("level.lvc", writer.Write());
    CLevel level;
    LogCapture log;
    EXPECT_EQ(LoadAll(level), 1);
    EXPECT_TRUE(Logged(log, "navigation mesh before any zone skipped"));
    EXPECT_TRUE(Logged(log, "spawn point before any zone skipped"));
    EXPECT_TRUE(Logged(log, "waypoint before any zone skipped"));
    // The first spawn point was skipped, and it must not have left its id behind as the start of
    // the level.
    EXPECT_EQ(level.GetLevelStartSpawnPointId(), -1);
    CZone* zone = level.GetZonesManager()->FindZone(1);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->GetSpawnPoints().size(), 1u);
    EXPECT_EQ(zone->GetSpawnPoints()[0]->GetId(), 7);
    EXPECT_EQ(zone->GetWayPoint(6), nullptr);
}

TEST_F(LevelLoadingTest, DamagedFilesEndTheLoadWithALogLine)
{
    // Zone 1, then zone 2, then zone 3: each zone record body is 41 + 2 + 2 + 4 + 1 = 50 bytes.
    const auto three = [](std::int32_t secondSizeDelta = 0, int padding = 0, bool withExterior = true)
    {
        LvcWriter writer;
        writer.Zone(HeadWithId(1));
        testsupport::GolBytes second = lvc::HeadBytes(HeadWithId(2));
        second.Str("").Str("").Float(0.0f);
        if (withExterior)
            second.Flag(true);
        for (int i = 0; i < padding; ++i)
            second.Byte(0xEE);
        writer.Record(13612, second, secondSizeDelta);
        writer.Zone(HeadWithId(3));
        return writer;
    };
    lvc::Corruption noEnd;
    noEnd.endMarker = false;
    lvc::Corruption cutMarker;
    // Takes away two of the marker's four bytes.
    cutMarker.truncateBy = 2;
    lvc::Corruption cutBody;
    // Cuts the four bytes of the marker and 20 bytes of zone 3's body. Its size still says 50
    // while 30 are left, so zones 1 and 2 are the last to be read whole.
    cutBody.truncateBy = 4 + 20;
    lvc::Corruption moreRecords;
    // The header then claims 103 records. Their types and sizes alone would take 824 bytes, and
    // the file has 186, so it is refused before any zone is made.
    moreRecords.countDelta = 100;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int initResult;
        std::vector<int> zones;
        bool ends;
        const char* logged;
    };
    // A wrong body with a true size costs at most its own zone, since the next record is found by
    // the size. A wrong size ends the load, because nothing else tells where the next record
    // begins.
    const std::vector<Case> cases = {
        {"intact", three().Write(), 3, {1, 2, 3}, false, nullptr},
        {"long body: the reader stops early, the next record is still found",
         three(0, 6).Write(),
         3,
         {1, 2, 3},
         false,
         nullptr},
        {"short body: the zone is cut off, the next record is still found",
         three(0, 0, false).Write(),
         3,
         {1, 3},
         false,
         "is cut off"},
        {"negative size", three(-1000).Write(), 3, {1}, true, "bad size"},
        {"size past the end of the file", three(1000).Write(), 3, {1}, true, "bad size"},
        {"body cut off by the end of the file", three().Write(cutBody), 3, {1, 2}, true, "bad size"},
        {"no end marker", three().Write(noEnd), 3, {1, 2, 3}, true, "without its end marker"},
        {"half an end marker", three().Write(cutMarker), 3, {1, 2, 3}, true, "without its end marker"},
        {"more records than the bytes hold", three().Write(moreRecords), -1, {}, true, "cannot fit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Put("level.lvc", c.bytes);
        CLevel level;
        LogCapture log;
        int result = 0;
        LoadAll(level, &result);
        EXPECT_EQ(result, c.initResult);
        std::vector<int> ids;
        for (CZone* zone : level.GetZonesManager()->GetZones())
            ids.push_back(zone->GetZoneId());
        EXPECT_EQ(ids, c.zones);
        // A load that ends well leaves the file open, whereas damage that ends the load closes it.
        EXPECT_EQ(level.GetLevelFileStream() == nullptr, c.ends);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(Logged(log, c.logged));
        }
        else
        {
            EXPECT_FALSE(Logged(log, "level file"));
        }
    }
}

TEST_F(LevelLoadingTest, ReloadSkipsZonesThatDoNotExist)
{
    lvc::LevelProperties properties;
    properties.zoneGroups = {{{1}, {}}, {{1, 9}, {}}};
    LvcWriter writer;
    writer.Properties(properties).Zone(HeadWithId(1)).WayPoint(50, true, 0.0f, 0.0f, 0.0f, -1);
    Put("level.lvc", writer.Write());
    CLevel level;
    LoadAll(level);
    // The file changes under the level: its zone 1 is now zone 8.
    Put("level.lvc",
        LvcWriter().Properties(properties).Zone(HeadWithId(8)).WayPoint(51, true, 0, 0, 0, -1).Write());
    level.SetZoneGroup(1, true, false);
    // Capture begins before ReloadInit so that complaints from setting up the queue and from
    // running it are both caught.
    LogCapture log;
    level.ReloadInit();
    s_clockStepMs = 0;
    level.SetReloadClock(&SteppingClock);
    EXPECT_EQ(level.ReloadStep(), 1);
    EXPECT_TRUE(Logged(log, "zone 9 of the zone group does not exist"));
    EXPECT_TRUE(Logged(log, "reload names zone 8, which does not exist"));
    // Waypoint 51 follows the record of zone 8, which the level does not have. It has to be
    // dropped and not put into zone 1 or any other zone.
    EXPECT_EQ(level.GetZonesManager()->FindWayPoint(51), nullptr);
    // The list of loaded zones is taken from the group as written, so it names 9 although there is
    // no such zone.
    EXPECT_EQ(level.GetLoadedZones(), (std::vector<int>{1, 9}));
}

} // namespace

namespace
{

/// A door of template 20001 whose library record names portal `portal`.
/// A library of the door template 20001 whose door component names `portal`, and, when `crate` is
/// not 0, a template of that id with only its placement.
std::vector<std::uint8_t> DoorLibrary(int portal, int crate = 0)
{
    // The values follow the order in which the door's record is read, with the portal id first.
    testsupport::GolBytes door;
    door.Int(portal).Str("open").Str("close").Str("").Str("");
    door.Flag(false).Flag(false).Flag(true).Flag(false).Str("").Str("").Int(-1).Int(-1);
    testsupport::GolComponent placement;
    // The placement is not fixed, so each object in the level file brings its own. The door
    // component is fixed and comes from the library, which is why the tests write no more than a
    // head for a door.
    placement.type = 0;
    placement.fixed = false;
    placement.record = lvc::HeadBytes(lvc::Head());
    testsupport::GolComponent doorComponent;
    doorComponent.type = 43;
    doorComponent.fixed = true;
    doorComponent.record = door;
    testsupport::GolLibraryWriter library;
    library.Add(testsupport::GolTemplate{20001, "door", {}, {placement, doorComponent}});
    if (crate != 0)
        library.Add(testsupport::GolTemplate{crate, "crate", {}, {placement}});
    return library.Write();
}

} // namespace

TEST_F(LevelLoadingTest, ObjectsOutsideAnyZoneAreRefusedNotLeaked)
{
    // Objects before the first zone, and after a zone record that is cut off, have no zone to own
    // them: they are skipped with a log line (the leak checker of the sanitizer build sees any that
    // is lost). A door in no portal is made, then given back.
    Put("gol.bin", DoorLibrary(0, 4242));
    m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
    testsupport::GolBytes cutZone = lvc::HeadBytes(HeadWithId(2));
    cutZone.Str("").Str("").Float(0.0f); // no exterior flag
    LvcWriter writer;
    writer.Object(4242, lvc::HeadBytes(HeadWithId(50)));
    writer.Object(20001, lvc::HeadBytes(HeadWithId(51)));
    writer.Zone(HeadWithId(1));
    // The cut-off record also ends zone 1's turn. Objects 52 and 53 are skipped like those before
    // the first zone, instead of falling to zone 1.
    writer.Record(13612, cutZone);
    writer.Object(4242, lvc::HeadBytes(HeadWithId(52)));
    writer.Object(20001, lvc::HeadBytes(HeadWithId(53)));
    writer.Zone(HeadWithId(3));
    writer.Object(4242, lvc::HeadBytes(HeadWithId(54)));
    writer.Object(20001, lvc::HeadBytes(HeadWithId(55)));
    Put("level.lvc", writer.Write());
    CLevel level;
    LogCapture log;
    LoadAll(level);
    EXPECT_TRUE(Logged(log, "game object of type 4242 before any zone skipped"));
    EXPECT_TRUE(Logged(log, "door object before any zone skipped"));
    CZonesManager* zones = level.GetZonesManager();
    // A door that was refused must not be left behind as a global object either.
    EXPECT_TRUE(zones->GetGlobalObjects().empty());
    std::vector<int> ids;
    for (CZone* zone : zones->GetZones())
    {
        // Brings the pending objects into the lists, as otherwise objects that had reached the
        // wrong zone could be missed.
        zone->UpdateAddRemoveLists();
        for (CGameObject* object : zone->GetObjects())
            ids.push_back(object->GetId());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{54, 55}));
}

TEST_F(LevelLoadingTest, ADoorInAPortalIsGlobalOnTheFirstLoadAndDeletedOnEveryReload)
{
    Put("gol.bin", DoorLibrary(5));
    m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
    lvc::LevelProperties properties;
    // The first group leaves zone 2 out, although the door's record follows that zone. The switch
    // then loads zone 2, which makes the reload come to the door's record a second time.
    properties.zoneGroups = {{{1}, {}}, {{1, 2}, {}}};
    LvcWriter writer;
    writer.Properties(properties).Zone(HeadWithId(1)).Zone(HeadWithId(2));
    writer.Object(20001, lvc::HeadBytes(HeadWithId(77)));
    Put("level.lvc", writer.Write());
    CLevel level;
    LoadAll(level);
    CZonesManager* zones = level.GetZonesManager();
    ASSERT_EQ(zones->GetGlobalObjects().size(), 1u);
    CGameObject* door = zones->GetGlobalObjects()[0];
    EXPECT_EQ(door->GetId(), 77);
    // The door names portal 5, so it is held as a global object and belongs to no zone. The level
    // has no record for that portal, and the id in the library is enough.
    EXPECT_EQ(door->GetZone(), nullptr);
    zones->FindZone(2)->UpdateAddRemoveLists();
    EXPECT_TRUE(zones->FindZone(2)->GetObjects().empty());

    level.SetZoneGroup(1, true, false);
    level.ReloadInit();
    s_clockStepMs = 0;
    level.SetReloadClock(&SteppingClock);
    EXPECT_EQ(level.ReloadStep(), 1);
    // The comparison is by pointer: the door from the first load has survived, and the one met
    // again during the reload has not joined it.
    EXPECT_EQ(zones->GetGlobalObjects(), (std::vector<CGameObject*>{door}));
    EXPECT_TRUE(zones->FindZone(2)->GetObjects().empty());
    // Global objects are not the zones manager's to delete.
    zones->RemoveGlobalObject(door);
    delete door;
}
