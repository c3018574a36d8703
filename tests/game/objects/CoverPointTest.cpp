// Cover points: built from the cover record of their object, then snapped onto the navigation
// mesh of the zone that receives them.

#include "engine/io/CMemoryStream.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/INavigationServices.h"
#include "tests/game/objects/ObjectFakes.h"
#include "tools/gol/CoverRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using testsupport::CoverPointRecord;
using testsupport::CoverRecord;

/// A navigation whose one meshed zone has its closest point a fixed offset away from any point.
class OffsetNavigation : public INavigationServices
{
public:
    // The zone is compared by address only and never dereferenced, so any zone object can stand
    // for the meshed one.
    OffsetNavigation(IZone* meshed, const vector3df& offset) : m_meshed(meshed), m_offset(offset) {}
    CNavPath* CreatePath() override { return nullptr; }
    void DeletePath(CNavPath*) override {}
    void ClearPath(CNavPath*) override {}
    void AddPoint(CNavPath*, const vector3df&) override {}
    bool GetNextPoint(CNavPath*, vector3df&) override { return false; }
    int GetPointCount(const CNavPath*) const override { return 0; }
    int GetNextIndex(const CNavPath*) const override { return 0; }
    bool SetPath(CNavPath*, IZone*, const vector3df&, IZone*, const vector3df&, bool) override { return false; }
    bool HasNavMesh(IZone* zone) const override { return zone == m_meshed; }
    bool GetClosestPointOnMesh(IZone* zone, const vector3df& point, vector3df& out) const override
    {
        // A zone other than the meshed one gets false and `out` stays untouched, so a caller has
        // to look at the result before it uses the point.
        if (zone != m_meshed)
            return false;
        out = point + m_offset;
        return true;
    }

private:
    IZone* m_meshed;
    vector3df m_offset;
};

/// The cover points an object at `position` with yaw `yaw` builds from `record`.
std::unique_ptr<CGameObject> CoverObject(const CoverRecord& record, const vector3df& position = vector3df(),
                                         float yaw = 0.0f)
{
    // The record goes through its byte form and the real loader, so these tests also depend on
    // writer and loader agreeing on the layout.
    testsupport::GolBytes bytes = record.Write();
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
    CComponentBuiltinCover cover;
    EXPECT_TRUE(cover.Load(&stream));
    auto object = std::make_unique<CGameObject>(1);
    // Position and yaw are set before the cover points are built, because the points come out in
    // world coordinates: an entry at x 10 in an object at x 100 ends at 110.
    object->SetPosition(position);
    object->SetRotation(vector3df(0.0f, 0.0f, yaw));
    object->InitComponentCover(&cover);
    return object;
}

// One object carries two entries with different yaw, angle and flags, so a value that leaked from
// one entry into the next would show. A second object then checks that its own yaw is added to
// that of the entry.
TEST(CoverPointTest, EntriesGiveDirectionConeAndFlags)
{
    CoverPointRecord plain;
    plain.x = 10.0f;
    plain.angle = 0.5f;
    plain.flag2 = true;
    CoverPointRecord turned;
    turned.yaw = 90.0f;
    turned.flag1 = turned.flag3 = true;
    std::unique_ptr<CGameObject> object = CoverObject(CoverRecord{{plain, turned}}, vector3df(100, 200, 0));
    ASSERT_EQ(object->GetCoverPoints().size(), 2u);

    const CCoverPoint& first = *object->GetCoverPoints()[0];
    EXPECT_EQ(first.object, object.get());
    EXPECT_EQ(first.reservedBy, nullptr);
    EXPECT_TRUE(first.valid);
    EXPECT_FLOAT_EQ(first.position.X, 110.0f);
    EXPECT_FLOAT_EQ(first.position.Y, 200.0f);
    // Yaw 0 faces +Y; the cone's angle is in radians.
    EXPECT_NEAR(first.direction.X, 0.0f, 1e-6f);
    EXPECT_NEAR(first.direction.Y, 1.0f, 1e-6f);
    EXPECT_NEAR(first.direction.Z, 0.0f, 1e-6f);
    // The record's angle of 0.5 is stored as its cosine, cos(0.5) = 0.87758256. Read as degrees it
    // would give about 0.99996.
    EXPECT_FLOAT_EQ(first.cosAngle, 0.87758256f);
    EXPECT_EQ(first.flags, 0x2);

    // Yaw grows counter-clockwise: 90 degrees faces −X.
    const CCoverPoint& second = *object->GetCoverPoints()[1];
    EXPECT_NEAR(second.direction.X, -1.0f, 1e-6f);
    EXPECT_NEAR(second.direction.Y, 0.0f, 1e-6f);
    // This entry leaves its angle at the default, and the expected cosine of 1 corresponds to an
    // angle of 0.
    EXPECT_FLOAT_EQ(second.cosAngle, 1.0f);
    // Each record flag has its own bit: flag1 is 0x1, flag2 is 0x2 and flag3 is 0x4, so flag1 with
    // flag3 gives 5.
    EXPECT_EQ(second.flags, 0x1 | 0x4);

    // The object's own yaw turns the direction as well.
    std::unique_ptr<CGameObject> rotated = CoverObject(CoverRecord{{plain}}, vector3df(), 90.0f);
    // The entry has yaw 0 here, so the quarter turn comes from the object alone and gives the same
    // −X as the turned entry above.
    EXPECT_NEAR(rotated->GetCoverPoints()[0]->direction.X, -1.0f, 1e-5f);
    EXPECT_NEAR(rotated->GetCoverPoints()[0]->direction.Y, 0.0f, 1e-5f);
}

// Each case runs Init on a fresh point at (10, 20, 30) and checks the result, the valid flag, the
// reservation and the final position together.
TEST(CoverPointTest, SnapAcceptsPointsWithin80UnitsOfTheMesh)
{
    struct Case
    {
        const char* name;
        vector3df meshOffset;
        bool meshed;
        bool accepted;
    };
    // The limit is inclusive and measured in the XY plane: 48 and 64 give sqrt(2304 + 4096) = 80,
    // which still passes, while 80.01 fails. A height difference of 500 does not reject the point,
    // yet the point does move down to z −470.
    const Case cases[] = {
        {"80 units away", vector3df(80.0f, 0.0f, 0.0f), true, true},
        {"80.01 units away", vector3df(80.01f, 0.0f, 0.0f), true, false},
        {"diagonal within", vector3df(48.0f, 64.0f, 0.0f), true, true},
        {"height does not count", vector3df(0.0f, 0.0f, -500.0f), true, true},
        {"no mesh in the zone", vector3df(1000.0f, 0.0f, 0.0f), false, true},
    };
    fakes::FakeZone meshed(1), bare(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OffsetNavigation navigation(&meshed, c.meshOffset);
        INavigationServices::Set(&navigation);
        CCoverPoint point(nullptr);
        point.position = vector3df(10.0f, 20.0f, 30.0f);
        // Any non-null address will do here, since the test only needs to see it replaced by null.
        // It is compared and never used as an object.
        point.reservedBy = reinterpret_cast<CGameObject*>(&point);
        const bool accepted = point.Init(c.meshed ? static_cast<IZone*>(&meshed) : &bare);
        // The navigation is a local of this loop pass, so the global pointer to it is cleared
        // before the pass ends.
        INavigationServices::Set(nullptr);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(point.valid, c.accepted);
        EXPECT_EQ(point.reservedBy, nullptr) << "Init frees the point";
        // The point moves only when it was accepted in a meshed zone. A rejected point and a point
        // in a zone without a mesh both keep their original position.
        const vector3df expected =
            c.accepted && c.meshed ? vector3df(10.0f, 20.0f, 30.0f) + c.meshOffset : vector3df(10.0f, 20.0f, 30.0f);
        EXPECT_FLOAT_EQ(point.position.X, expected.X);
        EXPECT_FLOAT_EQ(point.position.Y, expected.Y);
        EXPECT_FLOAT_EQ(point.position.Z, expected.Z);
    }

    // Without navigation at all every point is accepted where it is.
    CCoverPoint alone(nullptr);
    // The loop left the global navigation at null, which is the state this last part needs.
    alone.position = vector3df(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(alone.Init(&meshed));
    EXPECT_FLOAT_EQ(alone.position.X, 1.0f);
}

} // namespace
