/*
 * Checks scene nodes from four sides: finding them in a tree, moving their fields in and out of an
 * attribute container, cloning them, and logging a subtree. The attribute tests fill a node,
 * serialise it into a container, in some cases pass that container through XML text in memory, and
 * then deserialise it into a fresh node for comparison. The search and logging tests share one
 * small tree whose names and ids differ only in letter case, so that visiting order decides the
 * result. Nodes, animators and files are reference counted: whoever creates one drops its own
 * reference once another object holds it.
 */
#include "SceneTestNodes.h"

#include "engine/io/CAttributes.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/CXMLWriter.h"
#include "engine/io/IXMLReader.h"
#include "engine/os/Printer.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

namespace
{

// Sine and cosine of 45 degrees, the half angle of a 90 degree turn, which is what a quaternion
// stores.
const float Half = std::sqrt(0.5f);
const E_SCENE_NODE_TYPE MeshType = ESNT_MESH;

// Compares component by component, so q and -q count as different although they describe the same
// rotation. An expected value must therefore have the right sign too.
void ExpectQuaternion(const quaternion& actual, const quaternion& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
    EXPECT_NEAR(actual.W, expected.W, tolerance);
}

// Reads the names by index, so the result keeps the container's order and a comparison also fails
// when keys are merely swapped.
std::vector<std::string> KeysOf(io::IAttributes& attributes)
{
    std::vector<std::string> keys;
    for (unsigned int i = 0; i < attributes.getAttributeCount(); ++i)
        keys.push_back(attributes.getAttributeName(static_cast<int>(i)));
    return keys;
}

/// The container written through the XML attribute writer and read back by the XML reader.
void ThroughXml(io::CAttributes& in, io::CAttributes& out)
{
    auto* file = new io::CMemoryWriteFile();
    auto* xml = new io::CXMLWriter(file);
    {
        // The inner scope ends the attribute writer before the XML writer it works through is
        // dropped.
        io::CXMLAttributesWriter writer(xml, true, nullptr);
        ASSERT_TRUE(writer.write(&in));
    }
    xml->drop();
    // The bytes are copied out because the buffer belongs to the file, which is dropped next. The
    // copy has to outlive the reader below, which takes its input from this memory.
    std::vector<unsigned char> bytes(file->getBuffer(), file->getBuffer() + file->getBufferSize());
    file->drop();
    auto* readFile =
        new io::CMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "node.xml", false);
    io::IXMLReader* reader = io::createIXMLReader(readFile);
    readFile->drop();
    // A fatal assertion returns from this function only, which is why the function returns void.
    // The calling test carries on with whatever the output container holds by then.
    ASSERT_NE(reader, nullptr);
    {
        io::CXMLAttributesReader attributesReader(reader, false, nullptr);
        ASSERT_TRUE(attributesReader.read(&out));
    }
    reader->drop();
}

/// A node with every serialised field away from its default.
void Fill(TestNode& node)
{
    node.setName("Crate");
    node.setID(7);
    node.setPosition(vector3df(1, 2, 3));
    // A unit quaternion about Y: 0.36 + 0.64 = 1.
    node.setRotation(quaternion(0, 0.6f, 0, 0.8f));
    node.setScale(vector3df(2, 3, 4));
    node.setVisible(false);
    node.setAutomaticCulling(EAC_FRUSTUM_BOX);
    node.setIsDebugObject(true);
    node.setCameraOffset(1.5f);
    node.setRenderingLayer(3);
}

/// root → Alpha (mesh, uid u1, scope s1) → target (mesh, uid U2); root → TARGET (mesh, uid u2).
struct LookupFixture : public ::testing::Test
{
    LookupFixture()
    {
        root = new TestNode("root");
        alpha = Add(root, new AssetNode("Alpha", MeshType, "u1", "s1"));
        // Differs from the next sibling's name and uid only in letter case, so a search that
        // ignores case has two candidates and the traversal order picks one.
        deep = Add(alpha, new AssetNode("target", MeshType, "U2", "s2"));
        second = Add(root, new AssetNode("TARGET", MeshType, "u2", "s2"));
    }
    ~LookupFixture() override { root->drop(); }

    // Hands the child over to its parent. The parent must take its reference before the creator's
    // is dropped, or the count would reach zero and the node would be gone. The returned pointer
    // is borrowed and stays valid as long as the tree does.
    static ISceneNode* Add(ISceneNode* parent, ISceneNode* child)
    {
        parent->addChild(child);
        child->drop();
        return child;
    }

    // The only reference the fixture owns; dropping it releases the tree, and the three pointers
    // below go with it.
    TestNode* root;
    ISceneNode* alpha;
    ISceneNode* deep;
    ISceneNode* second;
};

} // namespace

TEST_F(LookupFixture, SearchesGoDepthFirstAndIgnoreCase)
{
    EXPECT_EQ(root->getSceneNodeFromName("ROOT"), root);
    EXPECT_EQ(root->getSceneNodeFromName("Target"), deep) << "a child's subtree before its next sibling";
    EXPECT_EQ(root->getSceneNodeFromName("none"), nullptr);
    EXPECT_EQ(root->getSceneNodeFromName(nullptr), nullptr);
    EXPECT_EQ(second->getSceneNodeFromName("target"), second) << "the search starts at the node itself";
    EXPECT_EQ(root->getSceneNodeFromUID("u2"), deep);
    EXPECT_EQ(root->getSceneNodeFromScopeID("S2"), deep);
    EXPECT_EQ(root->getSceneNodeFromUID(""), root) << "engine nodes have an empty UID";
    const ISceneNode* constRoot = root;
    EXPECT_EQ(constRoot->getSceneNodeFromName("alpha"), alpha);
    EXPECT_EQ(constRoot->getSceneNodeFromUID("U1"), alpha);
    EXPECT_EQ(constRoot->getSceneNodeFromScopeID("s1"), alpha);
}

TEST_F(LookupFixture, TypeSearchesAndTheWildcard)
{
    EXPECT_EQ(root->getSceneNodeFromType(MeshType), alpha);
    EXPECT_EQ(root->getSceneNodeFromType(ESNT_ANY), root);
    EXPECT_EQ(alpha->getSceneNodeFromType(ESNT_ANY), alpha);
    EXPECT_EQ(root->getSceneNodeFromType(ESNT_CAMERA), nullptr);
    EXPECT_EQ(alpha->getSceneNodeFromType(ESNT_UNKNOWN), nullptr);
    EXPECT_EQ(root->getSceneNodeFromType(ESNT_UNKNOWN), root) << "the base node's code";

    // Starts with root already in the array. Root is not a mesh, so its presence in the result
    // shows that the search appends the three meshes behind existing entries. Callers that reuse
    // an array must clear it themselves.
    ISceneNode::NodeArray found{root};
    root->getSceneNodesFromType(MeshType, found);
    EXPECT_EQ(found, (ISceneNode::NodeArray{root, alpha, deep, second})) << "appended, not cleared";
    found.clear();
    root->getSceneNodesFromType(ESNT_ANY, found);
    EXPECT_EQ(found, (ISceneNode::NodeArray{root, alpha, deep, second}));
    // A type code packs four characters with the first in the lowest byte, giving 0x6873656D for
    // "mesh". The log test below sees the same four letters as the type.
    EXPECT_EQ(ESNT_MESH, 'm' | 'e' << 8 | 's' << 16 | 'h' << 24);
}

TEST(SceneNodeAttributesTest, KeysInOrderAndTheRendererKeysOnlyUnderFlagsTwo)
{
    TestNode node;
    Fill(node);
    const std::vector<std::string> base = {"Name",  "Id",      "Position",         "Rotation",
                                           "Scale", "Visible", "AutomaticCulling", "IsDebugObject"};
    std::vector<std::string> full = base;
    full.push_back("Camera Offset");
    full.push_back("Rendering Layer");

    io::SAttributeReadWriteOptions two{2};
    // Three contains the bit of two, yet it is expected to yield the base keys only. The flags are
    // thus matched as a whole value, not tested bit by bit.
    io::SAttributeReadWriteOptions three{3};
    io::SAttributeReadWriteOptions zero{0};
    const struct
    {
        io::SAttributeReadWriteOptions* options;
        const std::vector<std::string>& keys;
    } cases[] = {{nullptr, base}, {&zero, base}, {&three, base}, {&two, full}};
    for (const auto& c : cases)
    {
        // A new container for each case, so keys from an earlier case cannot show up in the list.
        io::CAttributes attributes;
        node.serializeAttributes(&attributes, c.options);
        EXPECT_EQ(KeysOf(attributes), c.keys);
    }
    node.serializeAttributes(nullptr, &two); // nothing to write to: nothing happens

    io::CAttributes attributes;
    node.serializeAttributes(&attributes, &two);
    EXPECT_EQ(attributes.getString("Name"), "Crate");
    EXPECT_EQ(std::wstring(attributes.getAttributeTypeString("Rotation")), L"quaternion");
    EXPECT_STREQ(attributes.getEnum("AutomaticCulling"), "frustum_box");
    EXPECT_FALSE(attributes.getBool("Visible"));
    EXPECT_EQ(attributes.getFloat("Camera Offset"), 1.5f);
}

TEST(SceneNodeAttributesTest, RoundTripThroughTheContainerAndThroughXml)
{
    TestNode source;
    Fill(source);
    io::SAttributeReadWriteOptions two{2};
    io::CAttributes written;
    source.serializeAttributes(&written, &two);
    io::CAttributes xml;
    ThroughXml(written, xml);

    // The same checks run on the container directly and on its XML copy. If only the second pass
    // fails, the loss lies in the text form and not in the node's own reading or writing.
    for (io::CAttributes* attributes : {&written, &xml})
    {
        TestNode copy;
        copy.deserializeAttributes(attributes, &two);
        EXPECT_STREQ(copy.getName(), "Crate");
        EXPECT_EQ(copy.getID(), 7);
        EXPECT_EQ(copy.getPosition(), vector3df(1, 2, 3));
        ExpectQuaternion(copy.getRotation(), quaternion(0, 0.6f, 0, 0.8f));
        EXPECT_EQ(copy.getScale(), vector3df(2, 3, 4));
        EXPECT_FALSE(copy.isVisible());
        EXPECT_EQ(copy.getAutomaticCulling(), EAC_FRUSTUM_BOX);
        EXPECT_TRUE(copy.isDebugObject());
        EXPECT_EQ(copy.getCameraOffset(), 1.5f);
        EXPECT_EQ(copy.getRenderingLayer(), 3);
        // No update is called on the copy, so deserialising must refresh the absolute
        // transformation itself. Without a parent, it equals the relative one.
        EXPECT_EQ(copy.getAbsolutePosition(), vector3df(1, 2, 3)) << "the absolute transformation follows";

        // The container does hold both renderer keys here, but without the options they are not
        // read and the fields keep their defaults.
        TestNode plain;
        plain.deserializeAttributes(attributes, nullptr);
        EXPECT_EQ(plain.getCameraOffset(), 0.0f);
        EXPECT_EQ(plain.getRenderingLayer(), 0);
    }
}

// Each named value survives the trip through its literal. The numbers 3 and -1 have no literal,
// are written as an empty string and come back as -1, so 3 is not preserved. It is also not the
// value of EAC_FRUSTUM_BOX_3, despite that name.
TEST(SceneNodeAttributesTest, EveryCullingValueComesBackAsItself)
{
    const struct
    {
        int value;
        const char* literal;
        int readBack;
    } cases[] = {{EAC_OFF, "false", EAC_OFF},
                 {EAC_BOX, "box", EAC_BOX},
                 {EAC_FRUSTUM_BOX, "frustum_box", EAC_FRUSTUM_BOX},
                 {EAC_FRUSTUM_SPHERE, "frustum_sphere", EAC_FRUSTUM_SPHERE},
                 {EAC_FRUSTUM_BOX_3, "frustum_box_3", EAC_FRUSTUM_BOX_3},
                 {3, "", -1},
                 {-1, "", -1}};
    for (const auto& c : cases)
    {
        TestNode node;
        node.setAutomaticCulling(static_cast<E_CULLING_TYPE>(c.value));
        io::CAttributes attributes;
        node.serializeAttributes(&attributes, nullptr);
        EXPECT_STREQ(attributes.getEnum("AutomaticCulling"), c.literal) << c.value;
        io::CAttributes xml;
        ThroughXml(attributes, xml);
        TestNode copy;
        copy.deserializeAttributes(&xml, nullptr);
        EXPECT_EQ(copy.getAutomaticCulling(), c.readBack) << c.value;
    }

    io::CAttributes unknown;
    unknown.addEnum("AutomaticCulling", "Box", AutomaticCullingNames, false); // literals are case-sensitive
    TestNode node;
    node.deserializeAttributes(&unknown, nullptr);
    EXPECT_EQ(node.getAutomaticCulling(), -1);
}

// The rotation key also accepts a vector of degrees. With h = Half, 90 degrees about X gives (h,
// 0, 0, h). The row with two angles fixes the order of the axes: the Hamilton product of the Y
// turn and the X turn has -h * h = -0.5 in Z, while the opposite order would give +0.5. Rows with
// a single angle cannot tell these apart.
TEST(SceneNodeAttributesTest, RotationMayBeReadAsEulerDegrees)
{
    const struct
    {
        vector3df degrees;
        quaternion expected;
    } cases[] = {{vector3df(90, 0, 0), quaternion(Half, 0, 0, Half)},
                 {vector3df(0, 90, 0), quaternion(0, Half, 0, Half)},
                 {vector3df(0, 0, 90), quaternion(0, 0, Half, Half)},
                 {vector3df(90, 90, 0), quaternion(0.5f, 0.5f, -0.5f, 0.5f)},
                 {vector3df(0, 0, 0), quaternion(0, 0, 0, 1)}};
    for (const auto& c : cases)
    {
        io::CAttributes attributes;
        attributes.addVector3d("Rotation", c.degrees, false);
        TestNode node;
        node.deserializeAttributes(&attributes, nullptr);
        ExpectQuaternion(node.getRotation(), c.expected);
    }
}

// The node starts with other values, so the test shows that a missing key overwrites a field and
// does not leave it alone. A partial container therefore resets what it omits: scale becomes zero,
// visibility false, and the rotation (0, 1, 0, 0), which is not the identity (0, 0, 0, 1).
TEST(SceneNodeAttributesTest, MissingKeysTakeTheContainersDefaults)
{
    TestNode node("n", nullptr, 9, vector3df(1, 1, 1));
    node.setAutomaticCulling(EAC_BOX);
    io::CAttributes empty;
    node.deserializeAttributes(&empty, nullptr);
    EXPECT_STREQ(node.getName(), "");
    EXPECT_EQ(node.getID(), 0);
    EXPECT_EQ(node.getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(node.getRotation(), quaternion(0, 1, 0, 0));
    EXPECT_EQ(node.getScale(), vector3df(0, 0, 0));
    EXPECT_FALSE(node.isVisible());
    EXPECT_EQ(node.getAutomaticCulling(), -1);
    node.deserializeAttributes(nullptr, nullptr); // nothing to read: nothing happens
    EXPECT_EQ(node.getAutomaticCulling(), -1);
}

TEST(SceneNodeAttributesTest, CloneMembersCopiesTheNodeButNotTheGameSide)
{
    Log log;
    auto* manager = new CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* source =
        new TestNode("source", &log, 4, vector3df(1, 2, 3), quaternion(0, 0, 0.6f, 0.8f), vector3df(2, 2, 2));
    source->setSceneManager(manager);
    auto* selector = new TestSelector();
    source->setTriangleSelector(selector);
    source->setAutomaticCulling(EAC_FRUSTUM_BOX_3);
    source->setIsDebugObject(true);
    source->setVisible(false);
    int gameObject = 0;
    source->setGameData(&gameObject);
    source->setCameraOffset(2.0f);
    source->setRenderingLayer(5);
    auto* child = new TestNode("child", &log);
    auto* grandchild = new TestNode("grandchild", &log);
    child->addChild(grandchild);
    grandchild->drop();
    source->addChild(child);
    child->drop();
    auto* mover = new TestAnimator("mover", &log);
    mover->m_step = vector3df(0, 1, 0);
    source->addAnimator(mover);
    mover->drop();
    auto* target = new TestAnimator("target", &log);
    source->addBindedAnimator(target);
    target->drop();
    source->setBox(aabbox3d<float>(0, 0, 0, 1, 1, 1));
    source->updateAbsolutePosition(true);
    // Taken before cloning, so the copy is measured against the source's box as it was at that
    // time.
    const aabbox3d<float> worldBox = source->getTransformedBoundingBox();

    // The caller owns the clone's first reference and gives it back with the drop near the end.
    auto* copy = static_cast<TestNode*>(source->clone());
    EXPECT_STREQ(copy->getName(), "source");
    EXPECT_EQ(copy->getID(), 4);
    EXPECT_EQ(copy->getPosition(), source->getPosition());
    EXPECT_EQ(copy->getRotation(), source->getRotation());
    EXPECT_EQ(copy->getScale(), source->getScale());
    EXPECT_EQ(copy->getAbsoluteTransformation(), source->getAbsoluteTransformation());
    EXPECT_EQ(copy->getRelativeTransformation(), source->getRelativeTransformation());
    EXPECT_EQ(copy->getTriangleSelector(), selector);
    // One reference from its creation here, one held by the source and one by the copy. The
    // selector is shared, unlike children and animators, which are cloned.
    EXPECT_EQ(selector->getReferenceCount(), 3);
    EXPECT_EQ(copy->getAutomaticCulling(), EAC_FRUSTUM_BOX_3);
    // The copy may still have its box marked as changed, so that bit is masked out. The source's
    // flags are not masked, so the comparison also needs the bit to be clear there.
    EXPECT_EQ(copy->flags() & ~ESNF_BOX_CHANGED, source->flags());
    EXPECT_EQ(copy->getTransformedBoundingBox(), worldBox) << "the copy's own box, not a stale default";
    EXPECT_EQ(copy->getSceneManager(), nullptr);
    EXPECT_EQ(copy->getGameData(), nullptr);
    EXPECT_EQ(copy->getCameraOffset(), 0.0f);
    EXPECT_EQ(copy->getRenderingLayer(), 0);
    EXPECT_TRUE(copy->getBindedAnimators().empty());

    ASSERT_EQ(copy->getChildCount(), 1u);
    const ISceneNode& childCopy = copy->getChildren().front();
    EXPECT_NE(&childCopy, child);
    EXPECT_STREQ(childCopy.getName(), "child");
    EXPECT_EQ(childCopy.getParent(), copy);
    // Only the copy's child list holds the cloned child. A count of two would mean that cloning
    // kept its creation reference, and the child would outlive its parent.
    EXPECT_EQ(childCopy.getReferenceCount(), 1);
    ASSERT_EQ(childCopy.getChildCount(), 1u);
    EXPECT_STREQ(childCopy.getChildren().front().getName(), "grandchild");
    ASSERT_EQ(copy->getAnimators().size(), 1u);
    auto* moverCopy = static_cast<TestAnimator*>(copy->getAnimators().front());
    EXPECT_EQ(moverCopy->m_name, "mover'");
    EXPECT_EQ(moverCopy->getReferenceCount(), 1);

    copy->drop();
    source->drop();
    // Both nodes have returned their references, leaving the one from creation.
    EXPECT_EQ(selector->getReferenceCount(), 1);
    selector->drop();
    manager->drop();
}

namespace
{

// The user pointer must be the vector registered together with this sink. Each line is stored as a
// string of its own, so nothing depends on the logger's buffer afterwards.
void CollectLine(const char* line, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(line);
}

} // namespace

TEST_F(LookupFixture, LogTreeListsTheSubtreeToTheGivenDepth)
{
    std::vector<std::string> lines;
    os::Printer::setOutputSink(&CollectLine, &lines);
    // The first argument is the starting depth, which is also the indent in spaces; the second is
    // the depth at which output stops. A limit of 1 prints depth 0 only, while a limit of 0 means
    // no limit.
    root->logTree(0, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"uid= name=root scope= type=unkn\n"}));
    lines.clear();
    root->logTree(0, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"uid= name=root scope= type=unkn\n",
                                               " uid=u1 name=Alpha scope=s1 type=mesh\n",
                                               "  uid=U2 name=target scope=s2 type=mesh\n",
                                               " uid=u2 name=TARGET scope=s2 type=mesh\n"}));
    lines.clear();
    root->logTree(1, 2); // starts one deep and stops at depth 2
    EXPECT_EQ(lines, (std::vector<std::string>{" uid= name=root scope= type=unkn\n"}));

    // However deep, a line holds at most 255 characters.
    lines.clear();
    // 250 spaces leave room for five more characters, "uid=u", before the line is cut at 255. At
    // depth 400 the indent alone fills it. The newline is added after the cut, so it is never
    // lost.
    second->logTree(250, 0);
    second->logTree(400, 0);
    // The sink is set through a static call and would outlast this test while pointing at a local
    // vector. It is reset before the fatal assertion, which could otherwise return early and leave
    // it installed.
    os::Printer::setOutputSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(250, ' ') + "uid=u\n");
    EXPECT_EQ(lines[1], std::string(255, ' ') + "\n");
}
