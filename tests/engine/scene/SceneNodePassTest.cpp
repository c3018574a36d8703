/*
 * Checks the two walks over a node tree, onAnimate and onUpdateTime: the order of visits, the
 * nodes they skip, and what happens when an animator changes the tree or its own list in mid-walk.
 * The fixture gives each node an animator of the same name, and these all write to one Log, so
 * comparing that log shows order and coverage at once. Adding an animator logs a bind, so tests
 * that add a logging one clear the log before the pass they examine.
 */
#include "SceneTestNodes.h"

#include <gtest/gtest.h>

using namespace scenetest;
using namespace vitrel::scene;

namespace
{

/// root → a → a1, root → b; one logging animator on every node.
struct PassFixture : public ::testing::Test
{
    PassFixture()
    {
        root = Make("root", nullptr);
        a = Make("a", root);
        a1 = Make("a1", a);
        b = Make("b", root);
        // Discards the bind entries that Make caused, so tests start with an empty log.
        log.clear();
    }
    ~PassFixture() override { root->drop(); }

    // Passes ownership on to the tree. The animator ends up held by its node, and a node with a
    // parent is held by that parent alone, so the returned pointer is good only while the node
    // stays in the tree. With a null parent the caller owns the reference.
    TestNode* Make(const char* name, TestNode* parent)
    {
        auto* node = new TestNode(name, &log);
        auto* animator = new TestAnimator(name, &log);
        node->addAnimator(animator);
        animator->drop();
        if (parent != nullptr)
        {
            parent->addChild(node);
            node->drop();
        }
        return node;
    }

    // Nodes and animators write here as they are destroyed. The destructor body drops root before
    // the members go, so the log outlives them.
    Log log;
    TestNode* root;
    TestNode* a;
    TestNode* a1;
    TestNode* b;
};

} // namespace

TEST_F(PassFixture, PassesVisitAnimatorsThenChildrenInOrder)
{
    root->onAnimate(40);
    EXPECT_EQ(log, (Log{"root: animate 40", "a: animate 40", "a1: animate 40", "b: animate 40"}));
    log.clear();
    root->onUpdateTime(41);
    EXPECT_EQ(log, (Log{"root: time 41", "a: time 41", "a1: time 41", "b: time 41"}));
}

TEST_F(PassFixture, InvisibleSubtreeIsSkippedEntirely)
{
    // a1 is still visible itself, but the walk turns back at a and never reaches it.
    a->setVisible(false);
    root->onAnimate(1);
    root->onUpdateTime(2);
    EXPECT_EQ(log, (Log{"root: animate 1", "b: animate 1", "root: time 2", "b: time 2"}));

    // Not animated: skipped even while visible.
    a->setVisible(true);
    a->setFlags(a->flags() & ~ESNF_ANIMATED);
    log.clear();
    root->onAnimate(3);
    root->onUpdateTime(4);
    EXPECT_EQ(log, (Log{"root: animate 3", "b: animate 3", "root: time 4", "b: time 4"}));

    // Animated while invisible once the node no longer asks to be animated only when visible;
    // the time update still needs visibility.
    a->setFlags((a->flags() | ESNF_ANIMATED) & ~ESNF_ANIMATE_ONLY_VISIBLE);
    a->setVisible(false);
    log.clear();
    root->onAnimate(5);
    root->onUpdateTime(6);
    EXPECT_EQ(log, (Log{"root: animate 5", "a: animate 5", "a1: animate 5", "b: animate 5", "root: time 6",
                        "b: time 6"}));
}

TEST_F(PassFixture, MovedNodeMakesItsWholeSubtreeFollowInTheSamePass)
{
    // This first pass uses up the change marks left from building the tree, so later movement
    // comes from the mover alone.
    root->onAnimate(0);
    EXPECT_EQ(a1->flags() & ESNF_ABSOLUTE_CHANGED, 0u) << "cleared at the end of each node's pass";
    auto* mover = new TestAnimator("mover");
    mover->m_step = vector3df(1, 0, 0);
    root->addAnimator(mover);
    mover->drop();
    root->onAnimate(16);
    // Neither a nor a1 changed themselves, yet both carry the root's move.
    EXPECT_EQ(root->getAbsolutePosition(), vector3df(1, 0, 0));
    EXPECT_EQ(a->getAbsolutePosition(), vector3df(1, 0, 0));
    EXPECT_EQ(a1->getAbsolutePosition(), vector3df(1, 0, 0));
    EXPECT_EQ(b->getAbsolutePosition(), vector3df(1, 0, 0));
    EXPECT_EQ(a1->flags() & ESNF_ABSOLUTE_CHANGED, 0u);
    root->onAnimate(32);
    EXPECT_EQ(a1->getAbsolutePosition(), vector3df(2, 0, 0));
}

TEST_F(PassFixture, AnimatorMayRemoveItselfDuringThePass)
{
    auto* once = new TestAnimator("once", &log);
    once->m_removeSelf = true;
    a->addAnimator(once);
    once->drop();
    auto* after = new TestAnimator("after", &log);
    // after stands right behind the entry that removes itself. A walk that stepped on by index
    // over the shortened list would skip it.
    a->addAnimator(after);
    after->drop();
    log.clear();
    root->onAnimate(7);
    EXPECT_EQ(log, (Log{"root: animate 7", "a: animate 7", "once: animate 7", "once: unbind a",
                        "once: delete", "after: animate 7", "a1: animate 7", "b: animate 7"}));
    EXPECT_EQ(a->getAnimators().size(), 2u);
}

// Changes made from inside the pass: each finishes cleanly (the AddressSanitizer build checks that
// nothing freed is touched) and the rest of the tree is still animated.
TEST_F(PassFixture, AnimatorMayEmptyItsNodesAnimatorsWhileAnotherFollows)
{
    auto* clearing = new TestAnimator("clearing", &log);
    clearing->m_action = [](ISceneNode* node) { node->removeAnimators(); };
    // Takes away the fixture's own animator, so that clearing runs first and follower is freed
    // before its turn. The log must then show no animate entry for follower.
    a->removeAnimators();
    a->addAnimator(clearing);
    clearing->drop();
    auto* follower = new TestAnimator("follower", &log);
    a->addAnimator(follower);
    follower->drop();
    log.clear();
    root->onAnimate(5);
    EXPECT_EQ(log, (Log{"root: animate 5", "clearing: animate 5", "clearing: unbind a", "clearing: delete",
                        "follower: unbind a", "follower: delete", "a1: animate 5", "b: animate 5"}));
    EXPECT_TRUE(a->getAnimators().empty());
}

TEST_F(PassFixture, AnimatorMayRemoveItsNodeHeldOnlyByTheParent)
{
    auto* leaving = new TestAnimator("leaving", &log);
    leaving->m_action = [](ISceneNode* node) { node->remove(); };
    a->addAnimator(leaving);
    leaving->drop();
    log.clear();
    root->onAnimate(6);
    // The node finishes its pass (its children included) before it goes; the next sibling follows.
    EXPECT_EQ(log, (Log{"root: animate 6", "a: animate 6", "leaving: animate 6", "a1: animate 6",
                        "a: unbind a", "a: delete", "leaving: unbind a", "leaving: delete", "delete a",
                        "a1: unbind a1", "a1: delete", "delete a1", "b: animate 6"}));
    // The fixture's a and a1 point to deleted nodes from here on, so only root and b may still be
    // used.
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(&root->getChildren().front(), b);
}

TEST_F(PassFixture, AnimatorMayRemoveItsNodesNextSibling)
{
    auto* pruning = new TestAnimator("pruning", &log);
    TestNode* sibling = b;
    pruning->m_action = [sibling](ISceneNode*) { sibling->remove(); };
    a->addAnimator(pruning);
    pruning->drop();
    // c shows that the walk goes on past the removed node. A pointer to the next sibling saved
    // before a's pass would lead to the freed b.
    auto* c = Make("c", root);
    log.clear();
    root->onAnimate(8);
    EXPECT_EQ(log, (Log{"root: animate 8", "a: animate 8", "pruning: animate 8", "a1: animate 8",
                        "b: unbind b", "b: delete", "delete b", "c: animate 8"}));
    ASSERT_EQ(root->getChildren().size(), 2u);
    EXPECT_EQ(&root->getChildren().back(), c);
    // The node was deleted during the pass, so the fixture's pointer is cleared to keep it from
    // being used again.
    b = nullptr;
}
