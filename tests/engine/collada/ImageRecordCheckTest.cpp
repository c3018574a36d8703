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
