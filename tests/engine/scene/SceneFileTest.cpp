/*
 * Saves a scene tree to XML through one manager, loads it into another and compares the two node
 * by node. buildScene fills the fixture's manager, saveScene writes the file, and load reads it
 * with a new manager that gets its own mesh loader and animator factory, since meshes and
 * animators come back through them. attributesOf and tree turn nodes into text, so that two scenes
 * can be compared as strings. Later tests write XML by hand or cut a saved file short, then check
 * the resulting tree or the log lines that LogCapture collected.
 */
#include "SceneFileFixture.h"

#include "engine/io/CAttributes.h"
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneNodeAnimatorFactory.h"
#include "engine/scene/ISceneUserDataSerializer.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;

/// Makes "testAnimator" animators; the only kind it knows is the animators' default type.
class TestAnimatorFactory : public ISceneNodeAnimatorFactory
{
public:
    ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target) override
    {
        return type == ESNAT_UNKNOWN ? createSceneNodeAnimator("testAnimator", target) : nullptr;
    }
    unsigned int getCreatableSceneNodeAnimatorTypeCount() const override { return 1; }
    E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(unsigned int) const override
    {
        return ESNAT_UNKNOWN;
    }
    const char* getCreateableSceneNodeAnimatorTypeName(unsigned int) const override { return "testAnimator"; }
    ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) override
    {
        if (std::string(typeName) != "testAnimator")
            return nullptr;
        // The animator goes back with its creation reference still held, even when the target has
        // added it. buildScene shows the usual pairing: add, then drop.
        auto* animator = new TestAnimator("made");
        if (target)
            target->addAnimator(animator);
        return animator;
    }
    const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const override
    {
        return type == ESNAT_UNKNOWN ? "testAnimator" : nullptr;
    }
};

/// Counts its calls; gives the node named "lamp" a block with "Note".
class CountingSerializer : public ISceneUserDataSerializer
{
public:
    void nodeCreated(ISceneNode* node) override { created.push_back(node->getName()); }
    void userDataRead(ISceneNode* node, io::IAttributes* userData) override
    {
        // Filed under the node's name, so the name has to be set before this call. On loading that
        // holds because the attributes have been read by then; otherwise "lamp" would not be the
        // key.
        read[node->getName()] = userData->getString("Note").c_str();
    }
    io::IAttributes* userDataToWrite(ISceneNode* node) override
    {
        // Counted before the name is looked at, so nodes that get no block count too. The total is
        // the number of nodes the save asked about, not the number of blocks written.
        ++asked;
        if (std::string(node->getName()) != "lamp")
            return nullptr;
        auto* block = new io::CAttributes();
        block->addString("Note", "bright");
        return block;
    }

    std::vector<std::string> created;
    std::map<std::string, std::string> read;
    int asked = 0;
};

/// Every attribute of `node` as "name=value" lines.
std::string attributesOf(ISceneNode* node)
{
    io::CAttributes attributes;
    node->serializeAttributes(&attributes, nullptr);
    std::string out;
    for (unsigned int i = 0; i < attributes.getAttributeCount(); ++i)
        out += std::string(attributes.getAttributeName(static_cast<int>(i))) + "=" +
               attributes.getString(static_cast<int>(i)).c_str() + "\n";
    return out;
}

/// The ASCII text of a UTF-32LE file (other characters as '?').
std::string narrow(const std::string& utf32)
{
    std::string out;
    for (std::size_t i = 0; i + 3 < utf32.size(); i += 4)
    {
        // Lowest byte first: 3C 00 00 00 gives 0x3C, '<', while the mark FF FE 00 00 gives 0xFEFF
        // and becomes '?'. The mark therefore takes up one character of the result, which is why
        // the declaration is expected at index 1.
        const unsigned c = static_cast<unsigned char>(utf32[i]) | static_cast<unsigned char>(utf32[i + 1])
                                                                      << 8;
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

class SceneFileTest : public SceneFileFixture
{
protected:
    // Null as the parent puts the node under the root, as "scene/lamp" in expectSameScene shows.
    // ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // recorded and null goes back to the caller.
    ISceneNode* add(const char* type, const char* name, ISceneNode* parent = nullptr)
    {
        ISceneNode* node = manager->addSceneNode(type, parent);
        EXPECT_NE(node, nullptr) << type;
        if (node)
            node->setName(name);
        return node;
    }

    /// A tree of every kind the files must keep, and a debug object that is not saved.
    void buildScene()
    {
        WriteFile("box.tst", "mesh");
        addLoader(manager, "loader", ".tst");
        auto* factory = new TestAnimatorFactory();
        manager->registerSceneNodeAnimatorFactory(factory);
        factory->drop();

        manager->getRootSceneNode()->setName("scene");
        manager->setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
        ISceneNode* group = add("empty", "group");
        group->setPosition(core::vector3d<float>(1, 2, 3));
        // A quarter turn about y: the half angle is 45°, and sin 45° = cos 45° = 0.7071. Like the
        // position and scale it is no neutral value, so losing it in the file would show up in the
        // comparison.
        group->setRotation(core::quaternion(0, 0.70710678f, 0, 0.70710678f));
        group->setScale(core::vector3d<float>(2, 2, 2));
        ISceneNode* camera = add("camera", "cam", group);
        camera->setPosition(core::vector3d<float>(0, 5, -10));
        static_cast<ICameraSceneNode*>(camera)->setFOV(1.0f);
        ISceneNode* lamp = add("light", "lamp");
        auto* animator = new TestAnimator("own");
        lamp->addAnimator(animator);
        animator->drop();
        auto* box = static_cast<CMeshSceneNode*>(add("mesh", "box", group));
        box->setMesh(manager->getMesh("box.tst")->getMesh(0));
        box->setID(42);
        auto* sprite = dynamic_cast<CBillboardSceneNode*>(add("billBoard", "sprite"));
        sprite->setSize(core::dimension2d<float>(4, 2));
        sprite->setColor(video::SColor(255, 0, 0, 255), video::SColor(0, 0, 255, 128));
        add("skyBox", "sky");
        ISceneNode* debug = add("empty", "debug");
        // Only the parent carries the flag. debugChild is an ordinary node, so its absence after
        // loading shows that a debug object takes its whole subtree out of the file.
        debug->setIsDebugObject(true);
        add("empty", "debugChild", debug);
    }

    /// A new manager with the loader and factory that loads `file`.
    CSceneManager* load(const char* file, ISceneUserDataSerializer* serializer = nullptr)
    {
        // The caller owns the returned manager and has to drop it. A failed load is only recorded
        // below, and the manager is returned all the same.
        CSceneManager* loaded = newManager();
        addLoader(loaded, "loader", ".tst");
        auto* factory = new TestAnimatorFactory();
        loaded->registerSceneNodeAnimatorFactory(factory);
        factory->drop();
        EXPECT_TRUE(loaded->loadScene(file, serializer));
        return loaded;
    }

    /// Names of the subtree below `node`, depth first, each with its parent's name.
    static std::vector<std::string> tree(ISceneNode* node)
    {
        std::vector<std::string> out;
        for (auto it = node->getChildren().begin(); it != node->getChildren().end(); ++it)
        {
            auto* child = const_cast<ISceneNode*>(&*it);
            out.push_back(std::string(node->getName()) + "/" + child->getName());
            for (const std::string& below : tree(child))
                out.push_back(below);
        }
        return out;
    }

    void expectSameScene(CSceneManager* loaded)
    {
        EXPECT_EQ(tree(loaded->getRootSceneNode()),
                  (std::vector<std::string>{"scene/group", "group/cam", "group/box", "scene/lamp",
                                            "scene/sprite", "scene/sky"}));
        // The root is compared by itself because tree lists only what lies below it. This covers
        // the scene's name and the ambient light. buildScene must have run on `manager` before.
        EXPECT_EQ(attributesOf(loaded->getRootSceneNode()), attributesOf(manager->getRootSceneNode()));
        for (const char* name : {"group", "cam", "lamp", "box", "sprite", "sky"})
        {
            SCOPED_TRACE(name);
            ISceneNode* before = manager->getSceneNodeFromName(name);
            ISceneNode* after = loaded->getSceneNodeFromName(name);
            // Ends this helper at the first missing node, before a null pointer is used. The
            // calling test carries on afterwards.
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->getType(), before->getType());
            EXPECT_EQ(attributesOf(after), attributesOf(before));
        }
        auto* box = static_cast<CMeshSceneNode*>(loaded->getSceneNodeFromName("box"));
        // The file holds the name "box.tst" and no geometry, so a mesh here means that the loader
        // registered by load has read it.
        EXPECT_TRUE(box->getMesh()) << "the mesh is loaded again by its name";
        EXPECT_EQ(loaded->getSceneNodeFromName("lamp")->getAnimators().size(), 1u)
            << "animators come back through the factories";
        EXPECT_EQ(loaded->getSceneNodeFromName("debug"), nullptr);
        EXPECT_EQ(loaded->getSceneNodeFromName("debugChild"), nullptr);
    }
};

TEST_F(SceneFileTest, SavedTreeLoadsBackWithItsAttributesInEveryEncoding)
{
    buildScene();
    ASSERT_TRUE(manager->saveScene("scene.xml"));
    const std::string saved = ReadDiskFile("scene.xml");
    const std::string text = narrow(saved);
    EXPECT_EQ(text.find("<?xml version=\"1.0\"?>"), 1u) << "after the mark, and only once";
    EXPECT_EQ(text.find("<?xml", 2), std::string::npos);
    EXPECT_NE(text.find("<node type=\"billBoard\">"), std::string::npos);
    EXPECT_NE(text.find("<string name=\"Mesh\" value=\"box.tst\" />"), std::string::npos);
    EXPECT_NE(text.find("<materials>"), std::string::npos) << "nodes with materials get an empty block";

    // Well-formed for a third-party parser (which reads no UTF-32: it gets the UTF-8 form), and
    // as UTF-16LE.
    const std::string file = m_root + "/scene.xml";
    // A pipe's exit status is that of its last command, so the 0 is xmllint's verdict on the
    // converted text. Both tools have to be installed where the test runs.
    EXPECT_EQ(std::system(("iconv -f UTF-32LE -t UTF-8 '" + file + "' | xmllint --noout -").c_str()), 0);
    ASSERT_EQ(
        std::system(("iconv -f UTF-32LE -t UTF-16LE '" + file + "' > '" + m_root + "/scene16.xml'").c_str()),
        0);
    const std::string utf16 = ReadDiskFile("scene16.xml");
    ASSERT_GE(utf16.size(), 2u);
    EXPECT_EQ(utf16.substr(0, 2), std::string("\xFF\xFE")) << "the mark comes along";
    EXPECT_EQ(std::system(("xmllint --noout '" + m_root + "/scene16.xml'").c_str()), 0);

    for (const char* name : {"scene.xml", "scene16.xml"})
    {
        SCOPED_TRACE(name);
        // One capture for each encoding, opened before the load. The manager is dropped before the
        // entries are read, so messages from tearing the scene down count too; entries below
        // warning level are allowed.
        test::LogCapture capture;
        CSceneManager* loaded = load(name);
        expectSameScene(loaded);
        loaded->drop();
        for (const auto& entry : capture.entries)
            EXPECT_LT(entry.level, ELL_WARNING) << entry.text;
    }
}

TEST_F(SceneFileTest, SerializerSeesItsThreeCalls)
{
    buildScene();
    CountingSerializer writing;
    ASSERT_TRUE(manager->saveScene("scene.xml", &writing));
    // The six nodes that come back in expectSameScene plus the root make 7; debug and debugChild
    // are not asked about.
    EXPECT_EQ(writing.asked, 7) << "every saved node, root included";
    EXPECT_TRUE(writing.created.empty());

    CountingSerializer reading;
    CSceneManager* loaded = load("scene.xml", &reading);
    // The root comes last, once its whole content is through. The list already has the right
    // names, so nodeCreated runs after a node's attributes are set, and a serializer may rely on
    // them.
    EXPECT_EQ(reading.created,
              (std::vector<std::string>{"cam", "box", "group", "lamp", "sprite", "sky", "scene"}))
        << "after each node's content, children first";
    EXPECT_EQ(reading.read, (std::map<std::string, std::string>{{"lamp", "bright"}}));
    EXPECT_EQ(reading.asked, 0);
    loaded->drop();
}

TEST_F(SceneFileTest, EmptySceneHoldsTheRootsAttributesOnly)
{
    manager->getRootSceneNode()->setName("nothing");
    ASSERT_TRUE(manager->saveScene("empty.xml"));
    const std::string text = narrow(ReadDiskFile("empty.xml"));
    EXPECT_NE(text.find("<dud_scene>"), std::string::npos);
    EXPECT_NE(text.find("name=\"Name\" value=\"nothing\""), std::string::npos);
    EXPECT_NE(text.find("name=\"Id\""), std::string::npos);
    EXPECT_NE(text.find("name=\"AmbientLight\""), std::string::npos);
    EXPECT_EQ(text.find("<node"), std::string::npos);
    EXPECT_EQ(text.find("<materials"), std::string::npos);
    // Failures come back as false: the missing folder is not created on the way, and a null file
    // is refused. The cast below picks the overload, as a bare nullptr would fit both the file
    // name and the file pointer.
    EXPECT_FALSE(manager->saveScene("no/such/folder/scene.xml"));
    EXPECT_FALSE(manager->saveScene(static_cast<io::IWriteFile*>(nullptr)));
}

TEST_F(SceneFileTest, ReadingEdgeCases)
{
    struct SCase
    {
        const char* What;
        const char* Xml;
        std::vector<std::string> Tree;
        std::vector<std::string> Log;
    };
    // In the second case the inner node sits inside the teapot and is skipped without a line of
    // its own; reading then goes on with the sibling named kept. A node without a name appears as
    // "/" in Tree.
    const SCase cases[] = {
        {"top element is not the scene",
         "<other><node type=\"empty\"><attributes><string name=\"Name\" value=\"x\" "
         "/></attributes></node></other>",
         {},
         {"Scene file has no dud_scene element: case.xml"}},
        {"unknown type: logged once, children not created",
         "<dud_scene><node type=\"teapot\"><node type=\"empty\" /></node><node type=\"empty\">"
         "<attributes><string name=\"Name\" value=\"kept\" /></attributes></node></dud_scene>",
         {"/kept"},
         {"Could not create scene node of unknown type: teapot"}},
        {"other elements are logged and skipped",
         "<dud_scene><node type=\"empty\"><comment>x</comment><attributes><string name=\"Name\" value=\"a\" "
         "/>"
         "</attributes></node></dud_scene>",
         {"/a"},
         {"Found unknown element in vitrel scene file: comment"}},
        {"materials change nothing",
         "<dud_scene><node type=\"mesh\"><materials><attributes><string name=\"Name\" value=\"m\" "
         "/></attributes>"
         "</materials><attributes><string name=\"Name\" value=\"plain\" /></attributes></node></dud_scene>",
         {"/plain"},
         {}},
        {"an empty node element holds nothing",
         "<dud_scene><node type=\"empty\" /><node type=\"light\"><attributes><string name=\"Name\" "
         "value=\"l\" />"
         "</attributes></node></dud_scene>",
         {"/", "/l"},
         {}},
        {"element names match case-sensitively",
         "<DUD_SCENE><node type=\"empty\" /></DUD_SCENE>",
         {},
         {"Scene file has no dud_scene element: case.xml"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        WriteFile("case.xml", c.Xml);
        manager->clear();
        test::LogCapture capture;
        // Content that cannot be used still gives true, even without a dud_scene element. In this
        // test false is left to a file that cannot be opened and to a null one.
        EXPECT_TRUE(manager->loadScene("case.xml"));
        EXPECT_EQ(tree(manager->getRootSceneNode()).size(), c.Tree.size());
        std::vector<std::string> names;
        // Cuts off the parent's name, so "x/kept" would become "/kept". The cases need not know
        // what the root is called after clear.
        for (const std::string& entry : tree(manager->getRootSceneNode()))
            names.push_back(entry.substr(entry.find('/')));
        EXPECT_EQ(names, c.Tree);
        std::vector<std::string> lines;
        for (const auto& entry : capture.entries)
            lines.push_back(entry.text);
        EXPECT_EQ(lines, c.Log);
    }
    auto* plain = static_cast<CMeshSceneNode*>(manager->getSceneNodeFromName("plain"));
    EXPECT_EQ(plain, nullptr) << "cleared by the next case";

    test::LogCapture capture;
    EXPECT_FALSE(manager->loadScene("missing.xml"));
    EXPECT_EQ(capture.only(), "Unable to open scene file: missing.xml");
    EXPECT_FALSE(manager->loadScene(static_cast<io::IReadFile*>(nullptr)));
}

TEST_F(SceneFileTest, HostileFilesEndWithALogLineAndNoCrash)
{
    // Four thousand and ninety-six nested levels load whole, and such a tree saves and loads
    // back; a hundred thousand are cut below that level with one line, and what follows the deep
    // part is still read.
    auto nested = [](int levels)
    {
        // nested(2) gives two nodes, one inside the other, and a light beside them. The light
        // shows whether the reader finds its way back to the top level after the chain.
        std::string text = "<dud_scene>";
        for (int i = 0; i < levels; ++i)
            text += "<node type=\"empty\">";
        for (int i = 0; i < levels; ++i)
            text += "</node>";
        return text + "<node type=\"light\" /></dud_scene>";
    };
    auto depthOfFirstChain = [&]
    {
        int depth = 0;
        // Follows the first child down in a loop, where tree() would call itself once for each
        // level. A root without children gives 0; the light is the second child and so not on the
        // path.
        for (ISceneNode* node = manager->getRootSceneNode(); !node->getChildren().empty(); ++depth)
            node = const_cast<ISceneNode*>(&node->getChildren().front());
        return depth;
    };
    WriteFile("valid.xml", nested(4096));
    {
        test::LogCapture capture;
        EXPECT_TRUE(manager->loadScene("valid.xml"));
        EXPECT_TRUE(manager->saveScene("valid-saved.xml"));
        manager->clear();
        EXPECT_TRUE(manager->loadScene("valid-saved.xml"));
        EXPECT_TRUE(capture.entries.empty());
        EXPECT_EQ(depthOfFirstChain(), 4096);
        EXPECT_EQ(manager->getRootSceneNode()->getChildCount(), 2u);
    }
    manager->clear();
    WriteFile("deep.xml", nested(100000));
    {
        test::LogCapture capture;
        EXPECT_TRUE(manager->loadScene("deep.xml"));
        // 95904 levels lie beyond the limit (100000 − 4096), yet a single line is expected for all
        // of them.
        EXPECT_EQ(capture.only(),
                  "Scene file nests nodes deeper than 4096 levels; the deeper content is skipped");
        EXPECT_EQ(depthOfFirstChain(), 4096);
        EXPECT_EQ(manager->getRootSceneNode()->getChildCount(), 2u)
            << "the light after the deep part is read";
    }

    // Every cut of a saved scene loads what it can.
    manager->clear();
    buildScene();
    ASSERT_TRUE(manager->saveScene("scene.xml"));
    const std::string saved = ReadDiskFile("scene.xml");
    // Steps of 148 bytes are 37 characters of four bytes, so a cut falls between characters, never
    // inside one. The first file is empty and the last stops short of the full length, so each is
    // incomplete and has to leave a log entry.
    for (std::size_t cut = 0; cut < saved.size(); cut += 4 * 37)
    {
        const std::string name = "cut" + std::to_string(cut) + ".xml";
        WriteFile(name, saved.substr(0, cut));
        CSceneManager* loaded = newManager();
        test::LogCapture capture;
        EXPECT_TRUE(loaded->loadScene(name.c_str()));
        EXPECT_FALSE(capture.entries.empty()) << "cut at " << cut;
        loaded->drop();
    }

    // Random bytes.
    std::uint32_t state = 12345;
    for (int round = 0; round < 8; ++round)
    {
        std::string noise(4096, '\0');
        for (char& c : noise)
        {
            // Unsigned arithmetic wraps at 32 bits, and the byte is taken from the top because the
            // low bits of such a generator repeat after short periods. The fixed start value makes
            // the noise the same in each run, while carrying `state` over makes the eight files
            // differ.
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        const std::string name = "noise" + std::to_string(round) + ".xml";
        WriteFile(name, noise);
        CSceneManager* loaded = newManager();
        test::LogCapture capture;
        EXPECT_TRUE(loaded->loadScene(name.c_str()));
        EXPECT_FALSE(capture.entries.empty());
        loaded->drop();
    }
}

} // namespace
