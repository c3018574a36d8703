#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "tests/support/services/CNullLevelPresentation.h"
#include "tools/TempFolder.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::HeadWithId;
using lvc::LvcWriter;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

lvc::Head At(int id, float x, float y, float z)
{
    lvc::Head head = HeadWithId(id);
    head.position[0] = x;
    head.position[1] = y;
    head.position[2] = z;
    return head;
}

/// A stack of three rooms joined by floor openings: zone 1 below z = 0, zone 2 from 0 to 100,
/// zone 3 above 100; portal 7 (100 × 100 around the z axis) at z = 0 joins 1 and 2, portal 8 at
/// z = 100 joins 2 and 3. Meta zone 4 has zone 1 as its member. Spawn points: 11 in zone 1
/// (for cops), 21 and 22 in zone 2, 31 in zone 3, each at x = its id × 100.
class ZoneQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        LvcWriter writer;
        writer.Portal(At(7, 0.0f, 0.0f, 0.0f), 1, 2, 100.0f, 100.0f);
        writer.Portal(At(8, 0.0f, 0.0f, 100.0f), 2, 3, 100.0f, 100.0f);
        writer.Zone(HeadWithId(1));
        writer.SpawnPoint(At(11, 1100.0f, 0.0f, -50.0f), false, /*forCops=*/true);
        writer.Zone(HeadWithId(2));
        writer.SpawnPoint(At(21, 2100.0f, 0.0f, 50.0f), false);
        writer.SpawnPoint(At(22, 2200.0f, 0.0f, 50.0f), false);
        writer.Zone(HeadWithId(3));
        writer.SpawnPoint(At(31, 3100.0f, 0.0f, 150.0f), false);
        writer.MetaZone(HeadWithId(4), {1});
        ASSERT_TRUE(lvc::WriteFile(std::string(m_folder) + "/level.lvc", writer.Write()));
        m_level = std::make_unique<CLevel>();
        m_level->SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        for (int steps = 0; steps < 100 && m_level->LoadStep() != 0; ++steps)
        {
        }
        m_zones = m_level->GetZonesManager();
        m_zones->Init();
    }
    void TearDown() override
    {
        m_level.reset();
        std::remove((std::string(m_folder) + "/level.lvc").c_str());
        rmdir(m_folder);
    }

    CZone* Zone(int id) const { return m_zones->FindZone(id); }

    testsupport::TempPattern m_folder{"zoneq-test-"};
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CLevel> m_level;
    CZonesManager* m_zones = nullptr;
};

TEST_F(ZoneQueriesTest, ASegmentIsSplitAlongTheZonesItCrosses)
{
    struct Case
    {
        const char* what;
        int startZone;
        vector3df start;
        vector3df end;
        int reached;
        std::vector<int> chain;
        std::vector<vector3df> points;
    };
    const Case cases[] = {
        {"one floor up", 1, {0, 0, -10}, {0, 0, 10}, 2, {1, 2}, {{0, 0, 0}, {0, 0, 10}}},
        {"two floors up",
         1,
         {0, 0, -10},
         {10, 0, 150},
         3,
         {1, 2, 3},
         {{0.625f, 0, 0}, {6.875f, 0, 100}, {10, 0, 150}}},
        {"down from the top", 3, {0, 0, 150}, {0, 0, 50}, 2, {3, 2}, {{0, 0, 100}, {0, 0, 50}}},
        {"beside the opening", 1, {200, 0, -10}, {200, 0, 10}, 1, {1}, {{200, 0, 10}}},
        {"within the zone", 2, {0, 0, 20}, {0, 0, 80}, 2, {2}, {{0, 0, 80}}},
        {"ending on the opening", 1, {0, 0, -10}, {0, 0, 0}, 1, {1}, {{0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CZone*> zones = {Zone(4)}; // emptied first
        std::vector<vector3df> points = {{9, 9, 9}};
        CZone* reached = m_level->FollowSegmentThroughZones(c.start, Zone(c.startZone), c.end, zones, points);
        EXPECT_EQ(reached, Zone(c.reached));
        std::vector<int> chain;
        for (CZone* zone : zones)
            chain.push_back(zone->GetZoneId());
        EXPECT_EQ(chain, c.chain);
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(points[i].equals(c.points[i], 1e-4f))
                << i << ": " << points[i].X << ", " << points[i].Z;
    }
}

TEST_F(ZoneQueriesTest, WithoutAZoneOrFromAMetaZoneNoWalkIsMade)
{
    for (IZone* zone : {static_cast<IZone*>(nullptr), static_cast<IZone*>(Zone(4))})
    {
        std::vector<CZone*> zones = {Zone(1)};
        std::vector<vector3df> points = {{1, 2, 3}};
        EXPECT_EQ(m_level->FollowSegmentThroughZones({0, 0, -10}, zone, {0, 0, 10}, zones, points), nullptr);
        EXPECT_TRUE(zones.empty());
        EXPECT_TRUE(points.empty());
    }
}

TEST_F(ZoneQueriesTest, ObjectsAndSpawnPointsAreFoundZoneByZone)
{
    // Spawn points are objects of their zone once initialised.
    EXPECT_EQ(m_level->FindObjectInRooms(31), Zone(3)->FindSpawnPoint(31));
    EXPECT_EQ(m_level->FindObjectInRoom(22, Zone(2)), Zone(2)->FindSpawnPoint(22));
    EXPECT_EQ(m_level->FindObjectInRoom(22, Zone(1)), nullptr);
    EXPECT_EQ(m_level->FindObjectInRoom(22, nullptr), nullptr);
    EXPECT_EQ(m_level->FindObjectInRooms(99), nullptr);
    for (int id : {11, 21, 22, 31})
    {
        CSpawnPointObject* spawnPoint = m_level->FindSpawnPointInRooms(id);
        ASSERT_NE(spawnPoint, nullptr) << id;
        EXPECT_EQ(spawnPoint->GetId(), id);
    }
    EXPECT_EQ(m_level->FindSpawnPointInRooms(99), nullptr);

    // The first zone in list order wins, whichever zone is active.
    auto* copy = new CGameObject(500);
    auto* record = new CComponentBase;
    record->m_id = 21;
    copy->InitComponentBase(record, true);
    Zone(3)->AddObject(copy);
    Zone(3)->UpdateAddRemoveLists();
    Zone(3)->RegisterActive();
    EXPECT_EQ(m_level->FindObjectInRooms(21), Zone(2)->FindSpawnPoint(21));
    EXPECT_EQ(m_level->FindObjectInRoom(21, Zone(3)), copy);
    Zone(3)->UnregisterActive();
    Zone(3)->RemoveObject(copy);
    Zone(3)->UpdateAddRemoveLists();
    delete copy;
}

std::set<int> Draws(CLevel& level, int teamNumber, bool anyDistance)
{
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(level.GetRandomSpawnPoint(teamNumber, anyDistance));
    return seen;
}

TEST_F(ZoneQueriesTest, TheRandomSpawnPointIsChosenAmongEveryZonesSpawnPoints)
{
    const std::vector<CLevel::SSpawnCandidate> candidates = m_level->GatherSpawnCandidates();
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0].id, 11);
    EXPECT_TRUE(candidates[0].forCops);
    EXPECT_EQ(candidates[0].position, vector3df(1100, 0, -50));
    EXPECT_EQ(candidates[3].id, 31);
    EXPECT_FALSE(candidates[3].forCops);

    EXPECT_EQ(Draws(*m_level, 1, true), (std::set<int>{11}));
    EXPECT_EQ(Draws(*m_level, 2, true), (std::set<int>{21, 22, 31}));
    EXPECT_EQ(Draws(*m_level, 0, true), (std::set<int>{11, 21, 22, 31}));
    // Without a match nobody is near: every spawn point is far enough.
    EXPECT_EQ(Draws(*m_level, 2, false), (std::set<int>{11, 21, 22, 31}));

    // A deathmatch whose one player stands alive at the origin, an enemy of everybody: only 31
    // (3100 away) is 2500 away from him; 21 and 22 are about 2100 and 2200 away.
    MpManager match;
    MpPlayer opponent(0, 0);
    // The player owns his body.
    CGameObject* body = new CGameObject(static_cast<short>(1000));
    body->Enable(true);
    opponent.m_object = body;
    match.m_players.push_back(&opponent);
    match.MP_AddPlayerDetails("", 1, 0, 0, -1);
    EXPECT_EQ(Draws(*m_level, 2, false), (std::set<int>{31}));
    // Standing among team 2's spawn points, 400 to 510 away from each: none is 2500 away, and at
    // 1500 only 11 is (the distance search takes every spawn point, whatever its side).
    body->SetPosition(vector3df(2600.0f, 0.0f, 50.0f));
    EXPECT_EQ(Draws(*m_level, 2, false), (std::set<int>{11}));
    match.m_players.clear();
}

} // namespace

namespace
{

using triangle3df = vitrel::core::triangle3d<float>;

/// The stack of rooms with collision meshes: in zone 3 a ceiling at z = 140 (wood), in zone 2 a
/// wall at x = 100 (brick), and in zone 1 a plate at z = 120 (rock) that lies above the openings,
/// far outside zone 1's own space: only the whole-world tests can meet it. Every face looks at
/// the segments that meet it.
class ZoneRayTest : public ZoneQueriesTest
{
protected:
    void SetUp() override
    {
        ZoneQueriesTest::SetUp();
        // Facing −Z.
        Mesh(Zone(3),
             {{{-100, -100, 140}, {100, 100, 140}, {-100, 100, 140}},
              {{-100, -100, 140}, {100, -100, 140}, {100, 100, 140}}},
             ECT_Wood);
        Mesh(Zone(1),
             {{{-100, -100, 120}, {100, 100, 120}, {-100, 100, 120}},
              {{-100, -100, 120}, {100, -100, 120}, {100, 100, 120}}},
             ECT_Rock);
        // Facing −X.
        Mesh(Zone(2),
             {{{100, -100, -100}, {100, 100, 200}, {100, -100, 200}},
              {{100, -100, -100}, {100, 100, -100}, {100, 100, 200}}},
             ECT_Brick);
    }
    void TearDown() override
    {
        m_meshes.clear();
        ZoneQueriesTest::TearDown();
    }

    /// A collision mesh of `triangles` (A, B, C each) registered in `zone`'s collision zone.
    void Mesh(CZone* zone, const std::vector<std::vector<vector3df>>& triangles, ECollisionTypes type)
    {
        testsupport::GolBytes bytes;
        bytes.Flag(true).Flag(true).Flag(false).Str("mesh").Count(0).Count(
            static_cast<int>(triangles.size()));
        for (const std::vector<vector3df>& t : triangles)
        {
            for (const vector3df& v : t)
                bytes.Vec3(v.X, v.Y, v.Z);
            bytes.Byte(static_cast<std::uint8_t>(type));
        }
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Data().size()), false);
        auto component = std::make_unique<CCollisionComponent>(nullptr);
        component->Load(&stream);
        ASSERT_FALSE(stream.HasError());
        component->SetCollisionEnabledFlag(true);
        m_level->GetCollisionManager()->AddCollisionObject(zone->GetCollisionZoneIndex(), component.get());
        m_meshes.push_back(std::move(component));
    }

    std::vector<std::unique_ptr<CCollisionComponent>> m_meshes;
};

bool Near(const vector3df& a, const vector3df& b)
{
    return a.equals(b, 1e-3f);
}

TEST_F(ZoneRayTest, CollisionChecksTestOnlyTheZonesTheSegmentCrosses)
{
    // Zone 1 is active, so the whole-world tests see its plate; zones 2 and 3 are not.
    Zone(1)->RegisterActive();
    struct Case
    {
        const char* what;
        IZone* zone;
        vector3df start;
        vector3df end;
        bool hit;
        vector3df point;
        ECollisionTypes type;
    };
    const vector3df up0(0, 0, -10);
    const vector3df up1(0, 0, 150);
    const Case cases[] = {
        {"up through both openings: the top zone's ceiling", Zone(1), up0, up1, true, {0, 0, 140}, ECT_Wood},
        {"without a zone: the active zone's plate", nullptr, up0, up1, true, {0, 0, 120}, ECT_Rock},
        {"from a meta zone: as without a zone", Zone(4), up0, up1, true, {0, 0, 120}, ECT_Rock},
        {"across the middle zone: its wall",
         Zone(2),
         {0, 0, 50},
         {200, 0, 50},
         true,
         {100, 0, 50},
         ECT_Brick},
        {"nothing in the way", Zone(2), {0, 0, 20}, {0, 0, 80}, false, {0, 0, 80}, ECT_NotSet},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        vector3df point(9, 9, 9);
        triangle3df triangle;
        ECollisionTypes type = ECT_Glass;
        EXPECT_EQ(m_level->CollisionCheck(c.start, c.zone, c.end, point, triangle, type, false), c.hit);
        EXPECT_TRUE(Near(point, c.point)) << point.X << ", " << point.Y << ", " << point.Z;
        EXPECT_EQ(type, c.type);
        // The services' form reports the same point.
        vector3df servicePoint;
        EXPECT_EQ(
            static_cast<ILevelServices*>(m_level.get())->CollisionCheck(c.start, c.zone, c.end, servicePoint),
            c.hit);
        EXPECT_TRUE(Near(servicePoint, c.point));
    }
    Zone(1)->UnregisterActive();
}

/// A camera at (0, 0, 50) looking along +Z (screen x and y over the depth) and the sun 10 above.
class SunAboveTheCamera : public CNullLevelPresentation
{
public:
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView, vector3df& position) override
    {
        vitrel::core::CMatrix4<float> m(vitrel::core::CMatrix4<float>::EM4CONST_NOTHING);
        for (float& v : m.M)
            v = 0.0f;
        m.M[0] = 1.0f;
        m.M[5] = 1.0f;
        m.M[10] = 1.0f;
        m.M[11] = 1.0f;
        projectionView = m;
        position = vector3df(0.0f, 0.0f, 50.0f);
        return true;
    }
    vector3df GetLensFlarePosition(LensFlareSceneNode*) override { return vector3df(0.0f, 0.0f, 60.0f); }
    void SetLensFlareAlpha(LensFlareSceneNode*, int alpha) override { alphas.push_back(alpha); }
    std::vector<int> alphas;
};

// The sun flare is hidden by what is seen between the camera and the sun, not by invisible
// blockers (surfaces 0 and 255).
TEST_F(ZoneRayTest, OnlyVisibleTrianglesHideTheSun)
{
    ILevelPresentation* saved = ILevelPresentation::Get();
    const SLevelShellServices savedShell = LEVEL_GetShellServices();
    LEVEL_InstallShellServices(SLevelShellServices());
    SunAboveTheCamera presentation;
    ILevelPresentation::Set(&presentation);
    m_zones->TeleportInZone(Zone(2));
    int flare = 0;
    m_level->SetSunFlare(reinterpret_cast<LensFlareSceneNode*>(&flare));
    // The sun in the screen's centre, 300 pixels from the nearest edge: target 255, reached in
    // steps of 100 × 255 / 300 = 85.
    const std::vector<std::vector<vector3df>> plate = {{{-10, -10, 55}, {10, 10, 55}, {-10, 10, 55}},
                                                       {{-10, -10, 55}, {10, -10, 55}, {10, 10, 55}}};
    Mesh(Zone(2), plate, ECT_NotSet);
    Mesh(Zone(2), plate, static_cast<ECollisionTypes>(255));
    m_level->UpdateLensFlare(100);
    // A seen surface in the way: back down.
    Mesh(Zone(2), plate, ECT_Metal);
    m_level->UpdateLensFlare(100);
    EXPECT_EQ(presentation.alphas, (std::vector<int>{85, 0}));
    m_level->SetSunFlare(nullptr);
    ILevelPresentation::Set(saved);
    LEVEL_InstallShellServices(savedShell);
}

TEST_F(ZoneRayTest, RayCollisionTestsTheActiveZonesOfTheWorld)
{
    vector3df point;
    triangle3df triangle;
    ECollisionTypes type = ECT_Glass;
    EXPECT_FALSE(m_level->RayCollision({0, 0, -10}, {0, 0, 150}, point, triangle, type, false, true));
    EXPECT_TRUE(Near(point, {0, 0, 150}));
    EXPECT_EQ(type, ECT_NotSet);
    Zone(3)->RegisterActive();
    EXPECT_TRUE(m_level->RayCollision({0, 0, -10}, {0, 0, 150}, point, triangle, type, false, true));
    EXPECT_TRUE(Near(point, {0, 0, 140}));
    EXPECT_EQ(type, ECT_Wood);
    Zone(3)->UnregisterActive();
}

TEST_F(ZoneRayTest, SightNeedsTheSegmentToReachTheTargetsZoneUnblocked)
{
    Zone(1)->RegisterActive();
    struct Case
    {
        const char* what;
        vector3df start;
        IZone* startZone;
        vector3df end;
        IZone* endZone;
        bool visible;
    };
    const Case cases[] = {
        {"through the opening into the target's zone", {0, 0, -10}, Zone(1), {0, 0, 50}, Zone(2), true},
        {"two zones up, the plate of another zone ignored", {0, 0, -10}, Zone(1), {0, 0, 130}, Zone(3), true},
        {"past the top zone's ceiling", {0, 0, -10}, Zone(1), {0, 0, 150}, Zone(3), false},
        {"through the opening, then the wall", {0, 0, -10}, Zone(1), {200, 0, 50}, Zone(2), false},
        {"beside the opening: another zone is reached", {200, 0, -10}, Zone(1), {200, 0, 10}, Zone(2), false},
        {"without the target's zone: the world, where the plate blocks",
         {0, 0, -10},
         Zone(1),
         {0, 0, 130},
         nullptr,
         false},
        {"from a meta zone: the world", {0, 0, -10}, Zone(4), {0, 0, 50}, Zone(2), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_level->VisibilityCheck(c.start, c.startZone, c.end, c.endZone, false, true), c.visible);
    }
    Zone(1)->UnregisterActive();
}

} // namespace
