#include "SceneManagerTestSupport.h"

#include "engine/core/ICursorControl.h"
#include "engine/core/SEvent.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneNodeAnimatorCameraFPS.h"
#include "engine/scene/CSceneNodeAnimatorCameraMaya.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

// Kept in double so that expected values are rounded to float only once, at the end.
const double DegToRad = 3.14159265358979323846 / 180.0;

// The tolerance applies to each component separately, not to the distance between the points.
void expectNear(const vector3df& actual, const vector3df& expected, float tolerance, const char* what = "")
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

/// A cursor whose relative position the test sets; `setPosition` moves it as a device would.
class TestCursor : public gui::ICursorControl
{
public:
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    // The two float overloads write the value that getRelativePosition returns, so a test can see
    // when the animator recentres the cursor. The integer overloads do nothing, and a move through
    // them would go unseen.
    void setPosition(const core::position2d<float>& p) override { m_relative = p; }
    void setPosition(float x, float y) override { m_relative = core::position2d<float>(x, y); }
    void setPosition(const core::position2d<std::int32_t>&) override {}
    void setPosition(std::int32_t, std::int32_t) override {}
    const core::position2d<std::int32_t>& getPosition() override { return m_pixels; }
    core::position2d<float> getRelativePosition() override { return m_relative; }
    void setReferenceRect(core::rect<std::int32_t>*) override {}

    // Starts at the centre, where the first-person animator sees no offset and does not turn.
    core::position2d<float> m_relative{0.5f, 0.5f};
    core::position2d<std::int32_t> m_pixels{0, 0};
};

// Value initialisation zeroes the fields that are not set here.
SEvent key(int code, bool down)
{
    SEvent e{};
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = down;
    return e;
}

// The kind is a plain int so that tests can also send event numbers without naming an enumerator.
SEvent mouse(int kind, int x = 0, int y = 0)
{
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = static_cast<EMOUSE_INPUT_EVENT>(kind);
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    return e;
}

/// A camera at the origin looking at `target`, not in any scene.
struct CameraHolder
{
    // Passing false makes the pointer take over the reference from new instead of adding a second
    // one, which would leak the camera.
    explicit CameraHolder(const vector3df& target = vector3df(0, 0, 100))
        : camera(new CCameraSceneNode(-1, vector3df(0, 0, 0), target), false)
    {
    }
    boost::intrusive_ptr<CCameraSceneNode> camera;
};

/// A first-person animator at the factory's speeds, without cursor control, with the mouse put at
/// the centre of its reference screen so that it does not turn.
boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> centredFPS()
{
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fps(
        new CSceneNodeAnimatorCameraFPS(nullptr, 100, 500, 0), false);
    // Without a cursor control the position comes from the event itself: on the 640 by 480
    // reference screen, (320, 240) reads as (0.5, 0.5).
    fps->onEvent(mouse(EMIE_MOUSE_MOVED, 320, 240));
    return fps;
}

TEST(CameraFPSAnimatorTest, KeyEventsAndKeyMaps)
{
    auto fps = centredFPS();
    EXPECT_TRUE(fps->isEventReceiverEnabled());
    EXPECT_EQ(fps->getType(), ESNAT_CAMERA_FPS);
    EXPECT_FLOAT_EQ(fps->getMoveSpeed(), 0.5f) << "units per millisecond";
    ASSERT_EQ(fps->getKeyMap().size(), 5u);
    // Each pair is an action and its key code. The movement tests below use 38 (action 0) to go
    // along the view and 37 (action 2) to strafe left.
    const int defaults[5][2] = {{0, 38}, {1, 40}, {2, 37}, {3, 39}, {4, 74}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(fps->getKeyMap()[i].action, defaults[i][0]);
        EXPECT_EQ(fps->getKeyMap()[i].keycode, defaults[i][1]);
    }
    EXPECT_FALSE(fps->onEvent(key(65, true))) << "unmapped";
    EXPECT_TRUE(fps->onEvent(key(38, false))) << "mapped, even without a change";
    EXPECT_FALSE(fps->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN)));
    SEvent log{};
    log.EventType = EET_LOG_TEXT_EVENT;
    EXPECT_FALSE(fps->onEvent(log));

    const SKeyMap custom[] = {{0, 65}, {5, 66}, {2, 67}, {-1, 68}, {9, 69}, {1, 70}};
    // Actions outside 0 to 4 are dropped and the rest close up in their original order, so 5, -1
    // and 9 vanish and keys 65, 67 and 70 remain.
    fps->setKeyMap(custom, 6);
    ASSERT_EQ(fps->getKeyMap().size(), 3u);
    EXPECT_EQ(fps->getKeyMap()[0].keycode, 65);
    EXPECT_EQ(fps->getKeyMap()[1].keycode, 67);
    EXPECT_EQ(fps->getKeyMap()[2].keycode, 70);
    EXPECT_FALSE(fps->onEvent(key(66, true))) << "its action was dropped";
    // Key 65 was mapped until now, so its refusal shows that an empty map replaces the old one and
    // does not bring back the defaults.
    fps->setKeyMap(nullptr, 0);
    EXPECT_FALSE(fps->onEvent(key(65, true))) << "an empty key map takes no key";
}

TEST(CameraFPSAnimatorTest, MovesAlongTheViewAfterAFirstFrameThatOnlySynchronises)
{
    CameraHolder holder(vector3df(100, 0, 100));
    CCameraSceneNode* camera = holder.camera.get();
    auto fps = centredFPS();
    fps->onEvent(key(38, true));
    // The key is already down and the clock is far from zero. If this frame counted elapsed time
    // from 0, the camera would jump a long way.
    fps->animateNode(camera, 123456);
    EXPECT_EQ(camera->getPosition(), vector3df(0, 0, 0)) << "the first frame does not move";
    // 1000 ms at 500 per second along the 45° view.
    fps->animateNode(camera, 124456);
    // The 500 units split equally between X and Z, about 353.55 each.
    const float along = 500.0f / std::sqrt(2.0f);
    expectNear(camera->getPosition(), vector3df(along, 0, along), 1e-2f);
    // The target is put 100 units ahead of the camera along the view, so its original distance of
    // about 141 is not kept; 70.7107 is 100 / √2.
    expectNear(camera->getTarget(), vector3df(along + 70.7107f, 0, along + 70.7107f), 1e-2f);

    // Strafing left goes to world +X when looking along +Z (up × view).
    CameraHolder straight;
    auto strafer = centredFPS();
    strafer->onEvent(key(37, true));
    strafer->animateNode(straight.camera.get(), 0);
    // 100 ms at 0.5 units per millisecond gives 50 units.
    strafer->animateNode(straight.camera.get(), 100);
    expectNear(straight.camera->getPosition(), vector3df(50, 0, 0), 1e-3f);
    strafer->allKeysUp();
    // Another 900 ms pass here, which would add 450 units if the key still counted as down.
    strafer->animateNode(straight.camera.get(), 1000);
    expectNear(straight.camera->getPosition(), vector3df(50, 0, 0), 1e-3f, "all keys up");
}

TEST(CameraFPSAnimatorTest, PitchStopsShortOfStraightUpAndDown)
{
    const struct
    {
        vector3df Target;
        // Pitch is in degrees and positive downwards. Straight up is held at -88, written as 272,
        // and straight down at 88, so the view never becomes parallel to the vertical. For 272 the
        // target is about (0, 99.94, 3.49).
        float Pitch;
    } cases[] = {{{0, 100, 0}, 272}, {{0, -100, 0}, 88}};
    for (const auto& row : cases)
    {
        CameraHolder holder(row.Target);
        auto fps = centredFPS();
        fps->animateNode(holder.camera.get(), 0);
        const double p = row.Pitch * DegToRad;
        expectNear(
            holder.camera->getTarget(),
            vector3df(0, static_cast<float>(-100 * std::sin(p)), static_cast<float>(100 * std::cos(p))),
            1e-3f);
    }
}

TEST(CameraFPSAnimatorTest, WithoutVerticalMovementTheHeightStays)
{
    CameraHolder holder(vector3df(0, -100, 100));
    auto fps = centredFPS();
    // The view points 45° downwards. The height is taken out without slowing the camera: one
    // second still covers the full 500 units along Z, not 353.55.
    fps->setVerticalMovement(false);
    fps->onEvent(key(38, true));
    fps->animateNode(holder.camera.get(), 0);
    fps->animateNode(holder.camera.get(), 1000);
    expectNear(holder.camera->getPosition(), vector3df(0, 0, 500), 1e-2f);
}

TEST(CameraFPSAnimatorTest, WithoutCursorControlTheMouseTurnsEveryFrame)
{
    // At (640, 240) the cursor is at x = 1: the yaw turns by (0.5 − 1) · 100 every frame.
    CameraHolder holder;
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fps(new CSceneNodeAnimatorCameraFPS(nullptr), false);
    fps->onEvent(mouse(EMIE_MOUSE_MOVED, 640, 240));
    fps->animateNode(holder.camera.get(), 0);
    const double y1 = -50 * DegToRad;
    expectNear(holder.camera->getTarget(), vector3df(float(100 * std::sin(y1)), 0, float(100 * std::cos(y1))),
               1e-3f);
    // Same time and no new event, yet the camera turns another 50°, because the stored offset from
    // the centre is applied per frame and not per millisecond.
    fps->animateNode(holder.camera.get(), 0);
    // Two turns of -50 give -100, which is the same angle as 260.
    const double y2 = 260 * DegToRad;
    expectNear(holder.camera->getTarget(), vector3df(float(100 * std::sin(y2)), 0, float(100 * std::cos(y2))),
               1e-3f);

    // Before any mouse event the cursor reads (0, 0): pitch −50 and yaw +50.
    CameraHolder other;
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fresh(new CSceneNodeAnimatorCameraFPS(nullptr), false);
    fresh->animateNode(other.camera.get(), 0);
    // Both offsets are (0.5 - 0) · 100 = 50. A negative pitch looks up, so the expected target
    // lies above the camera.
    const double p = -50 * DegToRad, y = 50 * DegToRad;
    expectNear(other.camera->getTarget(),
               vector3df(float(100 * std::cos(p) * std::sin(y)), float(-100 * std::sin(p)),
                         float(100 * std::cos(p) * std::cos(y))),
               1e-3f);
}

TEST(CameraFPSAnimatorTest, WithACursorControlItTurnsByTheOffsetAndRecentres)
{
    boost::intrusive_ptr<TestCursor> cursor(new TestCursor(), false);
    CameraHolder holder;
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fps(new CSceneNodeAnimatorCameraFPS(cursor.get()),
                                                          false);
    // The animator holds its own reference to the cursor besides the test's.
    EXPECT_EQ(cursor->getReferenceCount(), 2);
    fps->animateNode(holder.camera.get(), 0);
    expectNear(holder.camera->getTarget(), vector3df(0, 0, 100), 1e-4f, "the cursor at the centre");
    cursor->m_relative = core::position2d<float>(0.6f, 0.5f);
    // The event carries the coordinates (0, 0), which would turn the yaw by +50. The expected -10
    // = (0.5 - 0.6) · 100 shows that the position is read from the cursor control instead.
    EXPECT_TRUE(fps->onEvent(mouse(EMIE_MOUSE_MOVED)));
    fps->animateNode(holder.camera.get(), 10);
    const double y = -10 * DegToRad;
    expectNear(holder.camera->getTarget(), vector3df(float(100 * std::sin(y)), 0, float(100 * std::cos(y))),
               1e-3f);
    // If the cursor were left at 0.6, the same offset would turn the camera again on every later
    // frame.
    EXPECT_EQ(cursor->m_relative, core::position2d<float>(0.5f, 0.5f)) << "put back to the centre";
}

TEST(CameraFPSAnimatorTest, ClonesReadTheConstructionKeyMapArrayAsItIsNow)
{
    // The caller keeps the array alive; an entry it changes in place reaches later clones, and an
    // entry of action 5 is still dropped by the clone's own key map.
    SKeyMap map[3] = {{0, 87}, {1, 83}, {5, 65}};
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fps(
        new CSceneNodeAnimatorCameraFPS(nullptr, 1, 2, 3, map, 3), false);
    // Changed after construction, so the animator's own map and the caller's array now differ in
    // this entry.
    map[1].KeyCode = 40;
    boost::intrusive_ptr<ISceneNodeAnimator> clone(fps->createClone(), false);
    auto* copy = static_cast<CSceneNodeAnimatorCameraFPS*>(clone.get());
    ASSERT_EQ(copy->getKeyMap().size(), 2u);
    EXPECT_EQ(copy->getKeyMap()[0].keycode, 87);
    EXPECT_EQ(copy->getKeyMap()[1].keycode, 40);
    EXPECT_EQ(fps->getKeyMap()[1].keycode, 83) << "the original keeps the map it was given";
    // The speed of 2 units per second given to the original reaches the clone as 2 / 1000 per
    // millisecond.
    EXPECT_FLOAT_EQ(copy->getMoveSpeed(), 0.002f);
}

TEST(CameraFPSAnimatorTest, NodesOtherThanCamerasAreLeftAlone)
{
    TestNode node("plain");
    auto fps = centredFPS();
    fps->onEvent(key(38, true));
    fps->animateNode(&node, 0);
    // The same key and the same 1000 ms would carry a camera 500 units.
    fps->animateNode(&node, 1000);
    EXPECT_EQ(node.getPosition(), vector3df(0, 0, 0));
}

class CameraEventsTest : public ::testing::Test, public SceneManagerFixture
{
};

TEST_F(CameraEventsTest, UserEventsReachTheActiveCamerasAnimator)
{
    // No setActiveCamera call follows, so the key below is taken only if the factory's camera is
    // already active and has its animator.
    ISceneNode* node = manager->addSceneNode("cameraFPS", manager->getRootSceneNode());
    ASSERT_NE(node, nullptr);
    // The result tells whether the animator took the event: 38 is in the default key map and 99 is
    // not.
    EXPECT_TRUE(manager->postEventFromUser(key(38, true)));
    EXPECT_FALSE(manager->postEventFromUser(key(99, true)));
    manager->update(-123456.0f, false);
    EXPECT_TRUE(manager->postEventFromUser(mouse(EMIE_MOUSE_MOVED, 1, 1)));
}

/// An orbit animator at the factory's speeds on a cursor at (0.5, 0.5), and a camera looking at T.
struct MayaRig
{
    // The first two speeds apply to a mouse move across the whole screen: -1500 degrees of orbit
    // and 200 units of zoom, so a move of 0.01 turns 15° and one of 0.05 zooms by 10.
    MayaRig()
        : cursor(new TestCursor(), false), holder(T),
          maya(new CSceneNodeAnimatorCameraMaya(cursor.get(), -1500, 200, 1500), false)
    {
    }
    // The cursor has to be set before the event is sent, because the animator reads the position
    // from the cursor and not from the event.
    void moveTo(float x, float y = 0.5f)
    {
        cursor->m_relative = core::position2d<float>(x, y);
        EXPECT_TRUE(maya->onEvent(mouse(EMIE_MOUSE_MOVED)));
    }
    void frame(unsigned int time = 0) { maya->animateNode(holder.camera.get(), time); }
    const vector3df& position() const { return holder.camera->getPosition(); }

    // Members are initialised in declaration order: the holder's camera needs T and the animator
    // needs the cursor, so both must stay declared ahead of their users.
    const vector3df T{10, 20, 30};
    boost::intrusive_ptr<TestCursor> cursor;
    CameraHolder holder;
    boost::intrusive_ptr<CSceneNodeAnimatorCameraMaya> maya;
};

class CameraMayaAnimatorTest : public ::testing::Test, public MayaRig
{
};

TEST_F(CameraMayaAnimatorTest, TheFirstFramePlacesTheCameraSeventyAlongX)
{
    frame();
    // The camera started at the origin, so this placement comes from the animator's own starting
    // distance and not from where the camera stood.
    expectNear(position(), T + vector3df(70, 0, 0), 1e-4f);
    EXPECT_EQ(holder.camera->getTarget(), T);
    expectNear(holder.camera->getUpVector(), vector3df(0, 1, 0), 1e-6f);

    // Pressing and releasing the orbit key without moving changes nothing.
    EXPECT_TRUE(maya->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN)));
    // This frame runs with the button down and the cursor unmoved, so the drag has zero length.
    frame();
    EXPECT_TRUE(maya->onEvent(mouse(EMIE_LMOUSE_LEFT_UP)));
    frame();
    expectNear(position(), T + vector3df(70, 0, 0), 1e-4f);
}

TEST_F(CameraMayaAnimatorTest, EventsTakenAndRefused)
{
    EXPECT_FALSE(maya->onEvent(key(38, true)));
    EXPECT_FALSE(maya->onEvent(mouse(7)));
    EXPECT_FALSE(maya->onEvent(mouse(8)));
    EXPECT_TRUE(maya->onEvent(mouse(9))) << "other kinds are taken without effect";
    const struct
    {
        // Kinds 0, 1 and 2 press keys 0, 2 and 1, and kinds 3, 4 and 5 release them in the same
        // crossed order. The rows must run in sequence, since each release is meaningful only
        // after its press.
        int Kind;
        int Key;
        bool Down;
    } presses[] = {{0, 0, true}, {1, 2, true}, {2, 1, true}, {3, 0, false}, {4, 2, false}, {5, 1, false}};
    for (const auto& row : presses)
    {
        EXPECT_TRUE(maya->onEvent(mouse(row.Kind))) << row.Kind;
        EXPECT_EQ(maya->isMouseKeyDown(row.Key), row.Down) << row.Kind;
    }
    // Keys are numbered 0 to 2; a number past them reads as not pressed.
    EXPECT_FALSE(maya->isMouseKeyDown(3));
    maya->onEvent(mouse(0));
    maya->allKeysUp();
    EXPECT_FALSE(maya->isMouseKeyDown(0));

    // Without a cursor control a mouse move has nothing to read: it is not taken.
    boost::intrusive_ptr<CSceneNodeAnimatorCameraMaya> blind(new CSceneNodeAnimatorCameraMaya(nullptr),
                                                             false);
    EXPECT_FALSE(blind->onEvent(mouse(EMIE_MOUSE_MOVED, 5, 5)));
    // Frames still work without a cursor and place the camera at the starting distance.
    blind->animateNode(holder.camera.get(), 0);
    expectNear(position(), T + vector3df(70, 0, 0), 1e-4f);
}

TEST_F(CameraMayaAnimatorTest, OrbitKeyAndPanKeyTogetherOnlyZoom)
{
    frame();
    maya->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN));
    maya->onEvent(mouse(EMIE_RMOUSE_PRESSED_DOWN));
    // Run with the buttons down before the mouse moves, so that the drag is measured from (0.5,
    // 0.5).
    frame();
    // The vertical move of 0.2 would turn the orbit by 300° if the orbit key were acting alone;
    // here it must have no effect.
    moveTo(0.45f, 0.3f);
    frame();
    // 70 + 0.05 · 200; neither turned nor moved.
    expectNear(position(), T + vector3df(80, 0, 0), 1e-3f);
    EXPECT_EQ(holder.camera->getTarget(), T);
}

TEST_F(CameraMayaAnimatorTest, ZoomFloorWhileHeldAndTheDistanceKeptOnRelease)
{
    const struct
    {
        float MouseX;
        // Distance from the target while the zoom button is down; Released is the distance after
        // letting go. They differ where the displayed distance is held at its minimum of 0.1.
        float Held;
        float Released;
    } cases[] = {
        {0.84975f, 0.1f, 0.05f}, // 70 − 0.34975 · 200 = 0.05: shown at 0.1, kept at 0.05
        {0.9f, 0.1f, 70.0f},     // 70 − 80 < 0: the distance stays 70
        {0.4f, 90.0f, 90.0f},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.MouseX);
        // The distance kept on release carries over to later drags, so each row needs a rig that
        // starts at 70 again.
        MayaRig fresh;
        fresh.frame();
        fresh.maya->onEvent(mouse(EMIE_MMOUSE_PRESSED_DOWN));
        fresh.frame();
        fresh.moveTo(row.MouseX);
        fresh.frame();
        // Nothing here orbits or pans, so the camera stays on the +X side of T and the X
        // difference is the whole distance.
        EXPECT_NEAR(fresh.position().X - T.X, row.Held, 2e-3f);
        fresh.maya->onEvent(mouse(EMIE_MMOUSE_LEFT_UP));
        // Letting go takes effect on the camera in this frame, where the kept distance replaces
        // the displayed one.
        fresh.frame();
        EXPECT_NEAR(fresh.position().X - T.X, row.Released, 2e-3f);
        fresh.moveTo(0.5f);
        fresh.frame();
        EXPECT_NEAR(fresh.position().X - T.X, row.Released, 2e-3f) << "released: the mouse no longer zooms";
    }
}

TEST_F(CameraMayaAnimatorTest, OrbitFollowsTheMouseAndFrameTimeHasNoEffect)
{
    MayaRig other;
    for (MayaRig* t : {static_cast<MayaRig*>(this), &other})
    {
        // Both rigs get identical input, but one runs with frames 5000 times longer. Their
        // placements must then match exactly, not merely within a tolerance.
        const unsigned int step = t == &other ? 5000 : 1;
        t->frame(0);
        t->maya->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN));
        t->frame(step);
        t->moveTo(0.51f);
        t->frame(2 * step);
    }
    // (0.5 − 0.51) · −1500 = 15° about the vertical through T.
    const double a = 15 * DegToRad;
    expectNear(position(), T + vector3df(float(70 * std::cos(a)), 0, float(70 * std::sin(a))), 1e-3f);
    EXPECT_EQ(position(), other.position());
    EXPECT_EQ(holder.camera->getUpVector(), other.holder.camera->getUpVector());

    // Committed on release; the orbit taken back from the placement places the camera again there.
    maya->onEvent(mouse(EMIE_LMOUSE_LEFT_UP));
    frame();
    const vector3df placed = position();
    // Recomputes the orbit from the camera's current placement. If the recovered angles or
    // distance were off, the next frame would move the camera away from where it was.
    maya->updateAnimationState();
    frame();
    expectNear(position(), placed, 1e-3f);

    // An elevated orbit too: (0.5 − 0.49) · −1500 = −15° in the vertical plane, so the camera sits
    // 70 · sin 15° below the target; taken back and placed again, it stays there.
    maya->onEvent(mouse(EMIE_LMOUSE_PRESSED_DOWN));
    frame();
    // The horizontal position also goes back from 0.51 to 0.5, which turns the orbit about the
    // vertical, so only the height is compared with a worked value: 70 · sin 15° is about 18.1
    // below T.
    moveTo(0.5f, 0.49f);
    // No frame has run since the move, so the last stretch of the drag must still count when the
    // button is already up.
    maya->onEvent(mouse(EMIE_LMOUSE_LEFT_UP));
    frame();
    const vector3df elevated = position();
    EXPECT_NEAR(elevated.Y, T.Y - 70 * std::sin(a), 1e-3f);
    maya->updateAnimationState();
    frame();
    expectNear(position(), elevated, 1e-3f);
}

} // namespace
