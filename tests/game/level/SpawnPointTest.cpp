/*
 * Tests what spawn points and waypoints become once a level has been loaded from a file. Each test
 * describes its zones and objects to a writer, and the fixture saves the bytes as a real file in a
 * temporary folder, loads them through the file system and runs the zones' start-up phases. Only
 * then does a test look objects up by zone and id and check flags, links or script handlers. Tests
 * with scripts create the script manager before the level, because the scripts are run during that
 * loading and start-up.
 */
#include "engine/io/IFileSystem.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/script/CLuaScriptManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::HeadWithId;
using lvc::LvcWriter;

namespace
{

/// Loads writer-made level files from a folder of their own and initialises their zones in the
/// zones manager's order (every zone's Init1, then InitZones, then Init2).
class SpawnPointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the pattern in place with the name it created, so from here on
        // m_folder holds the real folder and the later paths can be built from it.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }
    void TearDown() override
    {
        // The level file has to go first, since rmdir removes only an empty folder.
        std::remove((std::string(m_folder) + "/level.lvc").c_str());
        rmdir(m_folder);
    }

    // A fatal assertion in here returns from this helper alone and the calling test runs on, so
    // callers still check the pointers they look up.
    void LoadAndInit(CLevel& level, const LvcWriter& writer)
    {
        ASSERT_TRUE(lvc::WriteFile(std::string(m_folder) + "/level.lvc", writer.Write()));
        level.SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(level.InitLoading("level.lvc"), 0);
        // LoadStep returns 0 when nothing is left to load; the cap of 100 steps stops a load that
        // never finishes from hanging the test.
        for (int steps = 0; steps < 100 && level.LoadStep() != 0; ++steps)
        {
        }
        const std::vector<CZone*>& zones = level.GetZonesManager()->GetZones();
        // One loop for each phase, so that every zone has finished a phase before any zone enters
        // the next.
        for (CZone* zone : zones)
            zone->Init1();
        for (CZone* zone : zones)
            zone->InitZones();
        for (CZone* zone : zones)
            zone->Init2();
        for (CZone* zone : zones)
            zone->UpdateAddRemoveLists();
    }

    // Null stands for a missing zone as well as a missing spawn point, so one check in the caller
    // covers both.
    CSpawnPointObject* SpawnPoint(CLevel& level, int zoneId, int id)
    {
        CZone* zone = level.GetZonesManager()->FindZone(zoneId);
        return zone != nullptr ? zone->FindSpawnPoint(id) : nullptr;
    }

    testsupport::TempPattern m_folder{"spawn-test-"};
    // Levels are given the raw pointer only. As a fixture member this reference outlives the
    // levels, which are local to the test bodies.
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

TEST_F(SpawnPointTest, AFlaggedStartWinsElseTheFirstSpawnPointInitialised)
{
    struct Point
    {
        int zone;
        int id;
        bool levelStart;
    };
    struct Case
    {
        const char* what;
        std::vector<Point> points;
        int expectedStart;
    };
    const Case cases[] = {
        {"flagged point in the second zone, others initialised first",
         {{1, 11, false}, {2, 21, true}, {2, 22, false}},
         21},
        {"no flagged point: the first initialised", {{1, 11, false}, {1, 12, false}, {2, 21, false}}, 11},
        {"flagged last in its zone", {{1, 11, false}, {1, 12, true}}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LvcWriter writer;
        // No point uses zone 0, so the first point always opens a zone.
        int zone = 0;
        for (const Point& point : c.points)
        {
            // A zone is opened whenever the number changes, and the points after it belong to it.
            // Points of one zone must therefore stand together: zones 1, 2, 1 would write zone 1
            // twice.
            if (point.zone != zone)
                writer.Zone(HeadWithId(zone = point.zone));
            writer.SpawnPoint(HeadWithId(point.id), point.levelStart);
        }
        CSpawnPointObject::startPointSet = true; // a previous level's, cleared by the new level
        CLevel level;
        LoadAndInit(level, writer);
        EXPECT_TRUE(CSpawnPointObject::startPointSet);
        EXPECT_EQ(level.GetLevelStartSpawnPointId(), c.expectedStart);
        EXPECT_EQ(level.GetPlayerStartSpawnPointId(), c.expectedStart);
        // Every spawn point joined its zone's objects.
        for (const Point& point : c.points)
        {
            CSpawnPointObject* spawnPoint = SpawnPoint(level, point.zone, point.id);
            ASSERT_NE(spawnPoint, nullptr);
            EXPECT_EQ(spawnPoint->GetZone(), level.GetZonesManager()->FindZone(point.zone));
            EXPECT_EQ(spawnPoint->IsLevelStartPoint(), point.levelStart);
        }
    }
}

TEST_F(SpawnPointTest, ReInitRestoresTheEnabledFlagOfTheRecord)
{
    LvcWriter writer;
    writer.Zone(HeadWithId(1));
    // The two records differ in both flags under test: 11 is disabled and not for cops, 12 is
    // enabled and for cops.
    writer.SpawnPoint(HeadWithId(11), false, false, /*enabled=*/false);
    writer.SpawnPoint(HeadWithId(12), false, true, /*enabled=*/true);
    CLevel level;
    LoadAndInit(level, writer);
    CZone* zone = level.GetZonesManager()->FindZone(1);
    CSpawnPointObject* disabled = SpawnPoint(level, 1, 11);
    CSpawnPointObject* enabled = SpawnPoint(level, 1, 12);
    ASSERT_NE(disabled, nullptr);
    ASSERT_NE(enabled, nullptr);
    EXPECT_FALSE(disabled->IsSpawnEnabled());
    EXPECT_TRUE(enabled->IsSpawnEnabled());
    EXPECT_FALSE(disabled->IsForCops());
    EXPECT_TRUE(enabled->IsForCops());
    // 11 is written first but is disabled, so the search has to pass over it to reach 12.
    EXPECT_EQ(zone->FindFirstSpawnPointEnabled(), enabled);

    // Both flags are turned against their records, so ReInit must switch one off and the other on;
    // a reset to one fixed value would fail for one of them.
    disabled->SetSpawnEnabled(true);
    enabled->SetSpawnEnabled(false);
    EXPECT_EQ(zone->FindFirstSpawnPointEnabled(), disabled);
    disabled->ReInit(zone);
    enabled->ReInit(zone);
    EXPECT_FALSE(disabled->IsSpawnEnabled());
    EXPECT_TRUE(enabled->IsSpawnEnabled());
}

TEST_F(SpawnPointTest, WaypointsLinkAcrossZonesAndKeepTheirRecord)
{
    // Fields get values that a dropped or shifted field would not reproduce: options 1 and 4 of
    // five are set, and 4.5 and 2.25 are exact in binary, so they can be compared for equality.
    lvc::WayPointRecord kept;
    kept.id = 10;
    kept.enabled = false;
    kept.position[2] = 4.5f;
    // Points forward, to a waypoint in a zone that is written later.
    kept.next = 20;
    kept.options[1] = true;
    kept.options[4] = true;
    kept.value = 2.25f;
    kept.option = true;
    LvcWriter writer;
    writer.Zone(HeadWithId(1));
    writer.WayPoint(kept);
    writer.WayPoint(11, true, 0.0f, 0.0f, 0.0f, 99); // names no waypoint
    // -1 means no next waypoint; like the unknown id 99 above, it must end as a null link.
    writer.WayPoint(12, true, 0.0f, 0.0f, 0.0f, -1);
    writer.Zone(HeadWithId(2));
    writer.WayPoint(20, true, 1.0f, 2.0f, 3.0f, 10); // back into the first zone
    writer.WayPoint(21, true, 0.0f, 0.0f, 0.0f, 22); // in its own zone
    writer.WayPoint(22, true, 0.0f, 0.0f, 0.0f, -1);
    CLevel level;
    LoadAndInit(level, writer);
    CZonesManager* zones = level.GetZonesManager();
    CZone* first = zones->FindZone(1);
    CZone* second = zones->FindZone(2);

    // One expected link; a null nextZone means that the waypoint must have no next.
    struct Link
    {
        CZone* zone;
        int id;
        CZone* nextZone;
        int next;
    };
    // 10 and 20 point at each other, so links across zones are checked both forward and back.
    for (const Link& link :
         {Link{first, 10, second, 20}, Link{second, 20, first, 10}, Link{second, 21, second, 22},
          Link{first, 11, nullptr, 0}, Link{first, 12, nullptr, 0}})
    {
        SCOPED_TRACE(link.id);
        CWayPointObject* waypoint = link.zone->GetWayPoint(link.id);
        ASSERT_NE(waypoint, nullptr);
        EXPECT_EQ(waypoint->GetZone(), link.zone);
        EXPECT_EQ(waypoint->GetNext(), link.nextZone ? link.nextZone->GetWayPoint(link.next) : nullptr);
    }

    CWayPointObject* waypoint = first->GetWayPoint(10);
    EXPECT_FALSE(waypoint->IsEnabled());
    EXPECT_TRUE(second->GetWayPoint(20)->IsEnabled());
    EXPECT_EQ(waypoint->m_position.Z, 4.5f);
    EXPECT_EQ(std::vector<bool>(waypoint->m_options, waypoint->m_options + 5),
              (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(waypoint->m_value, 2.25f);
    EXPECT_TRUE(waypoint->m_option);
    // The manager finds 20 without being told its zone, and it is the same object.
    EXPECT_EQ(zones->FindWayPoint(20), second->GetWayPoint(20));
}

TEST_F(SpawnPointTest, TheScriptDefinesTheEnterHandlerThatSpawningStarts)
{
    // Declared before the level, so it exists when the spawn points' scripts run and is destroyed
    // after the level.
    CLuaScriptManager scripts;
    LvcWriter writer;
    writer.Zone(HeadWithId(1));
    // Adds 5 on each run, counting nil as 0, so the total shows how often the handler ran: 5 after
    // one spawn, 10 after two.
    writer.SpawnPoint(HeadWithId(5), true, false, true,
                      "function Obj5_OnEnter() spawned = (spawned or 0) + 5 end");
    // Defines the handler of another id only: spawn point 6 has none.
    writer.SpawnPoint(HeadWithId(6), false, false, true, "function Obj60_OnEnter() spawned = -1 end");
    writer.SpawnPoint(HeadWithId(7), false, false, true, "");
    CLevel level;
    LoadAndInit(level, writer);
    CSpawnPointObject* five = SpawnPoint(level, 1, 5);
    CSpawnPointObject* six = SpawnPoint(level, 1, 6);
    CSpawnPointObject* seven = SpawnPoint(level, 1, 7);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(six, nullptr);
    ASSERT_NE(seven, nullptr);
    // A handler of 0 or more was found; a negative one means there is none.
    EXPECT_GE(five->GetEnterHandler(), 0);
    EXPECT_LT(six->GetEnterHandler(), 0);
    EXPECT_LT(seven->GetEnterHandler(), 0);

    // The points without a handler go first, while the global is still nil, so anything they ran
    // by mistake would show.
    six->SpawnedHere();
    seven->SpawnedHere();
    // The checks run as Lua in the same state as the handlers; false means that the chunk ran
    // without error, so its assert held.
    EXPECT_FALSE(scripts.LoadFromString("assert(spawned == nil)"));
    five->SpawnedHere();
    EXPECT_FALSE(scripts.LoadFromString("assert(spawned == 5)"));
    five->SpawnedHere();
    EXPECT_FALSE(scripts.LoadFromString("assert(spawned == 10)"));
}

TEST_F(SpawnPointTest, AScriptThatDoesNotCompileIsLoggedAndLeavesNoHandler)
{
    CLuaScriptManager scripts;
    LvcWriter writer;
    writer.Zone(HeadWithId(1));
    // The parameter list is never closed, so Lua rejects the whole chunk and defines no function.
    writer.SpawnPoint(HeadWithId(8), false, false, true, "function Obj8_OnEnter( spawned = 1 end");
    CLevel level;
    // Capturing must begin before the load, because the message is logged during it.
    vitrel::test::LogCapture log;
    LoadAndInit(level, writer);
    CSpawnPointObject* spawnPoint = SpawnPoint(level, 1, 8);
    ASSERT_NE(spawnPoint, nullptr);
    EXPECT_LT(spawnPoint->GetEnterHandler(), 0);
    bool logged = false;
    // Other messages may be logged too, so one entry containing this text is enough.
    for (const auto& entry : log.entries)
        logged = logged || entry.text.find("spawn point 8: its script fails") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
