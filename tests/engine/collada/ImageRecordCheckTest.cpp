#include "engine/collada/CResFile.h"
#include "tests/engine/collada/ResCacheFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vitrel;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

namespace
{

/// Places of the scene image the cases damage.
struct SScene
{
    VdaePlace visualScene; ///< the visual scene record (its top nodes' count at 8)
    VdaePlace geometries;  ///< the root's geometries library cell (count, then reference)
    VdaePlace geometry;    ///< the geometry record
    VdaePlace mesh;        ///< its mesh record
};

/// A scene whose node instances geometry "g": one geometry record (16 bytes) whose mesh record
/// (44 bytes) holds one group (48 bytes) and one stream record (20 bytes). `damage` changes the
/// image before it is built.
std::vector<std::uint8_t> sceneImage(const std::function<void(VdaeWriter&, const SScene&)>& damage)
{
    VdaeWriter w;
    testsupport::VdaeNode node;
    node.id = "node";
    node.instances.push_back({3, "#g", "", 0, {}});
    SScene scene;
    scene.visualScene = testsupport::writeScene(w, {node});
    scene.geometries = w.root() + 100;
    scene.geometry = w.array(scene.geometries, 1, 16);
    w.refStr(scene.geometry, "g");
    scene.mesh = w.alloc(44);
    w.put32(scene.mesh + 4, 1); // one stream
    w.put32(scene.mesh + 12, 1);
    w.ref(scene.mesh + 16, w.alloc(48));
    w.ref(scene.mesh + 8, w.alloc(20));
    if (damage)
        damage(w, scene);
    else
        w.ref(scene.geometry + 12, scene.mesh);
    return w.build();
}

class ImageRecordCheckTest : public test::ResCacheFixture
{
};

TEST_F(ImageRecordCheckTest, DamagedArraysAndReferencesRefuseTheImage)
{
    struct SCase
    {
        const char* what;
        std::function<void(VdaeWriter&, const SScene&)> damage;
        const char* logged; ///< part of the refusal's log line; null: the image loads
    };
    const SCase cases[] = {
        {"sound image", nullptr, nullptr},
        {"geometries count 0x7FFFFFFF",
         [](VdaeWriter& w, const SScene& s)
         {
             w.ref(s.geometry + 12, s.mesh);
             w.put32(s.geometries, 0x7FFFFFFF);
         },
         "geometries: count larger than the image holds"},
        {"mesh group count 0x7FFFFFFF",
         [](VdaeWriter& w, const SScene& s)
         {
             w.ref(s.geometry + 12, s.mesh);
             w.put32(s.mesh + 12, 0x7FFFFFFF);
         },
         "geometry 0 mesh groups: count larger than the image holds"},
        // A cell the relocation table does not list keeps the value of the file: far past the end.
        {"unrelocated reference past the end",
         [](VdaeWriter& w, const SScene& s) { w.put32(s.geometry + 12, 0x7FFFFF00u); },
         "geometry 0 mesh: reference outside the image"},
        {"top node count 0x7FFFFFFF",
         [](VdaeWriter& w, const SScene& s)
         {
             w.ref(s.geometry + 12, s.mesh);
             w.put32(s.visualScene + 8, 0x7FFFFFFF);
         },
         "visual scene 0 node: count larger than the image holds"},
        {"reference at an odd byte",
         [](VdaeWriter& w, const SScene& s) { w.ref(s.geometry + 12, s.mesh + 1); },
         "geometry 0 mesh: reference not aligned to its record"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = std::string("scene") + std::to_string(&c - cases) + ".vdae";
        writeBytes(path, sceneImage(c.damage));
        test::LogCapture log;
        collada::CResFile* file = m_manager->get(path.c_str(), true);
        if (!c.logged)
        {
            EXPECT_NE(file, nullptr);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        // One line names the file and the record.
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [&](const test::LogCapture::SEntry& e) {
                                    return e.text.find(path + "] refused: " + c.logged) != std::string::npos;
                                }));
    }
}

} // namespace

namespace
{

/// Where a morph's target array lies in the image of `morphImage`.
enum class ETargets
{
    OwnArray,    ///< an array of its own in the data
    OnRootField, ///< on the header's root reference (file offset 32)
    OnCount,     ///< on the root's effects count (root word 84)
    OnImageCell  ///< on image 0's texture cell (image word 16)
};

/// A main file with one image, one effect and controller 0, a morph of one target whose target
/// array lies where `where` says; post-load processing rewrites each target cell.
std::vector<std::uint8_t> morphImage(ETargets where)
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const VdaePlace root = w.root();
    const VdaePlace image = w.array(root + 76, 1, 20);
    w.refStr(image, "i");
    w.put32(image + 12, 2); // no texture at load
    w.refStr(w.array(root + 84, 1, 116), "fx");
    const VdaePlace controller = w.array(root + 108, 1, 12);
    // The controller (12 bytes): kind 1 (morph), then its id and record references.
    w.put32(controller, 0x00000001);
    w.refStr(controller + 4, "morph");
    const VdaePlace morph = w.alloc(32);
    w.ref(controller + 8, morph);
    // The morph (32 bytes): words 0-3 zero, target count 1 at 16, targets at 20, weights at 28.
    w.put32(morph + 16, 0x00000001);
    const VdaePlace weights = w.alloc(4);
    w.put32(weights, 0x3F800000); // 1.0f
    w.ref(morph + 28, weights);
    switch (where)
    {
    case ETargets::OwnArray:
    {
        const VdaePlace targets = w.alloc(4);
        w.put32(targets, 0);
        w.ref(morph + 20, targets);
        break;
    }
    case ETargets::OnRootField:
        w.ref(morph + 20, VdaePlace{VdaePlace::Header, 0, 32});
        break;
    case ETargets::OnCount:
        w.ref(morph + 20, root + 84);
        break;
    case ETargets::OnImageCell:
        w.ref(morph + 20, image + 16);
        break;
    }
    return w.build();
}

} // namespace

TEST_F(ImageRecordCheckTest, RunTimeCellsLieInTheDataApartFromWhatIsRead)
{
    struct SCase
    {
        const char* what;
        ETargets where;
        const char* logged; ///< null: the image loads
    };
    const SCase cases[] = {
        {"targets of their own", ETargets::OwnArray, nullptr},
        {"targets on the header's root reference", ETargets::OnRootField,
         "controller 0 target 0: run-time cell outside the image's data"},
        {"targets on the effects count", ETargets::OnCount,
         "controller 0 target 0: run-time cell on a reference, count or text the image is read by"},
        {"targets on an image's texture cell", ETargets::OnImageCell,
         "run-time cell on another record's run-time cell"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = std::string("morph") + std::to_string(&c - cases) + ".vdae";
        writeBytes(path, morphImage(c.where));
        test::LogCapture log;
        collada::CResFile* file = m_manager->get(path.c_str(), true);
        if (!c.logged)
        {
            ASSERT_NE(file, nullptr);
            // Processing left the header's root reference and the library counts alone.
            ASSERT_NE(file->getRoot(), nullptr);
            EXPECT_EQ(file->getRoot()->Effects.size(), 1u);
            EXPECT_EQ(file->getRoot()->Images.size(), 1u);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [&](const test::LogCapture::SEntry& e)
                                {
                                    return e.text.find(path + "] refused: ") != std::string::npos &&
                                           e.text.find(c.logged) != std::string::npos;
                                }));
    }
}

namespace
{

/// A main file with one skin controller of one joint with joint boxes, and one geometry whose
/// mesh interleaves its vertices with one stream. `boxesAt` and `offsetsAt` are added to the
/// places of the joint boxes and of the offsets table (an odd value misaligns them).
std::vector<std::uint8_t> skinAndInterleavedImage(std::uint32_t boxesAt, std::uint32_t offsetsAt)
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const VdaePlace root = w.root();
    const VdaePlace controller = w.array(root + 108, 1, 12);
    w.refStr(controller + 4, "skin"); // kind 0 (skin) at word 0
    const VdaePlace skin = w.alloc(156);
    w.ref(controller + 8, skin);
    // Joint count 1 (word 116), joint boxes present (word 140), six floats at word 144.
    w.put32(skin + 116, 0x00000001);
    w.put32(skin + 140, 0x00000001);
    w.ref(skin + 144, w.alloc(28) + boxesAt);

    const VdaePlace geometry = w.array(root + 100, 1, 16);
    w.refStr(geometry, "g");
    const VdaePlace mesh = w.alloc(44);
    w.ref(geometry + 12, mesh);
    // Interleaved (word 0), 3 vertices (word 4), the block at word 8, no groups.
    w.put32(mesh, 0x00000001);
    w.put32(mesh + 4, 0x00000003);
    const VdaePlace block = w.alloc(44);
    w.ref(mesh + 8, block);
    // Stride 12; one-entry tables of offsets (word 4), value types (12) and component counts (20).
    w.put32(block, 0x0000000C);
    w.put32(block + 4, 1);
    w.ref(block + 8, w.alloc(8) + offsetsAt);
    w.put32(block + 12, 1);
    const VdaePlace types = w.alloc(4);
    w.put32(types, 0x00000006); // float
    w.ref(block + 16, types);
    w.put32(block + 20, 1);
    const VdaePlace components = w.alloc(4);
    w.put32(components, 0x00000003);
    w.ref(block + 24, components);
    w.ref(block + 36, w.alloc(36));
    return w.build();
}

} // namespace

TEST_F(ImageRecordCheckTest, TablesReadAsWordsAndFloatsMustBeAligned)
{
    struct SCase
    {
        const char* what;
        std::uint32_t boxesAt;
        std::uint32_t offsetsAt;
        const char* logged; ///< null: the image loads
    };
    const SCase cases[] = {
        {"aligned", 0, 0, nullptr},
        {"joint boxes two bytes in", 2, 0, "controller 0 joint boxes: reference not aligned to its record"},
        {"stream offsets one byte in", 0, 1,
         "geometry 0 mesh vertices offsets: reference not aligned to its record"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = std::string("aligned") + std::to_string(&c - cases) + ".vdae";
        writeBytes(path, skinAndInterleavedImage(c.boxesAt, c.offsetsAt));
        test::LogCapture log;
        collada::CResFile* file = m_manager->get(path.c_str(), true);
        if (!c.logged)
        {
            EXPECT_NE(file, nullptr);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [&](const test::LogCapture::SEntry& e) {
                                    return e.text.find(path + "] refused: " + c.logged) != std::string::npos;
                                }));
    }
}
