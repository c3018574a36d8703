/*
 * Checks how a ray is matched against an object's hit bodies or collision mesh, how the record
 * describing them is read, and how a past position is worked out from a sample history. Test
 * records are written to bytes and loaded back through the component itself, so the ray tests also
 * cover loading and body building. Actor and MeshActor do this setup in the order Load, Init, then
 * health, because a target must be alive. Each ray test then passes a segment and an empty TTarget
 * and checks which body or triangle filled it. The last tests cover the arithmetic of lag
 * compensation alone, with no ray.
 */
#include "engine/io/CMemoryStream.h"
#include "game/combat/CCollisionBody.h"
#include "game/combat/CTargetableComponent.h"
#include "game/objects/TTarget.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/Capsule.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentTargetable.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ScriptEventData.h"
#include "tests/game/actors/LivingHealth.h"
#include "tests/game/objects/ObjectFakes.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using fakes::FakeSceneNode;
using testsupport::GolBytes;
using testsupport::TargetableBodyRecord;
using testsupport::TargetableRecord;
using vector3df = vitrel::core::vector3d<float>;

// Compares axis by axis within 0.001, since bone and rotation arithmetic leaves rounding errors
// that an exact comparison would report. The text names the table case when an axis fails.
void ExpectNear(const vector3df& actual, const vector3df& expected, const std::string& what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-3f) << what;
}

// Leaves the length, rotation and body set at the record's defaults; a missing length is what sets
// a sphere apart from Upright. The single-player factor is always twice the one passed in, so a
// factor of 3 is expected back as 3 and 6.
TargetableBodyRecord Sphere(float radius, vector3df offset, float mpFactor, const std::string& bone = "")
{
    TargetableBodyRecord body;
    body.radius = radius;
    body.offset[0] = offset.X;
    body.offset[1] = offset.Y;
    body.offset[2] = offset.Z;
    body.mpDamageFactor = mpFactor;
    body.spDamageFactor = mpFactor * 2.0f;
    body.boneName = bone;
    return body;
}

// The offset is the middle of the axis, not its foot: length 100 at height 100 gives an axis from
// 50 to 150, and the radius reaches beyond both ends. No bone is named, so the body is placed
// relative to the owner.
TargetableBodyRecord Upright(float length, float radius, vector3df offset, float mpFactor)
{
    TargetableBodyRecord body = Sphere(radius, offset, mpFactor);
    body.length = length;
    return body;
}

/// An actor at `position` with a scene node that has one child node "Bip01_Head" at (30, 0, 185)
/// relative to it, and a targetable component read from `record`.
struct Actor
{
    // Init builds the bodies from what Load has read, so the order of these two matters. The
    // record must also hold its final bodies before it is passed in, because it is turned into
    // bytes here and not looked at again.
    explicit Actor(const TargetableRecord& record, vector3df position = vector3df(0, 0, 0))
    {
        object.SetPosition(position);
        auto* root = new FakeSceneNode("root");
        object.SetNode(root);
        auto* head = new FakeSceneNode("Bip01_Head");
        head->setPosition(vector3df(30, 0, 185));
        root->addChild(head);
        // Gives up the reference that came with new. The parent's reference keeps the node alive,
        // which is why it can still be used below.
        head->drop();
        // The root goes first because the child's absolute position is worked out from its
        // parent's.
        root->updateAbsolutePosition(true);
        head->updateAbsolutePosition(true);
        // The component is handed to the object and nothing here deletes it; the pointer is kept
        // only so that tests can call it directly.
        component = new CTargetableComponent(&object);
        object.AddComponent(component);
        const GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        component->Load(&stream);
        component->Init();
        // Alive: the dead are no target.
        testsupport::AddLivingHealth(&object);
    }

    CGameObject object{100};
    CTargetableComponent* component = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Ray test by priority

struct RayCase
{
    const char* what;
    std::vector<TargetableBodyRecord> bodies;
    vector3df from;
    vector3df to;
    // Asks for a body even when the ray misses them all.
    bool force;
    bool hit;
    // Index into the component's built bodies. It is -1 in the rows that expect a miss, where it
    // is not compared.
    int bodyIndex;
    int headShot;
};

// Three rules are applied in turn: the greater factor, then the smaller distance from the ray to
// the body's inner point, then the earlier place in the list. How soon the ray meets a body does
// not count, so the head wins although the torso stands in front of it.
TEST(TargetableRayTest, TheBodyOfGreatestFactorWinsThenTheNearestInnerPointThenTheEarlier)
{
    // A ray along X at height 165: the torso capsule (axis 50..150 at the origin, radius 20) is
    // 15 off and met first; the head sphere (radius 24 on the bone at (30, 0, 185)) is 20 off.
    const vector3df from(-500, 0, 165);
    const vector3df to(500, 0, 165);
    const auto torso = Upright(100, 20, vector3df(0, 0, 100), 1.0f);
    const auto head = Sphere(24, vector3df(0, 0, 0), 3.0f, "Bip01_Head");
    // The inner point is the centre moved towards the ray by at most half the radius. With radius
    // 20 and the ray at 165, a centre at 180 is 15 off and still 5 off after moving 10, while a
    // centre at 170 is 5 off and reaches the ray, so the second sphere wins. In the tie both reach
    // it, and the first listed wins although it lies 100 further along. The rays at 400 clear the
    // torso, which ends at 170, and the head, which ends at 209.
    const RayCase cases[] = {
        {"head beats the nearer torso by factor", {torso, head}, from, to, false, true, 1, 1},
        {"head listed first still wins", {head, torso}, from, to, false, true, 0, 1},
        {"equal factors: the inner point nearer the ray (5 beyond half the radius against within it)",
         {Sphere(20, vector3df(0, 0, 180), 1.0f), Sphere(20, vector3df(100, 0, 170), 1.0f)},
         from,
         to,
         false,
         true,
         1,
         0},
        {"exact tie keeps the earlier",
         {Sphere(20, vector3df(100, 0, 170), 1.0f), Sphere(20, vector3df(0, 0, 170), 1.0f)},
         from,
         to,
         false,
         true,
         0,
         0},
        {"a miss without force",
         {torso, head},
         vector3df(-500, 0, 400),
         vector3df(500, 0, 400),
         false,
         false,
         -1,
         0},
        {"force fills from the greatest factor",
         {torso, head},
         vector3df(-500, 0, 400),
         vector3df(500, 0, 400),
         true,
         true,
         1,
         1},
        {"a negative factor is never hit",
         {Sphere(20, vector3df(0, 0, 165), -1.0f)},
         from,
         to,
         false,
         false,
         -1,
         0},
        {"nor with force", {Sphere(20, vector3df(0, 0, 165), -1.0f)}, from, to, true, false, -1, 0},
        {"force takes a body of factor 0 past a negative one",
         {Sphere(20, vector3df(0, 0, 165), -1.0f), Sphere(5, vector3df(0, 0, 900), 0.0f)},
         from,
         to,
         true,
         true,
         1,
         0},
        {"a factor-0 body that is hit counts",
         {Sphere(20, vector3df(0, 0, 165), 0.0f)},
         from,
         to,
         false,
         true,
         0,
         0},
    };
    for (const RayCase& c : cases)
    {
        TargetableRecord record;
        record.bodies = c.bodies;
        // A new actor and target for each case, so that a null object after a miss means the test
        // left it unset and not that an earlier hit was cleared.
        Actor actor(record);
        TTarget target;
        const bool hit =
            actor.component->CheckCollisionWithRay(Capsule(c.from, c.to, 0.0f), target, c.force, false);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (!c.hit)
        {
            EXPECT_EQ(target.object, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(target.object, &actor.object) << c.what;
        EXPECT_EQ(target.bodyIndex, c.bodyIndex) << c.what;
        EXPECT_EQ(target.isHeadShot, c.headShot) << c.what;
        // Stops the whole test before a negative index could be used on the body list in the next
        // check.
        ASSERT_GE(target.bodyIndex, 0) << c.what;
        // The target points at the component's own body and holds no copy, so it is usable only as
        // long as the component keeps that body.
        EXPECT_EQ(target.body, actor.component->GetBodies()[target.bodyIndex]) << c.what;
    }
}

TEST(TargetableRayTest, TheWinningBodyFillsEveryFieldOfTheRecord)
{
    TargetableRecord record;
    record.bodies = {Upright(100, 20, vector3df(0, 0, 100), 1.0f),
                     Sphere(24, vector3df(0, 0, 0), 3.0f, "Bip01_Head")};
    Actor actor(record);
    TTarget target;
    ASSERT_TRUE(actor.component->CheckCollisionWithRay(Capsule({-500, 0, 165}, {500, 0, 165}, 0), target,
                                                       false, false));
    ExpectNear(target.hitPoint, {30, 0, 165}, "hit point: the ray's point nearest the head");
    ExpectNear(target.localHit, {30, 0, 165}, "local hit of an actor at the origin");
    // The head centre is 20 from the ray: moved 12 (half its radius) towards it.
    ExpectNear(target.bodyPoint, {30, 0, 173}, "body point");
    ExpectNear(target.center, {30, 0, 185}, "centre");
    // Squared distance from the start of the ray to the hit point, from x = -500 to x = 30. The
    // hit point is the ray's nearest point to the centre, not the place where the ray enters the
    // sphere, which would be closer.
    EXPECT_FLOAT_EQ(target.distanceSq, 530.0f * 530.0f);
    EXPECT_FLOAT_EQ(target.mpDamageFactor, 3.0f);
    EXPECT_FLOAT_EQ(target.spDamageFactor, 6.0f);
    EXPECT_FLOAT_EQ(target.spareValue, -1.0f);
    EXPECT_EQ(target.screenX, 512);
    EXPECT_EQ(target.screenY, 300);
}

TEST(TargetableRayTest, BodiesWhoseBoneIsMissingFallBackToTheOwnerOrToTheirOffset)
{
    TargetableRecord record;
    TargetableBodyRecord sphere = Sphere(10, vector3df(0, 0, 500), 1.0f, "NoSuchBone");
    TargetableBodyRecord capsule = Upright(40, 5, vector3df(0, 0, 300), 1.0f);
    capsule.boneName = "NoSuchBone";
    capsule.rotation[0] = 90.0f;
    record.bodies = {sphere, capsule};
    // The owner stands away from the origin so that both fallbacks show they start from its
    // position: an unplaced body would turn up near x = 0.
    Actor actor(record, vector3df(1000, 0, 0));
    const auto& bodies = actor.component->GetBodies();
    ASSERT_EQ(bodies.size(), 2u);
    // The sphere ignores its offset and sits at the owner's origin.
    ExpectNear(bodies[0]->GetCenter(), {1000, 0, 0}, "sphere without its bone");
    EXPECT_EQ(bodies[0]->GetParentSceneNode(), nullptr);
    // The capsule is turned by its rotation and moved by its offset: ends (0, ±20, 300).
    const auto* placed = static_cast<const CCollisionBodyCapsule*>(bodies[1]);
    // The cast is unchecked. It holds because the second record has a length and is therefore
    // built as a capsule.
    ExpectNear(placed->GetCapsule().m_a, {1000, -20, 300}, "capsule end A");
    ExpectNear(placed->GetCapsule().m_b, {1000, 20, 300}, "capsule end B");
}

// Bodies of another set are skipped, not kept as empty entries, so an index counts built bodies
// and can differ from the place in the record. Here record entry 1 becomes body 0, and the radius
// of 7 tells which one was kept.
TEST(TargetableRayTest, OnlyBodiesOfTheBuiltSetAreMade)
{
    TargetableRecord record;
    TargetableBodyRecord other = Sphere(10, vector3df(0, 0, 0), 1.0f);
    other.bodySet = 1;
    record.bodies = {other, Sphere(7, vector3df(0, 0, 0), 1.0f)};
    Actor actor(record);
    ASSERT_EQ(actor.component->GetBodies().size(), 1u);
    EXPECT_FLOAT_EQ(actor.component->GetBodies()[0]->GetRadius(), 7.0f);
}

// ---------------------------------------------------------------------------------------------
// Capsule transform

TEST(CollisionBodyTest, SetTransformBuildsTheQuaternionFromHalfAnglesAndTurnsTheEnds)
{
    // Sine and cosine of 45 degrees, half of the 90 degrees in the cases. About X this gives x = w
    // = h, so 2xw = 1 and 1 − 2x² = 0: the end at z = -5 moves to y = 2 − 5 = -3 and z = 3.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        vector3df degrees;
        float q[4];
        vector3df a;
        vector3df b;
    };
    // Ends (0, 0, ∓5) around (1, 2, 3). Rows of the rotation applied to (0, 0, z): x′ = (2xz − 2yw)z,
    // y′ = (2yz + 2xw)z, z′ = (1 − 2x² − 2y²)z.
    const Case cases[] = {
        {"none", {0, 0, 0}, {0, 0, 0, 1}, {1, 2, -2}, {1, 2, 8}},
        {"90 about X", {90, 0, 0}, {h, 0, 0, h}, {1, -3, 3}, {1, 7, 3}},
        {"90 about Y", {0, 90, 0}, {0, h, 0, h}, {6, 2, 3}, {-4, 2, 3}},
        {"90 about Z keeps an axis along Z", {0, 0, 90}, {0, 0, h, h}, {1, 2, -2}, {1, 2, 8}},
        {"90 about X and Y", {90, 90, 0}, {0.5f, 0.5f, -0.5f, 0.5f}, {6, 2, 3}, {-4, 2, 3}},
    };
    for (const Case& c : cases)
    {
        CCollisionBodyCapsule capsule(2.0f);
        capsule.SetLocalPoints({0, 0, -5}, {0, 0, 5});
        capsule.SetTransform({1, 2, 3}, c.degrees);
        // The ends alone cannot tell all the cases apart: a turn about Z leaves them as no turn
        // does, and 90 about X and Y puts them where 90 about Y does. The quaternion separates
        // these. Its sign matters too, since the negated one is the same rotation but fails here.
        const auto& q = capsule.GetRotation();
        EXPECT_NEAR(q.X, c.q[0], 1e-5f) << c.what;
        EXPECT_NEAR(q.Y, c.q[1], 1e-5f) << c.what;
        EXPECT_NEAR(q.Z, c.q[2], 1e-5f) << c.what;
        EXPECT_NEAR(q.W, c.q[3], 1e-5f) << c.what;
        ExpectNear(capsule.GetLocalA(), c.a, std::string(c.what) + " A");
        ExpectNear(capsule.GetLocalB(), c.b, std::string(c.what) + " B");
        // Turning and moving must keep the distance between the ends, 10. The radius of 2 is not
        // part of the height.
        EXPECT_NEAR(capsule.GetHeight(), 10.0f, 1e-4f) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Mesh test

/// An actor whose ray tests use its collision mesh: two upright triangles facing X, at x = 10 and
/// x = 20, each with base (y −5..5, z −5) and apex (0, 5).
struct MeshActor
{
    // The targetable record sets the mesh flag and adds no bodies, so a hit can come only from the
    // triangles of the collision component on the same object.
    MeshActor()
    {
        lvc::CollisionMesh mesh;
        mesh.Triangle({10, -5, -5}, {10, 5, -5}, {10, 0, 5}, 1);
        mesh.Triangle({20, -5, -5}, {20, 5, -5}, {20, 0, 5}, 1);
        auto* collision = new CCollisionComponent(&object);
        const GolBytes bytes = lvc::CollisionRecordBytes(mesh);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        collision->Load(&stream);
        object.AddComponent(collision);
        TargetableRecord record;
        record.useCollisionMesh = true;
        component = new CTargetableComponent(&object);
        object.AddComponent(component);
        const GolBytes own = record.Write();
        CMemoryStream ownStream(own.Data().data(), static_cast<unsigned>(own.Size()), false);
        component->Load(&ownStream);
        component->Init();
        // Alive: the dead are no target.
        testsupport::AddLivingHealth(&object);
    }

    CGameObject object{101};
    CTargetableComponent* component = nullptr;
};

TEST(TargetableMeshTest, TheNearestTriangleOnTheSegmentIsHit)
{
    struct Case
    {
        const char* what;
        vector3df from;
        vector3df to;
        bool hit;
        vector3df point;
    };
    // The row beside the triangles shows that passing the box test is not enough: at height 4 a
    // triangle reaches only 0.5 to each side, and the ray runs at y = 4. The parallel ray has no
    // component along the planes' normal, so there is no crossing to divide out. The segment of no
    // length misses although it lies on the first triangle.
    const Case cases[] = {
        {"through both: the nearer", {0, 0, 0}, {30, 0, 0}, true, {10, 0, 0}},
        {"the other way: the other", {30, 0, 0}, {0, 0, 0}, true, {20, 0, 0}},
        {"ending between them", {0, 0, 0}, {15, 0, 0}, true, {10, 0, 0}},
        {"ending before the first triangle", {0, 0, 0}, {5, 0, 0}, false, {}},
        {"passing over the box", {0, 0, 10}, {30, 0, 10}, false, {}},
        {"parallel to both planes", {15, -10, 0}, {15, 10, 0}, false, {}},
        {"through the box beside the triangles", {0, 4, 4}, {30, 4, 4}, false, {}},
        {"a segment of no length", {10, 0, 0}, {10, 0, 0}, false, {}},
    };
    MeshActor actor;
    for (const Case& c : cases)
    {
        TTarget target;
        // The radius of 50 must have no effect on the mesh test. If it counted, the segment that
        // ends at x = 5 would reach the triangle at x = 10.
        const bool hit =
            actor.component->CheckCollisionWithRay(Capsule(c.from, c.to, 50.0f), target, false, false);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (!hit)
            continue;
        ExpectNear(target.hitPoint, c.point, c.what);
        ExpectNear(target.bodyPoint, c.point, c.what);
        // Measured from the start of each segment: 0 to 10, and 30 to 20 the other way, are both
        // 10 long.
        EXPECT_FLOAT_EQ(target.distanceSq, 100.0f) << c.what;
        // The box spans the owner's origin and both triangles: x 0..20.
        ExpectNear(target.center, {10, 0, 0}, c.what);
        // A mesh hit belongs to no body, so the index stays -1, the body null and the factor a
        // plain 1, and it never counts as a head shot.
        EXPECT_EQ(target.bodyIndex, -1) << c.what;
        EXPECT_EQ(target.body, nullptr) << c.what;
        EXPECT_EQ(target.isHeadShot, 0) << c.what;
        EXPECT_FLOAT_EQ(target.mpDamageFactor, 1.0f) << c.what;
    }
}

// The ray passes through the sphere and force is set, yet nothing is hit: with the mesh flag on,
// the component does not fall back to its bodies.
TEST(TargetableMeshTest, WithoutACollisionComponentTheMeshTestMisses)
{
    TargetableRecord record;
    record.useCollisionMesh = true;
    record.bodies = {Sphere(50, vector3df(0, 0, 0), 1.0f)};
    Actor actor(record);
    TTarget target;
    EXPECT_FALSE(
        actor.component->CheckCollisionWithRay(Capsule({-100, 0, 0}, {100, 0, 0}, 0), target, true, false));
    EXPECT_EQ(target.object, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Record, flags and events

TEST(TargetableRecordTest, TheWritersRecordReadsBackAndEveryCutIsRefused)
{
    TargetableRecord record;
    record.startEnabled = true;
    record.targetableForPlayer = false;
    record.friendly = true;
    record.nonHumanEnemy = true;
    record.useCollisionMesh = false;
    // The numbers differ from field to field, so two fields read in the wrong order would show.
    // Body set 2 is read back as well, because leaving out other sets happens when bodies are
    // built, not when the record is read.
    TargetableBodyRecord body = Upright(80, 12, vector3df(1, 2, 3), 2.5f);
    body.rotation[1] = 45.0f;
    body.boneName = "Bip01_Spine";
    body.bodySet = 2;
    record.bodies = {body, Sphere(9, vector3df(4, 5, 6), 3.0f)};
    record.deathBloodEffect = "blood_death";
    record.deathBloodNode = "Bip01_Neck";
    record.hitBloodEffect = "blood";
    const GolBytes bytes = record.Write();

    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
    CComponentTargetable read;
    ASSERT_TRUE(read.Load(&stream));
    EXPECT_TRUE(read.m_startEnabled);
    EXPECT_FALSE(read.m_targetableForPlayer);
    EXPECT_TRUE(read.m_friendly);
    EXPECT_TRUE(read.m_nonHumanEnemy);
    EXPECT_FALSE(read.m_useCollisionMesh);
    ASSERT_EQ(read.m_bodies.size(), 2u);
    EXPECT_EQ(read.m_bodies[0].m_length, 80.0f);
    EXPECT_EQ(read.m_bodies[0].m_radius, 12.0f);
    EXPECT_EQ(read.m_bodies[0].m_offset, vector3df(1, 2, 3));
    EXPECT_EQ(read.m_bodies[0].m_rotation, vector3df(0, 45, 0));
    EXPECT_EQ(read.m_bodies[0].m_mpDamageFactor, 2.5f);
    EXPECT_EQ(read.m_bodies[0].m_spDamageFactor, 5.0f);
    EXPECT_EQ(read.m_bodies[0].m_boneName, "Bip01_Spine");
    EXPECT_EQ(read.m_bodies[0].m_bodySet, 2);
    EXPECT_EQ(read.m_bodies[1].m_offset, vector3df(4, 5, 6));
    EXPECT_EQ(read.m_deathBloodEffect, "blood_death");
    EXPECT_EQ(read.m_deathBloodNode, "Bip01_Neck");
    EXPECT_EQ(read.m_hitBloodEffect, "blood");
    // The reader must use up exactly what was written; bytes left over would mean that writer and
    // reader disagree on the layout.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.Size()));

    // Tries each shorter length from 0 to one byte less than the whole, so a cut inside any field
    // has to be noticed and reported by Load.
    for (std::size_t cut = 0; cut < bytes.Size(); ++cut)
    {
        CMemoryStream shortStream(bytes.Data().data(), static_cast<unsigned>(cut), false);
        CComponentTargetable partial;
        EXPECT_FALSE(partial.Load(&shortStream)) << "cut at " << cut;
    }
}

// One missing byte is enough to leave the component without settings. Init must cope with that,
// the flags then have fixed answers, and even a forced ray through where the sphere would be finds
// nothing.
TEST(TargetableRecordTest, AComponentWithoutARecordIsNeverTargetable)
{
    TargetableRecord record;
    record.bodies = {Sphere(50, vector3df(0, 0, 0), 1.0f)};
    const GolBytes bytes = record.Write();
    CGameObject object(102);
    auto* component = new CTargetableComponent(&object);
    object.AddComponent(component);
    CMemoryStream cut(bytes.Data().data(), static_cast<unsigned>(bytes.Size() - 1), false);
    component->Load(&cut);
    component->Init();
    EXPECT_EQ(component->GetSettings(), nullptr);
    EXPECT_FALSE(component->IsTargetable());
    EXPECT_FALSE(object.IsTargetable());
    EXPECT_TRUE(component->IsTargetableForPlayer());
    EXPECT_FALSE(component->IsFriendly());
    EXPECT_FALSE(component->IsNonHumanEnemy());
    TTarget target;
    EXPECT_FALSE(object.CheckCollisionWithRay(Capsule({-100, 0, 0}, {100, 0, 0}, 0), target, true));
}

TEST(TargetableFlagsTest, TheObjectReadsTheFlagsAndScriptsSwitchTargeting)
{
    TargetableRecord record;
    record.targetableForPlayer = false;
    record.bodies = {Sphere(50, vector3df(0, 0, 0), 1.0f)};
    Actor actor(record);
    EXPECT_TRUE(actor.object.IsTargetable());
    EXPECT_FALSE(actor.object.IsTargetVisible());
    const Capsule ray({-100, 0, 0}, {100, 0, 0}, 0);
    TTarget target;
    // The player flag is false in this record and the ray still hits, so that flag does not decide
    // the collision test.
    EXPECT_TRUE(actor.object.CheckCollisionWithRay(ray, target, false));

    const struct
    {
        const char* name;
        const char* argument;
        bool targetable;
    } steps[] = {{"targetable", "disable", false},
                 {"other", "enable", false},
                 {"targetable", "enable", true},
                 {"targetable", "maybe", true}};
    // The steps share one actor and build on each other: after the disable, an event of another
    // name must leave it off, and after the enable, an unknown argument must leave it on.
    for (const auto& step : steps)
    {
        SScriptEventData::SArgument argument;
        argument.isText = true;
        argument.text = step.argument;
        SScriptEventData data;
        data.name = step.name;
        data.argumentCount = 1;
        // The event data only points at the argument, so the argument has to live until OnEvent
        // returns.
        data.arguments = &argument;
        actor.object.OnEvent(SScriptEventData::Id, &data);
        EXPECT_EQ(actor.object.IsTargetable(), step.targetable) << step.name << " " << step.argument;
        TTarget again;
        EXPECT_EQ(actor.object.CheckCollisionWithRay(ray, again, false), step.targetable) << step.argument;
    }
    // An object with no targetable component answers false throughout, even when the ray is
    // forced.
    CGameObject bare(103);
    EXPECT_FALSE(bare.IsTargetable());
    EXPECT_FALSE(bare.IsTargetVisible());
    EXPECT_FALSE(bare.CheckCollisionWithRay(ray, target, true));
}

/// Counts the global events of one id.
class EventCounter : public IEventRecv
{
public:
    // Keeps the id and not the event pointer, so nothing depends on how long the event lives.
    void onEvent(const IEvent* event, const EventManager*) override { ids.push_back(event->m_id); }
    std::vector<unsigned> ids;
};

TEST(TargetableFlagsTest, DeathQueuesTheTargetDiedEvent)
{
    GlobalEventManager global;
    EventCounter counter;
    global.attach(CTargetableComponent::kEventTargetDied, &counter);
    global.UpdateEvents(0);
    TargetableRecord record;
    Actor actor(record);
    // The object's event only queues the global one. The counter stays empty until the next
    // UpdateEvents, so listeners do not run inside the object's own event handling.
    actor.object.OnEvent(10, nullptr);
    EXPECT_TRUE(counter.ids.empty());
    global.UpdateEvents(0);
    EXPECT_EQ(counter.ids, std::vector<unsigned>{CTargetableComponent::kEventTargetDied});
}

TEST(TargetableFlagsTest, NeitherTheOwnerNorWhatItCarriesCanHitIt)
{
    TargetableRecord record;
    Actor actor(record);
    CGameObject hand(104);
    hand.SetNode(new FakeSceneNode("hand"));
    hand.AttachToObject(&actor.object, nullptr);
    CGameObject weapon(105);
    weapon.SetNode(new FakeSceneNode("weapon"));
    weapon.AttachToObject(&hand, nullptr);
    CGameObject stranger(106);
    // Makes sure the weapon hangs on the hand and not directly on the actor. The weapon check
    // below then needs the search to climb two links, and not just look at the immediate parent.
    ASSERT_EQ(weapon.GetAttachParent(), &hand);
    EXPECT_FALSE(actor.component->IsTargetableBy(&actor.object));
    EXPECT_FALSE(actor.component->IsTargetableBy(&hand));
    EXPECT_FALSE(actor.component->IsTargetableBy(&weapon));
    EXPECT_TRUE(actor.component->IsTargetableBy(&stranger));
    // With no shooter given there is nothing to exclude, so the target stays open to the hit.
    EXPECT_TRUE(actor.component->IsTargetableBy(nullptr));
}

TEST(TargetableFlagsTest, ReinitialisingRestoresTheStartFlagsAndKeepsTheBodies)
{
    TargetableRecord record;
    record.bodies = {Sphere(5, vector3df(0, 0, 0), 1.0f)};
    Actor actor(record);
    // The same address after both calls shows that the body was kept and not built anew, so a body
    // pointer taken earlier still holds. The switched-off flag, by contrast, goes back to its
    // start value.
    const CCollisionBody* body = actor.component->GetBodies()[0];
    actor.component->SetTargetable(false);
    actor.component->ReinitCollisionBodies(0, 1.0f);
    actor.component->ReInit();
    EXPECT_TRUE(actor.component->IsTargetable());
    ASSERT_EQ(actor.component->GetBodies().size(), 1u);
    EXPECT_EQ(actor.component->GetBodies()[0], body);
}

// ---------------------------------------------------------------------------------------------
// Lag compensation

TEST(TargetableLagTest, APeersStampLessItsOffsetIsTheTestedTimeHeldInsideTheIntRange)
{
    const struct
    {
        const char* what;
        int timestamp;
        int offset;
        int time;
    } cases[] = {
        {"an offset ahead", 4600, 100, 4500},
        {"an offset behind", 4600, -400, 5000},
        {"a stamp long past", 10, 0, 10},
        {"a hostile stamp at the top of the range", 2147483647, -2147483647 - 1, 2147483647},
        {"a hostile stamp at the bottom of the range", -2147483647 - 1, 2147483647, -2147483647 - 1},
    };
    // The result is the stamp minus the offset: 4600 − (−400) = 5000. In the last two rows the
    // true difference does not fit an int, and the result must stop at the nearer end of the range
    // instead of wrapping round to the other.
    for (const auto& c : cases)
        EXPECT_EQ(CTargetableComponent::GetRewindTime(c.timestamp, c.offset), c.time) << c.what;
}

// The position lies on the line through two neighbouring samples, with no limit on how far that
// line is extended. At 1250 it is three quarters of the way from 1100 to 1300, so z = 30. At 5000
// the share is 3900 / 200 = 19.5, so z = 780, and at 900 it is −1, which gives (−10, −20, 0).
TEST(TargetableLagTest, APlayersPastPositionIsInterpolatedFromItsHistory)
{
    const std::vector<MpPlayer::PlayerPosition> history = {
        {0, 0, 0, 1000}, {10, 20, 0, 1100}, {10, 20, 40, 1300}};
    const struct
    {
        int time;
        vector3df position;
    } cases[] = {{900, {-10, -20, 0}}, {1000, {0, 0, 0}},    {1050, {5, 10, 0}},   {1100, {10, 20, 0}},
                 {1250, {10, 20, 30}}, {1300, {10, 20, 40}}, {5000, {10, 20, 780}}};
    // Before the oldest sample the first segment is extended backwards, after the newest the last
    // one forwards.
    const MpPlayer player(1, 0);
    for (const auto& c : cases)
        ExpectNear(player.GetPositionInTime(history, c.time), c.position, "time " + std::to_string(c.time));
    // With no samples there is no segment to use, and the result is the origin, so a caller cannot
    // tell it from a real position there.
    ExpectNear(player.GetPositionInTime({}, 1000), {0, 0, 0}, "empty history");
    // Two samples at one time: no division by zero.
    ExpectNear(player.GetPositionInTime({{1, 1, 1, 50}, {2, 2, 2, 50}, {3, 3, 3, 60}}, 55),
               {2.5f, 2.5f, 2.5f}, "repeated time");
}

} // namespace
