/*
 * Checks how scene nodes own and link their children, animators and triangle selector, mostly by
 * comparing reference counts and an ordered log of deletions, bindings and manager changes. An
 * object made with new starts with one reference that belongs to the test; adding it to a node
 * takes another, and once the test drops its own, dropping the root frees the tree. A Log keeps
 * growing until it is cleared, so each comparison covers the events since the last clear.
 * WarningCounter swaps the process-wide logger for its lifetime, and RecordingManager writes to a
 * global list that its test has to clear between steps.
 */
#include "SceneTestNodes.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"

#include "engine/os/Printer.h"
#include "engine/os/ILogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scenetest;
using namespace vitrel::scene;

namespace
{

// Keeps the list order, so comparing the result checks the order of the children as well as who
// they are.
std::vector<std::string> ChildNames(const ISceneNode& node)
{
    std::vector<std::string> names;
    for (const ISceneNode& child : node.getChildren())
        names.push_back(child.getName());
    return names;
}

/// Counts warnings while it is installed.
class WarningCounter : public vitrel::ILogger
{
public:
    // The old logger is read in the initialiser list, before the body overwrites the global
    // pointer. The other way round, m_previous would point at this object and the destructor would
    // reinstall it as it dies.
    WarningCounter() : m_previous(vitrel::os::Printer::Logger) { vitrel::os::Printer::Logger = this; }
    // Counters that overlap must end in reverse order of creation, or one would put back a logger
    // that no longer exists. Scoped locals give that order by themselves.
    ~WarningCounter() override { vitrel::os::Printer::Logger = m_previous; }
    vitrel::ELOG_LEVEL getLogLevel() const override { return vitrel::ELL_DEBUG; }
    void setLogLevel(vitrel::ELOG_LEVEL) override {}
    void log(const char* text, vitrel::ELOG_LEVEL level) override { count(level); }
    void log(const char* text, const char* hint, vitrel::ELOG_LEVEL level) override { count(level); }
    void log(const wchar_t*, const wchar_t*, vitrel::ELOG_LEVEL level) override { count(level); }
    void log(const wchar_t*, vitrel::ELOG_LEVEL level) override { count(level); }
    void vlogf(vitrel::ELOG_LEVEL level, const char*, va_list) override { count(level); }
    // Every log overload ends here, so a warning counts whichever form the caller uses. The
    // comparison adds 1 for a warning and 0 for any other level.
    void count(vitrel::ELOG_LEVEL level) { m_warnings += level == vitrel::ELL_WARNING; }

    int m_warnings = 0;

private:
    vitrel::ILogger* m_previous;
};

} // namespace

TEST(SceneNodeHierarchyTest, AddingNullOrItselfChangesNothing)
{
    TestNode node("n");
    node.addChild(nullptr);
    node.addChild(&node);
    EXPECT_EQ(node.getChildCount(), 0u);
    EXPECT_TRUE(node.getChildren().empty());
    EXPECT_EQ(node.getParent(), nullptr);
    // A self-add that took a list reference would leave 2 here, and the node could never reach
    // zero by its owner's drop alone.
    EXPECT_EQ(node.getReferenceCount(), 1);
}

TEST(SceneNodeHierarchyTest, ReAddingAChildMovesItToTheEnd)
{
    auto* parent = new TestNode("parent");
    auto* a = new TestNode("a");
    auto* b = new TestNode("b");
    parent->addChild(a);
    parent->addChild(b);
    // One reference comes from new and one from the parent's list.
    EXPECT_EQ(a->getReferenceCount(), 2);
    // a is first in the list at this point. It is taken out and appended again, so a, b becomes b,
    // a and the size stays 2.
    parent->addChild(a);
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(parent->getChildCount(), 2u);
    EXPECT_EQ(a->getReferenceCount(), 2) << "still one reference for the list";
    EXPECT_EQ(a->getParent(), parent);
    // These drops leave the list holding the last reference to each child, so dropping the parent
    // frees all three nodes.
    a->drop();
    b->drop();
    parent->drop();
}

TEST(SceneNodeHierarchyTest, MovingBetweenParentsKeepsTheCountsBalanced)
{
    Log log;
    auto* first = new TestNode("first", &log);
    auto* second = new TestNode("second", &log);
    auto* child = new TestNode("child", &log);
    first->addChild(child);
    // From here the child lives on the list's reference alone. The move to second must not let the
    // count touch zero on the way, as it would if first let go before a new reference was taken.
    child->drop();
    second->addChild(child);
    EXPECT_EQ(first->getChildCount(), 0u);
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_EQ(second->getChildCount(), 1u);
    EXPECT_EQ(child->getParent(), second);
    EXPECT_EQ(child->getReferenceCount(), 1);

    // A node that is not its child is refused by the other parent.
    EXPECT_FALSE(first->removeChild(child));
    EXPECT_FALSE(first->removeChild(nullptr));
    EXPECT_EQ(child->getParent(), second);

    // first has no children left, so its deletion logs a single entry. A leftover link to the
    // child would release it here as well.
    first->drop();
    EXPECT_EQ(log, (Log{"delete first"}));
    // Keeps the child alive through removeChild, so that its parent pointer and count can still be
    // read. The count goes from 1 to 2, and back to 1 when the list lets go.
    child->grab();
    EXPECT_TRUE(second->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(second->getChildCount(), 0u);
    EXPECT_EQ(child->getReferenceCount(), 1);
    child->drop();
    second->drop();
    EXPECT_EQ(log, (Log{"delete first", "delete child", "delete second"}));
}

TEST(SceneNodeHierarchyTest, RemoveAllAndRemoveReleaseTheListsReferences)
{
    Log log;
    auto* parent = new TestNode("parent", &log);
    for (const char* name : {"a", "b", "c"})
    {
        auto* child = new TestNode(name, &log);
        parent->addChild(child);
        child->drop();
    }
    // The list holds the only reference to b, so remove() deletes it at once and the pointer from
    // the lookup must not be used again.
    parent->getSceneNodeFromName("b")->remove();
    EXPECT_EQ(log, (Log{"delete b"}));
    EXPECT_EQ(parent->getChildCount(), 2u);
    parent->removeAll();
    // removeAll releases the remaining children from front to back, so a goes before c.
    EXPECT_EQ(log, (Log{"delete b", "delete a", "delete c"}));
    EXPECT_EQ(parent->getChildCount(), 0u);
    parent->remove(); // no parent: nothing
    parent->drop();
}

TEST(SceneNodeHierarchyTest, DestructionLeavesChildrenHeldElsewhereWithoutAParent)
{
    Log log;
    auto* parent = new TestNode("parent", &log);
    auto* kept = new TestNode("kept", &log);
    auto* dropped = new TestNode("dropped", &log);
    parent->addChild(kept);
    parent->addChild(dropped);
    // dropped now has one reference, the list's, while kept has two. The parent's destructor
    // releases one from each, so just one of them dies with it.
    dropped->drop();
    parent->drop();
    // The parent's own entry comes before its child's: children are released when the parent's
    // destruction is already under way.
    EXPECT_EQ(log, (Log{"delete parent", "delete dropped"}));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1);

    // Its list hook was cleared: it can join another tree.
    auto* other = new TestNode("other", &log);
    other->addChild(kept);
    kept->drop();
    EXPECT_EQ(ChildNames(*other), (std::vector<std::string>{"kept"}));
    other->drop();
}

TEST(SceneNodeHierarchyTest, AnAncestorIsRefusedAsAChild)
{
    // Installed before the tree is built, so the exact count of 2 further down also shows that the
    // permitted addChild calls raise no warning.
    WarningCounter warnings;
    auto* root = new TestNode("root");
    auto* middle = new TestNode("middle");
    auto* leaf = new TestNode("leaf");
    root->addChild(middle);
    middle->addChild(leaf);
    middle->drop();
    leaf->drop();

    // One try with a distant ancestor and one with the direct parent. Each refusal logs one
    // warning and leaves both the child list and the existing parent links as they were.
    leaf->addChild(root);
    leaf->addChild(middle);
    EXPECT_EQ(warnings.m_warnings, 2);
    EXPECT_EQ(leaf->getChildCount(), 0u);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(middle->getParent(), root);
    EXPECT_EQ(root->getReferenceCount(), 1);
    root->onAnimate(0); // would not end with a cycle
    root->drop();
}

TEST(SceneNodeHierarchyTest, DeletionUnbindsBindedAnimatorsFirst)
{
    Log log;
    auto* node = new TestNode("node", &log);
    auto* a = new TestAnimator("a", &log);
    auto* b = new TestAnimator("b", &log);
    auto* target = new TestAnimator("target", &log);
    node->addAnimator(a);
    node->addAnimator(b);
    // Binded animators sit in a list of their own. Adding one takes a reference but makes no bind
    // call, yet its release does make an unbind call.
    node->addBindedAnimator(target);
    a->drop();
    b->drop();
    target->drop();
    EXPECT_EQ(log, (Log{"a: bind node", "b: bind node"})) << "binded animators are not bound";

    log.clear();
    node->drop();
    // The binded list goes first, then the animators in list order, and the node's own entry is
    // last. Children differ: they are released after their parent's entry.
    EXPECT_EQ(log, (Log{"target: unbind node", "target: delete", "a: unbind node", "a: delete",
                        "b: unbind node", "b: delete", "delete node"}));
}

TEST(SceneNodeHierarchyTest, AnimatorListsKeepOrderAndReferences)
{
    Log log;
    auto* node = new TestNode("node", &log);
    auto* a = new TestAnimator("a", &log);
    auto* b = new TestAnimator("b", &log);
    node->addAnimator(nullptr);
    node->addAnimator(a);
    node->addAnimator(b);
    node->addAnimator(a); // duplicates are allowed
    EXPECT_EQ(node->getAnimators().size(), 3u);
    // a is listed twice and each entry holds a reference, which with the test's own makes 3.
    EXPECT_EQ(a->getReferenceCount(), 3);

    log.clear();
    node->removeAnimator(a); // the first entry only
    EXPECT_EQ(log, (Log{"a: unbind node"}));
    // The list was a, b, a. Taking out the first match leaves b, a, where removing the last one
    // would have left a, b.
    EXPECT_EQ(std::vector<ISceneNodeAnimator*>(node->getAnimators().begin(), node->getAnimators().end()),
              (std::vector<ISceneNodeAnimator*>{b, a}));
    EXPECT_EQ(a->getReferenceCount(), 2);
    // This one lives on the stack with a single reference. Dropping it for a list entry that never
    // existed would bring the count to zero and delete a stack object.
    TestAnimator stranger("stranger", &log);
    node->removeAnimator(&stranger); // not in the list: nothing
    EXPECT_EQ(log, (Log{"a: unbind node"}));

    node->addBindedAnimator(nullptr);
    node->addBindedAnimator(b);
    node->addBindedAnimator(b);
    EXPECT_EQ(node->getBindedAnimators().size(), 1u);
    // Unlike the animator list, the binded list takes an animator once, so the second add changes
    // nothing. The 3 references are the test's, the animator list's and the binded list's.
    EXPECT_EQ(b->getReferenceCount(), 3);
    log.clear();
    node->removeBindedAnimator(b);
    EXPECT_EQ(log, (Log{"b: unbind node"}));
    EXPECT_EQ(b->getReferenceCount(), 2);

    log.clear();
    node->removeAnimators();
    EXPECT_EQ(log, (Log{"b: unbind node", "a: unbind node"}));
    EXPECT_TRUE(node->getAnimators().empty());
    EXPECT_EQ(a->getReferenceCount(), 1);
    a->drop();
    b->drop();
    node->drop();
}

TEST(SceneNodeHierarchyTest, SelectorIsSharedByReference)
{
    auto* selector = new TestSelector();
    {
        // The inner scope ends the node's life before the count is read again below.
        TestNode node("n");
        node.setTriangleSelector(selector);
        EXPECT_EQ(selector->getReferenceCount(), 2);
        // Setting the current selector must neither leak a reference nor release the one already
        // held.
        node.setTriangleSelector(selector); // the same one again: unchanged
        EXPECT_EQ(selector->getReferenceCount(), 2);
        EXPECT_EQ(node.getTriangleSelector(), selector);
    }
    EXPECT_EQ(selector->getReferenceCount(), 1) << "released by the node's destructor";

    TestNode node("n");
    node.setTriangleSelector(selector);
    auto* other = new TestSelector();
    node.setTriangleSelector(other);
    EXPECT_EQ(selector->getReferenceCount(), 1);
    // Clearing the selector releases it too: other goes from 2 back to 1. The node then holds
    // neither selector, so both can be dropped while it is still alive.
    node.setTriangleSelector(nullptr);
    EXPECT_EQ(other->getReferenceCount(), 1);
    other->drop();
    selector->drop();
}

namespace
{

// Notifications in the order they arrive, from all recording managers together. The pointers are
// for comparison only, as they stay in the list after a manager has been destroyed.
std::vector<CSceneManager*> g_notified;

/// A manager without a driver that records each hierarchy notification it gets.
class RecordingManager : public CSceneManager
{
public:
    RecordingManager() : CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr) {}
    // Records the call and does not forward it to the base class.
    void notifyHierarchyChanged() override { g_notified.push_back(this); }
};

} // namespace

TEST(SceneNodeHierarchyTest, SubtreeTakesTheParentsSceneManager)
{
    auto* managerA = new RecordingManager();
    auto* managerB = new RecordingManager();
    // The list is global, so a repeated run in the same process would otherwise start with the
    // entries of the run before.
    g_notified.clear();

    Log log;
    auto* root = new TestNode("root", &log);
    root->setSceneManager(managerA);
    EXPECT_EQ(log, (Log{"manager root"}));

    auto* branch = new TestNode("branch", &log);
    for (const char* name : {"leaf1", "leaf2"})
    {
        auto* leaf = new TestNode(name, &log);
        branch->addChild(leaf);
        leaf->drop();
    }
    auto* deep = new TestNode("deep", &log);
    // Gives the branch a third level: leaf1 holds deep, and leaf2 has no children.
    branch->getSceneNodeFromName("leaf1")->addChild(deep);
    deep->drop();
    EXPECT_TRUE(g_notified.empty()) << "nodes without a manager notify nobody";

    log.clear();
    // The manager is handed down with children before their parent, so deep comes before leaf1 and
    // branch is last. The whole move gives one notification, not one for each of the four nodes.
    root->addChild(branch);
    branch->drop();
    EXPECT_EQ(log, (Log{"manager deep", "manager leaf1", "manager leaf2", "manager branch"}));
    EXPECT_EQ(deep->getSceneManager(), managerA);
    EXPECT_EQ(g_notified, (std::vector<CSceneManager*>{managerA}));

    // The same manager again: no propagation.
    log.clear();
    // leaf2 leaves the branch here and stays under root, which is why the next move logs no entry
    // for it.
    root->addChild(branch->getSceneNodeFromName("leaf2"));
    EXPECT_TRUE(log.empty());

    log.clear();
    g_notified.clear();
    auto* other = new TestNode("other", &log);
    other->setSceneManager(managerB);
    other->addChild(branch);
    EXPECT_EQ(branch->getSceneManager(), managerB);
    EXPECT_EQ(log, (Log{"manager other", "manager deep", "manager leaf1", "manager branch"}));
    // Only the new manager hears of the move; managerA is not told that it lost the branch.
    EXPECT_EQ(g_notified, (std::vector<CSceneManager*>{managerB}));

    g_notified.clear();
    // Without this reference removeAll would destroy the branch, and the notifications from
    // destruction would mix with the one from the removal.
    branch->grab();
    other->removeAll();
    EXPECT_EQ(g_notified, (std::vector<CSceneManager*>{managerB}));
    g_notified.clear();
    branch->drop();
    // The three are branch, leaf1 and deep, which still carry managerB although the branch has no
    // parent any more.
    EXPECT_EQ(g_notified.size(), 3u) << "each destroyed node with a manager notifies it";
    other->drop();
    root->drop();
    // The managers go last, because a node being destroyed still calls the manager it carries.
    managerA->drop();
    managerB->drop();
}

TEST(SceneNodeHierarchyTest, ShadowCastingReachesEveryMeshNodeBelow)
{
    auto* mesh = new TestMeshNode();
    auto* plain = new TestNode("plain");
    auto* innerMesh = new TestMeshNode();
    mesh->addChild(plain);
    // A plain node stands between the two mesh nodes, so the setting has to travel through a node
    // that does not take the flag itself.
    plain->addChild(innerMesh);
    plain->drop();
    innerMesh->drop();

    mesh->setNodeHierarchyAsShadowCaster(true);
    EXPECT_EQ(mesh->flags() & ESNF_SHADOW_CASTER, ESNF_SHADOW_CASTER);
    EXPECT_EQ(plain->flags() & ESNF_SHADOW_CASTER, 0u) << "only mesh nodes take the flag";
    EXPECT_EQ(innerMesh->flags() & ESNF_SHADOW_CASTER, ESNF_SHADOW_CASTER);
    // Starting at plain changes the nodes below it and does not climb, so the outer mesh keeps its
    // flag.
    plain->setNodeHierarchyAsShadowCaster(false);
    EXPECT_EQ(innerMesh->flags() & ESNF_SHADOW_CASTER, 0u);
    EXPECT_EQ(mesh->flags() & ESNF_SHADOW_CASTER, ESNF_SHADOW_CASTER);
    mesh->drop();
}
