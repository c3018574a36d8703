/*
 * Writes small animated scenes to disk, loads them back and checks what their animator does to the
 * nodes over time. The fixture's build keeps the loaded scene in m_scene, and animator() picks its
 * first animator, which the tests drive through a scene manager or directly with clock values in
 * milliseconds. The first clock value an animator receives marks the start of its clip, so the
 * playback tests begin with a call for the start and measure from there. Further tests cover
 * binding, key storage, events, attributes and cases with nothing to play.
 */
#include "AnimationPlaybackFixture.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/SAnimationAccessor.h"
#include "engine/collada/SCollada.h"
#include "engine/io/CAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ITimelineController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace vitrel
{
namespace
{

using collada::CColladaDatabase;
using collada::CRootSceneNode;
using collada::CSceneNodeAnimator;
using collada::ISceneNodeAnimator;
using testsupport::VdaeAnimationLibrary;
using testsupport::VdaeNode;

VdaeNode node(const std::string& id, std::vector<VdaeNode> children = {})
{
    VdaeNode n;
    n.id = id;
    n.children = std::move(children);
    return n;
}

// Owns one reference to the scene in m_scene. A test that releases the scene itself must set the
// pointer to null, or the reference is given back twice.
class ColladaAnimator : public test::AnimationPlaybackFixture
{
protected:
    void TearDown() override
    {
        // remove comes before drop, because drop may delete the scene. Both come before the base
        // class's own teardown, as the scene was built with the driver of its device.
        if (m_scene)
        {
            m_scene->remove();
            m_scene->drop();
        }
        AnimationPlaybackFixture::TearDown();
    }

    /// Nodes "N" (with child "M"); "N" moves from (0, 0, 0) at 0 ms to (10, 20, 30) at 1000 ms,
    /// "M" from (0, 0, 0) to (1, 1, 1).
    static VdaeAnimationLibrary moving()
    {
        VdaeAnimationLibrary library;
        library.defaultClip = {"", 0, 1000};
        // The order gives the binding indices used by the tests: 0 for "N", 1 for "M".
        library.animations = {test::positionKeys("N", {0, 1000}, {0, 0, 0, 10, 20, 30}),
                              test::positionKeys("M", {0, 1000}, {0, 0, 0, 1, 1, 1})};
        return library;
    }

    // Replaces the scene of an earlier call, so pointers to its nodes and animator must not be
    // used afterwards. The result is the same pointer as m_scene, not a second reference, so a
    // caller must not simply drop it.
    CRootSceneNode* build(const std::string& path, const VdaeAnimationLibrary& library)
    {
        writeFile(path, {node("N", {node("M")})}, library);
        if (m_scene)
        {
            m_scene->remove();
            m_scene->drop();
        }
        m_scene = CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        return m_scene;
    }
    CSceneNodeAnimator* animator() const
    {
        return m_scene && !m_scene->getAnimators().empty()
                   ? dynamic_cast<CSceneNodeAnimator*>(m_scene->getAnimators().front())
                   : nullptr;
    }

    CRootSceneNode* m_scene = nullptr;
};

TEST_F(ColladaAnimator, ScenesPlayThroughTheSceneManagerStepAgainstLinear)
{
    struct Case
    {
        ISceneNodeAnimator::E_INTERPOLATION_MODE mode;
        float at250[3];
        float at750[3];
    };
    // Linear at 250 ms is a quarter of the way to (10, 20, 30). Step stays at the key of 0 ms,
    // since the next key is at 1000 ms. The default mode gives what linear gives.
    const Case cases[] = {
        {ISceneNodeAnimator::EIM_DEFAULT, {2.5f, 5.0f, 7.5f}, {7.5f, 15.0f, 22.5f}},
        {ISceneNodeAnimator::EIM_LINEAR, {2.5f, 5.0f, 7.5f}, {7.5f, 15.0f, 22.5f}},
        {ISceneNodeAnimator::EIM_STEP, {0, 0, 0}, {0, 0, 0}},
    };
    int file = 0;
    for (const Case& c : cases)
    {
        // A fresh manager per case: its clock starts at 0.
        scene::CSceneManager* manager = new scene::CSceneManager(
            m_device->getVideoDriver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        ASSERT_NE(build("moving" + std::to_string(file++) + ".vdae", moving()), nullptr);
        ASSERT_NE(animator(), nullptr);
        animator()->setInterpolationMode(c.mode);
        manager->getRootSceneNode()->addChild(m_scene);
        scene::ISceneNode* n = m_scene->getSceneNodeFromUID("N");
        ASSERT_NE(n, nullptr);
        // Sets the start: the animator counts from the first time it sees, so without this call
        // the 250 ms update would count as the beginning.
        manager->update(0.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(0, 0, 0));
        manager->update(250.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(c.at250[0], c.at250[1], c.at250[2])) << c.mode;
        // update takes the time passed since the last call, not a total: 250 and then 500 make 750
        // ms, and 0.75 × 10 is the expected 7.5.
        manager->update(500.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(c.at750[0], c.at750[1], c.at750[2])) << c.mode;
        // The child follows its own channel.
        if (c.mode != ISceneNodeAnimator::EIM_STEP)
        {
            EXPECT_EQ(m_scene->getSceneNodeFromUID("M")->getPosition(),
                      core::vector3d<float>(0.75f, 0.75f, 0.75f));
        }
        // The scene leaves the manager's root before the manager goes. The null pointer keeps the
        // next build and TearDown from releasing the scene again.
        m_scene->remove();
        m_scene->drop();
        m_scene = nullptr;
        manager->drop();
    }
}

TEST_F(ColladaAnimator, BindingFollowsAttachAndDetach)
{
    ASSERT_NE(build("bind.vdae", moving()), nullptr);
    CSceneNodeAnimator* a = animator();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->getTargetCount(), 2);
    scene::ISceneNode* n = m_scene->getSceneNodeFromUID("N");
    scene::ISceneNode* m = m_scene->getSceneNodeFromUID("M");
    EXPECT_EQ(a->getBinding(0).Target, n);
    EXPECT_EQ(a->getBinding(1).Target, m);
    EXPECT_EQ(a->getBoundNode(), m_scene);

    // Detaching from "M" clears only its target.
    a->onUnbind(m);
    EXPECT_EQ(a->getBinding(0).Target, n);
    EXPECT_EQ(a->getBinding(1).Target, nullptr);
    // The same node again does not rebind; another node does.
    a->onBind(m_scene);
    EXPECT_EQ(a->getBinding(1).Target, nullptr);
    // The search takes in the node itself as well as its descendants: from "N" both "N" and its
    // child "M" are found.
    a->onBind(n);
    EXPECT_EQ(a->getBinding(0).Target, n);
    EXPECT_EQ(a->getBinding(1).Target, m);

    // By bind id: only the first target of that id.
    a->setTarget("M", n);
    // The id only selects the channel; the target need not be the node of that name.
    EXPECT_EQ(a->getBinding(1).Target, n);

    a->forceUnbindAll();
    EXPECT_EQ(a->getBoundNode(), nullptr);
    EXPECT_EQ(a->getBinding(0).Target, nullptr);

    // Removing tracks: applicators go, bindings stay; removing one moves the later ones up.
    a->removeAnimationTracks();
    EXPECT_EQ(a->getTargetCount(), 2);
    collada::SAnimation* first = a->getBinding(0).Animation;
    collada::SAnimation* second = a->getBinding(1).Animation;
    a->removeAnimationTrack(first);
    ASSERT_EQ(a->getTargetCount(), 1);
    EXPECT_EQ(a->getBinding(0).Animation, second);
    // An animation already removed is ignored, and the remaining channel stays.
    a->removeAnimationTrack(first);
    EXPECT_EQ(a->getTargetCount(), 1);
}

// computeAnimationValues fills all bound buffers in one call. Reading each channel alone through
// its track serves as the reference, and the two must agree byte for byte.
TEST_F(ColladaAnimator, RunsOfOneTrackGiveWhatEachChannelGivesAlone)
{
    // Channels of three tracks in an interleaved order (runs: position ×2, quaternion, angle,
    // position), one of them unbound, with and without key times shared by all channels.
    auto library = [](bool shared)
    {
        VdaeAnimationLibrary l;
        l.defaultClip = {"", 0, 1000};
        l.sharedKeys = shared;
        const std::vector<std::int32_t> times = {0, 400, 1000};
        testsupport::VdaeAnimation p1 = test::positionKeys("N", times, {0, 0, 0, 4, -2, 8, 10, 20, 30});
        testsupport::VdaeAnimation p2 = test::positionKeys("M", times, {1, 1, 1, 3, 5, 7, -1, 0, 2});
        testsupport::VdaeAnimation q;
        q.id = "N-rotation";
        q.target = "N";
        q.type = 5;
        q.components = 4;
        q.msKeys(times).values(std::vector<float>{0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0.6f, 0, 0, 0.8f});
        testsupport::VdaeAnimation angle;
        angle.id = "M-angle";
        angle.target = "M";
        angle.type = 9;
        angle.msKeys(times).values(std::vector<float>{0, 1.5f, -0.5f});
        angle.defaults({0, 0, 1});
        testsupport::VdaeAnimation p3 = test::positionKeys("M", times, {9, 8, 7, 6, 5, 4, 3, 2, 1});
        p3.id = "M-position-2";
        l.animations = {p1, p2, q, angle, p3, test::positionKeys("N", times, {5, 5, 5, 6, 6, 6, 7, 7, 7})};
        l.animations.back().id = "N-position-2";
        return l;
    };
    int file = 0;
    for (const bool shared : {false, true})
    {
        ASSERT_NE(build("runs" + std::to_string(file++) + ".vdae", library(shared)), nullptr);
        CSceneNodeAnimator* a = animator();
        ASSERT_NE(a, nullptr);
        const int count = a->getTargetCount();
        ASSERT_EQ(count, 6);
        // Value buffers as a blender would give; binding 5 unbound.
        std::vector<std::vector<unsigned char>> values(static_cast<std::size_t>(count),
                                                       std::vector<unsigned char>(16, 0xAB));
        // Sixteen bytes hold the largest value here, a quaternion of four floats. The filler 0xAB
        // shows which bytes a channel leaves alone; a position writes only 12. The animator gets
        // bare pointers into these buffers, so they must not be resized from here on.
        for (int i = 0; i < count; ++i)
            a->setTarget(i, i == 5 ? nullptr : values[static_cast<std::size_t>(i)].data(), nullptr);
        // Search hints, kept from one clock to the next. Channels with their own times need one
        // each; with shared times all use entry 0.
        std::vector<int> hints(static_cast<std::size_t>(count), 0);
        for (const unsigned clock : {0u, 130u, 400u, 520u, 999u, 1300u, 1700u})
        {
            a->computeAnimationValues(clock);
            // Clocks 1300 and 1700 lie past the end of the 1000 ms clip, so the time to compare at
            // is read back from the controller and not taken from the clock.
            const int time = a->getTimelineCtrl()->getCurrentTime();
            const collada::SAnimationData* data = a->getAnimationData(time);
            ASSERT_NE(data, nullptr);
            // Each channel alone through its track, as the general path reads it.
            collada::SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(shared ? 1 : 0)};
            // The cache is made anew for each clock and passed to all five channels in turn.
            // Channel 5 has no target and is checked on its own below.
            for (int i = 0; i < 5; ++i)
            {
                const CSceneNodeAnimator::SBinding& b = a->getBinding(i);
                const collada::SAnimationAccessor accessor{b.Animation, data, &cache, b.Track};
                unsigned char expected[16];
                std::memset(expected, 0xAB, sizeof expected);
                b.Track->getValue(accessor, time, expected, hints[shared ? 0 : static_cast<std::size_t>(i)],
                                  true);
                EXPECT_EQ(std::memcmp(expected, values[static_cast<std::size_t>(i)].data(), 16), 0)
                    << "channel " << i << " at " << clock << (shared ? " shared" : "");
            }
            EXPECT_EQ(values[5], std::vector<unsigned char>(16, 0xAB));
        }
    }
}

TEST_F(ColladaAnimator, AppliedChannelsOfEveryKeyStorageGiveTheirKeysAndInterpolations)
{
    // Keys at 0, 400 and 1000 ms. "N": position of 16-bit keys (offsets 1, 0, -3; scales 0.5, 2,
    // 1), scale of 8-bit keys (offsets 1; scales 0.25); "M": position X of float keys over the
    // default (1, 2, 3), rotation of float quaternions.
    auto library = [](bool shared)
    {
        VdaeAnimationLibrary l;
        l.defaultClip = {"", 0, 1000};
        l.sharedKeys = shared;
        const std::vector<std::int32_t> times = {0, 400, 1000};
        testsupport::VdaeAnimation position;
        position.id = "N-position";
        position.target = "N";
        position.type = 1;
        position.components = 3;
        position.storage = 1;
        position.offsets = {1, 0, -3};
        position.scales = {0.5f, 2, 1};
        position.msKeys(times).values(std::vector<std::int16_t>{0, 0, 0, 4, -2, 8, 10, 20, 30});
        testsupport::VdaeAnimation x;
        x.id = "M-x";
        x.target = "M";
        // Drives X alone; Y and Z come from the defaults, so "M" stays at 2 and 3 there. The
        // default X of 1 never shows, as the key at 0 ms already sets 0.
        x.type = 2;
        x.msKeys(times).values(std::vector<float>{0, 8, 2});
        x.defaults({1, 2, 3});
        testsupport::VdaeAnimation scale;
        scale.id = "N-scale";
        scale.target = "N";
        scale.type = 10;
        scale.components = 3;
        scale.storage = 0;
        scale.offsets = {1, 1, 1};
        scale.scales = {0.25f, 0.25f, 0.25f};
        // The second key with offset 1 and scale 0.25 gives 1 + 4 × 0.25 = 2, 1 + 8 × 0.25 = 3 and
        // 1 - 4 × 0.25 = 0, the scale expected at 400 ms.
        scale.msKeys(times).values(std::vector<std::int8_t>{0, 0, 0, 4, 8, -4, 4, 4, 4});
        testsupport::VdaeAnimation rotation;
        rotation.id = "M-rotation";
        rotation.target = "M";
        rotation.type = 5;
        rotation.components = 4;
        rotation.msKeys(times).values(std::vector<float>{0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0.6f, 0, 0, 0.8f});
        l.animations = {position, x, scale, rotation};
        return l;
    };
    using V = core::vector3d<float>;
    using Q = core::quaternion;
    // One row of expected results: position and scale belong to "N", while x is the whole position
    // of "M".
    struct At
    {
        int time;
        V position, x, scale;
        /// The rotation where it is a key's: -1 none.
        int rotationKey;
    };
    const Q rotations[] = {Q(0, 0, 0, 1), Q(0, 0.6f, 0, 0.8f)};
    // Worked by hand: 16-bit key (4, -2, 8) is (1 + 4 × 0.5, -2 × 2, -3 + 8) = (3, -4, 5); at 100 ms
    // the fraction is 0.25, at 700 ms 0.5, at 400 ms 1 (the search from key 0 does not pass key 1
    // at its own time). Step holds the key found: key 0 up to and at 400 ms, key 1 at 700 ms.
    const At linear[] = {
        {0, V(1, 0, -3), V(0, 2, 3), V(1, 1, 1), 0},
        {100, V(1.5f, -1, -1), V(2, 2, 3), V(1.25f, 1.5f, 0.75f), -1},
        {400, V(3, -4, 5), V(8, 2, 3), V(2, 3, 0), 1},
        {700, V(4.5f, 18, 16), V(5, 2, 3), V(2, 2.5f, 1), -1},
    };
    const At step[] = {
        {0, V(1, 0, -3), V(0, 2, 3), V(1, 1, 1), 0},
        {100, V(1, 0, -3), V(0, 2, 3), V(1, 1, 1), 0},
        {400, V(1, 0, -3), V(0, 2, 3), V(1, 1, 1), 0},
        {700, V(3, -4, 5), V(8, 2, 3), V(2, 3, 0), 1},
    };
    int file = 0;
    for (const bool shared : {false, true})
    {
        for (const bool stepped : {false, true})
        {
            const std::string what = std::string(shared ? "shared" : "own") + (stepped ? " step" : " linear");
            ASSERT_NE(build("storage" + std::to_string(file++) + ".vdae", library(shared)), nullptr);
            CSceneNodeAnimator* a = animator();
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->getTargetCount(), 4);
            a->setInterpolationMode(stepped ? ISceneNodeAnimator::EIM_STEP : ISceneNodeAnimator::EIM_LINEAR);
            scene::ISceneNode* n = m_scene->getSceneNodeFromUID("N");
            scene::ISceneNode* m = m_scene->getSceneNodeFromUID("M");
            ASSERT_TRUE(n && m);
            // Both tables need the same number of rows. Arrays of different lengths would turn
            // into pointers in the conditional, and the loop could not run over them.
            for (const At& at : stepped ? step : linear)
            {
                // Times rise from 0, so the first call fixes the start at 0 and clip time equals
                // the clock. The assertion below guards the rows against a shift.
                a->animateNode(nullptr, static_cast<unsigned>(at.time));
                ASSERT_EQ(a->getTimelineCtrl()->getCurrentTime(), at.time) << what;
                EXPECT_EQ(n->getPosition(), at.position) << what << " at " << at.time;
                EXPECT_EQ(m->getPosition(), at.x) << what << " at " << at.time;
                EXPECT_EQ(n->getScale(), at.scale) << what << " at " << at.time;
                // The rotation as the channel alone gives it through its track, and a key's where
                // the time holds one.
                core::quaternion alone;
                a->getAnimationValue(3, at.time, &alone);
                EXPECT_EQ(std::memcmp(&alone, &m->getRotation(), sizeof alone), 0)
                    << what << " at " << at.time;
                // Between keys no rotation is listed, so there only the comparison with the single
                // channel applies.
                if (at.rotationKey >= 0)
                {
                    EXPECT_EQ(m->getRotation(), rotations[at.rotationKey]) << what << " at " << at.time;
                }
            }
        }
    }
}

// Types are plain numbers here, given as target and source. Compatibility follows groups and not
// nearness of numbers: 87 accepts 91, but 86 does not accept 87. Equality is not enough either, as
// 92 and 0xFFFFFFFF are refused even against themselves.
TEST(ChannelCompatibility, GroupsAndTypesOutsideTheTable)
{
    using Table = collada::detail::IColladaSceneNodeAnimatorChannelType;
    struct Case
    {
        std::uint32_t target, source;
        bool compatible;
    };
    const Case cases[] = {{5, 6, true},
                          {9, 5, true},
                          {1, 4, true},
                          {3, 2, true},
                          {1, 5, false},
                          {10, 13, true},
                          {10, 1, false},
                          {87, 91, true},
                          {86, 87, false},
                          {14, 14, true},
                          {16, 20, false},
                          {21, 25, true},
                          {76, 80, true},
                          {75, 76, false},
                          {92, 92, false},
                          {5, 0xFFFFFFFFu, false},
                          {0xFFFFFFFFu, 0xFFFFFFFFu, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Table::isCompatible(c.target, c.source), c.compatible) << c.target << " " << c.source;
    // Compares the stored table with one built afresh, which also covers pairs not listed above.
    EXPECT_EQ(Table::CompatibilityTable, collada::detail::constructCompatibilityTable());
}

TEST_F(ColladaAnimator, PublishesItsAttributesInSeconds)
{
    VdaeAnimationLibrary library = moving();
    // With a start other than 0, the end and the length differ: 500 to 2500 ms gives 0.5, 2.5 and
    // a length of 2.0 seconds.
    library.defaultClip = {"", 500, 2500};
    ASSERT_NE(build("attributes.vdae", library), nullptr);
    io::CAttributes attributes;
    animator()->serializeAttributes(&attributes);
    ASSERT_EQ(attributes.getAttributeCount(), 7u);
    EXPECT_STREQ(attributes.getAttributeName(0), "BlendOutWeight");
    EXPECT_EQ(attributes.getFloat("BlendOutWeight"), 1.0f);
    EXPECT_EQ(attributes.getFloat("Start"), 0.5f);
    EXPECT_EQ(attributes.getFloat("End"), 2.5f);
    EXPECT_EQ(attributes.getFloat("Length"), 2.0f);
    EXPECT_EQ(attributes.getString("Interpolation Type"), "Default");
    EXPECT_EQ(attributes.getString("Binded to"), m_scene->getUID());
    EXPECT_NE(attributes.getString("Source").find("attributes.vdae"), std::string::npos);
}

/// Collects event names.
struct Names
{
    std::vector<std::string> names;
    // Static, so it fits a plain callback; the collector comes in through the user data pointer.
    // Storing into std::string copies the name, which therefore outlives the event.
    static void onEvent(const collada::STriggeredEvent& e, void* data)
    {
        static_cast<Names*>(data)->names.push_back(e.Name);
    }
};

TEST_F(ColladaAnimator, ReportsEventsAndPlaysClipZero)
{
    VdaeAnimationLibrary library = moving();
    library.clips = {{"second half", 500, 1000}};
    library.hasEvents = true;
    library.events.keys = {{100, {"early"}}, {700, {"late"}}};
    ASSERT_NE(build("events.vdae", library), nullptr);
    CSceneNodeAnimator* a = animator();
    ASSERT_NE(a, nullptr);
    auto* events = dynamic_cast<collada::CEventsManager*>(a->getEventsManager());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->m_callback, &collada::FxEchoNotHandledEvents);
    Names names;
    events->m_callback = &Names::onEvent;
    events->m_userData = &names;
    // The clock of 10000 becomes the start of the clip, which is 500 ms, halfway to (10, 20, 30).
    // By 10300 the clip is at 800 ms and has passed "late" at 700; "early" at 100 lies before the
    // clip and is not reported.
    a->animateNode(nullptr, 10000);
    EXPECT_EQ(m_scene->getSceneNodeFromUID("N")->getPosition(), core::vector3d<float>(5, 10, 15));
    a->animateNode(nullptr, 10300);
    EXPECT_EQ(names.names, (std::vector<std::string>{"late"}));
}

TEST_F(ColladaAnimator, UnreadableKeyDataSkipsTheBindingsButKeepsTime)
{
    ASSERT_NE(build("gone.vdae", moving()), nullptr);
    // Deleting the file after loading has an effect because the keys are read from it when the
    // animator plays, not when the scene is built.
    ASSERT_EQ(std::remove((m_root + "/gone.vdae").c_str()), 0);
    CSceneNodeAnimator* a = animator();
    test::LogCapture log;
    a->animateNode(nullptr, 0);
    a->animateNode(nullptr, 400);
    EXPECT_EQ(a->getTimelineCtrl()->getCurrentTime(), 400);
    // With readable keys "N" would stand at (4, 8, 12) after 400 of 1000 ms.
    EXPECT_EQ(m_scene->getSceneNodeFromUID("N")->getPosition(), core::vector3d<float>(0, 0, 0));
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(ColladaAnimator, WithoutControllerAndLengthTheStartHolds)
{
    VdaeAnimationLibrary library = moving();
    // A clip of length zero leaves nothing to play, and with the controller taken away below, the
    // large clock value has no effect: the pose of 0 ms is shown.
    library.defaultClip = {"", 0, 0};
    ASSERT_NE(build("still.vdae", library), nullptr);
    CSceneNodeAnimator* a = animator();
    a->setTimelineCtrl(nullptr);
    a->animateNode(nullptr, 12345);
    EXPECT_EQ(m_scene->getSceneNodeFromUID("N")->getPosition(), core::vector3d<float>(0, 0, 0));
}

TEST_F(ColladaAnimator, FilesWithNothingToAnimateGetNoAnimator)
{
    writeFile("plain.vdae", {node("N")}, VdaeAnimationLibrary());
    EXPECT_EQ(CColladaDatabase::constructAnimator("plain.vdae", nullptr), nullptr);
    writeFile("anim.vdae", {node("N")}, moving());
    CSceneNodeAnimator* a = CColladaDatabase::constructAnimator("anim.vdae", nullptr);
    ASSERT_NE(a, nullptr);
    // The library also targets "M", which this scene lacks. The count is of channels and not of
    // nodes found, so it is still 2.
    EXPECT_EQ(a->getTargetCount(), 2);
    a->drop();
    // With false as the third argument, the same file that gave an animator above loads with none.
    // The scene is kept out of m_scene and so must be dropped here.
    CRootSceneNode* without =
        CColladaDatabase::constructScene(m_device->getVideoDriver(), "anim.vdae", false, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(without->getAnimators().empty());
    without->drop();
}

} // namespace
} // namespace vitrel
