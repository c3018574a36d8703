/*
 * Checks the animators of the default factory: that names, type numbers and created objects agree,
 * and what the deletion, circle, straight, rotation, spline, texture and collision animators do to
 * a node at chosen times. The tests call animateNode directly with a time instead of running the
 * scene, so each expected value follows from the start time, the parameters and that time. The
 * factory takes start times from the engine clock, so the clock is set before an animator is made
 * and restored afterwards. Further tests write and read attributes, and the last one sends
 * animators through a saved scene file.
 */
#include "SceneFileFixture.h"
#include "SceneManagerTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CDefaultSceneNodeAnimatorFactory.h"
#include "engine/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "engine/scene/CSceneNodeAnimatorFlyCircle.h"
#include "engine/scene/CSceneNodeAnimatorFlyStraight.h"
#include "engine/scene/CSceneNodeAnimatorFollowSpline.h"
#include "engine/scene/CSceneNodeAnimatorRotation.h"
#include "engine/scene/CSceneNodeAnimatorTexture.h"
#include "engine/video/CMaterial.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/support/scene/TriangleListSelector.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;
using test::CTriangleListSelector;

// Compares axis by axis, so the tolerance holds for each coordinate and not for the distance. The
// text in `what` is added to a failure message.
void expectNear(const vector3df& actual, const vector3df& expected, float tolerance,
                const std::string& what = "")
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

/// The scene manager fixture with its default animator factory at hand and the engine clock
/// restored after each test.
class SceneNodeAnimatorsTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        // The clock is global, and `make` changes it, so the value found here is kept for
        // TearDown.
        savedTime = os::Timer::getTime();
        factory = new CDefaultSceneNodeAnimatorFactory(manager, nullptr);
    }
    void TearDown() override
    {
        // The factory was made with the manager and goes first; the fixture's destructor drops the
        // manager after TearDown.
        factory->drop();
        os::Timer::setTime(savedTime);
    }

    /// A node under the root with a factory-made animator of `name`, made at clock `now`.
    template <class Animator>
    Animator* make(const char* name, unsigned int now, TestNode** nodeOut = nullptr)
    {
        // Must come before the creation: animators that start at the current time read the clock
        // when they are made.
        os::Timer::setTime(now);
        auto* node = new TestNode("n");
        manager->getRootSceneNode()->addChild(node);
        // The root holds the node now, so the pointer stays valid as long as the node stays in the
        // scene.
        node->drop();
        // The factory attaches the animator to the node as well as returning it. The name must be
        // one the factory knows, since an unknown one gives null.
        ISceneNodeAnimator* animator = factory->createSceneNodeAnimator(name, node);
        animator->drop(); // the node holds it
        if (nodeOut)
            *nodeOut = node;
        // Gives null if the factory made an animator of another class, which is why callers check
        // the result first.
        return dynamic_cast<Animator*>(animator);
    }

    std::uint32_t savedTime = 0;
    CDefaultSceneNodeAnimatorFactory* factory = nullptr;
};

TEST_F(SceneNodeAnimatorsTest, FactoryKindsAndNames)
{
    // The position in this table is the type number: "rotation" at index 3 must be type 3. The
    // loop below uses the index in both roles, so the order matters.
    const char* const names[] = {"flyCircle", "flyStraight",       "followSpline", "rotation",  "texture",
                                 "deletion",  "collisionResponse", "cameraFPS",    "cameraMaya"};
    EXPECT_EQ(factory->getCreatableSceneNodeAnimatorTypeCount(), 9u);
    auto* node = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 1));
    for (unsigned int kind = 0; kind < 9; ++kind)
    {
        SCOPED_TRACE(names[kind]);
        EXPECT_EQ(factory->getCreateableSceneNodeAnimatorType(kind),
                  static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind));
        EXPECT_STREQ(factory->getCreateableSceneNodeAnimatorTypeName(kind), names[kind]);
        EXPECT_STREQ(
            factory->getCreateableSceneNodeAnimatorTypeName(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind)),
            names[kind]);
        EXPECT_EQ(factory->getTypeFromName(names[kind]), static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind));
        ISceneNodeAnimator* animator = factory->createSceneNodeAnimator(names[kind], node);
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->getType(), static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind));
        // One camera collects all nine animators, so the newest one is at the back of its list.
        EXPECT_EQ(node->getAnimators().back(), animator);
        EXPECT_EQ(animator->getReferenceCount(), 2) << "the creation reference and the node's";
        animator->drop();
    }
    EXPECT_EQ(factory->getCreateableSceneNodeAnimatorType(9), ESNAT_UNKNOWN);
    // 9 is the first number past the known kinds, 10 is the unknown type itself, and the last is
    // the largest 32-bit value.
    for (std::uint32_t kind : {9u, 10u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(
            factory->getCreateableSceneNodeAnimatorTypeName(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind)),
            nullptr);
        EXPECT_EQ(factory->createSceneNodeAnimator(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(kind), node),
                  nullptr);
    }
    // The unsigned argument picks the overload by index, not the one by type used in the loop
    // above.
    EXPECT_EQ(factory->getCreateableSceneNodeAnimatorTypeName(9u), nullptr);
    EXPECT_EQ(factory->getTypeFromName("rotation"), ESNAT_ROTATION);
    EXPECT_EQ(factory->getTypeFromName("Rotation"), ESNAT_UNKNOWN) << "names are case-sensitive";
    EXPECT_EQ(factory->createSceneNodeAnimator("Rotation", node), nullptr);
    EXPECT_EQ(factory->createSceneNodeAnimator(nullptr, node), nullptr);
    EXPECT_EQ(node->getAnimators().size(), 9u) << "unknown names attach nothing";
    node->drop();
}

TEST_F(SceneNodeAnimatorsTest, DeletionAfterFiveSecondsUnlessEditing)
{
    // The animator starts at 1000, so five seconds are up at 6000. That moment itself is still too
    // early; 6001 is the first time that deletes.
    const struct
    {
        unsigned int Time;
        bool Editor;
        bool Queued;
    } cases[] = {{6000, false, false}, {6001, false, true}, {900000, false, true}, {6001, true, false}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.Time) + (row.Editor ? " editing" : ""));
        // Removes the node of the previous row, so the child count at the end speaks for this
        // row's node alone.
        manager->clear();
        // Set in each row, true or false, so that no row depends on the setting of the one before.
        manager->getParameters()->setAttribute("DUD_Editor", row.Editor);
        TestNode* node = nullptr;
        ISceneNodeAnimator* animator = make<ISceneNodeAnimator>("deletion", 1000, &node);
        animator->animateNode(node, row.Time);
        // The animator queues the node and does not remove it itself; the node goes when the queue
        // is processed. After that, the node pointer may no longer be valid.
        manager->clearDeletionList();
        EXPECT_EQ(manager->getRootSceneNode()->getChildCount(), row.Queued ? 0u : 1u);
    }
}

TEST_F(SceneNodeAnimatorsTest, FlyCircle)
{
    TestNode* node = nullptr;
    auto* circle = make<CSceneNodeAnimatorFlyCircle>("flyCircle", 1000, &node);
    ASSERT_NE(circle, nullptr);
    // U and V span the plane of the circle: the node starts at radius × U and reaches radius × V a
    // quarter turn later.
    EXPECT_EQ(circle->getV(), vector3df(0, 0, -1));
    EXPECT_EQ(circle->getU(), vector3df(-1, 0, 0));
    const struct
    {
        unsigned int Time;
        // The factory's circle has radius 10 around the origin and turns 0.001 radians per
        // millisecond. A quarter turn takes about 1571 ms, so at 2571 the node is at 10 × V = (0,
        // 0, −10); 3142 ms make half a turn and 6283 ms a full one.
        vector3df Position;
    } cases[] = {
        {1000, {-10, 0, 0}}, {2571, {0, 0, -10}}, {1000 + 3142, {10, 0, 0}}, {1000 + 6283, {-10, 0, 0}}};
    for (const auto& row : cases)
    {
        circle->animateNode(node, row.Time);
        expectNear(node->getPosition(), row.Position, 0.01f, std::to_string(row.Time));
    }

    io::CAttributes attributes(nullptr);
    circle->serializeAttributes(&attributes);
    // A zero direction gives no axis to turn about; reading replaces it with the Y axis.
    attributes.setAttribute("Direction", vector3df(0, 0, 0));
    attributes.setAttribute("Radius", 2.0f);
    circle->deserializeAttributes(&attributes);
    EXPECT_EQ(circle->getDirection(), vector3df(0, 1, 0));
    // Reading also sets the start time back to 0, so the clock value from the creation is gone.
    EXPECT_EQ(circle->getStartTime(), 0u);
    circle->animateNode(node, 0);
    // No time has passed since the new start, so the node is at 2 × U, with the radius just read.
    expectNear(node->getPosition(), vector3df(-2, 0, 0), 1e-5f);
}

TEST_F(SceneNodeAnimatorsTest, FlyStraight)
{
    TestNode* node = nullptr;
    // This animator proves the factory's class and supplies the node. The rows below use animators
    // of their own.
    auto* looping = make<CSceneNodeAnimatorFlyStraight>("flyStraight", 1000, &node);
    ASSERT_NE(looping, nullptr);
    // Positions are the elapsed share of the way: 2500 of 10000 ms gives 25 of 100. Looping, 10000
    // wraps to 0 and 12500 to 2500; without looping the node stays at the end from 10000 on.
    const struct
    {
        bool Loop;
        unsigned int TimeForWay;
        unsigned int Elapsed;
        vector3df Position;
    } cases[] = {
        {true, 10000, 2500, {25, 25, 25}},
        {true, 10000, 10000, {0, 0, 0}},
        {true, 10000, 12500, {25, 25, 25}},
        {false, 10000, 5000, {50, 50, 50}},
        {false, 10000, 10000, {100, 100, 100}},
        {false, 10000, 99999, {100, 100, 100}},
        // No time for the way: at the end at once, looping or not.
        {false, 0, 0, {100, 100, 100}},
        {true, 0, 0, {100, 100, 100}},
        {true, 0, 777, {100, 100, 100}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.TimeForWay) + (row.Loop ? " looping at " : " at ") +
                     std::to_string(row.Elapsed));
        // Lives on the stack and is never attached to the node, so no reference to it outlasts the
        // row.
        CSceneNodeAnimatorFlyStraight animator(vector3df(0, 0, 0), vector3df(100, 100, 100), row.TimeForWay,
                                               row.Loop, 1000);
        animator.animateNode(node, 1000 + row.Elapsed);
        expectNear(node->getPosition(), row.Position, 1e-3f);
    }
}

TEST_F(SceneNodeAnimatorsTest, RotationTurnsByTheStoredAngleTimesATenthOfTheElapsedTime)
{
    TestNode* node = nullptr;
    auto* rotation = make<CSceneNodeAnimatorRotation>("rotation", 1000, &node);
    ASSERT_NE(rotation, nullptr);
    // The factory's rotation is 0.3 radians about X. A quaternion holds the sine and cosine of
    // half the angle, hence 0.15.
    EXPECT_FLOAT_EQ(rotation->getRotation().X, std::sin(0.15f));
    EXPECT_FLOAT_EQ(rotation->getRotation().W, std::cos(0.15f));

    // 0.3 radians about X per 10 ms.
    rotation->animateNode(node, 1010);
    EXPECT_NEAR(node->getRotation().X, std::sin(0.15f), 1e-5f);
    EXPECT_NEAR(node->getRotation().W, std::cos(0.15f), 1e-5f);
    rotation->animateNode(node, 1010);
    EXPECT_NEAR(node->getRotation().X, std::sin(0.15f), 1e-5f) << "no time, no turn";
    rotation->animateNode(node, 1020);
    // Turns add up: 20 ms in all make 0.6 radians, and half of that is 0.3.
    EXPECT_NEAR(node->getRotation().X, std::sin(0.3f), 1e-5f);
    EXPECT_NEAR(node->getRotation().W, std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(node->getRotation().Y, 0.0f, 1e-6f);

    // Reading replaces the rotation but not the last time: 5 ms later, half a step of the new one.
    io::CAttributes attributes(nullptr);
    attributes.addQuaternion("Rotation", core::quaternion(0.0f, 0.4f, 0.0f));
    rotation->deserializeAttributes(&attributes);
    // Clears the turn made so far, so the next check sees the new rotation by itself.
    node->setRotation(core::quaternion());
    rotation->animateNode(node, 1025);
    // 1025 − 1020 = 5 ms, a tenth of which is 0.5. Half of 0.4 radians is 0.2, and the quaternion
    // holds the sine of half of that, 0.1.
    EXPECT_NEAR(node->getRotation().Y, std::sin(0.1f), 1e-5f);
}

TEST_F(SceneNodeAnimatorsTest, FollowSplineThroughTheFactoryPoints)
{
    TestNode* node = nullptr;
    // The clock value given here must have no effect: the rows below count from time 0, unlike the
    // animators that start at the creation time.
    auto* spline = make<CSceneNodeAnimatorFollowSpline>("followSpline", 12345, &node);
    ASSERT_NE(spline, nullptr);
    const struct
    {
        unsigned int Time;
        // The path has two points, (0, 0, 0) and (10, 5, 10), and is closed. A segment takes 1000
        // ms, so 500 is halfway, 1000 is the second point, 2000 is the first again and 2500
        // repeats 500.
        vector3df Position;
    } cases[] = {
        {0, {0, 0, 0}}, {500, {5, 2.5f, 5}}, {1000, {10, 5, 10}}, {2000, {0, 0, 0}}, {2500, {5, 2.5f, 5}}};
    for (const auto& row : cases)
    {
        spline->animateNode(node, row.Time);
        expectNear(node->getPosition(), row.Position, 1e-4f, std::to_string(row.Time));
    }

    CSceneNodeAnimatorFollowSpline::PointArray one{vector3df(3, 4, 5)};
    // With a single point there is no segment to follow, so the node is put on that point whatever
    // the time.
    CSceneNodeAnimatorFollowSpline single(0, one);
    single.animateNode(node, 777);
    EXPECT_EQ(node->getPosition(), vector3df(3, 4, 5));
    // With no points the node is left alone: it keeps the position from the check before.
    CSceneNodeAnimatorFollowSpline none(0, {});
    none.animateNode(node, 777);
    EXPECT_EQ(node->getPosition(), vector3df(3, 4, 5));

    // A speed read from a file can put the segment number out of any integer's range: the node
    // then stays where it is.
    for (float speed : {1e30f, -1e30f, std::nanf("")})
    {
        // None of these points is where the node stands, so any step the animator took would show.
        CSceneNodeAnimatorFollowSpline wild(0, {vector3df(1, 1, 1), vector3df(2, 2, 2), vector3df(3, 3, 3)},
                                            speed);
        wild.animateNode(node, 5000);
        EXPECT_EQ(node->getPosition(), vector3df(3, 4, 5)) << speed;
    }
}

TEST_F(SceneNodeAnimatorsTest, SplinePointsUseNumberedKeys)
{
    // Starts with a point of its own, to show that reading replaces the list instead of adding to
    // it.
    CSceneNodeAnimatorFollowSpline spline(0, {vector3df(9, 9, 9)});
    io::CAttributes attributes(nullptr);
    attributes.addFloat("Speed", 2.0f);
    attributes.addFloat("Tightness", 0.25f);
    // The key is the prefix followed by one byte that holds the number itself, counted from 1.
    attributes.addVector3d("Point\x01", vector3df(1, 0, 0));
    attributes.addVector3d("Point\x02", vector3df(2, 0, 0));
    attributes.addVector3d("Point\x04", vector3df(4, 0, 0));
    attributes.addVector3d("Point1", vector3df(5, 0, 0)); // decimal digits are no numbered key
    spline.deserializeAttributes(&attributes);
    // Number 3 is missing, and reading stops at the first gap, so the point under number 4 is not
    // taken.
    EXPECT_EQ(spline.getPoints(),
              (CSceneNodeAnimatorFollowSpline::PointArray{vector3df(1, 0, 0), vector3df(2, 0, 0)}));
    EXPECT_EQ(spline.getSpeed(), 2.0f);
    EXPECT_EQ(spline.getTightness(), 0.25f);

    // The editor's bit writes one zero point more and drops it again on reading; a third point
    // that is itself zero goes too.
    io::SAttributeReadWriteOptions editor;
    editor.Flags = 2;
    const struct
    {
        CSceneNodeAnimatorFollowSpline::PointArray Written, Read;
    } cases[] = {
        {{vector3df(1, 1, 1), vector3df(2, 2, 2), vector3df(3, 3, 3)},
         {vector3df(1, 1, 1), vector3df(2, 2, 2), vector3df(3, 3, 3)}},
        {{vector3df(1, 1, 1), vector3df(2, 2, 2), vector3df(0, 0, 0)},
         {vector3df(1, 1, 1), vector3df(2, 2, 2)}},
        {{vector3df(1, 1, 1)}, {vector3df(1, 1, 1), vector3df(0, 0, 0)}}, // fewer than three: kept
    };
    for (const auto& row : cases)
    {
        CSceneNodeAnimatorFollowSpline written(0, row.Written);
        io::CAttributes out(nullptr);
        written.serializeAttributes(&out, &editor);
        // Speed, Tightness, the points and the extra zero point: with three points that makes six.
        EXPECT_EQ(out.getAttributeCount(), 2 + row.Written.size() + 1);
        // The extra point has the number after the last real one, so three points put it under
        // number 4.
        EXPECT_EQ(out.getVector3d(("Point" + std::string(1, char(row.Written.size() + 1))).c_str()),
                  vector3df(0, 0, 0));
        CSceneNodeAnimatorFollowSpline read(0, {});
        read.deserializeAttributes(&out, &editor);
        // In the second row, numbers 3 and 4 are both zero. The editor's extra point is dropped
        // first and then the zero third point, which leaves two. In the last row just two points
        // arrive, so the extra zero stays as a real point.
        EXPECT_EQ(read.getPoints(), row.Read);
    }
}

TEST_F(SceneNodeAnimatorsTest, NumberedKeysStopAfterEntry255)
{
    CSceneNodeAnimatorFollowSpline::PointArray points;
    // 300 is more than one byte can number, so the writer has to stop early. The X value equals
    // the entry number, which makes any shift visible.
    for (int i = 1; i <= 300; ++i)
        points.push_back(vector3df(static_cast<float>(i), 0, 0));
    CSceneNodeAnimatorFollowSpline spline(0, points);
    io::CAttributes out(nullptr);
    {
        test::LogCapture log;
        spline.serializeAttributes(&out);
        EXPECT_EQ(log.only(), "Follow-spline animator: only the first 255 of 300 points can be written");
    }
    EXPECT_EQ(out.getAttributeCount(), 2u + 255u);
    // As a single byte, 256 is 0, which ends a C string, so the key would shrink to the prefix
    // alone.
    EXPECT_FALSE(out.existsAttribute("Point")) << "entry 256 would have taken the bare prefix";
    EXPECT_EQ(out.getVector3d("Point\xff"), vector3df(255, 0, 0));
    CSceneNodeAnimatorFollowSpline read(0, {});
    read.deserializeAttributes(&out);
    EXPECT_EQ(read.getPoints().size(), 255u);
    // The last entry that fits is read back under its own number, so writer and reader agree on
    // the limit.
    EXPECT_EQ(read.getPoints().back(), vector3df(255, 0, 0));
}

/// A node whose material 0 has a texture parameter (id 1, after a constant).
class TexturedNode : public TestNode
{
public:
    TexturedNode()
    {
        // The constant comes first so that the texture's id is not 0: an animator that took the
        // first parameter instead of looking for a texture would fail here.
        intrusive_ptr<video::CMaterialRenderer> renderer =
            test::CMaterialRendererBuilder()
                .parameter("Gain", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                .parameter("Diffuse", video::ESPT_TEXTURE, video::ESPVT_SAMPLER2D)
                .technique("t")
                .build();
        m_material = video::CMaterial::allocate(renderer, "m", 0);
    }
    intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override
    {
        // Other indices give null, in line with the material count of 1.
        return index == 0 ? m_material : nullptr;
    }
    unsigned int getMaterialCount() const override { return 1; }
    video::ITexture* shown() const
    {
        intrusive_ptr<video::ITexture> texture;
        // Reads entry 0 of parameter 1; the call fills the pointer passed in.
        m_material->getParameter(1, 0u, texture);
        // The local reference ends here, so the caller gets a borrowed pointer, which these tests
        // use for comparison.
        return texture.get();
    }

    intrusive_ptr<video::CMaterial> m_material;
};

class TextureAnimatorTest : public SceneNodeAnimatorsTest
{
protected:
    TextureAnimatorTest()
    {
        // Four separate objects, so the address alone tells which frame is shown.
        for (auto& texture : textures)
            texture = test::makeFixtureTexture();
    }
    /// The index in `textures` of what the node shows, −1 for none of them.
    int frame() const
    {
        // The first match wins, so the entries of `textures` must differ from each other.
        for (int i = 0; i < 4; ++i)
            if (node->shown() == textures[i].get())
                return i;
        return -1;
    }

    intrusive_ptr<video::ITexture> textures[4];
    // The false argument makes the pointer take over the creation reference instead of adding one,
    // which would leak the node.
    intrusive_ptr<TexturedNode> node{new TexturedNode(), false};
};

TEST_F(TextureAnimatorTest, FramesFollowTheClock)
{
    const CSceneNodeAnimatorTexture::TextureArray list(std::begin(textures), std::end(textures));
    const struct
    {
        bool Loop;
        unsigned int Time;
        int Frame;
    } cases[] = {{false, 1000, 0}, {false, 1250, 2}, {false, 1399, 3}, {false, 1400, 3}, {false, 90000, 3},
                 {true, 1250, 2},  {true, 1399, 3},  {true, 1400, 0},  {true, 1510, 1}};
    // The frame is the elapsed time divided by 100, rounded down: 1250 gives 2. Four frames end at
    // 1400. From there on, the last texture stays without looping, while looping takes the number
    // modulo 4: 1400 gives 4, so frame 0, and 1510 gives 5, so frame 1.
    for (const auto& row : cases)
    {
        CSceneNodeAnimatorTexture animator(list, 100, row.Loop, 1000);
        animator.animateNode(node.get(), row.Time);
        EXPECT_EQ(frame(), row.Frame) << (row.Loop ? "looping at " : "at ") << row.Time;
    }
}

TEST_F(TextureAnimatorTest, AFrameTimeOfZeroCountsAsOneMillisecondAndANegativeOneAsUnsigned)
{
    const CSceneNodeAnimatorTexture::TextureArray list(std::begin(textures), std::end(textures));
    {
        CSceneNodeAnimatorTexture animator(list, 0, true, 1000);
        animator.animateNode(node.get(), 1006);
        // At 1 ms per frame, 6 ms make frame 6, which is 2 modulo 4.
        EXPECT_EQ(frame(), 2);
        // 1000 + 4 × 1: the end time is counted with the corrected frame time, not with 0.
        EXPECT_EQ(animator.getEndTime(), 1004u);
    }
    // −100 ms is 2^32 − 100 unsigned: the end time is 1000 + 4 (2^32 − 100) = 600 modulo 2^32, so
    // without looping the last texture shows at once; looping, the frame is 0 for good.
    const struct
    {
        bool Loop;
        unsigned int Time;
        int Frame;
    } cases[] = {
        {false, 1000, 3}, {false, 1002, 3}, {true, 1000, 0}, {true, 1002, 0}, {true, 2000000000u, 0}};
    for (const auto& row : cases)
    {
        // Read as unsigned, one frame lasts 4294967196 ms. Even the row at 2000000000 is less than
        // one frame after the start, so the looping animator stays on frame 0.
        CSceneNodeAnimatorTexture animator(list, -100, row.Loop, 1000);
        EXPECT_EQ(animator.getEndTime(), 600u);
        animator.animateNode(node.get(), row.Time);
        EXPECT_EQ(frame(), row.Frame) << (row.Loop ? "looping at " : "at ") << row.Time;
    }
}

TEST_F(TextureAnimatorTest, ReadingReplacesTheTexturesAndTheEndTime)
{
    // Built with a texture, a frame time and a loop flag that all differ from what is read, so a
    // value left over would show.
    CSceneNodeAnimatorTexture animator({textures[3]}, 250, true, 1000);
    io::CAttributes attributes(nullptr);
    attributes.addInt("TimePerFrame", 100);
    attributes.addBool("Loop", false);
    // A null texture differs from a missing number: the entry exists, so the search for the next
    // number continues.
    attributes.addTexture("Texture\x01", nullptr); // skipped, reading goes on
    attributes.addTexture("Texture\x02", textures[0]);
    attributes.addTexture("Texture\x03", textures[1]);
    animator.deserializeAttributes(&attributes);
    ASSERT_EQ(animator.getTextures().size(), 2u);
    // The reference from the test's own array is the one left. This animator has not run yet, so
    // the node does not hold the texture either.
    EXPECT_EQ(textures[3]->getReferenceCount(), 1) << "the old texture was released";
    // Two frames of 100 ms from the start time 1000, which reading leaves as it was.
    EXPECT_EQ(animator.getEndTime(), 1200u);
    animator.animateNode(node.get(), 1150);
    // 150 ms is in the second frame, which shows textures[1].
    EXPECT_EQ(frame(), 1);
    animator.animateNode(node.get(), 5000);
    EXPECT_EQ(frame(), 1) << "stops on the second";

    io::SAttributeReadWriteOptions editor;
    editor.Flags = 2;
    io::CAttributes out(nullptr);
    animator.serializeAttributes(&out, &editor);
    EXPECT_EQ(out.getInt("TimePerFrame"), 100);
    // Writing numbers the textures afresh from 1. The skipped null entry leaves no gap, so
    // textures[1] moves from number 3 to number 2.
    EXPECT_EQ(out.getTexture("Texture\x02"), textures[1]);
    EXPECT_TRUE(out.existsAttribute("Texture\x03"));
    EXPECT_EQ(out.getTexture("Texture\x03"), nullptr) << "the editor's empty entry";
}

/// The floor y = 0 for x ≤ 0 and a lower floor y = −100 for x ≥ 0, both facing up.
intrusive_ptr<CTriangleListSelector> steppedWorld()
{
    // Takes over the creation reference, so the caller's pointer is the one owner at first.
    intrusive_ptr<CTriangleListSelector> world(new CTriangleListSelector(), false);
    // Adds two triangles that together cover x0 to x1 at height y. x0 must be the smaller one:
    // swapping them would reverse the winding and turn the floor face down.
    auto quad = [&](float x0, float x1, float y)
    {
        // Wound so that (C − A) × (B − A) points up.
        world->add(core::triangle3d<float>(vector3df(x0, y, -1000), vector3df(x1, y, -1000),
                                           vector3df(x0, y, 1000)));
        world->add(
            core::triangle3d<float>(vector3df(x1, y, 1000), vector3df(x0, y, 1000), vector3df(x1, y, -1000)));
    };
    // The two floors meet at x = 0 with no wall between them, so a node that passes the edge drops
    // 100.
    quad(-1000, 0, 0);
    quad(0, 1000, -100);
    return world;
}

TEST_F(SceneNodeAnimatorsTest, CollisionResponseFallsAcceleratingAndLands)
{
    TestNode* node = nullptr;
    auto* response = make<CSceneNodeAnimatorCollisionResponse>("collisionResponse", 0, &node);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->getGravity(), vector3df(0, -0.1f, 0)) << "(0, −100, 0) per second";
    intrusive_ptr<CTriangleListSelector> world = steppedWorld();

    // 60.03 is the height at which the node rests above a floor. It is the resting height over y =
    // 0, and over the floor at −100 it gives −39.97.
    node->setPosition(vector3df(-100, 60.03f, 0));
    response->animateNode(node, 5);
    EXPECT_EQ(node->getPosition(), vector3df(-100, 60.03f, 0)) << "no world, no step";
    response->setWorld(world.get());
    // The animator holds a reference on its world.
    EXPECT_EQ(world->getReferenceCount(), 2);
    // Rebound where it stands, so that the first sweep does not start at the creation position.
    response->setNode(node);

    // Resting: gravity reaches the floor every step.
    response->animateNode(node, 10);
    EXPECT_FALSE(response->isFalling());
    EXPECT_NEAR(node->getPosition().Y, 60.03f, 1e-2f);

    // Off the edge at x = 0 (the ellipsoid is 30 wide): falling, then gravity × elapsed × time fallen.
    node->setPosition(vector3df(100, node->getPosition().Y, 0));
    // The first step off the edge moves by gravity alone, 0.1, since no fall time has built up.
    // After that, each step of 10 ms adds 0.1 × 10 × time fallen: 10, 20 and 30 down. At 60 it
    // would be 40, to −40.07, but the floor stops the node at −39.97 and ends the fall.
    const struct
    {
        unsigned int Time;
        float Y;
        bool Falling;
    } steps[] = {
        {20, 59.93f, true}, {30, 49.93f, true}, {40, 29.93f, true}, {50, -0.07f, true}, {60, -39.97f, false}};
    for (const auto& step : steps)
    {
        response->animateNode(node, step.Time);
        EXPECT_NEAR(node->getPosition().Y, step.Y, 1e-2f) << step.Time;
        // The fall goes straight down; a push from the edge of the upper floor would show in X.
        EXPECT_NEAR(node->getPosition().X, 100.0f, 1e-3f) << step.Time;
        EXPECT_EQ(response->isFalling(), step.Falling) << step.Time;
    }

    // No gravity and no movement: the node is not touched.
    response->setGravity(vector3df(0, 0, 0));
    node->setPosition(vector3df(100, 500, 0));
    // Binding the node again takes its new place as the start. Otherwise the jump to 500 would
    // count as a movement to be swept.
    response->setNode(node);
    response->animateNode(node, 70);
    EXPECT_EQ(node->getPosition(), vector3df(100, 500, 0));
}

TEST_F(SceneNodeAnimatorsTest, CollisionResponseMovesACameraTargetByTheCorrection)
{
    intrusive_ptr<CTriangleListSelector> world = steppedWorld();
    for (bool animateTarget : {true, false})
    {
        SCOPED_TRACE(animateTarget);
        os::Timer::setTime(0);
        // The camera starts 1 above its resting height of 60.03, with its target at the same
        // height, so it is clear of the floor when the animator is made.
        auto* camera = new CCameraSceneNode(-1, vector3df(-100, 61.03f, 0), vector3df(-100, 61.03f, 100));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        auto* response = static_cast<CSceneNodeAnimatorCollisionResponse*>(
            factory->createSceneNodeAnimator(ESNAT_COLLISION_RESPONSE, camera));
        response->drop();
        response->setWorld(world.get());
        // Without gravity, the floor's push is the only correction, and the expected heights are
        // exact.
        response->setGravity(vector3df(0, 0, 0));
        response->setAnimateCameraTarget(animateTarget);

        // The camera moves 2 down with its target; the floor puts it back up 1.
        camera->setPosition(vector3df(-100, 59.03f, 0));
        camera->setTarget(vector3df(-100, 59.03f, 100));
        response->animateNode(camera, 10);
        EXPECT_NEAR(camera->getPosition().Y, 60.03f, 1e-3f);
        // The correction of +1 takes the target from 59.03 to 60.03 when the flag is set. Without
        // it, the target stays where it was put, and the view tilts slightly.
        EXPECT_NEAR(camera->getTarget().Y, animateTarget ? 60.03f : 59.03f, 1e-3f);
        // Takes the camera and its animator out of the scene before the next pass adds another.
        camera->remove();
    }
}

TEST_F(SceneNodeAnimatorsTest, CollisionResponseAttributesKeepTheStoredGravity)
{
    // Needs neither a world nor a node, since the test reads and writes attributes and does not
    // animate. The gravity is given per second and stored per millisecond: −500 becomes −0.5.
    CSceneNodeAnimatorCollisionResponse made(manager, nullptr, nullptr, vector3df(1, 2, 3),
                                             vector3df(0, -500, 0), vector3df(0, 4, 0), 0.25f);
    EXPECT_EQ(made.getGravity(), vector3df(0, -0.5f, 0));
    made.setAnimateCameraTarget(false);
    io::CAttributes attributes(nullptr);
    made.serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getVector3d("Gravity"), vector3df(0, -0.5f, 0));

    // All values differ from those of the first animator, so the checks below can be met by
    // reading alone.
    CSceneNodeAnimatorCollisionResponse read(manager, nullptr, nullptr, vector3df(9, 9, 9),
                                             vector3df(0, 0, 0), vector3df(0, 0, 0), 0.0005f);
    read.deserializeAttributes(&attributes);
    // The attribute holds the stored value, so reading must not divide by 1000 again; that would
    // give −0.0005.
    EXPECT_EQ(read.getGravity(), vector3df(0, -0.5f, 0));
    EXPECT_EQ(read.getEllipsoidRadius(), vector3df(1, 2, 3));
    EXPECT_EQ(read.getEllipsoidTranslation(), vector3df(0, 4, 0));
    EXPECT_FALSE(read.getAnimateCameraTarget());

    CSceneNodeAnimatorCollisionResponse* clone = made.createClone();
    // The constructor divides gravity by 1000, so the clone must make up for it to end with the
    // same stored value.
    EXPECT_EQ(clone->getGravity(), vector3df(0, -0.5f, 0));
    EXPECT_EQ(clone->getSlidingSpeed(), 0.25f);
    EXPECT_TRUE(clone->getAnimateCameraTarget()) << "a clone starts afresh";
    clone->drop();
}

class AnimatorSceneFileTest : public SceneFileFixture
{
};

TEST_F(AnimatorSceneFileTest, AnimatorsSurviveSavingAndLoading)
{
    // Two nodes, so the file has to keep the animators with the right node as well as in the right
    // order.
    ISceneNode* flying = manager->addSceneNode("empty", manager->getRootSceneNode());
    ISceneNode* falling = manager->addSceneNode("empty", manager->getRootSceneNode());
    ASSERT_NE(flying, nullptr);
    flying->setName("flying");
    falling->setName("falling");

    // The parameters here and below are not the factory's own, so animators that came back with
    // default values would fail the comparison.
    auto* circle = new CSceneNodeAnimatorFlyCircle(0, vector3df(1, 2, 3), 7.0f, 0.002f, vector3df(1, 0, 0));
    flying->addAnimator(circle);
    circle->drop();
    auto* spline = new CSceneNodeAnimatorFollowSpline(
        0, {vector3df(1, 2, 3), vector3df(-4, 5, 6), vector3df(7, -8, 9)}, 3.0f, 0.75f);
    flying->addAnimator(spline);
    spline->drop();
    auto* response = new CSceneNodeAnimatorCollisionResponse(
        manager, nullptr, falling, vector3df(5, 10, 5), vector3df(0, -250, 0), vector3df(0, 1, 0), 0.01f);
    response->setAnimateCameraTarget(false);
    falling->addAnimator(response);
    response->drop();
    ASSERT_TRUE(manager->saveScene("animators.xml"));

    // A second manager loads the file, so what it finds can come from the file alone. The test
    // owns it and drops it at the end.
    CSceneManager* loaded = newManager();
    ASSERT_TRUE(loaded->loadScene("animators.xml"));
    for (const char* name : {"flying", "falling"})
    {
        SCOPED_TRACE(name);
        ISceneNode* original = manager->getSceneNodeFromName(name);
        ISceneNode* copy = loaded->getSceneNodeFromName(name);
        ASSERT_NE(copy, nullptr);
        // Must stop the test on a mismatch: the loop below steps through the original's list by
        // iterator and has no end check for it.
        ASSERT_EQ(copy->getAnimators().size(), original->getAnimators().size());
        auto o = original->getAnimators().begin();
        for (ISceneNodeAnimator* animator : copy->getAnimators())
        {
            EXPECT_EQ(animator->getType(), (*o)->getType());
            io::CAttributes expected(nullptr), actual(nullptr);
            (*o)->serializeAttributes(&expected);
            animator->serializeAttributes(&actual);
            // Stops on a mismatch too, as the loop below uses one index for both sets.
            ASSERT_EQ(actual.getAttributeCount(), expected.getAttributeCount());
            for (unsigned int i = 0; i < expected.getAttributeCount(); ++i)
            {
                EXPECT_STREQ(actual.getAttributeName(static_cast<int>(i)),
                             expected.getAttributeName(static_cast<int>(i)));
                // Values are compared in their text form, which covers all attribute types with
                // one call.
                EXPECT_EQ(actual.getString(static_cast<int>(i)), expected.getString(static_cast<int>(i)))
                    << expected.getAttributeName(static_cast<int>(i));
            }
            ++o;
        }
    }
    // The cast relies on the loop above, where the type of this animator was compared with the
    // original's.
    auto* copied = static_cast<CSceneNodeAnimatorCollisionResponse*>(
        loaded->getSceneNodeFromName("falling")->getAnimators().front());
    // −250 per second is stored as −0.25 and must come through the file unchanged, without being
    // divided a second time.
    EXPECT_EQ(copied->getGravity(), vector3df(0, -0.25f, 0));
    loaded->drop();
}

} // namespace
