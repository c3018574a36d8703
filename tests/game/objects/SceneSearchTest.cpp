/*
 * Checks two depth-first searches over one small scene tree, one for a node by name and one for a
 * Collada camera by unique id. The fixture builds the tree from stub nodes whose type and id are
 * chosen at construction, and the tests compare the results with the pointers it kept. A repeated
 * name and cameras at different depths make the visiting order visible.
 */
#include "game/objects/SceneSearch.h"

#include "engine/scene/ISceneNode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using vitrel::scene::ISceneNode;

/// A node with a name, and optionally the Collada camera type and a unique id.
class Node : public ISceneNode
{
public:
    Node(const char* name, bool camera = false, const char* uid = "") : m_camera(camera), m_uid(uid)
    {
        setName(name);
    }
    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override
    {
        return m_camera ? static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
                              vitrel::scene::makeSceneNodeTypeCode('d', 'a', 'e', 'c'))
                        : vitrel::scene::ESNT_EMPTY;
    }
    const char* getUID() const override { return m_uid.c_str(); }

    /// Adds a child, handing over the creator's reference to the parent.
    Node* add(Node* child)
    {
        addChild(child);
        child->drop();
        return child;
    }

private:
    bool m_camera;
    std::string m_uid;
    vitrel::core::aabbox3d<float> m_box;
};

/// root
///   a
///     x          (first "x" depth-first)
///     camA uid "c2"
///   camB uid "c1"
///   x
class SceneSearchTest : public testing::Test
{
protected:
    SceneSearchTest()
    {
        a = root.add(new Node("a"));
        x1 = a->add(new Node("x"));
        camA = a->add(new Node("camA", true, "c2"));
        camB = root.add(new Node("camB", true, "c1"));
        x2 = root.add(new Node("x"));
    }

    Node root{"root"};
    Node* a;
    Node* x1;
    Node* camA;
    Node* camB;
    Node* x2;
};

TEST_F(SceneSearchTest, NodesByNameDepthFirst)
{
    // The start node is itself a candidate, not just its descendants.
    EXPECT_EQ(GetColladaNodeFromVisualScene("root", &root), &root);
    EXPECT_EQ(GetColladaNodeFromVisualScene("x", &root), x1);
    EXPECT_EQ(GetColladaNodeFromVisualScene("camB", &root), camB);
    EXPECT_EQ(GetColladaNodeFromVisualScene("X", &root), nullptr);
    EXPECT_EQ(GetColladaNodeFromVisualScene("x", nullptr), nullptr);
}

TEST_F(SceneSearchTest, CamerasByUniqueId)
{
    EXPECT_EQ(GetColladaCameraFromVisualScene(&root, "c1"), camB);
    EXPECT_EQ(GetColladaCameraFromVisualScene(&root, "c2"), camA);
    // A null id accepts the first camera met. That is camA, because the subtree of a is finished
    // before camB is reached, although camB lies one level higher.
    EXPECT_EQ(GetColladaCameraFromVisualScene(&root, nullptr), camA);
    EXPECT_EQ(GetColladaCameraFromVisualScene(&root, "C1"), nullptr);
    // x2 is neither a camera nor a parent, so even a null id finds nothing.
    EXPECT_EQ(GetColladaCameraFromVisualScene(x2, nullptr), nullptr);
}

} // namespace
