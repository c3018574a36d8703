/*
 * Checks what the animator base class does by itself and how it hands clip requests to an attached
 * timeline controller. A minimal animator supplies the functions a subclass must implement, so the
 * rest of its behaviour is the base's. A test controller with two clips logs the clips it is told
 * to set and its own deletion, which makes both the forwarding and the reference counting visible.
 * An animator holds a reference on its controller until another one, or null, is set or the
 * animator itself is deleted.
 */
#include "SceneTestNodes.h"

#include "engine/core/SEvent.h"

#include <gtest/gtest.h>

#include <strings.h>

using namespace scenetest;
using namespace vitrel::scene;

namespace
{

/// An animator that implements only what every animator must.
class BareAnimator : public ISceneNodeAnimator
{
public:
    void animateNode(ISceneNode*, unsigned int) override {}
    // The clone is a fresh object that takes nothing over, and its creation reference belongs to
    // the caller.
    ISceneNodeAnimator* createClone() override { return new BareAnimator(); }
};

/// A controller with the clips "Idle" and "Run"; logs what it is asked.
class TestController : public ITimelineController
{
public:
    explicit TestController(Log* log) : m_log(log) {}
    // The entry marks the moment the last reference goes, which the reference test relies on.
    ~TestController() override { m_log->push_back("controller deleted"); }

    int getClipIndex(const char* name) const override
    {
        static const char* const Clips[] = {"Idle", "Run"};
        for (int i = 0; i < 2; ++i)
        {
            // The comparison ignores case, so "RUN" finds "Run" at index 1. A name that is in
            // neither slot gives −1.
            if (strcasecmp(Clips[i], name) == 0)
                return i;
        }
        return -1;
    }
    void setClip(int index) override { m_log->push_back("clip " + std::to_string(index)); }
    int setClip(const char* name) override
    {
        const int index = getClipIndex(name);
        // A known name goes on to the overload by index, so it leaves the same log entry as that
        // index would. An unknown one logs nothing and returns −1.
        if (index >= 0)
            setClip(index);
        return index;
    }
    int getClipCount() const override { return 2; }
    int getClipStart(int) const override { return 0; }
    int getClipEnd(int) const override { return 0; }
    int getClipLength(int) const override { return 0; }
    int getCurrentClipStart() const override { return 0; }
    int getCurrentClipEnd() const override { return 0; }
    int getCurrentClipLength() const override { return 0; }
    int getCurrentClipIndex() const override { return 0; }
    const char* getClipName(int) const override { return ""; }
    void setLoop(bool) override {}
    void setRange(int, int, bool) override {}

    // Borrowed, and written to in the destructor, so the log must outlive the controller.
    Log* m_log;
};

} // namespace

TEST(SceneNodeAnimatorTest, BaseAnswersForAnAnimatorOfNoKind)
{
    auto* animator = new BareAnimator();
    EXPECT_EQ(animator->getReferenceCount(), 1);
    EXPECT_EQ(animator->getType(), ESNAT_UNKNOWN);
    EXPECT_EQ(static_cast<int>(animator->getType()), 10);
    EXPECT_EQ(animator->getLength(), 0);
    EXPECT_FALSE(animator->isEventReceiverEnabled());
    vitrel::SEvent event{};
    EXPECT_FALSE(animator->onEvent(event));
    EXPECT_EQ(animator->getTimelineCtrl(), nullptr);

    // Without a controller the clip operations do nothing and find nothing.
    animator->setAnimationClip(1);
    animator->setAnimationClip("Run");
    EXPECT_EQ(animator->getAnimationClipIndex("Run"), -1);

    TestNode node("node");
    node.addAnimator(animator);
    // A time update must pass through an animator that does not handle it.
    node.onUpdateTime(5);
    node.removeAnimator(animator);
    // Adding took a reference and removing gave it back, so the creation reference is left for the
    // drop below.
    EXPECT_EQ(animator->getReferenceCount(), 1);
    animator->drop();
}

TEST(SceneNodeAnimatorTest, ClipOperationsGoToTheTimelineController)
{
    Log log;
    auto* controller = new TestController(&log);
    auto* animator = new BareAnimator();
    animator->setTimelineCtrl(controller);
    EXPECT_EQ(animator->getTimelineCtrl(), controller);
    // The const overload must give the same controller as the other one.
    EXPECT_EQ(static_cast<const BareAnimator*>(animator)->getTimelineCtrl(), controller);

    EXPECT_EQ(animator->getAnimationClipIndex("RUN"), 1);
    EXPECT_EQ(animator->getAnimationClipIndex("Walk"), -1);
    animator->setAnimationClip(0);
    animator->setAnimationClip("run");
    animator->setAnimationClip("Walk"); // unknown to the controller: nothing
    // Index 0 arrives as it is and "run" as 1; "Walk" resolves to −1 and leaves no entry.
    EXPECT_EQ(log, (Log{"clip 0", "clip 1"}));
    animator->drop();
    controller->drop();
}

TEST(SceneNodeAnimatorTest, ControllerReferencesFollowTheAnimator)
{
    Log log;
    auto* controller = new TestController(&log);
    auto* animator = new BareAnimator();
    animator->setTimelineCtrl(controller);
    EXPECT_EQ(controller->getReferenceCount(), 2);
    animator->setTimelineCtrl(controller); // the same one again
    // Setting the current controller again neither adds a reference nor loses one.
    EXPECT_EQ(controller->getReferenceCount(), 2);

    auto* other = new TestController(&log);
    animator->setTimelineCtrl(other);
    // The replaced controller is released at once.
    EXPECT_EQ(controller->getReferenceCount(), 1);
    EXPECT_EQ(other->getReferenceCount(), 2);
    animator->setTimelineCtrl(nullptr);
    EXPECT_EQ(other->getReferenceCount(), 1);
    EXPECT_EQ(animator->getTimelineCtrl(), nullptr);

    animator->setTimelineCtrl(controller);
    controller->drop();
    other->drop();
    // The one entry is from `other`, whose last reference just went. The first controller lives on
    // because the animator holds it.
    EXPECT_EQ(log, (Log{"controller deleted"}));
    animator->drop(); // releases the last reference on the controller
    EXPECT_EQ(log, (Log{"controller deleted", "controller deleted"}));
}
