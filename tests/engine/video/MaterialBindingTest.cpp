/*
 * Drives a recording null driver through setMaterial, draw, flush and setOption and compares the
 * exact sequence of what happened. The baker and the driver overrides write short texts through
 * one global pointer into the fixture's list, and take() hands that list over and empties it. With
 * batching on, small draws are baked into an append buffer and go out later in one call with the
 * batch material; other draws go out directly with a copy of the material. A test that wants to
 * see one step alone calls take() just before it.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"

#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/ITexture.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// Points at the running fixture's list between SetUp and TearDown and is null otherwise, when
// events are dropped. It is global because the baker and the driver have no link to the fixture.
std::vector<std::string>* g_events = nullptr;

void event(const std::string& text)
{
    if (g_events)
        g_events->push_back(text);
}

/// A baker that records its calls, lays every batch buffer out with a vertex size of its choosing
/// and hands out one batch material.
class CRecordingBaker : public IBatchBaker
{
public:
    // Bakes nothing and only notes the range: "bake 4 at 3/1" means four vertices going to vertex
    // 3 and triangle 1 of the batch. The suffix marks a call that brought no source material.
    void bake(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&,
              const CMaterial* srcMaterial, std::uint8_t, const std::uint8_t*,
              const boost::intrusive_ptr<CVertexStreams>&, CPrimitiveStream&, const CMaterial*,
              const std::uint8_t*, IVideoDriver*, std::uint32_t firstVertex, std::uint32_t vertexEnd,
              std::uint32_t, std::uint32_t primitives, std::uint32_t dstVertex, std::uint32_t dstTriangle,
              std::uint32_t) override
    {
        event("bake " + std::to_string(vertexEnd - firstVertex) + " at " + std::to_string(dstVertex) + "/" +
              std::to_string(dstTriangle) + (srcMaterial ? "" : " without copy"));
        (void)primitives;
    }
    // Gives the same material whatever the source, so a change of source need not change the batch
    // material. A test resets the field to make this return null.
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const CMaterial*, std::uint8_t) override
    {
        return BatchMaterial;
    }
    const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const override { return Map; }
    void configureAppendBuffer(scene::CAppendMeshBuffer* buffer) override
    {
        event("configure");
        if (!buffer)
            return;
        buffer->VertexSize = VertexSize;
        buffer->ConfiguredSlots = Slots;
    }
    bool isCompatible(const CMaterial*, std::uint8_t) override { return Compatible; }

    boost::intrusive_ptr<CMaterial> BatchMaterial;
    boost::intrusive_ptr<CVertexAttributeMap> Map;
    // Bytes per vertex; with it a test chooses how many vertices fit. At 16, a 131072-byte buffer
    // holds 8192.
    std::uint32_t VertexSize = 16;
    std::vector<std::uint8_t> Slots = {0, 18};
    bool Compatible = true;
};

/// A null shader manager whose shaders share one recording baker.
class CBakingShaderManager : public CNullShaderManager
{
public:
    boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader*) const override { return Baker; }
    boost::intrusive_ptr<CRecordingBaker> Baker{new CRecordingBaker()};
};

/// A null driver that records commits and draws, with the current material at each draw.
class CCommitRecorder : public test::CRecordingNullDriver
{
public:
    explicit CCommitRecorder(CBakingShaderManager* manager) : CRecordingNullDriver(nullptr, manager) {}

    void commitCurrentMaterial() override { event("commit " + nameOf(CurrentMaterial)); }
    void commitMaterialRenderer(CMaterialRenderer*) override { event("renderer " + nameOf(CurrentMaterial)); }
    bool drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                  const CPrimitiveStream& primitives, CDriverBinding** binding) override
    {
        // Counts indices, so one triangle reads "draw 3". The base class call that follows fills
        // the draws list that a test inspects.
        event("draw " + std::to_string(primitives.IndexCount) + " with " + nameOf(CurrentMaterial));
        return CRecordingNullDriver::drawImpl(streams, primitives, binding);
    }

    // The driver's own copy carries the name of its source, so only the address tells them apart:
    // "A" is the material itself, "A copy" the driver's.
    std::string nameOf(const CMaterial* material) const
    {
        if (!material)
            return "none";
        return std::string(material->getName()) + (material == BatchMaterialCopy ? " copy" : "");
    }
};

/// A driver with its context data, a one-pass and a two-pass renderer over one shader, materials
/// "A", "B" and the batch material "batch".
class MaterialBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events = &events;
        manager = new CBakingShaderManager();
        baker = manager->Baker;
        driver.reset(new CCommitRecorder(manager));
        driver->initImplementationDependentData();
        shader = manager->createShader("shader");
        CMaterialRenderer::SPassDesc pass{detail::renderpass::SRenderState(), shader};
        // Index 0 is the one-pass technique and index 1 the two-pass one; tests pass these numbers
        // to setMaterial.
        renderer = CMaterialRenderer::allocate(driver.get(), 0, "solid",
                                               {{"one pass", {pass}}, {"two passes", {pass, pass}}});
        // As a real driver leaves them once it has applied the states.
        for (std::uint8_t t = 0; t < 2; ++t)
            for (std::uint8_t p = 0; p < renderer->getTechnique(t)->PassCount; ++p)
                renderer->getTechnique(t)->Passes[p].RenderStateChanged = 0;
        a = CMaterial::allocate(renderer, "A", 0);
        b = CMaterial::allocate(renderer, "B", 0);
        baker->BatchMaterial = CMaterial::allocate(renderer, "batch", 0);
        streams = CVertexStreams::allocate(0u);
    }
    // Clears the driver's data and releases the materials, the renderer and the shader while the
    // driver still exists. The event list is disconnected last, so a call made during the teardown
    // still finds a valid list.
    void TearDown() override
    {
        driver->clearImplementationDependentData();
        baker->BatchMaterial.reset();
        a.reset();
        b.reset();
        renderer.reset();
        shader.reset();
        driver.reset();
        g_events = nullptr;
    }

    /// A draw of `vertices` vertices and `triangles` triangles with 16-bit indices, unless told
    /// otherwise.
    void drawTriangles(std::uint32_t vertices, std::uint32_t triangles, E_INDEX_TYPE indexType = EIT_16BIT,
                       E_PRIMITIVE_TYPE type = EPT_TRIANGLES)
    {
        // Three indices per triangle, whatever the primitive type: two triangles over four
        // vertices give 6 indices and the vertex range 0 to 4, the end not included.
        driver->draw(streams,
                     CPrimitiveStream(indexBuffer(), 0, 3 * triangles, 0, vertices, indexType, type));
    }
    boost::intrusive_ptr<IBuffer> indexBuffer()
    {
        if (!indices)
            indices = driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 0, nullptr, true);
        return indices;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<std::string> events;
    CBakingShaderManager* manager = nullptr;
    boost::intrusive_ptr<CRecordingBaker> baker;
    boost::intrusive_ptr<CCommitRecorder> driver;
    boost::intrusive_ptr<IShader> shader;
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    boost::intrusive_ptr<CMaterial> a, b;
    boost::intrusive_ptr<CVertexStreams> streams;
    boost::intrusive_ptr<IBuffer> indices;
};

using Events = std::vector<std::string>;

// The mask has one bit per technique: committing technique 0 turns 0xFF into 0xFE. A clean
// material with one pass is then left alone, while one with two passes goes through its renderer
// each time it is set.
TEST_F(MaterialBindingTest, CleanMaterialIsCommittedOnceAndMultiPassOnesEveryTime)
{
    driver->setMaterial(a, 0, nullptr);
    driver->setMaterial(a, 0, nullptr);
    EXPECT_EQ(take(), (Events{"commit A"}));
    EXPECT_EQ(driver->getLastCommittedMaterial(), a.get());
    // Committing cleaned the technique's parameter bit; the hash bit stays for the sort.
    EXPECT_EQ(a->getState().ParameterDirtyMask, 0xFE);

    // A changed pass render state is applied again through the renderer.
    renderer->getTechnique(0)->Passes[0].RenderStateChanged = 1;
    driver->setMaterial(a, 0, nullptr);
    // The recording override applies nothing and leaves the flag set, so the test clears it by
    // hand.
    renderer->getTechnique(0)->Passes[0].RenderStateChanged = 0;
    driver->setMaterial(a, 0, nullptr);
    EXPECT_EQ(take(), (Events{"renderer A"}));

    driver->setMaterial(a, 1, nullptr);
    driver->setMaterial(a, 1, nullptr);
    driver->setMaterial(a, 1, nullptr);
    EXPECT_EQ(take(), (Events{"commit A", "renderer A", "renderer A"}));

    // A dirty value commits again; another material commits.
    a->getState().ParameterDirtyMask = 0xFF;
    driver->setMaterial(a, 1, nullptr);
    driver->setMaterial(b, 1, nullptr);
    EXPECT_EQ(take(), (Events{"commit A", "commit B"}));

    driver->setMaterial(nullptr, 0, nullptr);
    EXPECT_EQ(driver->getCurrentMaterial(), nullptr);
    EXPECT_EQ(driver->getCurrentTechnique(), 0xFF);
    EXPECT_TRUE(take().empty());
}

TEST_F(MaterialBindingTest, EmptyDrawNeitherDrawsNorBatches)
{
    for (bool batching : {false, true})
    {
        // The option comes before setMaterial, because a baker is picked up when a material is
        // set.
        driver->setOption(EVDO_BATCHING, batching);
        driver->setMaterial(a, 0, nullptr);
        take();
        drawTriangles(3, 0);
        EXPECT_TRUE(take().empty()) << batching;
    }
}

TEST_F(MaterialBindingTest, SmallDrawsAreBakedAndDrawnInOneCallWithTheBatchMaterial)
{
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    EXPECT_EQ(take(), (Events{"configure", "commit batch"}));
    ASSERT_NE(driver->getBatchMaterialCopy(), nullptr);
    EXPECT_EQ(driver->getBatchMaterialSource(), a.get());
    EXPECT_EQ(driver->getCurrentMaterial(), baker->BatchMaterial.get());

    drawTriangles(3, 1);
    drawTriangles(4, 2);
    EXPECT_EQ(take(), (Events{"bake 3 at 0/0", "bake 4 at 3/1"}));
    scene::CAppendMeshBuffer* first = driver->getCurrentBatchBuffer();
    // 3 + 4 vertices of 16 bytes are 112 bytes; 1 + 2 triangles are 9 indices of 2 bytes, 18
    // bytes.
    EXPECT_EQ(first->VertexUsed, 7u * 16u);
    EXPECT_EQ(first->IndexUsed, 9u * 2u);
    EXPECT_NE(first->MappedVertices, nullptr);

    core::CMatrix4<float> world;
    world.setTranslation({1.0f, 0.0f, 0.0f});
    driver->setTransform(ETS_WORLD, world);
    driver->flush();
    EXPECT_EQ(take(), (Events{"draw 9 with batch"}));
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].Primitives.VertexEnd, 7u);
    EXPECT_EQ(driver->draws[0].Primitives.IndexType, EIT_16BIT);
    // The batch holds world positions: drawn with the identity, the world comes back after.
    EXPECT_TRUE(driver->draws[0].World.IdentityFlag);
    EXPECT_EQ(driver->getTransform(ETS_WORLD).getTranslation(), (core::vector3d<float>(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(first->VertexUsed, 0u);
    EXPECT_EQ(first->MappedVertices, nullptr);
    // The next buffer, not yet laid out, must be configured before use.
    EXPECT_NE(driver->getCurrentBatchBuffer(), first);
    EXPECT_TRUE(driver->getInternalFlags() & IVideoDriver::EIF_CONFIGURE_BATCH_BUFFER);
    // The material is unchanged, so the call only lays out the new buffer; the batch material is
    // still committed.
    driver->setMaterial(a, 0, nullptr);
    EXPECT_EQ(take(), (Events{"configure"}));
    EXPECT_FALSE(driver->getInternalFlags() & IVideoDriver::EIF_CONFIGURE_BATCH_BUFFER);

    // Both buffers now share the layout: moving on needs no configuration.
    drawTriangles(3, 1);
    driver->flush();
    EXPECT_FALSE(driver->getInternalFlags() & IVideoDriver::EIF_CONFIGURE_BATCH_BUFFER);
    // The flush moved back to the buffer used first, which had kept its layout and so needs no
    // configure event.
    EXPECT_EQ(driver->getCurrentBatchBuffer(), first);
    // An empty batch is not drawn.
    driver->flush();
    EXPECT_EQ(take(), (Events{"bake 3 at 0/0", "draw 3 with batch"}));
}

TEST_F(MaterialBindingTest, DrawsThatCannotBeBatchedGoOutAtOnce)
{
    struct Case
    {
        const char* name;
        std::uint32_t vertices;
        E_INDEX_TYPE indexType;
        E_PRIMITIVE_TYPE type;
    };
    const Case cases[] = {{"65 vertices", 65, EIT_16BIT, EPT_TRIANGLES},
                          {"lines", 4, EIT_16BIT, EPT_LINES},
                          {"32-bit indices", 4, EIT_32BIT, EPT_TRIANGLES}};
    for (const Case& c : cases)
    {
        for (bool beside : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (beside ? " beside" : ""));
            driver->setOption(EVDO_BATCHING | EVDO_DIRECT_DRAW_BESIDE_BATCH, false);
            driver->setOption(EVDO_BATCHING, true);
            driver->setOption(EVDO_DIRECT_DRAW_BESIDE_BATCH, beside);
            // Going through B makes A a new material in every round, whichever one the last round
            // left current.
            driver->setMaterial(b, 0, nullptr);
            driver->setMaterial(a, 0, nullptr);
            // Leaves one small batch pending, so that the direct draw has something to go ahead of
            // or behind.
            drawTriangles(3, 1);
            take();
            drawTriangles(c.vertices, 2, c.indexType, c.type);
            // Whether the next buffer needs laying out depends on the cases before.
            Events seen = take();
            seen.erase(std::remove(seen.begin(), seen.end(), "configure"), seen.end());
            // With the option, the direct draw goes out ahead of the older batch, which keeps its
            // 3 vertices (48 bytes); the batch material must then be committed again. Without it,
            // the batch is drawn first, so the order of the draws is kept.
            if (beside)
            {
                // The pending batch waits and keeps its material.
                EXPECT_EQ(seen, (Events{"commit A copy", "draw 6 with A copy", "commit batch"}));
                EXPECT_EQ(driver->getCurrentMaterial(), baker->BatchMaterial.get());
                EXPECT_EQ(driver->getCurrentBatchBuffer()->VertexUsed, 3u * 16u);
            }
            else
            {
                EXPECT_EQ(seen, (Events{"draw 3 with batch", "commit A copy", "draw 6 with A copy"}));
                EXPECT_EQ(driver->getCurrentMaterial(), driver->getBatchMaterialCopy());
            }
        }
    }
}

TEST_F(MaterialBindingTest, BatchEndsBeforeItsVertexNumbersPass65535)
{
    // Two bytes a vertex: a 131072-byte buffer holds 65536 vertices.
    baker->VertexSize = 2;
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    scene::CAppendMeshBuffer* first = driver->getCurrentBatchBuffer();
    ASSERT_EQ(first->VertexCapacity, 131072u);
    first->VertexUsed = 2 * 65530;
    take();

    // Vertex 65534 is the last one a 16-bit index can reach: 5 more vertices still fit.
    drawTriangles(5, 1);
    EXPECT_EQ(take(), (Events{"bake 5 at 65530/0"}));
    EXPECT_EQ(first->VertexUsed, 2u * 65535u);

    // Back to 65530 vertices, with the triangle baked above still in the buffer. Six more would
    // end at 65536 vertices, exactly 131072 bytes, so the bytes would fit; but the last index
    // would be 65535, so the batch goes out first and the six start the next buffer.
    first->VertexUsed = 2 * 65530;
    drawTriangles(6, 1);
    EXPECT_EQ(take(), (Events{"draw 3 with batch", "configure", "bake 6 at 0/0"}));
    EXPECT_NE(driver->getCurrentBatchBuffer(), first);
}

TEST_F(MaterialBindingTest, DrawTooLargeForAnEmptyBatchBufferIsLoggedAndDrawnDirectly)
{
    test::LogCapture log;
    // 13107 bytes a vertex: an empty 131072-byte buffer holds 10 vertices.
    baker->VertexSize = 13107;
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    take();
    // 11 x 13107 is 144177 bytes, more than the buffer holds even when empty; 10 x 13107 is 131070
    // and fits, so the draw further down is baked as usual.
    drawTriangles(11, 1);
    EXPECT_EQ(take(), (Events{"commit A copy", "draw 3 with A copy"}));
    // An empty string comes back when several messages were logged, so this also checks that the
    // draw logged exactly one.
    EXPECT_NE(log.only().find("too large for an empty batch buffer"), std::string::npos);
    drawTriangles(10, 1);
    EXPECT_EQ(take(), (Events{"bake 10 at 0/0"}));
}

TEST_F(MaterialBindingTest, WithoutABatchMaterialDrawsGoOutDirectly)
{
    // Must happen before setMaterial, which asks the baker for the batch material.
    baker->BatchMaterial.reset();
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    take();
    drawTriangles(3, 1);
    drawTriangles(3, 1);
    EXPECT_EQ(take(), (Events{"commit A copy", "draw 3 with A copy", "draw 3 with A copy"}));
}

TEST_F(MaterialBindingTest, ClearingBatchingDrawsThePendingBatch)
{
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    drawTriangles(3, 1);
    take();
    // Turning on what is already on must not end the batch; only the change to off draws it.
    driver->setOption(EVDO_BATCHING, true);
    EXPECT_TRUE(take().empty());
    driver->setOption(EVDO_BATCHING, false);
    EXPECT_EQ(take(), (Events{"draw 3 with batch"}));
}

TEST_F(MaterialBindingTest, IncompatibleMaterialEndsTheBatch)
{
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    drawTriangles(3, 1);
    take();
    // Set after A's batch has begun, so the refusal is met when B arrives: the pending triangle
    // goes out before a buffer is laid out for B.
    baker->Compatible = false;
    driver->setMaterial(b, 0, nullptr);
    // The baker hands out the same batch material, committed and clean: no new commit.
    EXPECT_EQ(take(), (Events{"draw 3 with batch", "configure"}));
    EXPECT_EQ(driver->getCurrentMaterial(), baker->BatchMaterial.get());
    EXPECT_EQ(driver->getBatchMaterialSource(), b.get());
}

TEST_F(MaterialBindingTest, DrawAfterSettingNoMaterialWhileBatchingIsIgnored)
{
    driver->setOption(EVDO_BATCHING, true);
    driver->setMaterial(a, 0, nullptr);
    drawTriangles(3, 1);
    take();
    // Draws the pending batch and then lets go of the baker and the copy, so the small draw and
    // the 65-vertex one further down have nothing to draw with.
    driver->setMaterial(nullptr, 0, nullptr);
    EXPECT_EQ(take(), (Events{"draw 3 with batch"}));
    EXPECT_EQ(driver->getBatchBaker(), nullptr);
    EXPECT_EQ(driver->getBatchMaterialCopy(), nullptr);
    drawTriangles(3, 1);
    drawTriangles(65, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(MaterialBindingTest, MaterialSetBeforeBatchingCameOnDrawsDirectly)
{
    // Set while batching was off: batching comes on (as 2D mode turns it on) with no baker yet.
    driver->setMaterial(a, 0, nullptr);
    driver->setOption(EVDO_BATCHING, true);
    take();
    drawTriangles(3, 1);
    // Plain "A", not "A copy": the copy is made by setMaterial under batching, and that has not
    // happened yet.
    EXPECT_EQ(take(), (Events{"draw 3 with A"}));

    // A copy made in an earlier batching period is stale once a material is set with batching
    // off: B draws, not A's copy.
    driver->setMaterial(a, 0, nullptr);
    driver->setOption(EVDO_BATCHING, false);
    driver->setMaterial(b, 0, nullptr);
    EXPECT_EQ(driver->getBatchMaterialCopy(), nullptr);
    driver->setOption(EVDO_BATCHING, true);
    take();
    drawTriangles(3, 1);
    drawTriangles(65, 1);
    EXPECT_EQ(take(), (Events{"draw 3 with B", "draw 3 with B"}));
}

TEST_F(MaterialBindingTest, DestroyedMaterialIsForgotten)
{
    driver->setMaterial(a, 0, nullptr);
    EXPECT_EQ(driver->getCurrentMaterial(), a.get());
    // Drops the last reference although the driver has A current: the driver holds no reference of
    // its own, and the end of the material clears its pointers.
    a.reset();
    EXPECT_EQ(driver->getCurrentMaterial(), nullptr);
    EXPECT_EQ(driver->getLastCommittedMaterial(), nullptr);
    EXPECT_EQ(driver->getCurrentTechnique(), 0xFF);
}

TEST_F(MaterialBindingTest, ForceCommitTextureNeedsItsOptionAndTheDriversForceCommitGeometry)
{
    // Off: nothing, not even the built-in renderer. On, on a driver without the force-commit
    // geometry (feature 24 unreported): nothing either, and batching stays as it was.
    test::LogCapture log;
    const boost::intrusive_ptr<ITexture> texture = test::makeFixtureTexture();
    driver->forceCommitTexture(texture);
    driver->setOption(EVDO_FORCE_COMMIT_TEXTURE, true);
    driver->setOption(EVDO_BATCHING, true);
    driver->forceCommitTexture(texture);
    driver->forceCommitTexture(nullptr);
    EXPECT_TRUE(log.entries.empty());
    // 0xFFFF means that no such renderer has been created, so the calls above made none even with
    // the option on.
    EXPECT_EQ(driver->getMaterialRendererManager()->getBuiltInRendererId(EMT_FORCE_COMMIT_TEXTURE), 0xFFFF);
    EXPECT_TRUE(driver->getOption(EVDO_BATCHING));
}

} // namespace
