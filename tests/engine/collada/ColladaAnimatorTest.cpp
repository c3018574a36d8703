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

class ColladaAnimator : public test::AnimationPlaybackFixture
{
protected:
    void TearDown() override
    {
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
        library.animations = {test::positionKeys("N", {0, 1000}, {0, 0, 0, 10, 20, 30}),
                              test::positionKeys("M", {0, 1000}, {0, 0, 0, 1, 1, 1})};
        return library;
    }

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
        manager->update(0.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(0, 0, 0));
        manager->update(250.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(c.at250[0], c.at250[1], c.at250[2])) << c.mode;
        manager->update(500.0f, false);
        EXPECT_EQ(n->getPosition(), core::vector3d<float>(c.at750[0], c.at750[1], c.at750[2])) << c.mode;
        // The child follows its own channel.
        if (c.mode != ISceneNodeAnimator::EIM_STEP)
        {
            EXPECT_EQ(m_scene->getSceneNodeFromUID("M")->getPosition(),
                      core::vector3d<float>(0.75f, 0.75f, 0.75f));
        }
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
    a->onBind(n);
    EXPECT_EQ(a->getBinding(0).Target, n);
    EXPECT_EQ(a->getBinding(1).Target, m);

    // By bind id: only the first target of that id.
    a->setTarget("M", n);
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
    a->removeAnimationTrack(first);
    EXPECT_EQ(a->getTargetCount(), 1);
}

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
        for (int i = 0; i < count; ++i)
            a->setTarget(i, i == 5 ? nullptr : values[static_cast<std::size_t>(i)].data(), nullptr);
        std::vector<int> hints(static_cast<std::size_t>(count), 0);
        for (const unsigned clock : {0u, 130u, 400u, 520u, 999u, 1300u, 1700u})
        {
            a->computeAnimationValues(clock);
            const int time = a->getTimelineCtrl()->getCurrentTime();
            const collada::SAnimationData* data = a->getAnimationData(time);
            ASSERT_NE(data, nullptr);
            // Each channel alone through its track, as the general path reads it.
            collada::SKeyFrameCache cache{0.0f, -1, 0, 0, static_cast<std::uint8_t>(shared ? 1 : 0)};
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
    EXPECT_EQ(Table::CompatibilityTable, collada::detail::constructCompatibilityTable());
}

TEST_F(ColladaAnimator, PublishesItsAttributesInSeconds)
{
    VdaeAnimationLibrary library = moving();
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
    a->animateNode(nullptr, 10000);
    EXPECT_EQ(m_scene->getSceneNodeFromUID("N")->getPosition(), core::vector3d<float>(5, 10, 15));
    a->animateNode(nullptr, 10300);
    EXPECT_EQ(names.names, (std::vector<std::string>{"late"}));
}

TEST_F(ColladaAnimator, UnreadableKeyDataSkipsTheBindingsButKeepsTime)
{
    ASSERT_NE(build("gone.vdae", moving()), nullptr);
    ASSERT_EQ(std::remove((m_root + "/gone.vdae").c_str()), 0);
    CSceneNodeAnimator* a = animator();
    test::LogCapture log;
    a->animateNode(nullptr, 0);
    a->animateNode(nullptr, 400);
    EXPECT_EQ(a->getTimelineCtrl()->getCurrentTime(), 400);
    EXPECT_EQ(m_scene->getSceneNodeFromUID("N")->getPosition(), core::vector3d<float>(0, 0, 0));
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(ColladaAnimator, WithoutControllerAndLengthTheStartHolds)
{
    VdaeAnimationLibrary library = moving();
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
    EXPECT_EQ(a->getTargetCount(), 2);
    a->drop();
    CRootSceneNode* without =
        CColladaDatabase::constructScene(m_device->getVideoDriver(), "anim.vdae", false, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(without->getAnimators().empty());
    without->drop();
}

} // namespace
} // namespace vitrel
