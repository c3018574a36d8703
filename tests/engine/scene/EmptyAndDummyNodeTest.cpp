/*
 * Exercises the dummy transformation node and the empty node: splitting a matrix into position,
 * rotation and scale, the defaults, cloning, and the order in which a scene manager is passed down
 * a tree. No device is needed, and the one scene manager here is built from null arguments. Nodes
 * made with new or clone() are each dropped by the test, also when addChild has put them under a
 * parent.
 */
#include "SceneManagerTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/scene/CDummyTransformationSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

/// A dummy node that logs the setters that taking a matrix apart calls.
class LoggingDummy : public CDummyTransformationSceneNode
{
public:
    explicit LoggingDummy(Log* log) : m_log(log) {}
    // Like the other two overrides, this logs and then forwards, so the node still stores the
    // value. The log fills only if the matrix setter goes through these virtual calls.
    void setPosition(const vector3df& p) override
    {
        m_log->push_back("position");
        CDummyTransformationSceneNode::setPosition(p);
    }
    void setRotation(const quaternion& q) override
    {
        m_log->push_back("rotation");
        CDummyTransformationSceneNode::setRotation(q);
    }
    void setScale(const vector3df& s) override
    {
        m_log->push_back("scale");
        CDummyTransformationSceneNode::setScale(s);
    }
    Log* m_log;
};

TEST(DummyTransformationSceneNodeTest, MatrixIsTakenApartIntoPositionRotationAndScale)
{
    // About 0.707, the sine and cosine of 45°, which is half of the quarter turn, as a quaternion
    // needs.
    const float s = std::sqrt(0.5f);
    for (float scale : {1.0f, 2.0f})
    {
        // A quarter turn about y (x goes to −z) with a uniform scale, moved by (1, 2, 3).
        CMatrix4<float> m;
        // Only the elements that differ from the identity are written; the rest keep their
        // defaults.
        m[0] = 0;
        m[2] = -scale;
        m[5] = scale;
        m[8] = scale;
        m[10] = 0;
        m.setTranslation(vector3df(1, 2, 3));
        Log log;
        LoggingDummy node(&log);
        node.setRelativeTransformationMatrix(m);
        EXPECT_EQ(log, (Log{"position", "rotation", "scale"}));
        EXPECT_EQ(node.getPosition(), vector3df(1, 2, 3));
        EXPECT_FLOAT_EQ(node.getScale().X, scale);
        EXPECT_FLOAT_EQ(node.getScale().Z, scale);
        // Scale is not removed first: scaled by 2, the trace method gives w = √3/2, y = 2/√3,
        // normalised to w = 0.6, |y| = 0.8 (about 106°) instead of the quarter turn.
        const quaternion& q = node.getRotation();
        // Unscaled, the diagonal plus 1 is 0 + 1 + 0 + 1 = 2, so w = √2/2, which is s. With scale
        // 2 the sum is 3, hence √3/2 before normalising.
        EXPECT_NEAR(q.W, scale == 1.0f ? s : 0.6f, 1e-6) << "scale " << scale;
        // Only the size of y is compared, so the test does not depend on the sign convention of
        // the rotation.
        EXPECT_NEAR(std::fabs(q.Y), scale == 1.0f ? s : 0.8f, 1e-6);
        EXPECT_NEAR(q.X, 0.0f, 1e-6);
        EXPECT_NEAR(q.Z, 0.0f, 1e-6);
        // The node keeps the matrix as given. Rebuilding it from the parts would not return m at
        // scale 2, where the rotation differs.
        EXPECT_EQ(node.getRelativeTransformationMatrix(), m);

        // Element 12 is the x translation. The getter hands out the stored matrix itself, and only
        // the setter takes it apart.
        node.getRelativeTransformationMatrix()[12] = 50.0f;
        EXPECT_EQ(node.getPosition(), vector3df(1, 2, 3)) << "editing the matrix in place moves nothing";
    }
}

TEST(DummyTransformationSceneNodeTest, DefaultsAndClone)
{
    auto* node = new CDummyTransformationSceneNode(8);
    EXPECT_TRUE(node->getRelativeTransformationMatrix().getIdentityFlag());
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);
    EXPECT_EQ(node->getType(), ESNT_DUMMY_TRANSFORMATION);
    EXPECT_EQ(node->getBoundingBox(), aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    CMatrix4<float> m;
    m.setTranslation(vector3df(4, 0, 0));
    node->setRelativeTransformationMatrix(m);
    auto* child = new CEmptySceneNode(9);
    node->addChild(child);
    child->drop();

    auto* copy = static_cast<CDummyTransformationSceneNode*>(node->clone());
    EXPECT_EQ(copy->getID(), 8);
    EXPECT_EQ(copy->getRelativeTransformationMatrix(), m);
    EXPECT_FALSE(copy->getRelativeTransformationMatrix().getIdentityFlag());
    EXPECT_EQ(copy->getPosition(), vector3df(4, 0, 0));
    EXPECT_EQ(copy->getParent(), nullptr);
    ASSERT_EQ(copy->getChildCount(), 1u);
    // The clone brings a child with ID 9 along but has no parent itself.
    EXPECT_EQ(copy->getChildren().front().getID(), 9);
    copy->drop();

    io::CAttributes attributes;
    node->serializeAttributes(&attributes);
    // The position was never set directly; it reaches the attributes through the matrix.
    EXPECT_EQ(attributes.getVector3d("Position"), vector3df(4, 0, 0));
    node->drop();
}

TEST(EmptySceneNodeTest, CloneKeepsIdBoxAndMembers)
{
    auto* parent = new CEmptySceneNode(1);
    auto* node = new CEmptySceneNode(5);
    parent->addChild(node);
    node->setName("group");
    node->setPosition(vector3df(1, 1, 1));
    EXPECT_EQ(node->getType(), ESNT_EMPTY);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);
    // Cloned while attached, so the null parent checked below shows that the link to the parent is
    // not copied.
    auto* copy = node->clone();
    EXPECT_EQ(copy->getID(), 5);
    EXPECT_STREQ(copy->getName(), "group");
    EXPECT_EQ(copy->getPosition(), vector3df(1, 1, 1));
    EXPECT_EQ(copy->getBoundingBox(), aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getType(), ESNT_EMPTY);
    copy->drop();
    // The parent still holds a reference here, so the node goes only with the parent's drop below.
    node->drop();
    parent->drop();
}

TEST(EmptySceneNodeTest, SceneManagerReachesDescendantsBeforeTheirParents)
{
    Log log;
    auto* node = new TestNode("node", &log);
    for (const char* name : {"1", "2"})
    {
        auto* child = new TestNode(std::string("child ") + name, &log);
        auto* grandchild = new TestNode(std::string("grandchild ") + name, &log);
        child->addChild(grandchild);
        grandchild->drop();
        node->addChild(child);
        child->drop();
    }
    auto* manager = new CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Clears whatever building the tree logged, leaving just the calls made by setSceneManager.
    log.clear();
    node->setSceneManager(manager);
    // Depth first, children in the order they were added: each grandchild comes before its child
    // node, and the top node comes last.
    EXPECT_EQ(log, (Log{"manager grandchild 1", "manager child 1", "manager grandchild 2", "manager child 2",
                        "manager node"}));
    // The tree goes first, while the manager it was given still exists.
    node->drop();
    manager->drop();
}

} // namespace
