/*
 * Checks how collision meshes are read from level records, placed in the world, selected by
 * queries and registered with the level's collision manager, and how the actors' collision
 * component gives its owner a size. Most tests build record bytes in memory, load them into a
 * component and add that to an object; Init then joins the component to the level and to the
 * owner's death listeners. Levels are declared before the objects that use them, so they are
 * destroyed last, except where the opposite order is under test. The last fixture goes through the
 * object library and manager instead, up to rays and a standing ellipsoid.
 */
#include "tests/support/services/CNullBulletTimeServices.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/LevelComponents.h"
#include "game/objects/CComponentActorsCollision.h"
#include "game/objects/CComponentCollision.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHealthListeners.h"
#include "tools/TempFolder.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/support/video/DebugDrawRecorder.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/SampleLevel.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using triangle3df = vitrel::core::triangle3d<float>;
using vitrel::core::aabbox3d;
using vitrel::core::line3d;
using vitrel::test::LogCapture;

/// The record bytes in a stream the component reads as an object's level record.
std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes)
{
    auto stream = std::make_unique<CMemoryStream>(static_cast<int>(bytes.Size()) + 1);
    stream->WriteData(bytes.Data().data(), static_cast<int>(bytes.Size()));
    // Writing leaves the position at the end of the record, so it is set back for the component to
    // read from the first byte.
    stream->SetPos(0);
    return stream;
}

/// One triangle with its first corner at `a` and the others one unit along X and Y from it.
lvc::CollisionTriangle TriangleAt(lvc::Point a, std::uint8_t type)
{
    // The normal (C - A) × (B - A) is X × Y here, so the triangle faces up along Z.
    return lvc::CollisionTriangle{a, {a.x, a.y + 1.0f, a.z}, {a.x + 1.0f, a.y, a.z}, type};
}

/// A scene node with a UID, as nodes of loaded models have.
class NamedNode : public vitrel::scene::CEmptySceneNode
{
public:
    explicit NamedNode(std::string uid) : m_uid(std::move(uid)) {}
    // The pointer stays valid only as long as the node, which owns the string.
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

/// A health component as far as death listeners go.
class FakeHealth : public IComponent, public IHealthListeners
{
public:
    explicit FakeHealth(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 17; }
    void Update(int) override {}
    CComponentListenerArray& GetDeathListeners() override { return m_listeners; }
    // The hurt list is separate from the death list, so a component that joined the wrong one
    // would be missing from the death listeners the test counts.
    CComponentListenerArray& GetHurtListeners() override { return m_hurt; }
    float GetHealth() const override { return 0.0f; }
    void SetHealth(float) override {}
    float GetMaxHealth() const override { return 0.0f; }

private:
    CComponentListenerArray m_listeners;
    CComponentListenerArray m_hurt;
};

/// A frame step of 33 ms for the gravity pass.
class FixedStep : public CNullBulletTimeServices
{
public:
    FixedStep() { IBulletTimeServices::Set(this); }
    // Clears the global service instead of restoring an earlier one, so two instances must not
    // overlap in lifetime. The sound recorder below follows the same rule.
    ~FixedStep() override { IBulletTimeServices::Set(nullptr); }
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 33; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
};

/// Records every sound played by label.
class RecordingSound : public CNullSoundServices
{
public:
    struct SPlay
    {
        std::string label;
        vector3df position;
        int fadeInMs;
        bool duck;
    };
    RecordingSound() { ISoundServices::Set(this); }
    ~RecordingSound() override { ISoundServices::Set(nullptr); }
    long long Play(const char* label, const vector3df& position, int fadeInMs, bool duck) override
    {
        // The label is copied into a string, so the recorded play does not depend on how long the
        // caller's text lives.
        plays.push_back({label, position, fadeInMs, duck});
        return 1;
    }
    std::vector<SPlay> plays;
};

/// An object of `templateId` with a collision component loaded from `mesh`; the component is
/// returned, the object owns it.
CCollisionComponent* AddCollision(CGameObject& object, const lvc::CollisionMesh& mesh)
{
    // The placing tests set the owner's rotation, scale and position before calling this and read
    // the world triangles straight afterwards, with neither Init nor Update in between. A pose set
    // later would not be in those triangles.
    auto* component = new CCollisionComponent(&object);
    auto stream = StreamOf(lvc::CollisionRecordBytes(mesh));
    component->Load(stream.get());
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a pointer.
    EXPECT_FALSE(stream->HasError());
    object.AddComponent(component);
    return component;
}

/// Opens the level's file, here one that is missing: loading makes the level's collision world,
/// which the level has none of before.
void StartLoading(CLevel& level)
{
    LogCapture missingFile;
    EXPECT_EQ(level.InitLoading("missing.lvc"), -1);
    // A failing ASSERT leaves only this helper, not the test that called it, so a caller that uses
    // the manager afterwards cannot count on this check to stop it.
    ASSERT_NE(level.GetCollisionManager(), nullptr);
}

// The tolerance of 1e-4 leaves room for the rounding of sines and cosines in the rotated cases.
void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

TEST(CollisionComponentTest, TrianglesArePlacedByTheOwnersRotationScaleAndPosition)
{
    struct Case
    {
        const char* what;
        vector3df rotation;
        vector3df scale;
        vector3df position;
        lvc::Point local;
        vector3df world;
    };
    // Worked by hand from the placing columns: 90° about Z sends X to Y and Y to −X; 90° about X
    // sends Y to Z and Z to −Y; 90° about Y sends Z to X and X to −Z.
    const Case cases[] = {
        {"identity", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"moved", {0, 0, 0}, {1, 1, 1}, {10, -5, 2}, {1, 2, 3}, {11, -3, 5}},
        {"scaled per axis", {0, 0, 0}, {2, 3, 4}, {0, 0, 0}, {1, 1, 1}, {2, 3, 4}},
        {"about Z", {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"about Z, Y axis", {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
        {"about X", {90, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about Y", {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        // Scale applies before rotation: X scaled by 2 then turned onto Y, then moved.
        {"all three", {0, 0, 90}, {2, 1, 1}, {1, 1, 1}, {1, 0, 0}, {1, 3, 1}},
    };
    for (const Case& c : cases)
    {
        CGameObject object(1);
        object.SetRotation(c.rotation);
        object.SetScale(c.scale);
        object.SetPosition(c.position);
        lvc::CollisionMesh mesh;
        // All three corners are the same point, so one corner is enough to check the placing. It
        // also shows that a triangle without area is kept.
        mesh.Triangle(c.local, c.local, c.local, 8);
        CCollisionComponent* component = AddCollision(object, mesh);
        ASSERT_EQ(component->GetWorldTriangles().size(), 1u) << c.what;
        ExpectNear(component->GetWorldTriangles()[0].pointA, c.world, c.what);
        // The box holds the owner's position and the placed vertices.
        EXPECT_TRUE(component->GetWorldBox().isPointInside(c.position)) << c.what;
        EXPECT_TRUE(component->GetWorldBox().isPointInside(component->GetWorldTriangles()[0].pointA))
            << c.what;
    }
}

// The debug view draws every world triangle, placed, with white vertices and the identity world
// transform, under the plain unlit material (built-in type 0) whose colour is opaque green.
TEST(CollisionComponentTest, TheDebugViewDrawsEachWorldTriangleInGreenUnderThePlainUnlitMaterial)
{
    testsupport::CDebugDrawRecorder recorder;
    CGameObject object(1);
    object.SetPosition(vector3df(10, 0, 0));
    lvc::CollisionMesh mesh;
    mesh.Triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 8);
    mesh.Triangle({0, 0, 2}, {0, 1, 2}, {1, 0, 2}, 8);
    CCollisionComponent* component = AddCollision(object, mesh);
    vitrel::core::CMatrix4<float> moved;
    moved.setTranslation(vector3df(0, 0, 5));
    // Leaves a world transform that moves everything by 5 along Z. If the debug view did not set
    // the identity itself, the already placed triangles would be drawn shifted.
    recorder.driver->setTransform(vitrel::video::ETS_WORLD, moved);
    component->RenderDebug();
    const std::vector<std::vector<vector3df>> expected = {
        {{10, 0, 0}, {10, 1, 0}, {11, 0, 0}},
        {{10, 0, 2}, {10, 1, 2}, {11, 0, 2}},
    };
    // Stops on a wrong number of draws, since the loop indexes the recorded draws by the expected
    // ones.
    ASSERT_EQ(recorder.driver->draws.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const testsupport::SDebugDraw& draw = recorder.driver->draws[i];
        ASSERT_EQ(draw.corners.size(), 3u) << i;
        for (std::size_t c = 0; c < 3; ++c)
            ExpectNear(draw.corners[c], expected[i][c], "corner");
        EXPECT_EQ(draw.vertexColour, vitrel::video::SColor(255, 255, 255, 255).color) << i;
        EXPECT_TRUE(draw.identityWorld) << i;
        EXPECT_EQ(draw.renderer, "Unlit Non Textured") << i;
        EXPECT_EQ(draw.materialColour, vitrel::video::SColor(0, 255, 0, 255).color) << i;
    }
}

TEST(CollisionComponentTest, RecordFieldsNormalAndTypeAreKeptPerTriangle)
{
    CGameObject object(1);
    lvc::CollisionMesh mesh;
    mesh.isStatic = false;
    mesh.enabled = true;
    mesh.thirdFlag = true;
    mesh.name = "mesh";
    mesh.links = {{"a", 1}, {"b", 2}};
    // The floor and the wall give two triangles each, so indexes 0 and 1 are floor and 2 and 3 are
    // wall. The unscaled normals have the length of the rectangle's area: 2 × 2 = 4 for the floor
    // and 2 × 3 = 6 for the wall.
    mesh.Floor(0, 0, 2, 2, 0, 2).Wall(0, 0, 2, 0, 0, 3, 255);
    CCollisionComponent* component = AddCollision(object, mesh);
    const CComponentCollision* record = component->GetRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->m_static);
    EXPECT_TRUE(record->m_enabled);
    EXPECT_TRUE(record->m_option);
    EXPECT_EQ(std::string(record->m_name.c_str()), "mesh");
    ASSERT_EQ(record->m_links.size(), 2u);
    EXPECT_EQ(record->m_triangleCount, 4);
    ASSERT_EQ(component->GetTriangleInfos().size(), 4u);
    // The writer winds floors up and this wall towards −Y; the normal is (C − A) × (B − A), unscaled.
    ExpectNear(component->GetTriangleInfos()[0].normal, {0, 0, 4}, "floor");
    ExpectNear(component->GetTriangleInfos()[2].normal, {0, -6, 0}, "wall");
    EXPECT_EQ(component->GetTriangleInfos()[0].collisionType, 2);
    EXPECT_EQ(component->GetTriangleInfos()[3].collisionType, 255);
    // Type 2 counts as visible, while 255 marks a triangle with no type set.
    EXPECT_TRUE(component->GetTriangleInfos()[0].IsVisible());
    EXPECT_FALSE(component->GetTriangleInfos()[3].IsVisible());
}

TEST(CollisionComponentTest, UnsetTypesAreSelectedForMovementButNotForVisibleQueries)
{
    for (bool isStatic : {true, false})
    {
        SCOPED_TRACE(isStatic ? "static" : "dynamic");
        CGameObject object(1);
        lvc::CollisionMesh mesh;
        mesh.isStatic = isStatic;
        // The triangles lie 2 apart along X, within reach of both the box and the segment below,
        // so whatever is missing from a result was removed by its type and not by its position.
        mesh.triangles = {TriangleAt({0, 0, 0}, 3), TriangleAt({2, 0, 0}, 0), TriangleAt({4, 0, 0}, 8),
                          TriangleAt({6, 0, 0}, 255)};
        CCollisionComponent* component = AddCollision(object, mesh);
        const aabbox3d<float> box(-1, -1, -1, 8, 2, 1);
        const line3d<float> segment(vector3df(-1, 0.25f, 0), vector3df(8, 0.25f, 0));
        // Both selections hand over the last index first and keep that order when filtering.
        std::vector<int> out = {42};
        // The leftover 42 has to disappear: a selection replaces the vector's contents and does
        // not append to them.
        component->SelectColTris(box, out, false);
        EXPECT_EQ(out, (std::vector<int>{3, 2, 1, 0}));
        // With the filter on, indexes 3 and 1 drop out because their types are 255 and 0. Types 8
        // and 3 remain, still last index first.
        component->SelectColTris(box, out, true);
        EXPECT_EQ(out, (std::vector<int>{2, 0}));
        component->SelectColTris(segment, out, true);
        EXPECT_EQ(out, (std::vector<int>{2, 0}));
    }
}

// A dynamic mesh is selected whole or not at all, by comparing the query with its world box. The
// floor spans x 0 to 4, so a box starting at 4 gets both triangles and one starting at 4.01 gets
// none.
TEST(CollisionComponentTest, DynamicMeshSelectsByItsWorldBoxTouchingIncluded)
{
    CGameObject object(1);
    lvc::CollisionMesh mesh;
    mesh.isStatic = false;
    mesh.Floor(0, 0, 4, 4, 0, 1);
    CCollisionComponent* component = AddCollision(object, mesh);
    struct Case
    {
        const char* what;
        aabbox3d<float> box;
        bool selected;
    };
    const Case boxes[] = {
        {"overlapping", {1, 1, -1, 2, 2, 1}, true},
        {"touching a face", {4, 0, 0, 5, 1, 1}, true},
        {"apart", {4.01f, 0, 0, 5, 1, 1}, false},
    };
    std::vector<int> out;
    for (const Case& c : boxes)
    {
        component->SelectColTris(c.box, out, false);
        EXPECT_EQ(out.size(), c.selected ? 2u : 0u) << c.what;
    }
    // The segment crosses the floor's height at (10, 10), outside the box. The vector still holds
    // the result of an earlier query, if any, so an empty one also shows that a miss clears it.
    component->SelectColTris(line3d<float>(vector3df(10, 10, 5), vector3df(10, 10, -5)), out, false);
    EXPECT_TRUE(out.empty());
    // A segment that only lies in the flat box's plane still passes the slab test on Z.
    component->SelectColTris(line3d<float>(vector3df(-1, 2, 0), vector3df(5, 2, 0)), out, false);
    EXPECT_EQ(out.size(), 2u);
}

TEST(CollisionComponentTest, StaticMeshStaysWhileADynamicOneFollowsItsCollisionNode)
{
    CLevel level;
    for (bool isStatic : {true, false})
    {
        SCOPED_TRACE(isStatic ? "static" : "dynamic");
        CGameObject object(1);
        auto* root = new vitrel::scene::CEmptySceneNode();
        auto* child = new NamedNode("collision-node");
        root->addChild(child);
        // Gives up the reference from creation. The child is still used below, so the one its
        // parent took in addChild is what keeps it alive.
        child->drop();
        object.SetSceneNode(root);
        lvc::CollisionMesh mesh;
        mesh.isStatic = isStatic;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        CCollisionComponent* component = AddCollision(object, mesh);
        object.Init(nullptr);
        // A static mesh takes no collision node even though the model has one, which is why later
        // moves cannot reach it. The dynamic mesh finds the child by its UID.
        EXPECT_EQ(component->GetCollisionNode(), isStatic ? nullptr : child);

        // Moving the collision node (through its parent) moves a dynamic mesh and its box; the
        // box keeps the node's position even though the triangles lie elsewhere.
        root->setPosition(vector3df(100, 0, 0));
        // The child's position is relative to the root at x = 100, so its absolute position is
        // (100, 0, 50).
        child->setPosition(vector3df(0, 0, 50));
        // The scene's pass brings parents up to date before their children.
        root->updateAbsolutePosition();
        // Has to come after the nodes are brought up to date, because the mesh is placed by the
        // absolute transform and not by the local position just set.
        component->Update(16);
        const vector3df expected = isStatic ? vector3df(0, 0, 0) : vector3df(100, 0, 50);
        ExpectNear(component->GetWorldTriangles()[0].pointA, expected, "moved corner");
        if (!isStatic)
        {
            EXPECT_TRUE(component->GetWorldBox().isPointInside(vector3df(100, 0, 50)));
            // The old place is no longer inside, so the box is built anew on a move and not merely
            // grown.
            EXPECT_FALSE(component->GetWorldBox().isPointInside(vector3df(0, 0, 0)));
            ExpectNear(component->GetTriangleInfos()[0].normal, {0, 0, 1}, "normal after the move");
        }
    }
}

// Without a child node named for collision, a dynamic mesh falls back to the owner's root node,
// and takes its scale as well as its position.
TEST(CollisionComponentTest, DynamicMeshWithoutACollisionNodeFollowsTheOwnersNode)
{
    CLevel level;
    CGameObject object(1);
    auto* root = new vitrel::scene::CEmptySceneNode();
    object.SetSceneNode(root);
    lvc::CollisionMesh mesh;
    mesh.isStatic = false;
    mesh.Floor(0, 0, 1, 1, 0, 1);
    CCollisionComponent* component = AddCollision(object, mesh);
    object.Init(nullptr);
    EXPECT_EQ(component->GetCollisionNode(), root);
    root->setScale(vector3df(3, 3, 3));
    root->setPosition(vector3df(0, 0, 7));
    component->Update(16);
    // The corner (1, 0, 0) scaled and lifted with the node.
    ExpectNear(component->GetWorldTriangles()[0].pointC, {3, 0, 7}, "scaled corner");
    // The normal is computed again from the placed corners: a unit square scaled by 3 has edges of
    // length 3, so the cross product is 3 × 3 = 9.
    ExpectNear(component->GetTriangleInfos()[0].normal, {0, 0, 9}, "scaled normal");
}

// IsCollisionEnabled combines the component's own flag with the owner's present state, so hiding
// or disabling the owner after Init takes effect without another Init.
TEST(CollisionComponentTest, CollisionFollowsTheFlagTheOwnersStateDeathAndTemplate405)
{
    CLevel level;
    struct Case
    {
        const char* what;
        short templateId;
        bool recordEnabled;
        bool visible;
        bool enabled;
        bool collides;
    };
    const Case cases[] = {
        {"plain", 1, true, true, true, true},           {"record off", 1, false, true, true, false},
        {"hidden owner", 1, true, false, true, false},  {"disabled owner", 1, true, true, false, false},
        {"template 405", 405, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        CGameObject object(c.templateId);
        lvc::CollisionMesh mesh;
        mesh.enabled = c.recordEnabled;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        CCollisionComponent* component = AddCollision(object, mesh);
        object.Init(nullptr);
        object.SetVisible(c.visible);
        object.Enable(c.enabled);
        EXPECT_EQ(component->IsCollisionEnabled(), c.collides) << c.what;
        // Another component switching the flag on cannot beat template 405 after the next Init.
        component->SetCollisionEnabledFlag(true);
        // Init takes the flag from the record again, so the value just forced on does not survive
        // where the record says off.
        component->Init();
        // For the hidden and the disabled owner the flag is true here although IsCollisionEnabled
        // was false above: the owner's state is not written into the flag.
        EXPECT_EQ(component->GetCollisionEnabledFlag(), c.templateId != 405 && c.recordEnabled) << c.what;
    }
}

TEST(CollisionComponentTest, OwnersDeathSwitchesCollisionOffUntilTheNextInit)
{
    CLevel level;
    CGameObject object(1);
    auto* health = new FakeHealth(&object);
    // The health component is in place before Init runs, when the other two look for death
    // listeners to join.
    object.AddComponent(health);
    lvc::CollisionMesh mesh;
    mesh.Floor(0, 0, 1, 1, 0, 1);
    CCollisionComponent* collision = AddCollision(object, mesh);
    auto* actors = new CActorsCollisionComponent(&object);
    object.AddComponent(actors);
    object.Init(nullptr);
    // Both joined the death listeners once, however often Init runs.
    object.Init(nullptr);
    EXPECT_EQ(health->GetDeathListeners().GetCount(), 2);
    EXPECT_TRUE(health->GetDeathListeners().Contains(collision));
    EXPECT_TRUE(health->GetDeathListeners().Contains(actors));

    // Event 11 reaches the same listeners but leaves collision on; of the two events sent, 10 is
    // the one that switches it off.
    health->GetDeathListeners().SendEvent(11, nullptr);
    EXPECT_TRUE(collision->IsCollisionEnabled());
    health->GetDeathListeners().SendEvent(10, nullptr);
    EXPECT_FALSE(collision->IsCollisionEnabled());
    // Turns collision on again from the record, with no new event needed.
    collision->Init();
    EXPECT_TRUE(collision->IsCollisionEnabled());
}

TEST(CollisionComponentTest, RegistersOnceInZoneZeroAndLeavesTheManagerWhenDestroyed)
{
    CLevel level;
    EXPECT_EQ(level.GetCollisionManager(), nullptr) << "made by loading, not by the constructor";
    StartLoading(level);
    CCollisionManager* manager = level.GetCollisionManager();
    ASSERT_NE(manager, nullptr);
    {
        CGameObject object(1);
        lvc::CollisionMesh mesh;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        CCollisionComponent* component = AddCollision(object, mesh);
        // An index of -1 means the component is in no collision zone; loading alone does not
        // register it.
        EXPECT_EQ(component->GetCollisionZoneIndex(), -1);
        // An object without a zone goes into collision zone 0. The second Init must not add it
        // again, or a query would test the same mesh twice and the count below would be 2.
        object.Init(nullptr);
        object.Init(nullptr);
        EXPECT_EQ(component->GetCollisionZoneIndex(), 0);
        ASSERT_EQ(manager->GetCollisionObjects(0).size(), 1u);
        EXPECT_EQ(manager->GetCollisionObjects(0)[0], component);
    }
    // The object went out of scope with its component, which took itself out of the manager's
    // list. A pointer left there would dangle.
    EXPECT_TRUE(manager->GetCollisionObjects(0).empty());
}

TEST(CollisionComponentTest, RegistersInItsZonesCollisionZoneAndRefusesAnIndexNeverMade)
{
    CLevel level;
    StartLoading(level);
    CCollisionManager* manager = level.GetCollisionManager();
    auto* zone = new CZone();
    // The manager hands out the index and the zone has to store it, because the component reads it
    // from its zone on Init. Zone 0 exists already, so this one becomes 1.
    zone->SetCollisionZoneIndex(manager->AddCollisionZone(zone));
    auto* stranger = new CZone();
    // No collision zone with index 9 was added, so a component in this zone must stay unregistered
    // at -1.
    stranger->SetCollisionZoneIndex(9);
    struct Case
    {
        const char* what;
        CZone* zone;
        int registered;
    };
    for (const Case& c : {Case{"zone", zone, 1}, Case{"index never made", stranger, -1}})
    {
        LogCapture log;
        // The zone owns the object from here on.
        auto* object = new CGameObject(1);
        lvc::CollisionMesh mesh;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        CCollisionComponent* component = AddCollision(*object, mesh);
        // The object is created with new and not deleted here, because from this call on the zone
        // deletes it.
        object->SetZone(c.zone);
        object->Init(c.zone);
        EXPECT_EQ(component->GetCollisionZoneIndex(), c.registered) << c.what;
        // The refusal has to be logged, and the successful registration has to stay silent.
        EXPECT_EQ(log.entries.empty(), c.registered >= 0) << c.what;
    }
    ASSERT_EQ(manager->GetCollisionObjects(1).size(), 1u);
    EXPECT_TRUE(manager->GetCollisionObjects(0).empty());
    // Deleting the zone deletes its object, whose component leaves the manager.
    delete zone;
    delete stranger;
    EXPECT_TRUE(manager->GetCollisionObjects(1).empty());
}

TEST(CollisionComponentTest, AComponentOutlivingItsLevelDoesNotReachTheDeletedManager)
{
    auto level = std::make_unique<CLevel>();
    auto object = std::make_unique<CGameObject>(1);
    lvc::CollisionMesh mesh;
    mesh.Floor(0, 0, 1, 1, 0, 1);
    AddCollision(*object, mesh);
    object->Init(nullptr);
    // Reverses the usual order of destruction: the registered component is still alive when the
    // level and its manager go.
    level.reset();
    // Pooled objects die after the level has dropped its manager: nothing is left to unregister
    // from (the address sanitizer reports any use of the deleted manager).
    object.reset();
    SUCCEED();
}

TEST(CollisionComponentTest, CountsThatDoNotFitTheRecordFailTheStreamBeforeAnythingIsReserved)
{
    lvc::CollisionMesh mesh;
    mesh.Floor(0, 0, 1, 1, 0, 1);
    testsupport::GolBytes hugeLinks;
    // Follows the record's layout of three flags, a name and then the link count. The count is the
    // largest 32-bit signed value and no link follows it.
    hugeLinks.Flag(true).Flag(true).Flag(false).Str("").Count(0x7fffffff);
    struct Case
    {
        const char* what;
        testsupport::GolBytes bytes;
    };
    // The second argument is added to the triangle count that is written, while the two triangles
    // of the floor stay as they are. The counts read are therefore 3, 0x7fffffff and -1.
    const Case cases[] = {
        {"one triangle short", lvc::CollisionRecordBytes(mesh, 1)},
        {"huge triangle count", lvc::CollisionRecordBytes(mesh, 0x7fffffff - 2)},
        {"negative triangle count", lvc::CollisionRecordBytes(mesh, -3)},
        {"huge link count", hugeLinks},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        CGameObject object(1);
        CCollisionComponent component(&object);
        auto stream = StreamOf(c.bytes);
        component.Load(stream.get());
        EXPECT_TRUE(stream->HasError()) << c.what;
        // Checks the capacity and not the size, since reserving room for a huge count would
        // already be the harm even if no triangle were added.
        EXPECT_EQ(component.GetWorldTriangles().capacity(), 0u) << c.what;
        EXPECT_TRUE(component.GetTriangleInfos().empty()) << c.what;
        EXPECT_FALSE(log.entries.empty()) << c.what;
    }
}

TEST(CollisionComponentTest, TrianglesWithCornersThatAreNotNumbersAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (bool isStatic : {true, false})
    {
        SCOPED_TRACE(isStatic ? "static" : "dynamic");
        LogCapture log;
        CGameObject object(1);
        lvc::CollisionMesh mesh;
        mesh.isStatic = isStatic;
        // The second triangle has corners that are not a number and the fourth has infinite ones.
        // They sit between good ones, so a gap or a shift in the indexes would show.
        mesh.triangles = {TriangleAt({0, 0, 0}, 1), TriangleAt({nan, 0, 0}, 2), TriangleAt({0, 0, 0}, 3),
                          TriangleAt({0, inf, 0}, 4), TriangleAt({40, 40, 0}, 5)};
        CCollisionComponent* component = AddCollision(object, mesh);
        ASSERT_EQ(component->GetWorldTriangles().size(), 3u);
        ASSERT_EQ(component->GetTriangleInfos().size(), 3u);
        // Types 1, 3 and 5 remain, now at indexes 0, 1 and 2. The infos move up together with the
        // world triangles, as the two lists share one index.
        EXPECT_EQ(component->GetTriangleInfos()[1].collisionType, 3);
        EXPECT_EQ(component->GetTriangleInfos()[2].collisionType, 5);
        // One bad corner taken into the box would spoil its edges, and with them the selection by
        // box below.
        EXPECT_TRUE(std::isfinite(component->GetWorldBox().MaxEdge.X));
        // Two triangles were dropped but one entry is logged, so the report is made per mesh.
        EXPECT_EQ(log.entries.size(), 1u);
        std::vector<int> out;
        component->SelectColTris(aabbox3d<float>(-1, -1, -1, 50, 50, 1), out, false);
        // Only the set of indexes matters here, so the selection's own order is sorted away.
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
    }
}

TEST(CollisionComponentTest, WithoutAStreamTheTemplateRecordIsInForceAndTheMeshIsEmpty)
{
    CGameObject object(1);
    object.SetPosition(vector3df(5, 6, 7));
    CComponentCollision record;
    record.m_static = false;
    record.m_enabled = true;
    CCollisionComponent component(&object);
    // The template has to be set before loading, as Load without a stream has no other record to
    // use. The component keeps the pointer and makes no copy, so the record must outlive it.
    component.SetTemplate(&record);
    component.Load(nullptr);
    EXPECT_EQ(component.GetRecord(), &record);
    EXPECT_TRUE(component.GetWorldTriangles().empty());
    // With no triangles, the box still holds the owner's position.
    EXPECT_TRUE(component.GetWorldBox().isPointInside(vector3df(5, 6, 7)));
    EXPECT_FALSE(component.IsStatic());
}

TEST(ActorsCollisionComponentTest, HeightFollowsCrouchingAndEachSwitchPlaysItsSound)
{
    RecordingSound sound;
    CGameObject object(1);
    object.SetPosition(vector3df(1, 2, 3));
    auto* actors = new CActorsCollisionComponent(&object);
    // The values are radius, standing height and crouching height, in that order.
    auto stream = StreamOf(lvc::ActorsCollisionRecordBytes(20.0f, 180.0f, 100.0f));
    actors->Load(stream.get());
    object.AddComponent(actors);
    EXPECT_FLOAT_EQ(object.GetRadius(), 20.0f);
    EXPECT_FLOAT_EQ(object.GetHeight(), 180.0f);
    actors->SetCrouching(true);
    // Repeating the same state changes no size but plays the sound again, so three calls give
    // three plays. Callers that want one sound per change have to avoid the repeated call.
    actors->SetCrouching(true);
    EXPECT_FLOAT_EQ(object.GetHeight(), 100.0f);
    // Crouching changes the height alone; the radius stays that of the record.
    EXPECT_FLOAT_EQ(object.GetRadius(), 20.0f);
    actors->SetCrouching(false);
    EXPECT_FLOAT_EQ(object.GetHeight(), 180.0f);
    ASSERT_EQ(sound.plays.size(), 3u);
    EXPECT_EQ(sound.plays[0].label, "sfx_mc_crouch_down");
    EXPECT_EQ(sound.plays[1].label, "sfx_mc_crouch_down");
    EXPECT_EQ(sound.plays[2].label, "sfx_mc_crouch_up");
    ExpectNear(sound.plays[0].position, {1, 2, 3}, "at the owner");
    EXPECT_EQ(sound.plays[0].fadeInMs, 0);
    EXPECT_FALSE(sound.plays[0].duck);
}

TEST(ActorsCollisionComponentTest, TheTemplateServesWhenTheLevelRecordCarriesNothing)
{
    CComponentActorsCollision record;
    record.m_radius = 15.0f;
    record.m_height = 170.0f;
    record.m_crouchHeight = 90.0f;
    CGameObject object(1);
    auto* actors = new CActorsCollisionComponent(&object);
    actors->SetTemplate(&record);
    actors->Load(nullptr);
    object.AddComponent(actors);
    EXPECT_FLOAT_EQ(object.GetRadius(), 15.0f);
    EXPECT_FLOAT_EQ(object.GetHeight(), 170.0f);
    // An object without this component reports zero for both sizes, so the values above come from
    // the component.
    CGameObject bare(1);
    EXPECT_FLOAT_EQ(bare.GetRadius(), 0.0f);
    EXPECT_FLOAT_EQ(bare.GetHeight(), 0.0f);
}

TEST(CollisionComponentTest, TheFactoryMakesBothKinds)
{
    // The factory knows a kind only after its creator has been registered, so this has to come
    // before the two calls below.
    LEVEL_RegisterComponents();
    CGameObject object(1);
    // The components are never added to the object, so the test owns and frees them. The object is
    // declared first and outlives both.
    std::unique_ptr<IComponent> collision(CComponentFactory::CreateComponent(14, &object, nullptr));
    std::unique_ptr<IComponent> actors(CComponentFactory::CreateComponent(16, &object, nullptr));
    EXPECT_NE(dynamic_cast<CCollisionComponent*>(collision.get()), nullptr);
    EXPECT_NE(dynamic_cast<CActorsCollisionComponent*>(actors.get()), nullptr);
}

/// The sample object library in a folder of its own, read through a file system rooted there.
class CollisionObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the pattern in place, so from here on the member holds the name of the
        // real folder. That name is needed for the path, the archive and the clean-up.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_path = std::string(m_folder) + "/gol.bin";
        ASSERT_TRUE(lvc::WriteFile(m_path, lvc::SampleLibrary()));
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        // The manager gets a plain pointer to the file system, which the fixture keeps alive for
        // longer.
        m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
        LEVEL_RegisterComponents();
    }
    void TearDown() override
    {
        // The manager goes before the file it reads from and before the file system it points to.
        // The file then goes before the folder, because rmdir removes only an empty one.
        m_objects.reset();
        std::remove(m_path.c_str());
        rmdir(m_folder);
    }

    /// A collision object made by the object manager from its level record.
    std::unique_ptr<CGameObject> Make(const lvc::CollisionMesh& mesh, std::int32_t countDelta = 0)
    {
        testsupport::GolBytes instance = lvc::HeadBytes(lvc::HeadWithId(10));
        // The object's head comes first in the stream and the component's record follows directly
        // after it. A non-zero delta makes the written triangle count differ from the triangles
        // that follow.
        instance.Append(lvc::CollisionRecordBytes(mesh, countDelta));
        auto stream = StreamOf(instance);
        // The caller takes over the object made; it is null when a component's record cannot be
        // read.
        return std::unique_ptr<CGameObject>(
            m_objects->CreateObject(lvc::kCollisionTemplate, stream.get(), nullptr));
    }

    testsupport::TempPattern m_folder{"col-test-"};
    std::string m_path;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CGameObjectManager> m_objects;
};

TEST_F(CollisionObjectTest, TheTestTownCollidesThroughTheLevelsManager)
{
    CLevel level;
    StartLoading(level);
    LogCapture log;
    // Made after the collision world exists, since Init below registers the mesh with the level's
    // manager.
    std::unique_ptr<CGameObject> town = Make(lvc::TestTownMesh(2));
    ASSERT_NE(town, nullptr);
    for (const LogCapture::SEntry& entry : log.entries)
        EXPECT_EQ(entry.text.find("no component of kind"), std::string::npos) << entry.text;
    auto* collision = dynamic_cast<CCollisionComponent*>(town->GetComponent(14));
    ASSERT_NE(collision, nullptr);
    // A town of 2 by 2 cells with 82 triangles each, 328 in all.
    EXPECT_EQ(collision->GetWorldTriangles().size(), 4u * 82u);
    EXPECT_TRUE(collision->IsStatic());
    town->Init(nullptr);
    CCollisionManager* manager = level.GetCollisionManager();
    ASSERT_EQ(manager->GetCollisionObjects(0).size(), 1u);

    // Cell (1, 0) starts at x = 64: its building's roof is at z = 40 over x 68..92, y 4..28, the
    // open street floor at z = 0, the ramp rises from 0 at x = 98 to 12 at x = 124 over y 4..20.
    struct Case
    {
        const char* what;
        vector3df start;
        vector3df end;
        vector3df hit;
        ECollisionTypes type;
    };
    // The first three rays fall straight down and the last runs level at z = 20, so it meets the
    // wall at x = 68 below the roof. The ramp is hit at x = 111, halfway between 98 and 124, which
    // gives half of 12, so z = 6.
    const Case cases[] = {
        {"street", {96, 40, 100}, {96, 40, -100}, {96, 40, 0}, ECT_Asphalt},
        {"roof", {80, 16, 100}, {80, 16, -100}, {80, 16, 40}, ECT_Brick},
        {"ramp halfway", {111, 10, 100}, {111, 10, -100}, {111, 10, 6}, ECT_Concrete_int},
        {"building wall from the street", {66, 16, 20}, {100, 16, 20}, {68, 16, 20}, ECT_Brick},
    };
    for (const Case& c : cases)
    {
        vector3df hit;
        triangle3df triangle;
        // Starts as not set, so the comparison below passes only if the ray query writes the type
        // of the triangle it hit.
        ECollisionTypes type = ECT_NotSet;
        EXPECT_TRUE(manager->CollideRayWithWorld(c.start, c.end, hit, triangle, type, true, true)) << c.what;
        ExpectNear(hit, c.hit, c.what);
        EXPECT_EQ(type, c.type) << c.what;
    }
    // Standing on the street with gravity: held, the ground normal up.
    FixedStep step;
    vector3df out;
    vector3df normal;
    // Starts as true so that the call has to clear it on finding ground.
    bool falling = true;
    manager->CollideEllipsoidWithWorld(vector3df(96, 40, 0), vector3df(97, 40, 0), vector3df(5, 5, 20), out,
                                       normal, falling, true, true, false);
    EXPECT_FALSE(falling);
    ExpectNear(normal, {0, 0, 1}, "ground normal");
}

TEST_F(CollisionObjectTest, ACutCollisionMeshFailsItsObject)
{
    CLevel level;
    StartLoading(level);
    lvc::CollisionMesh mesh;
    mesh.Floor(0, 0, 1, 1, 0, 1);
    LogCapture log;
    // The count claims three triangles while the bytes hold two. The failed read makes the whole
    // object fail, instead of leaving one without its collision.
    EXPECT_EQ(Make(mesh, 1), nullptr);
    bool reported = false;
    for (const LogCapture::SEntry& entry : log.entries)
        reported = reported || entry.text.find("not made") != std::string::npos;
    EXPECT_TRUE(reported);
    // Nothing of the failed object may remain in the manager, which would otherwise hold a pointer
    // to a deleted component.
    EXPECT_TRUE(level.GetCollisionManager()->GetCollisionObjects(0).empty());
}

} // namespace
