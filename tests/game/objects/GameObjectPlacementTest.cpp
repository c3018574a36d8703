/*
 * Checks how a CGameObject keeps its rotation, axes, position, zone and tie to a parent, by
 * driving a real object against fake nodes, zones and a fake level. The object holds its transform
 * apart from its scene node, so the tests compare both: some setters move the two together, others
 * only the stored copy. Zones and the level are declared before the objects using them and so
 * outlive them.
 */
#include "ObjectFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace fakes;

namespace
{

// Each component is checked on its own, so a failure shows every axis that is off. A tolerance of
// 0 demands equal values.
void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// Angles stay in [-180, 180): -180 is in the range and 180 is not, so half a turn from 0 ends at
// -180. Yaw (Z), pitch (X) and roll (Y) must wrap alike.
TEST(GameObjectPlacementTest, TurningWrapsEachAngleIntoTheHalfOpenRange)
{
    struct Case
    {
        float start;
        float turn;
        float expected;
    };
    // For example, -175 - 10 = -185, and one turn more is 175; 10 + 725 = 735, less two turns, is
    // 15. The turn of 0 checks that the lower bound itself is left alone.
    const Case cases[] = {{0, 190, -170},  {-175, -10, 175}, {0, 180, -180}, {179, 1, -180},
                          {-180, 0, -180}, {10, 725, 15},    {0, -540, -180}};
    for (const Case& c : cases)
    {
        CGameObject yaw(1);
        yaw.SetRotation(vector3df(0, 0, c.start));
        yaw.RotateYaw(c.turn);
        EXPECT_EQ(yaw.GetRotation().Z, c.expected) << c.start << " + " << c.turn;

        CGameObject pitch(1);
        pitch.SetRotation(vector3df(c.start, 0, 0));
        pitch.RotatePitch(c.turn);
        EXPECT_EQ(pitch.GetRotation().X, c.expected);

        CGameObject roll(1);
        roll.SetRotation(vector3df(0, c.start, 0));
        roll.RotateRoll(c.turn);
        EXPECT_EQ(roll.GetRotation().Y, c.expected);
    }

    CGameObject huge(1);
    // Neighbouring floats of this size lie much further apart than 360, so a loop taking off one
    // turn at a time would never change the value and never end.
    huge.RotateYaw(1.0e30f); // must end, and land in range
    EXPECT_GE(huge.GetRotation().Z, -180.0f);
    EXPECT_LT(huge.GetRotation().Z, 180.0f);
}

TEST(GameObjectPlacementTest, AxesAreTheImagesOfTheUnitAxes)
{
    CGameObject object(1);
    auto* node = new FakeSceneNode();
    object.SetSceneNode(node);
    object.SetRotation(vector3df(0, 0, 90)); // yaw a quarter turn
    ExpectNear(object.GetSide(), vector3df(0, 1, 0));
    ExpectNear(object.GetFront(), vector3df(-1, 0, 0));
    ExpectNear(object.GetUp(), vector3df(0, 0, 1));
    // The node got the same rotation as a quaternion.
    vitrel::core::CMatrix4<float> m = RotationOf(node->getRotation());
    // Turning the plain front axis by the node's rotation must give the object's own front. A node
    // turned the opposite way would give (1, 0, 0) instead of (-1, 0, 0).
    vector3df front(0, 1, 0);
    m.rotateVect(front);
    ExpectNear(front, object.GetFront());

    const vitrel::core::quaternion before = node->getRotation();
    object.SetRotationInternal(vector3df(0, 0, 0));
    ExpectNear(object.GetFront(), vector3df(0, 1, 0));
    EXPECT_EQ(node->getRotation().Z, before.Z) << "the node is left alone";
    EXPECT_EQ(node->getRotation().W, before.W);
}

TEST(GameObjectPlacementTest, QuaternionAndOrientationSetters)
{
    CGameObject object(1);
    object.SetRotation(vector3df(30, 40, 50));
    object.SetRotationQauternion(vitrel::core::quaternion());
    ExpectNear(object.GetRotation(), vector3df(0, 0, 0), 0.0f);
    ExpectNear(object.GetSide(), vector3df(1, 0, 0), 0.0f);
    ExpectNear(object.GetFront(), vector3df(0, 1, 0), 0.0f);
    ExpectNear(object.GetUp(), vector3df(0, 0, 1), 0.0f);

    // The quaternion the engine makes of a rotation matrix gives that rotation back.
    for (const vector3df& degrees : {vector3df(0, 0, 90), vector3df(20, -30, 135), vector3df(-60, 10, -170)})
    {
        // The X and Y angles stay well short of 90. With the middle axis at a quarter turn, one
        // rotation has several sets of angles, and the round trip need not return the same set.
        vitrel::core::CMatrix4<float> r;
        r.setRotationDegrees(degrees);
        object.SetRotationQauternion(vitrel::core::quaternion(r));
        ExpectNear(object.GetRotation(), degrees, 1e-3f);
    }

    // A front without length cannot be normalised; the three axes then become zero vectors, the
    // given up included, instead of the result of a division by zero.
    object.SetOrientation(vector3df(0, 0, 0), vector3df(0, 0, 1));
    ExpectNear(object.GetFront(), vector3df(0, 0, 0), 0.0f);
    ExpectNear(object.GetSide(), vector3df(0, 0, 0), 0.0f);
    ExpectNear(object.GetUp(), vector3df(0, 0, 0), 0.0f);

    // The length of front is dropped, so (-3, 0, 0) becomes (-1, 0, 0). Side agrees with the cross
    // product of front and up, and the angles are worked back from the axes.
    object.SetOrientation(vector3df(-3, 0, 0), vector3df(0, 0, 1));
    ExpectNear(object.GetFront(), vector3df(-1, 0, 0));
    ExpectNear(object.GetSide(), vector3df(0, 1, 0));
    ExpectNear(object.GetUp(), vector3df(0, 0, 1));
    ExpectNear(object.GetRotation(), vector3df(0, 0, 90), 1e-4f);
}

TEST(GameObjectPlacementTest, SetNodeGivesTheNewNodeTheObjectsTransform)
{
    CGameObject object(1);
    object.SetPosition(vector3df(1, 2, 3));
    object.SetScale(vector3df(2, 2, 2));
    auto* first = new FakeSceneNode();
    // Set before the object receives the node, so only the node knows this rotation, while
    // position and scale are the object's. 0.36 + 0.64 = 1 makes it a unit quaternion.
    first->setRotation(vitrel::core::quaternion(0.0f, 0.0f, 0.6f, 0.8f));
    object.SetSceneNode(first);
    auto* second = new FakeSceneNode();
    object.SetNode(second);
    EXPECT_EQ(second->getPosition().Z, 3.0f);
    EXPECT_EQ(second->getScale().X, 2.0f);
    EXPECT_EQ(second->getRotation().Z, 0.6f) << "the previous node's rotation";
    EXPECT_EQ(object.GetSceneNode(), second);
    first->drop();
}

TEST(GameObjectPlacementTest, MovingAcrossAPortalChangesZoneOncePerCrossing)
{
    FakeZone west(1);
    FakeZone east(2);
    // Looks only at where a move ends, and both zones use it, so a move that stays on one side
    // gets the zone the object is already in.
    auto rule = [&](const vector3df& end) -> IZone* { return end.X < 100 ? &west : &east; };
    west.m_portalRule = rule;
    east.m_portalRule = rule;

    CGameObject object(1);
    auto* node = new FakeSceneNode();
    object.SetSceneNode(node);
    object.SetZone(&west);
    FakeComponent listener(&object, 45);
    object.GetListeners().AddComponent(&listener);

    object.SetPosition(vector3df(50, 0, 0));
    EXPECT_TRUE(listener.m_zoneChanges.empty());
    // The zone is asked about the segment from the old position to the new one, with both ends
    // raised by 10 in Z.
    ExpectNear(west.m_lastSegment[0], vector3df(0, 0, 10), 0.0f);
    ExpectNear(west.m_lastSegment[1], vector3df(50, 0, 10), 0.0f);

    object.SetPosition(vector3df(150, 0, 0));
    ASSERT_EQ(listener.m_zoneChanges.size(), 1u);
    EXPECT_EQ(listener.m_zoneChanges[0].first, &west);
    EXPECT_EQ(listener.m_zoneChanges[0].second, &east);
    EXPECT_EQ(object.GetZone(), &east);
    EXPECT_EQ(node->getParent(), &east.m_node);

    object.SetPosition(vector3df(160, 0, 0));
    EXPECT_EQ(listener.m_zoneChanges.size(), 1u);

    // Without a node update: the stored position moves, the node stays.
    object.SetPositionInternal(vector3df(170, 0, 0));
    EXPECT_EQ(object.GetPosition().X, 170.0f);
    EXPECT_EQ(object.GetPreviousPosition().X, 160.0f);
    EXPECT_EQ(node->getPosition().X, 160.0f);
    // Leaves the zone while the listener still exists: declared after the object, the listener is
    // destroyed before it.
    object.SetZone(nullptr);
}

TEST(GameObjectPlacementTest, SnapToCollisionTakesTheFloorHeight)
{
    FakeLevel level;
    level.m_floor = -4.5f;
    CGameObject object(1);
    object.SetPosition(vector3df(1, 2, 30));
    object.SnapToCollision();
    ExpectNear(object.GetPosition(), vector3df(1, 2, -4.5f), 0.0f);

    // No floor below: the height stays, but the object is moved all the same, so its previous
    // position and its node take the position that only its stored one had.
    level.m_hasFloor = false;
    auto* node = new FakeSceneNode("node");
    object.SetSceneNode(node);
    object.SetPosition(vector3df(1, 2, 30));
    object.SetPositionInternal(vector3df(3, 4, 30));
    object.SnapToCollision();
    ExpectNear(object.GetPosition(), vector3df(3, 4, 30), 0.0f);
    ExpectNear(object.GetPreviousPosition(), vector3df(3, 4, 30), 0.0f);
    ExpectNear(node->getPosition(), vector3df(3, 4, 30), 0.0f);
    object.SetSceneNode(nullptr);
    node->drop();
}

TEST(GameObjectPlacementTest, AttachedObjectFollowsTheParentsNode)
{
    CGameObject parent(1);
    auto* parentRoot = new FakeSceneNode("root");
    auto* hand = new FakeSceneNode("hand");
    hand->setPosition(vector3df(0, 1, 0));
    parentRoot->addChild(hand);
    hand->drop();
    parent.SetSceneNode(parentRoot);
    parent.SetPosition(vector3df(10, 0, 0));

    CGameObject child(2);
    auto* childNode = new FakeSceneNode("child");
    child.SetSceneNode(childNode);
    child.SetPosition(vector3df(10, 3, 0));

    // Brings the nodes' absolute positions up to date: root at (10, 0, 0), hand at (10, 1, 0). The
    // child at (10, 3, 0) is then 2 away from the hand along y.
    parentRoot->updateAbsolutePosition(true); // as the last drawn frame left it
    child.AttachToObject(&parent, "missing");
    EXPECT_EQ(child.GetAttachParent(), nullptr);

    child.AttachToObject(&parent, "hand");
    ASSERT_EQ(child.GetAttachParent(), &parent);

    // Turn the parent a quarter in yaw and move it; the child keeps its place relative to the hand.
    parent.SetPosition(vector3df(0, 0, 5));
    parent.SetRotation(vector3df(0, 0, 90));
    // The test does not refresh the parent's nodes after moving them, so Update has to allow for
    // the new transform itself. The child was 1 + 2 = 3 along y from the parent; a quarter yaw
    // turns (0, 3, 0) into (-3, 0, 0), and the parent's (0, 0, 5) is added.
    child.Update(16);
    // Hand at (0,1,0) in the parent's frame; the child was 2 further along the parent's +y.
    ExpectNear(child.GetPosition(), vector3df(-3, 0, 5), 1e-4f);
    ExpectNear(child.GetRotation(), vector3df(0, 0, 90), 1e-3f);

    childNode->updateAbsolutePosition(false);
    child.DetachFromObject();
    EXPECT_EQ(child.GetAttachParent(), nullptr);
    ExpectNear(child.GetPosition(), vector3df(-3, 0, 5), 1e-4f);
}

} // namespace

// The steps run on one object and build on each other, so their order matters: removing or moving
// one changes the counts expected of those after it. SetZone alone registers nothing, as the first
// step shows.
TEST(GameObjectPlacementTest, AnObjectKeepingItsZoneActiveMovesItsRegistrationWithItsZone)
{
    // Each zone starts with one registration of its own; each step gives the expected counts of
    // the two zones afterwards.
    struct Step
    {
        const char* what;
        std::function<void(CGameObject&, IZone&, IZone&)> act;
        int west;
        int east;
    };
    const std::vector<Step> steps = {
        {"a change without keeping registers nothing",
         [](CGameObject& o, IZone&, IZone& e) { o.ChangeZone(&e); }, 1, 1},
        {"keeping registers the current zone",
         [](CGameObject& o, IZone&, IZone&) { o.KeepCrtZoneActive(true); }, 1, 2},
        {"asking again changes nothing", [](CGameObject& o, IZone&, IZone&) { o.KeepCrtZoneActive(true); }, 1,
         2},
        {"a change moves the registration", [](CGameObject& o, IZone& w, IZone&) { o.ChangeZone(&w); }, 2, 1},
        {"a change to the same zone keeps it", [](CGameObject& o, IZone& w, IZone&) { o.ChangeZone(&w); }, 2,
         1},
        {"leaving for no zone gives it up", [](CGameObject& o, IZone&, IZone&) { o.ChangeZone(nullptr); }, 1,
         1},
        {"entering a zone from none registers it", [](CGameObject& o, IZone&, IZone& e) { o.ChangeZone(&e); },
         1, 2},
        {"letting go unregisters the current zone",
         [](CGameObject& o, IZone&, IZone&) { o.KeepCrtZoneActive(false); }, 1, 1},
        {"letting go again changes nothing",
         [](CGameObject& o, IZone&, IZone&) { o.KeepCrtZoneActive(false); }, 1, 1},
    };
    FakeZone west(1);
    FakeZone east(2);
    CGameObject object(1);
    object.SetZone(&west);
    for (const Step& step : steps)
    {
        step.act(object, west, east);
        EXPECT_EQ(west.GetActiveCount(), step.west) << step.what;
        EXPECT_EQ(east.GetActiveCount(), step.east) << step.what;
    }
    // Without a zone, keeping registers nothing until a zone is entered.
    object.ChangeZone(nullptr);
    // The wish is remembered without a zone: the total stays at the zones' own two registrations
    // until ChangeZone enters one and adds the third.
    object.KeepCrtZoneActive(true);
    EXPECT_EQ(west.GetActiveCount() + east.GetActiveCount(), 2);
    object.ChangeZone(&west);
    EXPECT_EQ(west.GetActiveCount(), 2);
    object.KeepCrtZoneActive(false);
    EXPECT_EQ(west.GetActiveCount(), 1);
}
