/*
 * Checks a cache that maps lower-case names to animated meshes and keeps its entries sorted by
 * name. Entries can be reached by name, by index, by animated mesh or by the mesh of frame 0, and
 * an index holds only until an addition, renaming or removal shifts the order. The tests read the
 * order back through the indices after each kind of change. They also use reference counts to
 * decide what counts as unused, and check that the procedural makers look up the name before
 * building anything.
 */
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshCache.h"
#include "engine/scene/SAnimatedMesh.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;

/// An animated mesh of one empty frame.
intrusive_ptr<IAnimatedMesh> Mesh()
{
    return intrusive_ptr<IAnimatedMesh>(new SAnimatedMesh(intrusive_ptr<IMesh>(new CMesh())));
}

class MeshCacheTest : public ::testing::Test
{
protected:
    MeshCacheTest() : driver(new video::CNullDriver(static_cast<IDevice*>(nullptr))) {}
    // The body runs before the members are destroyed, so the cache is released while the fixture
    // still holds the driver.
    ~MeshCacheTest() override { cache->drop(); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < cache->getMeshCount(); ++i)
            out.emplace_back(cache->getMeshFilename(i));
        return out;
    }

    // Must stay declared above the cache: members are initialised in declaration order, and the
    // cache's initialiser reads this pointer.
    intrusive_ptr<video::IVideoDriver> driver;
    CMeshCache* cache = new CMeshCache(driver.get());
};

TEST_F(MeshCacheTest, NamesAreKeptInLowerCaseAndOrderAndFoundInAnyCase)
{
    // Each case adds meshes under names, in order, then looks names up: the index of the added
    // mesh expected (−1: none).
    struct SCase
    {
        const char* What;
        std::vector<const char*> Added;
        // The number is a position in Added, not in the sorted cache: "mesh2" is expected as 0
        // although it ends up second in Order.
        std::vector<std::pair<const char*, int>> Lookups;
        std::vector<std::string> Order;
    };
    const SCase cases[] = {
        {"letter case",
         {"Levels/Box.VDAE"},
         {{"levels/box.vdae", 0}, {"LEVELS/BOX.VDAE", 0}, {"box", -1}},
         {"levels/box.vdae"}},
        {"added out of order",
         {"c", "a", "b"},
         {{"a", 1}, {"b", 2}, {"c", 0}, {"d", -1}, {"", -1}},
         {"a", "b", "c"}},
        {"a prefix sorts first",
         {"mesh2", "mesh"},
         {{"mesh", 1}, {"mesh2", 0}, {"mesh1", -1}, {"mes", -1}},
         {"mesh", "mesh2"}},
        // Bytes compare as signed values: 0xC3 (negative) sorts before 'a'.
        {"signed bytes",
         {"a", "\xC3\xA9t\xC3\xA9"},
         {{"a", 0}, {"\xC3\xA9t\xC3\xA9", 1}},
         {"\xC3\xA9t\xC3\xA9", "a"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Every case starts from an empty cache, since names() lists whatever is stored.
        cache->clear();
        // Holds the added meshes in order of addition, so that lookups can be compared by
        // identity; all of them are equally empty.
        std::vector<intrusive_ptr<IAnimatedMesh>> meshes;
        for (const char* name : c.Added)
        {
            meshes.push_back(Mesh());
            cache->addMesh(name, meshes.back());
        }
        EXPECT_EQ(names(), c.Order);
        for (const auto& lookup : c.Lookups)
        {
            SCOPED_TRACE(lookup.first);
            const intrusive_ptr<IAnimatedMesh> found = cache->getMeshByFilename(lookup.first);
            if (lookup.second < 0)
            {
                EXPECT_FALSE(found);
            }
            else
            {
                EXPECT_EQ(found, meshes[static_cast<std::size_t>(lookup.second)]);
            }
            EXPECT_EQ(cache->isMeshLoaded(lookup.first), lookup.second >= 0);
        }
    }
    cache->clear();
    const intrusive_ptr<IAnimatedMesh> box = Mesh();
    cache->addMesh("Levels/Box.VDAE", box);
    EXPECT_STREQ(cache->getMeshFilename(box), "levels/box.vdae");
    // The pointer type selects the overload that compares frame-0 meshes instead of animated
    // meshes.
    EXPECT_STREQ(cache->getMeshFilename(intrusive_ptr<const IMesh>(box->getMesh(0))), "levels/box.vdae")
        << "found by its frame-0 mesh too";
    // One entry is stored, so index 1 is just past the end and yields null rather than failing.
    EXPECT_EQ(cache->getMeshByIndex(1), nullptr);
    EXPECT_EQ(cache->getMeshFilename(1u), nullptr);
}

TEST_F(MeshCacheTest, RenamingSortsAgainAndRemovalKeepsTheOrder)
{
    const intrusive_ptr<IAnimatedMesh> a = Mesh(), b = Mesh(), c = Mesh();
    cache->addMesh("a", a);
    cache->addMesh("b", b);
    // Index 0 is "a" at this point. The new name is lowered to "z" and its entry moves behind "b",
    // so index 0 then means another mesh.
    EXPECT_TRUE(cache->setMeshFilename(0u, "Z"));
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "z"}));
    EXPECT_EQ(cache->getMeshByFilename("z"), a);
    EXPECT_FALSE(cache->getMeshByFilename("a"));
    EXPECT_TRUE(cache->setMeshFilename(b, "y"));
    // Both renamings go by mesh, because positions shift: the first gives y, z and the second
    // turns z into x, which sorts first.
    EXPECT_TRUE(cache->setMeshFilename(intrusive_ptr<const IMesh>(a->getMesh(0)), "x"));
    EXPECT_EQ(names(), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(cache->setMeshFilename(2u, "w"));
    EXPECT_FALSE(cache->setMeshFilename(c, "w"));

    cache->removeMesh(c);
    cache->removeMesh(intrusive_ptr<IAnimatedMesh>());
    cache->removeMesh(intrusive_ptr<const IMesh>());
    EXPECT_EQ(cache->getMeshCount(), 2u) << "removing what is not cached changes nothing";
    // The order is now v, x, y; removing a, which is called "x" by now, leaves v, y.
    cache->addMesh("v", c);
    cache->removeMesh(a);
    EXPECT_EQ(names(), (std::vector<std::string>{"v", "y"}));
    cache->removeMesh(intrusive_ptr<const IMesh>(c->getMesh(0)));
    EXPECT_EQ(names(), (std::vector<std::string>{"y"}));
    EXPECT_EQ(cache->getMeshIndex(b), 0);
    EXPECT_EQ(cache->getMeshIndex(c), -1);
}

TEST_F(MeshCacheTest, ClearUnusedMeshesKeepsWhatOthersHoldAndDropsNullEntries)
{
    intrusive_ptr<IAnimatedMesh> kept = Mesh();
    {
        // The temporary pointer ends with the statement, which leaves the cache as the only
        // holder, and that is what makes an entry unused.
        cache->addMesh("unused1", Mesh());
        cache->addMesh("unused2", Mesh());
        cache->addMesh("kept", kept);
        cache->addMesh("nothing", nullptr);
    }
    EXPECT_EQ(cache->getMeshCount(), 4u) << "a null mesh is stored too";
    // The name is present, but loaded means that it leads to a mesh.
    EXPECT_FALSE(cache->isMeshLoaded("nothing"));
    EXPECT_EQ(cache->getMeshIndex(intrusive_ptr<const IMesh>(kept->getMesh(0))), 0)
        << "entries without a mesh are passed over";
    // The sorted order is kept, nothing, unused1, unused2, so three neighbours must go. A loop
    // that stepped on after each removal would skip the entry that moved into the gap.
    cache->clearUnusedMeshes();
    EXPECT_EQ(names(), (std::vector<std::string>{"kept"})) << "two adjacent unused entries go in one call";
    // One reference is held by the cache and one by the local pointer.
    EXPECT_EQ(kept->getReferenceCount(), 2);
}

TEST_F(MeshCacheTest, ProceduralMeshesAreMadeOnceUnderTheirName)
{
    const intrusive_ptr<IAnimatedMesh> first = cache->addSphereMesh(1, "Ball", 1.0f, 8, 8);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getFrameCount(), 1u);
    EXPECT_EQ(first->getBoundingBox().MaxEdge.Y, 1.0f);
    // The name alone decides: the radius of 2 is ignored and the sphere of radius 1 comes back.
    EXPECT_EQ(cache->addSphereMesh(1, "ball", 2.0f, 8, 8), first);
    EXPECT_EQ(cache->getMeshCount(), 1u);

    EXPECT_FALSE(cache->addSphereMesh(1, nullptr, 1.0f, 8, 8));
    EXPECT_FALSE(cache->addTerrainMesh("terrain", nullptr, nullptr, {1, 1}, 1.0f, {1, 1}));
    EXPECT_EQ(cache->getMeshCount(), 1u) << "nothing added for a terrain";
    // The same call returned null under an uncached name above, so this result can only come from
    // the name lookup.
    EXPECT_EQ(cache->addTerrainMesh("BALL", nullptr, nullptr, {1, 1}, 1.0f, {1, 1}), first)
        << "a cached name answers";

    const intrusive_ptr<IAnimatedMesh> arrow = cache->addArrowMesh(
        1, "arrow", video::SColor(0xFFFFFFFFu), video::SColor(0xFFFFFFFFu), 4, 8, 2, 1, 0.1f, 0.3f);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->getMeshBufferCount(), 2u);
    EXPECT_FALSE(
        cache->addArrowMesh(1, "bad arrow", video::SColor(0u), video::SColor(0u), 0, 8, 2, 1, 0.1f, 0.3f))
        << "the creator refuses, so nothing is stored";
    EXPECT_FALSE(cache->isMeshLoaded("bad arrow"));
    const intrusive_ptr<IAnimatedMesh> plane =
        cache->addHillPlaneMesh(1, "plane", {1, 1}, {2, 2}, nullptr, nullptr, 0.0f, {1, 1}, {1, 1});
    ASSERT_TRUE(plane);
    // Ball, arrow and plane. The count also rules out a null entry for "bad arrow", which
    // isMeshLoaded() could not tell from a missing one.
    EXPECT_EQ(cache->getMeshCount(), 3u);
}

} // namespace
