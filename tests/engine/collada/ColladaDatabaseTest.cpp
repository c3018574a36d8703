/*
 * Builds small files in memory, opens them through the resource cache and checks what the database
 * looks up in them. Most tests share one file from lookupFile, which the fixture's open writes and
 * loads into m_db. Results are compared by address with records of the loaded image, so a look-up
 * that returned an equal copy would fail. These addresses are good only while a handle keeps the
 * file loaded. The last two tests write files of their own, for materials taken from a second file
 * and for the list of bound materials.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/SCollada.h"
#include "tests/engine/collada/ResCacheFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::SChannel;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

// One animation to write, holding a single channel.
struct SChannelRow
{
    const char* target;
    std::uint32_t type;
    std::uint32_t subIndex;
    // When set, it is written as a string reference into the same word that otherwise holds
    // subIndex, so a row uses one or the other.
    const char* parameter;
};

/// Scenes "first" (nodes A with child B, C) and "second" (node D); images "dup" and a null id;
/// material "dup" with a parameter named "Diffuse"; controller "ctl" (a morph with weights
/// 0.25, 0.75); light "L"; the animations `channels`; segments [0, 100) and [100, 200).
std::vector<std::uint8_t> lookupFile(const std::vector<SChannelRow>& channels)
{
    VdaeWriter w;
    const VdaePlace root = w.root();
    w.refStr(root, "0,0,0,777");
    // Scene records are 16 bytes apart, with the id at 0 and the node list at 8; the nodes of
    // "second" therefore go to 16 + 8.
    const VdaePlace scenes = w.array(root + 148, 2, 16);
    w.refStr(scenes, "first");
    w.refStr(scenes + 16, "second");
    testsupport::VdaeNode a, b, c, d;
    a.id = "A";
    a.position[0] = 1;
    a.scale[1] = 2;
    b.id = "B";
    b.visible = false;
    c.id = "C";
    d.id = "D";
    // The child is copied here, so b must be filled in before this line.
    a.children.push_back(b);
    testsupport::writeNodes(w, scenes + 8, {a, c});
    testsupport::writeNodes(w, scenes + 16 + 8, {d});

    // Only the first of the two images gets an id; the second keeps its null reference.
    const VdaePlace images = w.array(root + 76, 2, 20);
    w.refStr(images, "dup");
    const VdaePlace materials = w.array(root + 92, 1, 36);
    w.refStr(materials, "dup");
    const VdaePlace params = w.array(materials + 16, 1, 24);
    w.refStr(params + 4, "Diffuse");

    const VdaePlace controllers = w.array(root + 108, 1, 12);
    w.put32(controllers, 1);
    w.refStr(controllers + 4, "ctl");
    const VdaePlace morph = w.alloc(32);
    w.ref(controllers + 8, morph);
    // Two, as many as the weights written below.
    w.put32(morph + 16, 2);
    const VdaePlace weights = w.alloc(8);
    w.putFloats(weights, {0.25f, 0.75f});
    w.ref(morph + 28, weights);

    const VdaePlace lights = w.array(root + 68, 1, 24);
    w.refStr(lights, "L");
    w.putFloats(lights + 12, {1, 0.5f, 0});

    const VdaePlace animations = w.array(root + 36, static_cast<std::uint32_t>(channels.size()), 32);
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        // Animation records are 32 bytes apart with the channel array at 12, so that of animation
        // 2 is set at 64 + 12 = 76. With one channel per animation, the index of an animation is
        // the index of its row.
        const VdaePlace channel = w.array(animations + static_cast<std::uint32_t>(32 * i + 12), 1, 16);
        w.refStr(channel + 4, channels[i].target);
        w.put32(channel + 8, channels[i].type);
        if (channels[i].parameter)
            w.refStr(channel + 12, channels[i].parameter);
        else
            w.put32(channel + 12, channels[i].subIndex);
    }

    // The list holds a count and a reference to records 24 bytes apart, each with its start at 0
    // and its end at 4. The second segment's times therefore lie at 24 and 28.
    const VdaePlace segmentList = w.alloc(8);
    w.ref(root + 48, segmentList);
    w.put32(segmentList, 2);
    const VdaePlace segments = w.alloc(48);
    w.ref(segmentList + 4, segments);
    w.put32(segments, 0);
    w.put32(segments + 4, 100);
    w.put32(segments + 24, 100);
    w.put32(segments + 28, 200);
    return w.build();
}

class ColladaDatabaseTest : public test::ResCacheFixture
{
protected:
    // The result goes to m_db instead of being returned, because gtest's ASSERT macros need a
    // function that returns void.
    void open(const std::vector<SChannelRow>& channels = {})
    {
        writeBytes("look.vdae", lookupFile(channels));
        // No factory is passed: these tests read records and construct no scene objects.
        m_db = CColladaDatabase("look.vdae", nullptr);
        ASSERT_NE(m_db.getResFile(), nullptr);
    }
    CColladaDatabase m_db;

    void TearDown() override
    {
        // The handle is let go while the base fixture's cache still exists. Left to the
        // destructor, it would go only after the base TearDown had run.
        m_db = CColladaDatabase();
        ResCacheFixture::TearDown();
    }
};

// The mask has one bit per library: 4 for images, 16 for materials, 64 for controllers and 128 for
// visual scenes. "dup" names both an image and a material, so mask 255 gives the image, while 16 |
// 128 leaves images out and gives the material.
TEST_F(ColladaDatabaseTest, FindTriesTheLibrariesInOrderAndNarrowsTheMask)
{
    open();
    struct SCase
    {
        const char* id;
        unsigned int mask;
        void* expected;
        // On a hit, the bit of the library that answered; on a miss, the mask as it was passed.
        unsigned int maskAfter;
    } cases[] = {
        {"dup", 0, nullptr, 0},
        {"dup", 255, m_db.getImage(0), 4},
        {"dup", 16 | 128, m_db.getMaterial(0), 16},
        {"ctl", 255, m_db.getController(0), 64},
        {"first", 255, m_db.getVisualScene(0), 128},
        {"nothing", 255, nullptr, 255},
        {"", 255, m_db.getImage(1), 4}, // a null id reads as ""
    };
    for (const SCase& c : cases)
    {
        // find writes to the mask it is given, so each case works on a copy.
        unsigned int mask = c.mask;
        EXPECT_EQ(m_db.find(c.id, mask), c.expected) << c.id << " " << c.mask;
        EXPECT_EQ(mask, c.maskAfter) << c.id << " " << c.mask;
    }
    // A null id and "" are the same key, and both reach the image without an id. Indices outside
    // the library give null, as does index 0 in the empty camera library.
    EXPECT_EQ(m_db.getImage(nullptr), m_db.getImage(1));
    EXPECT_EQ(m_db.getImage(2), nullptr);
    EXPECT_EQ(m_db.getImage(-1), nullptr);
    EXPECT_EQ(m_db.getCamera(0), nullptr);
    EXPECT_EQ(m_db.getController("missing"), nullptr);
}

TEST_F(ColladaDatabaseTest, NodesAreFoundDepthFirstInTheFirstVisualSceneOnly)
{
    open();
    collada::SNode* a = m_db.getNode("A");
    ASSERT_NE(a, nullptr);
    // The hit is the record inside A's child list. B is invisible, which does not keep it from
    // being found.
    EXPECT_EQ(m_db.getNode("B"), &a->Children[0]);
    EXPECT_NE(m_db.getNode("C"), nullptr);
    // D belongs to the second scene and is reached only by passing a node to start from. That node
    // is itself tested before its children, while C, a sibling of A, is not found from A.
    EXPECT_EQ(m_db.getNode("D"), nullptr);
    EXPECT_EQ(m_db.getNode("D", m_db.getVisualScene(1)->Nodes[0]), &m_db.getVisualScene(1)->Nodes[0]);
    EXPECT_EQ(m_db.getNode("C", *a), nullptr);
}

TEST_F(ColladaDatabaseTest, AnimationsMatchByTypeFamilyTargetAndSubIndex)
{
    // The position of a row here is the animation index expected below.
    open({{"A", 1, 0, nullptr},
          {"A", 5, 0, nullptr},
          {"A", 88, 0, nullptr},
          {"ctl", 14, 2, nullptr},
          {"dup", 86, 0, "Diffuse"},
          {"A", 10, 0, nullptr}});
    // Types need not be equal to match: 3 finds the channel of type 1, 9 finds that of 5, and both
    // 256 and 91 find that of 88, yet 6 finds none. The sub-index 7 is ignored for type 3, but for
    // type 14 it must agree: 2 matches and 1 does not.
    struct SCase
    {
        const char* target;
        std::uint32_t type;
        unsigned char subIndex;
        int expected; // animation index, -1 none
    } cases[] = {
        {"A", 3, 7, 0},  {"A", 1, 0, 0},    {"A", 9, 0, 1},     {"A", 6, 0, -1}, {"A", 256, 0, 2},
        {"A", 91, 0, 2}, {"ctl", 14, 2, 3}, {"ctl", 14, 1, -1}, {"A", 10, 0, 5}, {"B", 1, 0, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(m_db.getAnimation(c.target, static_cast<SChannel::Type>(c.type), c.subIndex),
                  c.expected < 0 ? nullptr : m_db.getAnimation(c.expected))
            << c.target << " " << c.type;
    // Parameter names are compared without regard to case, so "diffuse" finds "Diffuse".
    EXPECT_EQ(m_db.getAnimation("dup", SChannel::MATERIAL_PARAMETER, "diffuse"), m_db.getAnimation(4));
    EXPECT_EQ(m_db.getAnimation("dup", SChannel::MATERIAL_PARAMETER, "Specular"), nullptr);
    EXPECT_EQ(m_db.getBlendableAnimation(m_db.getAnimation(1)), m_db.getAnimation(1));
    EXPECT_EQ(m_db.getBlendableAnimation(static_cast<const collada::SAnimation*>(nullptr)), nullptr);
}

TEST_F(ColladaDatabaseTest, SegmentsAnswerTheOneHoldingTheTimeElseTheLast)
{
    open();
    collada::SAnimationSegment* first = m_db.getAnimationSegment(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->End, 100);
    collada::SAnimationSegment* last = first + 1;
    // The end of a segment is exclusive: 99 is in the first and 100 already in the second. Times
    // outside both fall back to the last segment, even -5, which lies before the first.
    for (int time : {100, 199, 200, -5, 1000})
        EXPECT_EQ(m_db.getAnimationSegment(time), last) << time;
    EXPECT_EQ(m_db.getAnimationSegment(99), first);

    writeBytes("bare.vdae", sceneFile("X"));
    CColladaDatabase bare("bare.vdae", nullptr);
    // Without a last segment to fall back on, the answer is null.
    EXPECT_EQ(bare.getAnimationSegment(0), nullptr);
}

TEST_F(ColladaDatabaseTest, DefaultValuesPointIntoTheRecords)
{
    open();
    collada::SNode* a = m_db.getNode("A");
    // Morph target indices, passed by address. Of the two weights, index 1 is the last and 5 lies
    // past the end.
    std::uint8_t target1 = 1, target5 = 5;
    struct SCase
    {
        const char* target;
        std::uint32_t type;
        void* extra;
        // Address inside the loaded record; null stands for a call that returns 0 and sets the
        // output to null.
        void* expected;
    } cases[] = {
        {"A", 1, nullptr, &a->Position},
        {"A", 3, nullptr, &a->Position},
        {"A", 5, nullptr, &a->Rotation},
        {"A", 8, nullptr, &a->Rotation},
        {"A", 10, nullptr, &a->Scale},
        {"A", 11, nullptr, &a->Scale},
        {"A", 12, nullptr, &a->Scale.Y},
        {"A", 13, nullptr, &a->Scale.Z},
        {"A", 20, nullptr, &a->Visible},
        {"L", 16, nullptr, &m_db.getLight(0)->Color},
        {"ctl", 14, &target1, m_db.getController(0)->getMorph()->Weights.get() + 1},
        {"ctl", 14, &target5, nullptr},
        {"A", 0, nullptr, nullptr},
        {"A", 15, nullptr, nullptr},
        {"Z", 1, nullptr, nullptr},
        {"Z", 16, nullptr, nullptr},
    };
    for (const SCase& c : cases)
    {
        // Starts out non-null, so that a failed look-up passes only if it clears the pointer.
        void* out = &target1;
        EXPECT_EQ(m_db.getDefaultValue(c.target, static_cast<SChannel::Type>(c.type), &out, c.extra),
                  c.expected ? 1 : 0)
            << c.target << " " << c.type;
        EXPECT_EQ(out, c.expected) << c.target << " " << c.type;
    }
    // Row 10 is the morph weight of target 1. A row inserted above it would shift this index.
    EXPECT_FLOAT_EQ(*static_cast<float*>(cases[10].expected), 0.75f);

    test::LogCapture log;
    void* out = nullptr;
    EXPECT_EQ(m_db.getDefaultValue("nope", SChannel::MATERIAL_PARAMETER, &out, nullptr), 0);
    EXPECT_TRUE(logged(log, "Material \"nope\" not found.", ELL_WARNING));
    // Emptied so that the next check can match only a message of the second call.
    log.entries.clear();
    std::uint32_t name = m_db.getMaterial(0)->Params[0].Name.raw();
    EXPECT_EQ(m_db.getDefaultValue("dup", SChannel::MATERIAL_PARAMETER, &out, &name), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(logged(log, "TODO - SetParam Default Values", ELL_INFORMATION));
}

TEST_F(ColladaDatabaseTest, AMaterialOfAnotherFileOutlivesAutoUnload)
{
    writeBytes("lib/main.vdae", sceneFile("M"));
    writeBytes("lib/mats.vdae", lookupFile({}));
    // If auto-unload were off, a file still being cached at the end would prove nothing.
    ASSERT_TRUE(m_manager->getAutoUnload());
    {
        CColladaDatabase db("lib/main.vdae", nullptr);
        // The name is resolved against the folder of the database's own file, giving
        // "lib/mats.vdae".
        collada::SMaterial* material = db.getMaterial("mats.vdae", "dup");
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->Id.c_str(), "dup");
        EXPECT_EQ(db.getMaterial("mats.vdae", "none"), nullptr);
        EXPECT_EQ(db.getMaterial("absent.vdae", "dup"), nullptr);

        // Another handle on the other file comes and goes: the file stays for this one.
        {
            CColladaDatabase other("lib/mats.vdae", nullptr);
        }
        // With false, get returns only what is already cached and loads nothing; that makes it a
        // test for presence.
        collada::CResFile* mats = m_manager->get("lib/mats.vdae", false);
        ASSERT_NE(mats, nullptr);
        // An equal address shows that the file was neither dropped nor loaded anew in between.
        EXPECT_EQ(mats->getRoot()->Materials.data(), material);
    }
    EXPECT_EQ(m_manager->get("lib/main.vdae", false), nullptr); // auto-unloaded
    // Unlike the main file, this one stays cached after the database that asked for it is gone.
    collada::CResFile* mats = m_manager->get("lib/mats.vdae", false);
    ASSERT_NE(mats, nullptr);
    EXPECT_EQ(mats->getReferenceCount(), 1); // the cache's own again
}

TEST_F(ColladaDatabaseTest, BoundMaterialsLinkAtTheHeadOfTheRootList)
{
    VdaeWriter w;
    testsupport::VdaeNode n;
    n.id = "N";
    n.instances.push_back({3, "#g", "", 0, {0, 0}});
    testsupport::writeScene(w, {n});
    writeBytes("bound.vdae", w.build());
    CColladaDatabase db("bound.vdae", nullptr);
    // A reference, since linking changes the records in place and the checks below compare their
    // addresses.
    auto& list = db.getNode("N")->Instances[0].get<collada::SInstance>()->BoundMaterials;
    // Each call puts its entry in front of the list: after the first the root points to 0, after
    // the second to 1, which leads to 0 and then to null.
    db.linkInstanceMaterial(&list[0]);
    db.linkInstanceMaterial(&list[1]);
    EXPECT_EQ(db.getRoot()->InstanceMaterials.get(), &list[1]);
    EXPECT_EQ(list[1].Next.get(), &list[0]);
    EXPECT_EQ(list[0].Next.get(), nullptr);
}

} // namespace
