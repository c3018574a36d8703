/*
 * Checks a scene manager built on a recording null driver: its state after construction, node
 * searches, factories, the deletion queue, time updates, cloning of the tree and the root's
 * attributes. The fixture creates the manager and a shared log; nodes, animators and factories
 * write into that log, and a test compares the whole list, so the order of the calls is checked
 * along with the calls. These objects are reference counted, so a test drops its creation
 * reference once a parent, a node or the manager holds the object. The log is cleared before the
 * step under test so that entries from the set-up do not count.
 */
#include "SceneManagerTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CMeshCache.h"
#include "engine/scene/ISceneNodeAnimatorFactory.h"
#include "engine/scene/ISceneNodeFactory.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

class SceneManagerTest : public ::testing::Test, public SceneManagerFixture
{
};

TEST_F(SceneManagerTest, ConstructionState)
{
    ISceneNode* root = manager->getRootSceneNode();
    EXPECT_EQ(root->getType(), ESNT_SCENE_MANAGER);
    // The numeric value is pinned beside the enumerator: renumbering the enumeration would pass
    // the line above and fail here.
    EXPECT_EQ(root->getType(), 1919380851u);
    EXPECT_EQ(root->getID(), -1);
    EXPECT_EQ(root->getSceneManager(), manager);
    EXPECT_EQ(manager->getSceneNodeRenderPass(), ESNRP_NONE);
    EXPECT_TRUE(manager->isCullingEnabled());
    EXPECT_FALSE(manager->isForceSolid());
    EXPECT_EQ(manager->getVideoDriver(), driver.get());
    EXPECT_EQ(manager->getCurrentDriver(), driver.get());
    EXPECT_EQ(driver->getReferenceCount(), 3) << "the fixture, the manager and its collision manager";
    ASSERT_NE(manager->getMeshCache(), nullptr);
    EXPECT_EQ(manager->getMeshCache()->getReferenceCount(), 1) << "its own cache";
    EXPECT_NE(manager->getSceneCollisionManager(), nullptr);
    EXPECT_EQ(manager->createMeshWriter(0), nullptr);
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(manager->getShadowColor(corner).color, video::SColor(0, 0, 0, 150).color);
    EXPECT_EQ(manager->getAmbientLight().a, 0.0f);
    EXPECT_EQ(manager->getRegisteredSceneNodeFactoryCount(), 1u) << "the default factory";
    EXPECT_EQ(manager->getRegisteredSceneNodeAnimatorFactoryCount(), 1u) << "the default animator factory";
    EXPECT_EQ(manager->addSceneNode("emty"), nullptr) << "type names, not codes";
    // The setter returns the pass that was set before. The second call therefore reports the solid
    // pass and also puts the manager back to no pass.
    EXPECT_EQ(manager->setSceneNodeRenderPass(ESNRP_SOLID), ESNRP_NONE);
    EXPECT_EQ(manager->setSceneNodeRenderPass(ESNRP_NONE), ESNRP_SOLID);
}

TEST_F(SceneManagerTest, Lookups)
{
    // The tree is the root, then Alpha (id 3) with two children, beta and an empty node. Both
    // children have id 4, which shows which of two matches a search by id returns.
    RenderNode* a = addNode("Alpha");
    a->setID(3);
    RenderNode* b = addNode("beta", vector3df(0, 0, 0), a);
    b->setID(4);
    auto* empty = new CEmptySceneNode(4);
    a->addChild(empty);
    empty->drop();

    // Names match without regard to case, in the stored name as well as in the one asked for.
    EXPECT_EQ(manager->getSceneNodeFromName("ALPHA"), a);
    EXPECT_EQ(manager->getSceneNodeFromName("Beta"), b);
    // A search covers the start node and what lies below it. Beta is a sibling of the empty node,
    // so it is not found from there.
    EXPECT_EQ(manager->getSceneNodeFromName("beta", empty), nullptr);
    EXPECT_EQ(manager->getSceneNodeFromId(4), b) << "children in list order";
    EXPECT_EQ(manager->getSceneNodeFromId(4, empty), empty);
    EXPECT_EQ(manager->getSceneNodeFromId(99), nullptr);
    EXPECT_EQ(manager->getSceneNodeFromType(ESNT_EMPTY), empty);
    EXPECT_EQ(manager->getSceneNodeFromType(ESNT_ANY, b), b) << "the wildcard answers the start";
    EXPECT_EQ(manager->getSceneNodeFromType(ESNT_LIGHT), nullptr);
    std::vector<ISceneNode*> all;
    manager->getSceneNodesFromType(ESNT_ANY, all);
    // A node comes before its children, and the children follow in list order. The root itself is
    // part of the result.
    EXPECT_EQ(all, (std::vector<ISceneNode*>{manager->getRootSceneNode(), a, b, empty}));
    // The vector starts with one entry to show that results are appended and the old content is
    // kept. The search then adds its start node and beta, which report the unknown type; the empty
    // node has a type of its own and is left out, so this type is no wildcard.
    std::vector<ISceneNode*> unknown{a};
    manager->getSceneNodesFromType(ESNT_UNKNOWN, unknown, a);
    EXPECT_EQ(unknown, (std::vector<ISceneNode*>{a, a, b}));
    EXPECT_EQ(manager->getSceneNodeFromUID("x"), nullptr);
}

/// A factory that makes empty nodes for one type name and logs each request.
class NameFactory : public ISceneNodeFactory, public ISceneNodeAnimatorFactory
{
public:
    NameFactory(const std::string& name, const char* typeName, Log* log)
        : m_name(name), m_type(typeName), m_log(log)
    {
    }
    // Creation by type number is refused, so nodes come from this factory through the name
    // overload alone.
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE, ISceneNode*) override { return nullptr; }
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) override
    {
        // The request is logged before the type name is checked, so a refused request shows in the
        // log too.
        m_log->push_back(m_name + " " + typeName);
        if (m_type != typeName)
            return nullptr;
        // The node gets the factory's id, which later tells which of several factories made it.
        auto* node = new CEmptySceneNode(m_id);
        parent->addChild(node);
        // The parent now holds the node, so the caller gets a borrowed pointer and must not drop
        // it. The parent must not be null.
        node->drop();
        return node;
    }
    unsigned int getCreatableSceneNodeTypeCount() const override { return 1; }
    E_SCENE_NODE_TYPE getCreateableSceneNodeType(unsigned int) const override { return ESNT_EMPTY; }
    // Reports the factory's own name instead of the type name it creates, so a name lookup reveals
    // which factory answered.
    const char* getCreateableSceneNodeTypeName(unsigned int) const override { return m_name.c_str(); }
    const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const override
    {
        return type == ESNT_EMPTY ? m_name.c_str() : nullptr;
    }
    ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE, ISceneNode*) override
    {
        return nullptr;
    }
    ISceneNodeAnimator* createSceneNodeAnimator(const char*, ISceneNode*) override { return nullptr; }
    unsigned int getCreatableSceneNodeAnimatorTypeCount() const override { return 1; }
    E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(unsigned int) const override
    {
        return ESNAT_UNKNOWN;
    }
    const char* getCreateableSceneNodeAnimatorTypeName(unsigned int) const override { return m_name.c_str(); }
    const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const override
    {
        return type == ESNAT_UNKNOWN ? m_name.c_str() : nullptr;
    }

    std::string m_name;
    std::string m_type;
    // Borrowed: the log must outlive the factory's last creation request.
    Log* m_log;
    int m_id = 0;
};

TEST_F(SceneManagerTest, FactoriesAreAskedNewestFirst)
{
    auto* older = new NameFactory("older", "emty", &log);
    older->m_id = 1;
    auto* newer = new NameFactory("newer", "emty", &log);
    newer->m_id = 2;
    // Null is ignored, here and for the animator factories below: the count of 3 is the default
    // factory plus the two real ones.
    manager->registerSceneNodeFactory(nullptr);
    manager->registerSceneNodeFactory(older);
    manager->registerSceneNodeFactory(newer);
    manager->registerSceneNodeAnimatorFactory(nullptr);
    manager->registerSceneNodeAnimatorFactory(older);
    manager->registerSceneNodeAnimatorFactory(newer);
    EXPECT_EQ(manager->getRegisteredSceneNodeFactoryCount(), 3u) << "after the default factory";
    // One reference from creation and one from each of the two registrations, since the same
    // object serves as node factory and as animator factory.
    EXPECT_EQ(older->getReferenceCount(), 3);

    ISceneNode* node = manager->addSceneNode("emty");
    ASSERT_NE(node, nullptr);
    // Both factories accept this type name, so id 2 proves that the newer one was asked first and
    // that the search stopped there.
    EXPECT_EQ(node->getID(), 2);
    EXPECT_EQ(node->getParent(), manager->getRootSceneNode());
    log.clear();
    EXPECT_EQ(manager->addSceneNode("none", node), nullptr);
    // A refusal passes the request on to the next older factory; when all have refused, the
    // manager returns null.
    EXPECT_EQ(log, (Log{"newer none", "older none"}));
    EXPECT_STREQ(manager->getSceneNodeTypeName(ESNT_EMPTY), "newer");
    EXPECT_STREQ(manager->getSceneNodeTypeName(ESNT_MESH), "mesh") << "the default factory answers last";
    EXPECT_EQ(manager->getSceneNodeTypeName(ESNT_SCENE_MANAGER), nullptr);
    // Both factories name this animator type, so the answer shows the order. It is the reverse of
    // the order for node factories.
    EXPECT_STREQ(manager->getAnimatorTypeName(ESNAT_UNKNOWN), "older") << "animator factories oldest first";
    EXPECT_STREQ(manager->getAnimatorTypeName(ESNAT_TEXTURE), "texture")
        << "the default factory answers first";
    EXPECT_EQ(manager->getAnimatorTypeName(static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(9)), nullptr);
    // Gives up the creation references; the manager's registrations keep both factories alive.
    older->drop();
    newer->drop();
}

TEST_F(SceneManagerTest, DeletionQueueAndClear)
{
    RenderNode* a = addNode("a");
    RenderNode* b = addNode("b", vector3df(0, 0, 0), a);
    manager->addToDeletionQueue(nullptr);
    manager->addToDeletionQueue(b);
    manager->addToDeletionQueue(b);
    // The parent holds one reference and each of the two queue entries another, so a node queued
    // twice stays valid until its second entry is processed.
    EXPECT_EQ(b->getReferenceCount(), 3);
    log.clear();
    manager->clearDeletionList();
    EXPECT_EQ(log, (Log{"delete b"})) << "queued twice, processed twice";
    EXPECT_EQ(a->getChildCount(), 0u);

    addNode("c", vector3df(0, 0, 0), a);
    log.clear();
    manager->clear();
    // The parent's entry comes before its child's: c goes because a, which held it, is deleted.
    // The pointer a must not be used after the clear.
    EXPECT_EQ(log, (Log{"delete a", "delete c"}));
    EXPECT_EQ(manager->getRootSceneNode()->getChildCount(), 0u);
}

TEST_F(SceneManagerTest, UpdateAccumulatesTimeOrTakesTheTimers)
{
    auto* node = addNode("moved");
    auto* animator = new TestAnimator("clock", &log);
    node->addAnimator(animator);
    animator->drop();
    log.clear();
    // The flag decides what the animator sees: false gives an "animate" entry, true a "time"
    // entry. The step is added to the total in both cases, so 10.5 and then 30.5 reach the
    // animator as 10 and 30.
    manager->update(10.5f, false);
    manager->update(20.0f, true);
    // The engine clock is shared with other tests, so its value is put back before the checks.
    const std::uint32_t saved = os::Timer::getTime();
    os::Timer::setTime(5000);
    // This one step value means "take the engine clock": the total becomes 5000 instead of
    // dropping by 123456.
    manager->update(-123456.0f, false);
    os::Timer::setTime(saved);
    EXPECT_EQ(log, (Log{"clock: animate 10", "clock: time 30", "clock: animate 5000"}));
    EXPECT_EQ(manager->getAccumulatedTime(), 5000.0f);

    // A time that takes the total below zero reaches the nodes as 0, one beyond 32 bits as the
    // largest time; the total itself is kept.
    log.clear();
    // 5000 − 7000 gives a total of −2000, and the next step makes it −2001, although the animator
    // gets 0 both times.
    manager->update(-7000.0f, false);
    manager->update(-1.0f, true);
    EXPECT_EQ(manager->getAccumulatedTime(), -2001.0f);
    // −2001 + 5e9 is beyond 4294967295, so the animator gets that largest value.
    manager->update(5e9f, false);
    EXPECT_EQ(log, (Log{"clock: animate 0", "clock: time 0", "clock: animate 4294967295"}));
}

TEST_F(SceneManagerTest, NewManagerSharesTheCacheAndMayCloneTheTree)
{
    auto* cache = new CMeshCache(driver.get());
    auto* owner = new CSceneManager(driver.get(), nullptr, nullptr, cache, nullptr);
    // The test holds one reference and the manager the other; a manager that is given a cache
    // shares it instead of making its own.
    EXPECT_EQ(cache->getReferenceCount(), 2);
    auto* parent = new CEmptySceneNode(7);
    owner->getRootSceneNode()->addChild(parent);
    parent->drop();
    auto* child = new CEmptySceneNode(8);
    parent->addChild(child);
    child->drop();
    owner->getRootSceneNode()->setName("scene");

    // Without cloning, the new manager shares the cache but starts with a bare root.
    CSceneManager* empty = owner->createNewSceneManager(false);
    EXPECT_EQ(empty->getMeshCache(), cache);
    EXPECT_EQ(empty->getRootSceneNode()->getChildCount(), 0u);
    CSceneManager* copy = owner->createNewSceneManager(true);
    // The test and the three managers hold one reference each.
    EXPECT_EQ(cache->getReferenceCount(), 4);
    ISceneNode* copiedRoot = copy->getRootSceneNode();
    EXPECT_EQ(copiedRoot->getType(), ESNT_SCENE_MANAGER);
    EXPECT_STREQ(copiedRoot->getName(), "scene");
    // Node 8 sits below node 7, so finding it proves that the copy goes deeper than the root's
    // direct children.
    ISceneNode* copiedChild = copy->getSceneNodeFromId(8);
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getSceneManager(), copy) << "copied nodes belong to the new manager";
    EXPECT_EQ(owner->getSceneNodeFromId(8), child);
    copy->drop();
    empty->drop();
    owner->drop();
    // With the three managers gone, the test's own reference is left. It keeps the cache valid for
    // this check.
    EXPECT_EQ(cache->getReferenceCount(), 1);
    cache->drop();
}

TEST_F(SceneManagerTest, AttributesAreTheRootsAndResetItsPlacement)
{
    ISceneNode* root = manager->getRootSceneNode();
    root->setName("level");
    manager->setAmbientLight(video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
    io::CAttributes attributes;
    root->serializeAttributes(&attributes);
    // Name, Id and AmbientLight are written. Position, scale, visibility, culling and the debug
    // flag are not, which is why reading resets them below.
    EXPECT_EQ(attributes.getAttributeCount(), 3u);
    EXPECT_EQ(attributes.getString("Name"), "level");
    EXPECT_EQ(attributes.getInt("Id"), -1);
    EXPECT_EQ(attributes.getColorf("AmbientLight").b, 0.3f);

    // Everything is moved away from its default first, so that each check below can tell a value
    // read or reset from one left alone.
    attributes.setAttribute("Id", 12);
    root->setPosition(vector3df(1, 2, 3));
    root->setScale(vector3df(2, 2, 2));
    root->setVisible(false);
    root->setAutomaticCulling(EAC_BOX);
    root->setIsDebugObject(true);
    manager->setAmbientLight(video::SColorf());
    root->deserializeAttributes(&attributes);
    EXPECT_EQ(root->getID(), 12);
    EXPECT_EQ(manager->getAmbientLight().g, 0.2f);
    EXPECT_EQ(root->getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(root->getScale(), vector3df(1, 1, 1));
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getAutomaticCulling(), EAC_OFF);
    EXPECT_FALSE(root->isDebugObject());
    // The absolute transformation is brought up to date during the read, without a separate update
    // call.
    EXPECT_EQ(root->getAbsoluteTransformation().getTranslation(), vector3df(0, 0, 0));

    io::CAttributes none;
    root->setPosition(vector3df(4, 4, 4));
    // Reading through the manager resets the root's placement just as reading through the root
    // does.
    manager->deserializeAttributes(&none);
    EXPECT_EQ(root->getPosition(), vector3df(0, 0, 0)) << "reset even when nothing was read";
}

} // namespace
