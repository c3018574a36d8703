/*
 * Checks the table that keeps one vertex attribute map per pass of a renderer. Slots lie in one
 * flat array, so a slot's index is the number of passes in the techniques before it plus its own
 * pass number. The tests set and read slots, try ones that do not exist, fill the table from
 * vertex streams and clone it. Reference counts show that the table holds its renderer and maps,
 * and that a shallow clone shares maps where a deep one makes new ones.
 */
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"

#include <gtest/gtest.h>

using namespace vitrel::video;
using boost::intrusive_ptr;
using MapPointer = CMaterialVertexAttributeMap::MapPointer;

TEST(CMaterialVertexAttributeMapTest, OneSlotPerPassTechniqueAfterTechnique)
{
    // Just the number of passes matters here, so a pass needs no shader. The total is 1 + 2 + 1 =
    // 4.
    CMaterialRenderer::SPassDesc pass{detail::renderpass::SRenderState(), nullptr};
    intrusive_ptr<CMaterialRenderer> renderer = CMaterialRenderer::allocate(
        nullptr, 0, "r", {{"one", {pass}}, {"two", {pass, pass}}, {"three", {pass}}});
    EXPECT_EQ(CMaterialVertexAttributeMap::totalMapCount(*renderer), 4u);

    intrusive_ptr<CMaterialVertexAttributeMap> maps = CMaterialVertexAttributeMap::allocate(renderer);
    EXPECT_EQ(maps->getReferenceCount(), 1);
    EXPECT_EQ(renderer->getReferenceCount(), 2);
    for (std::uint8_t t = 0; t < 3; ++t)
        EXPECT_TRUE(maps->isEmpty(t, 0));

    intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0u);
    intrusive_ptr<CVertexAttributeMap> a(new CVertexAttributeMap(streams));
    intrusive_ptr<CVertexAttributeMap> b(new CVertexAttributeMap(streams));
    // Both maps are built alike, so this count serves as the starting value for b too.
    const int base = a->getReferenceCount();
    maps->set(1, 1, a);
    maps->set(2, 0, b);
    EXPECT_FALSE(maps->isEmpty(1, 1));
    EXPECT_TRUE(maps->isEmpty(1, 0));
    // A technique's passes follow its first slot, and the next technique follows them.
    EXPECT_EQ(maps->getMaps(1)[1], a);
    EXPECT_EQ(&maps->getMaps(1)[2], &maps->getMaps(2)[0]);
    EXPECT_EQ(maps->getMaps(2)[0], b);
    EXPECT_EQ(a->getReferenceCount(), base + 1);
    // The slot gives up a and takes b, which then sits in both (1, 1) and (2, 0), hence base + 2.
    maps->set(1, 1, b);
    EXPECT_EQ(a->getReferenceCount(), base);
    EXPECT_EQ(b->getReferenceCount(), base + 2);

    maps.reset();
    EXPECT_EQ(b->getReferenceCount(), base);
    EXPECT_EQ(renderer->getReferenceCount(), 1);
}

namespace
{

struct SAttributeMapFixture
{
    SAttributeMapFixture()
    {
        CMaterialRenderer::SPassDesc pass{detail::renderpass::SRenderState(), nullptr};
        renderer = CMaterialRenderer::allocate(nullptr, 0, "r",
                                               {{"two", {pass, pass}}, {"three", {pass, pass, pass}}});
        streams = CVertexStreams::allocate(0u);
    }
    intrusive_ptr<CMaterialRenderer> renderer;
    intrusive_ptr<CVertexStreams> streams;
};

} // namespace

TEST(CMaterialVertexAttributeMapTest, SlotLayoutAndRefusedSlots)
{
    SAttributeMapFixture f;
    EXPECT_EQ(CMaterialVertexAttributeMap::totalMapCount(*f.renderer), 5u);
    intrusive_ptr<CMaterialVertexAttributeMap> maps = CMaterialVertexAttributeMap::allocate(f.renderer);
    ASSERT_EQ(maps->getSlotCount(), 5u);
    // (1, 0) is slot 2 and (1, 2) slot 4.
    EXPECT_EQ(maps->getMaps(1), maps->getMaps(0) + 2);
    intrusive_ptr<CVertexAttributeMap> a(new CVertexAttributeMap(f.streams));
    EXPECT_TRUE(maps->set(1, 2, a));
    EXPECT_EQ(maps->getMaps(0)[4], a);

    // In the flat array (0, 2) would fall on slot 2, which belongs to (1, 0), and (1, 3) on slot 2
    // + 3 = 5, past the end. A pass therefore has to be below the count of its own technique.
    struct
    {
        std::uint8_t technique, pass;
    } const refused[] = {{0, 2}, {1, 3}, {2, 0}, {255, 0}};
    for (const auto& r : refused)
    {
        EXPECT_FALSE(maps->set(r.technique, r.pass, a)) << int(r.technique) << "," << int(r.pass);
        EXPECT_TRUE(maps->isEmpty(r.technique, r.pass));
    }
    EXPECT_EQ(maps->getMaps(2), nullptr);
    // The refused calls left no trace: slot 4 alone holds the map.
    for (std::uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(maps->getMaps(0)[k] == a, k == 4) << k;
}

TEST(CMaterialVertexAttributeMapTest, StreamsGiveSeparateMapsAndClonesShareOrCopy)
{
    SAttributeMapFixture f;
    intrusive_ptr<CMaterialVertexAttributeMap> maps =
        CMaterialVertexAttributeMap::allocate(f.renderer, f.streams);
    const MapPointer* slots = maps->getMaps(0);
    for (std::uint32_t k = 0; k < 5; ++k)
    {
        ASSERT_TRUE(slots[k]) << k;
        for (std::uint32_t j = 0; j < k; ++j)
            EXPECT_NE(slots[j], slots[k]);
    }
    // The count of a map that one slot holds; later counts are measured from it.
    const int single = slots[0]->getReferenceCount();

    // Setting a slot to the map it holds keeps it alive.
    intrusive_ptr<CVertexAttributeMap> held = slots[3];
    // (1, 1) is slot 2 + 1 = 3, so this sets the same map again. The one extra reference
    // afterwards is the local pointer's.
    maps->set(1, 1, held);
    EXPECT_EQ(held->getReferenceCount(), single + 1);
    held.reset();

    // Leaves an empty slot, so that both clones are seen to keep it empty.
    maps->set(0, 1, nullptr);
    intrusive_ptr<CMaterialVertexAttributeMap> shallow = maps->clone(false);
    intrusive_ptr<CMaterialVertexAttributeMap> deep = maps->clone(true);
    // The fixture, the table and its two clones hold one reference each.
    EXPECT_EQ(f.renderer->getReferenceCount(), 4);
    for (std::uint32_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(shallow->getMaps(0)[k], slots[k]) << k;
        if (!slots[k])
        {
            EXPECT_FALSE(deep->getMaps(0)[k]);
            continue;
        }
        // The added reference is the shallow clone's; the deep clone's own maps are back at the
        // count for one holder.
        EXPECT_EQ(slots[k]->getReferenceCount(), single + 1) << k;
        ASSERT_TRUE(deep->getMaps(0)[k]);
        EXPECT_NE(deep->getMaps(0)[k], slots[k]);
        EXPECT_EQ(deep->getMaps(0)[k]->getReferenceCount(), single);
    }
    shallow.reset();
    EXPECT_EQ(slots[0]->getReferenceCount(), single);
}
