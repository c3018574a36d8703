/*
 * Checks a portal's outline, its joining of two zones, segment crossing, frustum tests and
 * narrowing, occlusion set and saved flag. Each portal starts as a record written by LvcWriter, is
 * read back through a memory stream, handed to the fixture's zones manager and then initialised,
 * so the tests see it as loaded data leaves it. The zones have to be in the manager before a
 * portal's Init, which joins the portal to them. The geometric expectations are worked out by hand
 * around a few round positions.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/scene/SViewFrustum.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using lvc::Head;
using lvc::HeadWithId;
using lvc::LvcWriter;
using vitrel::core::plane3d;
using vitrel::core::vector3d;
using vitrel::scene::SViewFrustum;
using vec = vector3d<float>;

namespace
{

/// A zones manager with zones 1 and 2, and portals read from records and initialised as the
/// manager's Init does.
class ZonePortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ids match the default zone1 and zone2 of Portal(), so a portal made without naming
        // zones finds both.
        for (int id : {1, 2})
        {
            auto* zone = new CZone;
            const testsupport::GolBytes body = LvcWriter::ZoneBody(HeadWithId(id));
            // The stream is given a pointer into body, so body is a named local that lives until
            // Create has read it.
            CMemoryStream stream(body.Data().data(), static_cast<unsigned>(body.Data().size()), false);
            ASSERT_TRUE(zone->Create(&stream));
            m_zones.AddZone(zone);
        }
    }

    // Create reads the record, AddPortal hands the portal to m_zones, and only then does Init look
    // for the zones. The pointer returned is for the test's use; the fixture does not delete it.
    CZonePortal* Portal(const Head& head, float width, float height, int zone1 = 1, int zone2 = 2)
    {
        auto* portal = new CZonePortal;
        const testsupport::GolBytes body = LvcWriter::PortalBody(head, zone1, zone2, width, height);
        CMemoryStream stream(body.Data().data(), static_cast<unsigned>(body.Data().size()), false);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // cannot stand in a function that returns a pointer.
        EXPECT_TRUE(portal->Create(&stream));
        m_zones.AddPortal(portal);
        portal->Init();
        return portal;
    }

    /// A 2 x 2 portal in the plane z = 0 around (x, y), facing -z.
    CZonePortal* Square(float x = 0.0f, float y = 0.0f, float z = 0.0f)
    {
        // Every square gets id 7, so tests that make several tell them apart by pointer, not by
        // id. The plane follows z: Square(0, 0, 20) lies in z = 20.
        Head head = HeadWithId(7);
        head.position[0] = x;
        head.position[1] = y;
        head.position[2] = z;
        return Portal(head, 2.0f, 2.0f);
    }

    // gtest builds a new fixture object for each test, so zones and portals do not carry over from
    // one test to the next.
    CZonesManager m_zones;
};

void ExpectNear(const vec& actual, const vec& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

/// A box-shaped view: sides at x = ±10 and y = ±10, far at z = -100, near at z = 9, camera at
/// (0, 0, 10); every normal points out.
SViewFrustum BoxView()
{
    // A point p is outside a plane when Normal.p + D is positive. For the left plane, x = -20
    // gives 20 - 10 = 10, outside, and x = 0 gives -10, inside.
    SViewFrustum f;
    f.CameraPosition = vec(0, 0, 10);
    f.Planes[SViewFrustum::VF_LEFT_PLANE] = plane3d<float>(vec(-1, 0, 0), -10);
    f.Planes[SViewFrustum::VF_RIGHT_PLANE] = plane3d<float>(vec(1, 0, 0), -10);
    f.Planes[SViewFrustum::VF_BOTTOM_PLANE] = plane3d<float>(vec(0, -1, 0), -10);
    f.Planes[SViewFrustum::VF_TOP_PLANE] = plane3d<float>(vec(0, 1, 0), -10);
    f.Planes[SViewFrustum::VF_FAR_PLANE] = plane3d<float>(vec(0, 0, -1), -100);
    // The camera at z = 10 is itself outside this plane (10 - 9 = 1), as the near plane lies in
    // front of it.
    f.Planes[SViewFrustum::VF_NEAR_PLANE] = plane3d<float>(vec(0, 0, 1), -9);
    f.BoundingBox.reset(vec(-10, -10, -100));
    // The box reaches z = 10 rather than 9 so that it takes in the camera position and not just
    // the space beyond the near plane.
    f.BoundingBox.addInternalPoint(vec(10, 10, 10));
    return f;
}

bool SamePlanes(const SViewFrustum& a, const SViewFrustum& b, int plane)
{
    return a.Planes[plane] == b.Planes[plane];
}

} // namespace

TEST_F(ZonePortalTest, PlacementBuildsTheOutlineCentreAndPlane)
{
    // Corners run v0 (+w/2, +h/2), v1 (-w/2, +h/2), v2 (-w/2, -h/2), v3 (+w/2, -h/2). Scaled by
    // (2, 3), v0 is (10 + 2*2, 20 + 1*3, 30) = (14, 23, 30). The normal is the reverse of the
    // placement's Z row and keeps unit length under scaling.
    struct Case
    {
        const char* name;
        float rotation[3];
        float scale[3];
        vec v0, v1, v2, v3, normal;
    };
    // Local corners (±w/2, ±h/2, 0) with w = 4, h = 2, taken through the rows of the placement.
    const Case cases[] = {
        {"unturned", {0, 0, 0}, {1, 1, 1}, {12, 21, 30}, {8, 21, 30}, {8, 19, 30}, {12, 19, 30}, {0, 0, -1}},
        {"scaled", {0, 0, 0}, {2, 3, 1}, {14, 23, 30}, {6, 23, 30}, {6, 17, 30}, {14, 17, 30}, {0, 0, -1}},
        // About Z by 90: row X = (0, 1, 0), row Y = (-1, 0, 0).
        {"about z", {0, 0, 90}, {1, 1, 1}, {9, 22, 30}, {9, 18, 30}, {11, 18, 30}, {11, 22, 30}, {0, 0, -1}},
        // About Y by 90: row X = (0, 0, -1), row Y = (0, 1, 0).
        {"about y",
         {0, 90, 0},
         {1, 1, 1},
         {10, 21, 28},
         {10, 21, 32},
         {10, 19, 32},
         {10, 19, 28},
         {-1, 0, 0}},
        // About X by 90: row X = (1, 0, 0), row Y = (0, 0, 1).
        {"about x", {90, 0, 0}, {1, 1, 1}, {12, 20, 31}, {8, 20, 31}, {8, 20, 29}, {12, 20, 29}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Head head = HeadWithId(3);
        head.position[0] = 10;
        head.position[1] = 20;
        head.position[2] = 30;
        for (int i = 0; i < 3; ++i)
        {
            head.rotation[i] = c.rotation[i];
            head.scale[i] = c.scale[i];
        }
        const CZonePortal* portal = Portal(head, 4.0f, 2.0f);
        ExpectNear(portal->GetVertex(0), c.v0);
        ExpectNear(portal->GetVertex(1), c.v1);
        ExpectNear(portal->GetVertex(2), c.v2);
        ExpectNear(portal->GetVertex(3), c.v3);
        ExpectNear(portal->GetCenter(), vec(10, 20, 30));
        ExpectNear(portal->GetPlane().Normal, c.normal);
        // The plane has to contain the centre: unturned, the normal (0, 0, -1) gives -30, so D
        // must be 30.
        EXPECT_NEAR(portal->GetPlane().Normal.dotProduct(vec(10, 20, 30)) + portal->GetPlane().D, 0.0f,
                    1e-4f);
    }
}

TEST_F(ZonePortalTest, InitJoinsBothZonesAndTakesTheRecordsFlags)
{
    Head head = HeadWithId(9);
    // The record's visible flag becomes the portal's enabled state. A portal that starts disabled
    // is still joined to both zones and listed by them.
    head.visible = false;
    CZonePortal* portal = Portal(head, 2.0f, 2.0f);
    EXPECT_EQ(portal->GetId(), 9);
    EXPECT_FALSE(portal->IsEnabled());
    EXPECT_TRUE(portal->IsJoined());
    EXPECT_EQ(portal->GetZone1(), m_zones.FindZone(1));
    EXPECT_EQ(portal->GetZone2(), m_zones.FindZone(2));
    EXPECT_EQ(portal->GetOtherZone(m_zones.FindZone(1)), m_zones.FindZone(2));
    EXPECT_EQ(portal->GetOtherZone(m_zones.FindZone(2)), m_zones.FindZone(1));
    EXPECT_EQ(m_zones.FindZone(1)->GetPortals(), std::vector<CZonePortal*>{portal});
    EXPECT_EQ(m_zones.FindZone(2)->GetPortals(), std::vector<CZonePortal*>{portal});
}

TEST_F(ZonePortalTest, APortalToAMissingZoneJoinsNothingAndStaysClosed)
{
    // Zone 99 is not in the manager. Joining is all or nothing: the portal does not keep zone 1
    // either, and zone 1 does not list it.
    CZonePortal* portal = Portal(HeadWithId(5), 2.0f, 2.0f, 1, 99);
    EXPECT_FALSE(portal->IsJoined());
    EXPECT_EQ(portal->GetZone1(), nullptr);
    EXPECT_EQ(portal->GetZone2(), nullptr);
    EXPECT_TRUE(m_zones.FindZone(1)->GetPortals().empty());
    vec hit;
    EXPECT_FALSE(portal->PassedTroughPortal(vec(0, 0, 1), vec(0, 0, -1), &hit));
    SViewFrustum view = BoxView();
    EXPECT_FALSE(portal->IntersectsWithFrustum(view));
    EXPECT_FALSE(portal->IntersectsFrustum(view));
}

// A hit point is written once the ends lie strictly on opposite sides of the plane, even if it
// then falls outside the outline. So hit alone does not mean a crossing; the return value decides.
// An end exactly on the plane counts as no crossing, while the outline's edges and corners belong
// to it.
TEST_F(ZonePortalTest, SegmentsPassOnlyThroughTheQuadrilateral)
{
    struct Case
    {
        const char* name;
        vec from, to;
        bool passes;
        bool hitWritten;
        vec hit;
    };
    // No case hits the plane here, so finding this value afterwards shows that hit was left
    // untouched.
    const vec unset(-7, -7, -7);
    const Case cases[] = {
        {"front to back", {0, 0, 1}, {0, 0, -1}, true, true, {0, 0, 0}},
        {"back to front", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 3}, true, true, {0.5f, 0.5f, 0}},
        {"oblique", {-2, 0, 1}, {2, 0, -1}, true, true, {0, 0, 0}},
        {"through an edge", {1, 0, 1}, {1, 0, -1}, true, true, {1, 0, 0}},
        {"through a corner", {-1, -1, 1}, {-1, -1, -1}, true, true, {-1, -1, 0}},
        {"ends on the plane", {0, 0, 1}, {0, 0, 0}, false, false, unset},
        {"starts on the plane", {0, 0, 0}, {0, 0, 1}, false, false, unset},
        {"outside the outline", {5, 0, 1}, {5, 0, -1}, false, true, {5, 0, 0}},
        {"one side only", {0, 0, 1}, {3, 0, 2}, false, false, unset},
    };
    const CZonePortal* portal = Square();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vec hit = unset;
        EXPECT_EQ(portal->PassedTroughPortal(c.from, c.to, &hit), c.passes);
        ExpectNear(hit, c.hitWritten ? c.hit : unset);
        // The hit pointer is optional; null must not change the answer.
        EXPECT_EQ(portal->PassedTroughPortal(c.from, c.to, nullptr), c.passes);
    }
}

TEST_F(ZonePortalTest, DisabledAndFlatPortalsAreNeitherCrossedNorSeen)
{
    CZonePortal* disabled = Square();
    disabled->SetEnabled(false);
    // With width 0 the four corners collapse onto one line, which spans no plane, so the normal is
    // expected to be the zero vector.
    CZonePortal* flat = Portal(HeadWithId(8), 0.0f, 2.0f);
    EXPECT_EQ(flat->GetPlane().Normal, vec(0, 0, 0));
    for (CZonePortal* portal : {disabled, flat})
        EXPECT_FALSE(portal->PassedTroughPortal(vec(0, 0, 1), vec(0, 0, -1), nullptr));
    SViewFrustum view = BoxView();
    const SViewFrustum before = view;
    // This portal sits in the middle of the view and would be seen if enabled, so only the flag
    // can cause the refusal.
    EXPECT_FALSE(disabled->IntersectsWithFrustum(view));
    EXPECT_FALSE(disabled->IntersectsFrustum(view));
    for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
        EXPECT_TRUE(SamePlanes(view, before, plane));
}

// A portal is rejected when all its corners are outside the same plane. Centred at x = -20 its
// corners are at -21 and -19, 11 and 9 beyond the left plane; centred at -10 they are at -11 and
// -9, and the inner pair keeps it.
TEST_F(ZonePortalTest, FrustumTestsRejectOnlyWhatOnePlaneHoldsOut)
{
    struct Case
    {
        const char* name;
        vec centre;
        bool seen;
    };
    const Case cases[] = {
        {"in the middle", {0, 0, 0}, true},
        {"beyond the left plane", {-20, 0, 0}, false},
        {"beyond the top plane", {0, 20, 0}, false},
        {"beyond the far plane", {0, 0, -200}, false},
        {"straddling the left plane", {-10, 0, 0}, true},
        // The near plane is not tested: a portal behind the camera inside the sides is kept.
        {"behind the camera", {0, 0, 20}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CZonePortal* portal = Square(c.centre.X, c.centre.Y, c.centre.Z);
        // Built anew for each case, because IntersectsFrustum narrows the view it is given when it
        // returns true.
        SViewFrustum view = BoxView();
        EXPECT_EQ(portal->IntersectsWithFrustum(view), c.seen);
        EXPECT_EQ(portal->IntersectsFrustum(view), c.seen);
        if (!c.seen)
        {
            for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
                EXPECT_TRUE(SamePlanes(view, BoxView(), plane)) << plane;
        }
    }
}

TEST_F(ZonePortalTest, NarrowingReplacesTheSidePlanesThatHoldThePortalByItsEdgePlanes)
{
    // The 2 x 2 portal at z = 0 seen from (0, 0, 10): each edge plane passes through the camera
    // and one edge, so its normal is (0, ±10, 1) / sqrt(101) for the top and bottom edges,
    // (±10, 0, 1) / sqrt(101) for the sides, and D = -10 / sqrt(101).
    const float n = 10.0f / std::sqrt(101.0f);
    // The z part of each edge normal. For the top edge, the line from the camera to y = 1 runs
    // along (0, 1, -10), and (0, 10, 1) is perpendicular to it.
    const float m = 1.0f / std::sqrt(101.0f);
    const CZonePortal* portal = Square();
    SViewFrustum view = BoxView();
    ASSERT_TRUE(portal->IntersectsFrustum(view));
    ExpectNear(view.Planes[SViewFrustum::VF_TOP_PLANE].Normal, vec(0, n, m));
    ExpectNear(view.Planes[SViewFrustum::VF_BOTTOM_PLANE].Normal, vec(0, -n, m));
    ExpectNear(view.Planes[SViewFrustum::VF_RIGHT_PLANE].Normal, vec(n, 0, m));
    ExpectNear(view.Planes[SViewFrustum::VF_LEFT_PLANE].Normal, vec(-n, 0, m));
    for (int plane : {SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_RIGHT_PLANE,
                      SViewFrustum::VF_LEFT_PLANE})
        EXPECT_NEAR(view.Planes[plane].D, -n, 1e-4f);
    EXPECT_TRUE(SamePlanes(view, BoxView(), SViewFrustum::VF_FAR_PLANE));
    EXPECT_TRUE(SamePlanes(view, BoxView(), SViewFrustum::VF_NEAR_PLANE));
    // The narrowed sides meet the far plane (z = -100) at x, y = ±11; the box grows from the camera.
    ExpectNear(view.BoundingBox.MinEdge, vec(-11, -11, -100), 1e-3f);
    // From the camera to the far plane is 110, and the sides open by 1 in 10, hence 11. The box is
    // therefore wider than the original ±10: it is rebuilt from the new planes, not clipped to the
    // old box.
    ExpectNear(view.BoundingBox.MaxEdge, vec(11, 11, 10), 1e-3f);
}

TEST_F(ZonePortalTest, NarrowingKeepsAPlaneThePortalStraddles)
{
    // The corners lie at x = -11 and -9, on both sides of the left plane at -10. An edge plane
    // through x = -11 would let in space the view had already shut out, so the old plane stays.
    const CZonePortal* portal = Square(-10, 0, 0);
    SViewFrustum view = BoxView();
    ASSERT_TRUE(portal->IntersectsFrustum(view));
    EXPECT_TRUE(SamePlanes(view, BoxView(), SViewFrustum::VF_LEFT_PLANE));
    for (int plane :
         {SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_RIGHT_PLANE})
        EXPECT_FALSE(SamePlanes(view, BoxView(), plane)) << plane;
    // The right plane now runs through the camera and the portal's edge at x = -9.
    const plane3d<float>& right = view.Planes[SViewFrustum::VF_RIGHT_PLANE];
    // The normal is along (10, 0, -9): at the edge 10 * -9 = -90, at the camera -9 * 10 = -90, so
    // one D fits both points.
    EXPECT_NEAR(right.Normal.dotProduct(vec(-9, 0, 0)) + right.D, 0.0f, 1e-4f);
    EXPECT_NEAR(right.Normal.dotProduct(vec(0, 0, 10)) + right.D, 0.0f, 1e-4f);
    // The two checks above would also hold for the flipped plane; the sign makes sure the normal
    // still points out of the view.
    EXPECT_GT(right.Normal.X, 0.0f);
}

TEST_F(ZonePortalTest, OcclusionsAreASetOfOtherPortals)
{
    CZonePortal* a = Square();
    CZonePortal* b = Square(5, 0, 0);
    CZonePortal* c = Square(9, 0, 0);
    a->AddOcclusion(b);
    a->AddOcclusion(b);
    // Removing a portal that was not added does nothing. Since b and c share id 7, b staying in
    // the set also shows that entries are matched by portal, not by id.
    a->RemoveOcclusion(c);
    EXPECT_EQ(a->GetOccludingPortals().size(), 1u);
    EXPECT_TRUE(a->IsOccludedBy(b));
    a->RemoveOcclusion(b);
    EXPECT_TRUE(a->GetOccludingPortals().empty());
    // Init empties the set.
    a->AddOcclusion(c);
    a->Init();
    EXPECT_TRUE(a->GetOccludingPortals().empty());
}

TEST_F(ZonePortalTest, TheCheckpointBlockIsTheEnabledFlag)
{
    CZonePortal* portal = Square();
    CMemoryStream stream(16);
    portal->SaveSave(&stream);
    // The size counts the bytes written, not the 16 the stream was made with.
    ASSERT_EQ(stream.GetSize(), 1);
    EXPECT_EQ(stream.GetBuffer()[0], 1);
    // Changed after saving, so that the enabled state seen at the end can only come from the load.
    portal->SetEnabled(false);
    // Saving left the position behind the byte; without going back, the load would not read it.
    stream.SetPos(0);
    portal->SaveLoad(&stream);
    EXPECT_TRUE(portal->IsEnabled());
}
