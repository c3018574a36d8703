#include "tests/support/services/CNullBulletTimeServices.h"
#include "game/level/CCollisionManager.h"

#include "engine/io/CMemoryStream.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using testsupport::GolBytes;
using vector3df = vitrel::core::vector3d<float>;
using triangle3df = vitrel::core::triangle3d<float>;

struct Tri
{
    vector3df a;
    vector3df b;
    vector3df c;
    std::uint8_t type;
};

/// The two triangles of a flat quad whose corners run counter-clockwise seen from the side it
/// faces: their facing normals (C − A) × (B − A) point to that side.
std::vector<Tri> quad(const vector3df& p0, const vector3df& p1, const vector3df& p2, const vector3df& p3,
                      std::uint8_t type)
{
    return {{p0, p2, p1, type}, {p0, p3, p2, type}};
}

/// A floor at height 0 over [−100, 100]², facing up.
std::vector<Tri> floorAt0(std::uint8_t type = 1)
{
    return quad({-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}, type);
}

/// A wall in the plane x = `x` over y, z in [−100, 100] × [−100, 200], facing −X.
std::vector<Tri> wallFacingMinusX(float x, std::uint8_t type = 1)
{
    return quad({x, -100, -100}, {x, -100, 200}, {x, 100, 200}, {x, 100, -100}, type);
}

/// A manager over meshes made from the component's record and triangles, with gravity reading a
/// fixed frame step.
class CollisionManagerTest : public ::testing::Test, public CNullBulletTimeServices
{
protected:
    void SetUp() override { IBulletTimeServices::Set(this); }
    void TearDown() override { IBulletTimeServices::Set(nullptr); }

    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return m_step; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}

    /// A collision mesh without owner, collision on, registered in collision zone `zone`.
    CCollisionComponent* mesh(const std::vector<Tri>& triangles, int zone = 0, bool isStatic = true)
    {
        GolBytes bytes;
        bytes.Flag(isStatic).Flag(true).Flag(false).Str("mesh").Count(0).Count(
            static_cast<int>(triangles.size()));
        for (const Tri& t : triangles)
            bytes.Vec3(t.a.X, t.a.Y, t.a.Z).Vec3(t.b.X, t.b.Y, t.b.Z).Vec3(t.c.X, t.c.Y, t.c.Z).Byte(t.type);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Data().size()), false);
        auto component = std::make_unique<CCollisionComponent>(nullptr);
        component->Load(&stream);
        EXPECT_FALSE(stream.HasError());
        EXPECT_EQ(component->GetWorldTriangles().size(), triangles.size());
        component->SetCollisionEnabledFlag(true);
        m_manager.AddCollisionObject(zone, component.get());
        m_meshes.push_back(std::move(component));
        return m_meshes.back().get();
    }

    struct Move
    {
        vector3df position;
        vector3df normal;
        bool falling;
    };
    Move move(const vector3df& start, const vector3df& target, const vector3df& radii, bool gravity,
              bool slide, vector3df normal = vector3df(0.3f, 0.4f, 0.5f))
    {
        Move result{vector3df(-1, -1, -1), normal, true};
        EXPECT_TRUE(m_manager.CollideEllipsoidWithWorld(start, target, radii, result.position, result.normal,
                                                        result.falling, gravity, slide, false));
        return result;
    }

    int m_step = 33;
    CCollisionManager m_manager;
    std::vector<std::unique_ptr<CCollisionComponent>> m_meshes;
};

void expectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

TEST_F(CollisionManagerTest, AWallStopsAMoveShortOfContactOrLetsItSlideAlong)
{
    mesh(wallFacingMinusX(100));
    const vector3df radii(10, 10, 20);

    // In ellipsoid space the unit sphere at x = 0 meets the plane x = 10 after 9 units and stops
    // 0.05 before: x = 8.95, 89.5 in the world.
    Move stopped = move({0, 0, 0}, {200, 0, 0}, radii, false, false);
    expectNear(stopped.position, {89.5f, 0, 0});
    EXPECT_FALSE(stopped.falling);
    EXPECT_EQ(stopped.normal, vector3df(0.3f, 0.4f, 0.5f));

    // Moving (20, 10) in ellipsoid space the sphere touches at t = 0.45 (x = 9, y = 4.5) and
    // backs off 0.05 along (2, 1)/√5; the rest of the motion projected on the wall carries it to
    // y = 10 (100 in the world) without leaving x = 9 − 0.1/√5.
    Move slid = move({0, 0, 0}, {200, 100, 0}, radii, false, true);
    expectNear(slid.position, {89.552786f, 100, 0});

    // Walking away from the wall's back: back faces never block.
    Move away = move({150, 0, 0}, {50, 0, 0}, radii, false, true);
    expectNear(away.position, {50, 0, 0});
}

TEST_F(CollisionManagerTest, ASphereMissingAFacesInsideStopsAtItsVertexOrEdge)
{
    // A unit sphere centred on the X axis moves from x = 0 to 20 towards faces in the plane x = 10
    // that face it but stop 0.6 beside the axis (the plane contact (10, 0, 0) lies outside them).
    // The vertex or edge 0.6 away is met when the centre is √(1 − 0.36) = 0.8 before it, at
    // x = 9.2 (t = 0.46); the sweep stops 0.05 earlier.
    struct Case
    {
        const char* name;
        Tri triangle;
        float stopX;
    };
    const Case cases[] = {
        {"a vertex in the path", {{10, 0.6f, 0}, {10, 5, -3}, {10, 5, 3}, 1}, 9.15f},
        {"an edge in the path (from C to A)", {{10, 0.6f, -5}, {10, 5, 0}, {10, 0.6f, 5}, 1}, 9.15f},
        {"a vertex beside the path", {{10, 1.2f, 0}, {10, 5, -3}, {10, 5, 3}, 1}, 20.0f},
        {"an edge beside the path", {{10, 1.2f, -5}, {10, 5, 0}, {10, 1.2f, 5}, 1}, 20.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCollisionComponent* wall = mesh({c.triangle});
        const Move moved = move({0, 0, -1}, {20, 0, -1}, {1, 1, 1}, false, false);
        expectNear(moved.position, {c.stopX, 0, -1});
        EXPECT_EQ(m_manager.GetHitTriangles().size(), c.stopX < 20.0f ? 1u : 0u);
        wall->SetCollisionEnabledFlag(false);
    }
}

TEST_F(CollisionManagerTest, SlidingIntoANarrowingCornerStopsAfterFiveSteps)
{
    // Two walls, one triangle each, closing at 5° on either side of the X axis towards x = 20.
    // Sliding along one always runs into the other, each step hitting exactly one triangle.
    const float t = std::tan(5.0f * 3.14159265f / 180.0f);
    const vector3df apex(20, 0, 0);
    mesh({{{-50, 70 * t, -100}, {-50, 70 * t, 100}, apex, 1}});
    mesh({{{-50, -70 * t, -100}, apex, {-50, -70 * t, 100}, 1}});

    Move wedged = move({0, 0.3f, 0}, {40, 0.3f, 0}, {1, 1, 1}, false, true);
    EXPECT_EQ(m_manager.GetTriangleHits(), CCollisionManager::MAX_SLIDE_STEPS);
    EXPECT_EQ(m_manager.GetHitTriangles().size(), 5u);
    // Still between the walls, short of where the unit sphere jams (x ≈ 8.57).
    EXPECT_LT(wedged.position.X, 8.6f);
    EXPECT_GT(wedged.position.X, 5.0f);
    EXPECT_LT(std::abs(wedged.position.Y), (20 - wedged.position.X) * t);
}

TEST_F(CollisionManagerTest, GravityRestsOnFloorsAndFallsThroughEmptySpace)
{
    // g = 33 × −9.8 × 0.04 = −12.936 world units.
    const float g = -12.936f;
    const vector3df radii(10, 10, 20);
    struct Case
    {
        const char* name;
        bool floor;
        vector3df start;
        vector3df target;
        vector3df position;
        bool falling;
    };
    const Case cases[] = {
        {"walking on the floor", true, {10, 0, 0}, {20, 0, 0}, {20, 0, 0}, false},
        {"standing on the floor", true, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, false},
        {"walking in the air", false, {10, 0, 0}, {20, 0, 0}, {20, 0, g}, true},
        {"standing in the air", false, {10, 0, 0}, {10, 0, 0}, {10, 0, g}, true},
    };
    CCollisionComponent* floor = mesh(floorAt0());
    for (const Case& c : cases)
    {
        floor->SetCollisionEnabledFlag(c.floor);
        const Move moved = move(c.start, c.target, radii, true, true, vector3df(1, 0, 0));
        SCOPED_TRACE(c.name);
        expectNear(moved.position, c.position);
        EXPECT_EQ(moved.falling, c.falling);
        EXPECT_EQ(moved.normal, vector3df(0, 0, 1));
    }
}

TEST_F(CollisionManagerTest, WithoutGravityOrAStepTheCallersNormalStays)
{
    mesh(floorAt0());
    const vector3df radii(10, 10, 20);
    const vector3df callers(0.3f, 0.4f, 0.5f);

    // Equal points without gravity: the target, not falling, nothing else touched.
    Move still = move({10, 0, 0}, {10, 0, 0}, radii, false, true, callers);
    EXPECT_EQ(still.position, vector3df(10, 0, 0));
    EXPECT_FALSE(still.falling);
    EXPECT_EQ(still.normal, callers);

    // Gravity on but a zero step: no gravity pass, the normal stays; nothing was hit.
    m_step = 0;
    Move noStep = move({10, 0, 0}, {20, 0, 0}, radii, true, true, callers);
    expectNear(noStep.position, {20, 0, 0});
    EXPECT_EQ(noStep.normal, callers);
    EXPECT_TRUE(noStep.falling);
}

TEST_F(CollisionManagerTest, UnusableRadiiLeaveTheStartUnchanged)
{
    mesh(floorAt0());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const vector3df radii[] = {{0, 10, 10}, {10, -1, 10}, {10, 10, nan}, {inf, 10, 10}};
    for (const vector3df& r : radii)
    {
        Move refused = move({1, 2, 3}, {50, 2, 3}, r, true, true);
        EXPECT_EQ(refused.position, vector3df(1, 2, 3));
        EXPECT_FALSE(refused.falling);
        EXPECT_EQ(refused.normal, vector3df(0.3f, 0.4f, 0.5f));
    }
    vector3df out(-1, -1, -1);
    EXPECT_TRUE(m_manager.CollideCameraWithWorld({1, 2, 3}, {50, 2, 3}, 0.0f, out));
    EXPECT_EQ(out, vector3df(1, 2, 3));
}

TEST_F(CollisionManagerTest, AnEllipsoidSunkIntoAFloorIsLiftedOntoIt)
{
    mesh(floorAt0());
    // Standing 2 below the floor, the centre is 0.9 above its plane in ellipsoid space: the
    // downward move finds the floor at once and cannot move; the recovery pushes the centre up
    // by the plane distance of the point one unit below it (0.1), onto the floor.
    Move lifted = move({10, 0, -2}, {10, 0, -3}, {10, 10, 20}, false, true);
    expectNear(lifted.position, {10, 0, 0});
    EXPECT_FALSE(lifted.falling);
}

TEST_F(CollisionManagerTest, TheCameraSphereStopsBeforeVisibleWallsOnly)
{
    mesh(wallFacingMinusX(100, 8));
    mesh(wallFacingMinusX(60, 0));
    mesh(wallFacingMinusX(70, 255));
    // Scaled by 1/15 the sphere meets x = 6.667 after 5.667 units and stops 0.05 before:
    // 5.6167 × 15 = 84.25. The walls of types 0 and 255 are not seen by the camera.
    vector3df out;
    EXPECT_TRUE(m_manager.CollideCameraWithWorld({0, 0, 30}, {200, 0, 30}, 15.0f, out));
    expectNear(out, {84.25f, 0, 30});
    // The player's moves do collide with them.
    Move blocked = move({0, 0, 0}, {200, 0, 0}, {10, 10, 20}, false, false);
    expectNear(blocked.position, {49.5f, 0, 0});
}

TEST_F(CollisionManagerTest, SweepsKeepTheFirstOfEqualHitsAndRaysTheLast)
{
    const std::vector<Tri> first = {{{-100, -100, 0}, {100, 100, 0}, {100, -100, 0}, 1}};
    const std::vector<Tri> second = {{{-50, -80, 0}, {80, 50, 0}, {80, -80, 0}, 2}};
    mesh(first);
    mesh(second);

    move({20, -40, 50}, {20, -40, 0}, {10, 10, 10}, false, false);
    ASSERT_EQ(m_manager.GetHitTriangles().size(), 1u);
    EXPECT_EQ(m_manager.GetHitTriangles()[0].pointB, vector3df(10, 10, 0));

    vector3df hit;
    triangle3df triangle;
    ECollisionTypes type = ECT_NotSet;
    ASSERT_TRUE(
        m_manager.CollideRayWithWorld({20, -40, 50}, {20, -40, -50}, hit, triangle, type, false, false));
    expectNear(hit, {20, -40, 0});
    EXPECT_EQ(type, ECT_Asphalt);
    EXPECT_EQ(triangle.pointB, vector3df(80, 50, 0));
}

TEST_F(CollisionManagerTest, RaysFindTheNearestHitWithItsSurfaceType)
{
    mesh(wallFacingMinusX(100, 8));
    mesh(wallFacingMinusX(50, 1));
    mesh(wallFacingMinusX(150, 255));
    mesh(wallFacingMinusX(170, 0));
    const triangle3df untouched(vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(7, 8, 9));
    struct Case
    {
        const char* name;
        vector3df start;
        vector3df end;
        bool visibleOnly;
        bool cull;
        bool hit;
        vector3df point;
        int type;
    };
    const Case cases[] = {
        {"nearest of two", {0, 0, 30}, {120, 0, 30}, false, false, true, {50, 0, 30}, ECT_Rock},
        {"from between them", {60, 0, 30}, {120, 0, 30}, false, false, true, {100, 0, 30}, ECT_Metal},
        {"a back face without culling",
         {120, 0, 30},
         {60, 0, 30},
         false,
         false,
         true,
         {100, 0, 30},
         ECT_Metal},
        {"a back face culled", {120, 0, 30}, {60, 0, 30}, false, true, false, {60, 0, 30}, ECT_NotSet},
        {"type 255 reads as a signed byte", {120, 0, 30}, {160, 0, 30}, false, true, true, {150, 0, 30}, -1},
        {"types 255 and 0 are not visible",
         {120, 0, 30},
         {200, 0, 30},
         true,
         true,
         false,
         {200, 0, 30},
         ECT_NotSet},
        {"type 0 for the player", {160, 0, 30}, {200, 0, 30}, false, true, true, {170, 0, 30}, ECT_NotSet},
        {"short of every wall", {0, 0, 30}, {40, 0, 30}, false, false, false, {40, 0, 30}, ECT_NotSet},
        {"passing beside the walls",
         {0, 150, 30},
         {200, 150, 30},
         false,
         false,
         false,
         {200, 150, 30},
         ECT_NotSet},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int query = 0; query < 2; ++query)
        {
            vector3df point;
            triangle3df triangle = untouched;
            ECollisionTypes type = ECT_Glass;
            const bool hit = query == 0 ? m_manager.CollideRayWithWorld(c.start, c.end, point, triangle, type,
                                                                        c.visibleOnly, c.cull)
                                        : m_manager.CollideRayWithZone(c.start, c.end, point, triangle, type,
                                                                       c.visibleOnly, 0, c.cull);
            EXPECT_EQ(hit, c.hit);
            expectNear(point, c.point);
            EXPECT_EQ(static_cast<int>(type), c.type);
            if (hit)
            {
                EXPECT_EQ(triangle.pointA.X, c.point.X);
            }
            else
            {
                EXPECT_EQ(triangle, untouched);
            }
        }
    }
}

/// A plain zone read from a zone record.
CZone* plainZone(int id)
{
    GolBytes body = lvc::HeadBytes(lvc::HeadWithId(id));
    body.Str("").Str("").Float(0.0f).Flag(true);
    CMemoryStream stream(body.Data().data(), static_cast<unsigned int>(body.Data().size()), false);
    auto* zone = new CZone();
    EXPECT_TRUE(zone->Create(&stream));
    return zone;
}

TEST_F(CollisionManagerTest, ZoneActivityDecidesWhatSweepsAndWorldRaysSee)
{
    CZonesManager zones;
    CZone* room = plainZone(1);
    zones.AddZone(room);
    const int index = m_manager.AddCollisionZone(room);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m_manager.GetCollisionZoneZone(index), room);
    mesh(wallFacingMinusX(100, 8), index);

    auto rayHits = [&]
    {
        vector3df point;
        triangle3df triangle;
        ECollisionTypes type = ECT_NotSet;
        return m_manager.CollideRayWithWorld({0, 0, 30}, {200, 0, 30}, point, triangle, type, false, false);
    };
    EXPECT_FALSE(rayHits());
    EXPECT_EQ(m_manager.GetActiveZoneTriangleCount(), 0);

    // Forced: searched while inactive, but not counted.
    m_manager.ForceCheckZone(room);
    EXPECT_TRUE(rayHits());
    expectNear(move({0, 0, 0}, {200, 0, 0}, {10, 10, 20}, false, false).position, {89.5f, 0, 0});
    EXPECT_EQ(m_manager.GetActiveZoneTriangleCount(), 0);
    m_manager.ForceCheckZone(nullptr);
    expectNear(move({0, 0, 0}, {200, 0, 0}, {10, 10, 20}, false, false).position, {200, 0, 0});

    room->RegisterActive();
    EXPECT_TRUE(rayHits());
    EXPECT_EQ(m_manager.GetActiveZoneTriangleCount(), 2);

    // A mesh switched off takes no part.
    m_meshes.back()->SetCollisionEnabledFlag(false);
    EXPECT_FALSE(rayHits());
    EXPECT_EQ(m_manager.GetActiveZoneTriangleCount(), 0);
    room->UnregisterActive();
}

TEST_F(CollisionManagerTest, ChainsOfZonesSeeZoneZeroTheirZoneAndItsMetaZones)
{
    CZonesManager zones;
    CZone* hall = plainZone(1);
    CZone* side = plainZone(3);
    auto* meta = new CZone();
    CTemplateMetaZone record;
    record.m_id = 2;
    record.m_zones = {1};
    meta->CreateMetaZone(&record);
    zones.AddZone(hall);
    zones.AddZone(meta);
    zones.AddZone(side);
    const int hallIndex = m_manager.AddCollisionZone(hall);
    const int metaIndex = m_manager.AddCollisionZone(meta);
    const int sideIndex = m_manager.AddCollisionZone(side);
    hall->SetCollisionZoneIndex(hallIndex);
    meta->SetCollisionZoneIndex(metaIndex);
    side->SetCollisionZoneIndex(sideIndex);
    meta->Init2();
    ASSERT_EQ(hall->GetMetaZones().size(), 1u);

    // A door wall in the meta zone, a wall of the side zone nearer on the line.
    mesh(wallFacingMinusX(100, 6), metaIndex);
    mesh(wallFacingMinusX(50, 9), sideIndex);

    vector3df point;
    triangle3df triangle;
    ECollisionTypes type = ECT_NotSet;
    // Through the side zone up to x = 40, then the hall: the side wall at 50 lies on the second
    // piece but not in its zones; the meta zone's wall is hit. Zone activity plays no part.
    ASSERT_TRUE(m_manager.CollideRayWithZones({0, 0, 30}, {200, 0, 30}, point, triangle, type, false,
                                              {side, hall}, {{40, 0, 30}, {200, 0, 30}}, false));
    expectNear(point, {100, 0, 30});
    EXPECT_EQ(type, ECT_Wood);

    // The first piece in the side zone reaching its wall wins.
    ASSERT_TRUE(m_manager.CollideRayWithZones({0, 0, 30}, {200, 0, 30}, point, triangle, type, false,
                                              {side, hall}, {{60, 0, 30}, {200, 0, 30}}, false));
    expectNear(point, {50, 0, 30});
    EXPECT_EQ(type, ECT_Brick);

    // The hall alone, stopping short of the door: a miss gives the end and NotSet.
    EXPECT_FALSE(m_manager.CollideRayWithZones({0, 0, 30}, {90, 0, 30}, point, triangle, type, false, {hall},
                                               {{90, 0, 30}}, false));
    expectNear(point, {90, 0, 30});
    EXPECT_EQ(type, ECT_NotSet);

    // World rays do not see the inactive zones.
    EXPECT_FALSE(
        m_manager.CollideRayWithWorld({0, 0, 30}, {200, 0, 30}, point, triangle, type, false, false));
}

TEST_F(CollisionManagerTest, RegistrationKeepsOrderAndRefusesUnknownZones)
{
    CCollisionComponent* a = mesh(floorAt0());
    CCollisionComponent* b = mesh(floorAt0());
    EXPECT_EQ(m_manager.GetCollisionObjects(0), (std::vector<CCollisionComponent*>{a, b}));

    CCollisionComponent stranger(nullptr);
    m_manager.RemoveCollisionObject(0, &stranger);
    EXPECT_EQ(m_manager.GetCollisionObjects(0), (std::vector<CCollisionComponent*>{a, b}));

    // Indices never returned by AddCollisionZone are refused.
    m_manager.AddCollisionObject(1, &stranger);
    m_manager.AddCollisionObject(-1, &stranger);
    m_manager.RemoveCollisionObject(5, a);
    EXPECT_EQ(m_manager.GetCollisionZoneCount(), 1);
    EXPECT_EQ(m_manager.GetCollisionObjects(0), (std::vector<CCollisionComponent*>{a, b}));
    vector3df point;
    triangle3df triangle;
    ECollisionTypes type = ECT_Glass;
    EXPECT_FALSE(
        m_manager.CollideRayWithZone({0, 0, 10}, {0, 0, -10}, point, triangle, type, false, 3, false));
    EXPECT_EQ(type, ECT_NotSet);

    m_manager.RemoveCollisionObject(0, a);
    EXPECT_EQ(m_manager.GetCollisionObjects(0), (std::vector<CCollisionComponent*>{b}));
}

} // namespace
