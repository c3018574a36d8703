/*
 * Drives batching through a null driver that records the draws reaching it, and checks when
 * pending geometry leaves and in what form. The fixture wires a shader manager, a baker with a
 * preset batch material, four materials and one vertex stream; tests then set materials, draw and
 * read the recorded list. Draws gather while the material state stays compatible; a state change,
 * an unsuitable draw or a flush sends them out. The last test uses a fresh baker instead, to check
 * how the batch renderer is built from a source material.
 */
#include "DriverTestUtil.h"
#include "ShaderTestUtil.h"

#include "engine/video/CGenericBaker.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CMaterialRendererBuilder;

/// A generic baker handed a batch material by the test, as building one would.
class CHeldMaterialBaker : public CGenericBaker
{
public:
    using CGenericBaker::CGenericBaker;
    // Fills the slot that getBatchMaterial would otherwise fill by building a renderer, so the
    // tests know which material the batches use. Null empties it again.
    void hold(const boost::intrusive_ptr<CMaterial>& material) { BatchMaterial = material; }
};

// Returns the same baker for whatever shader is asked about, which lets the fixture reach the
// baker that the driver batches with.
class CHeldBakerShaderManager : public CNullShaderManager
{
public:
    boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader*) const override { return Baker; }
    boost::intrusive_ptr<CHeldMaterialBaker> Baker;
};

// Member order matters: the driver's initializer takes manager, and the shader's takes the driver.
// The fixture never deletes manager itself; it hands it to the driver and keeps the raw pointer to
// reach the baker.
struct SBatchingFixture
{
    CHeldBakerShaderManager* manager = new CHeldBakerShaderManager();
    boost::intrusive_ptr<test::CRecordingNullDriver> driver{new test::CRecordingNullDriver(nullptr, manager)};
    boost::intrusive_ptr<IShader> shader{
        new test::CTableShader(0, "s", driver.get(), {{"p", EVA_POSITION, 0}})};
    boost::intrusive_ptr<CMaterial> a, b, blended, batch;
    boost::intrusive_ptr<CVertexStreams> streams;

    SBatchingFixture()
    {
        driver->initImplementationDependentData();
        manager->addShader("s", shader);
        // Must be in place before the first batched draw, because createBatchBaker returns
        // whatever Baker holds at that moment.
        manager->Baker = new CHeldMaterialBaker(shader.get());
        detail::renderpass::SRenderState blend;
        // One differing piece of render state is enough to make this material incompatible with
        // the plain ones.
        blend.setBits(1, 16, 1, 1);
        boost::intrusive_ptr<CMaterialRenderer> plain =
            CMaterialRendererBuilder().technique("t").unboundPass(shader).build(driver.get(), 1, "plain");
        boost::intrusive_ptr<CMaterialRenderer> other = CMaterialRendererBuilder()
                                                            .technique("t")
                                                            .unboundPass(shader, blend)
                                                            .build(driver.get(), 2, "blend");
        boost::intrusive_ptr<CMaterialRenderer> shared =
            CMaterialRendererBuilder().technique("t").unboundPass(shader).build(driver.get(), 3, "batch");
        // A and B share one renderer and equal values, so switching between them need not end a
        // run. C uses the renderer with the other state.
        a = CMaterial::allocate(plain, "A", 0);
        b = CMaterial::allocate(plain, "B", 0);
        blended = CMaterial::allocate(other, "C", 0);
        batch = CMaterial::allocate(shared, "batch", 0);
        manager->Baker->hold(batch);
        // 70 float positions: vertex v at (v, 2v, 0).
        streams = CVertexStreams::allocate(1u);
        std::vector<float> positions;
        for (int v = 0; v < 70; ++v)
            positions.insert(positions.end(), {float(v), float(2 * v), 0.0f});
        // The fixture does not free this block; it passes it to createBuffer with the last
        // argument true. Its size is 70 x 3 floats = 210 x 4 = 840 bytes.
        std::uint8_t* data = new std::uint8_t[4 * positions.size()];
        std::memcpy(data, positions.data(), 4 * positions.size());
        SVertexStream* p = streams->getStream(EVA_POSITION);
        p->Buffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 4 * 210, data, true);
        p->ValueType = EVAVT_FLOAT;
        p->ComponentCount = 3;
        p->Stride = 12;
        // 70 vertices leave room for one draw that exceeds the 64-vertex batching limit.
        streams->setVertexCount(70);
    }
    // The baker would otherwise keep its reference to the batch material. Both steps run in the
    // destructor body, while the driver and manager members are still there.
    ~SBatchingFixture()
    {
        driver->clearImplementationDependentData();
        manager->Baker->hold(nullptr);
    }
    // Draws without an index buffer. The end is exclusive: (4, 8) covers vertices 4 to 7 and gives
    // a count of 4.
    void draw(E_PRIMITIVE_TYPE type, std::uint32_t first, std::uint32_t end)
    {
        driver->draw(streams, CPrimitiveStream(nullptr, 0, end - first, first, end, EIT_NONE, type));
    }
    // Here first and end bound the vertices the indices refer to, not positions in the index list:
    // {8, 9, 10, 10, 9, 11} goes with 8 and 12, while the count is 6.
    void drawIndexed(const std::vector<std::uint16_t>& indices, std::uint32_t first, std::uint32_t end)
    {
        std::uint8_t* data = new std::uint8_t[2 * indices.size()];
        std::memcpy(data, indices.data(), 2 * indices.size());
        boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(
            EBT_INDEX, EBU_CLIENT_MEMORY, static_cast<std::uint32_t>(2 * indices.size()), data, true);
        driver->draw(streams, CPrimitiveStream(buffer, 0, static_cast<std::uint32_t>(indices.size()), first,
                                               end, EIT_16BIT, EPT_TRIANGLES));
    }
};

TEST(GenericBakerBatching, CompatibleRunsLeaveAsOneDrawOfWorldPositionsAndTriangleLists)
{
    SBatchingFixture f;
    f.driver->setOption(EVDO_BATCHING, true);
    core::CMatrix4<float> world;
    // A visible offset, so baked positions can be told from source ones: vertex 3 at (3, 6, 0)
    // must come out at (103, 6, 0).
    world.setTranslation(core::vector3d<float>(100, 0, 0));
    f.driver->setTransform(ETS_WORLD, world);

    f.driver->setMaterial(f.a, 0, nullptr);
    f.draw(EPT_TRIANGLE_FAN, 0, 4);   // quad as a fan: vertices 0-3
    f.draw(EPT_TRIANGLE_STRIP, 4, 8); // strip: vertices 4-7
    f.drawIndexed({8, 9, 10, 10, 9, 11}, 8, 12);
    f.driver->setMaterial(f.b, 0, nullptr); // equal values and state: same run
    f.draw(EPT_TRIANGLES, 12, 15);
    // Four draws with 4 + 4 + 4 + 3 = 15 vertices are pending and none has reached the driver's
    // list.
    ASSERT_TRUE(f.driver->draws.empty());
    f.driver->setMaterial(f.blended, 0, nullptr); // another state ends the run
    ASSERT_EQ(f.driver->draws.size(), 1u);
    f.draw(EPT_TRIANGLES, 0, 3);
    f.driver->setMaterial(f.a, 0, nullptr);
    // Going back to A ends the blended run in turn, so its single triangle becomes draws[1].
    ASSERT_EQ(f.driver->draws.size(), 2u);
    f.draw(EPT_TRIANGLES, 3, 6);
    f.draw(EPT_TRIANGLES, 0, 66); // over 64 vertices: ends the run and goes out alone
    // Two more at once: the pending triangle leaves first as draws[2], then the large draw as
    // draws[3], which keeps the submission order.
    ASSERT_EQ(f.driver->draws.size(), 4u);
    f.draw(EPT_TRIANGLES, 0, 3);
    f.driver->flush();
    ASSERT_EQ(f.driver->draws.size(), 5u);
    EXPECT_EQ(f.driver->draws[2].Primitives.IndexCount, 3u); // the run before the large draw

    const test::CRecordingNullDriver::SDraw& first = f.driver->draws[0];
    EXPECT_EQ(first.Primitives.VertexEnd, 15u);
    EXPECT_EQ(first.Primitives.PrimitiveType, EPT_TRIANGLES);
    // A strip's second triangle would be 5, 6, 7 with reversed winding; swapping the last two
    // gives 5, 7, 6 and keeps it facing the same way. The counts add up to 6 + 6 + 6 + 3 = 21
    // indices.
    const std::vector<std::uint16_t> expected = {0,  1,  2,  0,  2, 3,  // fan
                                                 4,  5,  6,  5,  7, 6,  // strip, second turned
                                                 8,  9,  10, 10, 9, 11, // indexed, renumbered
                                                 12, 13, 14};
    EXPECT_EQ(first.Primitives.IndexCount, expected.size());
    EXPECT_EQ(std::vector<std::uint16_t>(first.Indices.begin(), first.Indices.begin() + expected.size()),
              expected);
    for (std::uint32_t v = 0; v < 15; ++v)
    {
        float p[3];
        std::memcpy(p, first.Vertices.data() + 12 * v, 12);
        EXPECT_EQ(p[0], 100.0f + v);
        EXPECT_EQ(p[1], 2.0f * v);
    }
    // The positions already contain the world transform. Applying it again would move vertex 0 to
    // x = 200.
    EXPECT_TRUE(first.World.getIdentityFlag());
    EXPECT_EQ(f.driver->draws[3].Primitives.VertexEnd, 66u); // the large draw, as it came
    EXPECT_EQ(f.driver->draws[4].Primitives.IndexCount, 3u);
}

// The baker writes triangles only: quads and quad strips leave as they came, after the batch
// pending before them, instead of as triangles that draw nothing.
TEST(GenericBakerBatching, QuadsAndQuadStripsAreDrawnDirectly)
{
    SBatchingFixture f;
    f.driver->setOption(EVDO_BATCHING, true);
    f.driver->setMaterial(f.a, 0, nullptr);
    f.draw(EPT_TRIANGLES, 0, 3);
    f.draw(EPT_QUADS, 0, 8);
    // Starts at vertex 8, so the range checks below also prove that a direct draw keeps its own
    // start instead of being renumbered from 0.
    f.draw(EPT_QUAD_STRIP, 8, 14);
    f.driver->flush();
    ASSERT_EQ(f.driver->draws.size(), 3u);
    EXPECT_EQ(f.driver->draws[0].Primitives.PrimitiveType, EPT_TRIANGLES);
    EXPECT_EQ(f.driver->draws[0].Primitives.IndexCount, 3u);
    EXPECT_EQ(f.driver->draws[1].Primitives.PrimitiveType, EPT_QUADS);
    EXPECT_EQ(f.driver->draws[1].Primitives.VertexStart, 0u);
    EXPECT_EQ(f.driver->draws[1].Primitives.VertexEnd, 8u);
    EXPECT_EQ(f.driver->draws[2].Primitives.PrimitiveType, EPT_QUAD_STRIP);
    EXPECT_EQ(f.driver->draws[2].Primitives.VertexStart, 8u);
    EXPECT_EQ(f.driver->draws[2].Primitives.VertexEnd, 14u);
}

} // namespace

TEST(GenericBakerBatching, TheFirstRequestBuildsTheBatchRendererFromTheSource)
{
    SBatchingFixture f;
    // Not the fixture's baker: this one holds no material yet, so the first request has to build
    // one.
    CGenericBaker baker(f.shader.get());
    // The blended material: its pass-0 state must be the batch pass's.
    const boost::intrusive_ptr<CMaterial> batch = baker.getBatchMaterial(f.blended.get(), 0);
    ASSERT_NE(batch, nullptr);
    const CMaterialRenderer& renderer = *batch->getMaterialRenderer();
    EXPECT_EQ(baker.getBatchRendererId(), renderer.getID());
    EXPECT_EQ(f.driver->getMaterialRendererManager()->get(renderer.getID()).get(), &renderer);

    // A random name of 20 letters and digits, one technique "ZeTechnique" of one pass.
    const std::string name = renderer.getName();
    ASSERT_EQ(name.size(), 20u);
    for (char c : name)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << name;
    ASSERT_EQ(renderer.getTechniqueCount(), 1u);
    const CMaterialRenderer::STechnique& technique = *renderer.getTechnique(0);
    EXPECT_STREQ(technique.Name.c_str(), "ZeTechnique");
    ASSERT_EQ(technique.PassCount, 1u);
    EXPECT_EQ(technique.Passes[0].Shader.get(), f.shader.get());
    const SRenderPass& source = f.blended->getMaterialRenderer()->getTechnique(0)->Passes[0];
    // Compares the raw bytes of the state, so a field that was not copied from the source pass
    // shows up whatever its name.
    EXPECT_EQ(std::memcmp(&technique.Passes[0].RenderState, &source.RenderState, sizeof(source.RenderState)),
              0);

    // Later requests give the same material and build nothing new.
    EXPECT_EQ(baker.getBatchMaterial(f.a.get(), 0), batch);
    EXPECT_EQ(baker.getBatchRendererId(), renderer.getID());
}
