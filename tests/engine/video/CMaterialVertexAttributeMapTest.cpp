#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"

#include <gtest/gtest.h>

using namespace vitrel::video;
using boost::intrusive_ptr;

TEST(CMaterialVertexAttributeMapTest, OneSlotPerPassTechniqueAfterTechnique)
{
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
    maps->set(1, 1, b);
    EXPECT_EQ(a->getReferenceCount(), base);
    EXPECT_EQ(b->getReferenceCount(), base + 2);

    maps.reset();
    EXPECT_EQ(b->getReferenceCount(), base);
    EXPECT_EQ(renderer->getReferenceCount(), 1);
}
