/*
 * Checks how materials and their renderer divide the state: a material has its own technique,
 * dirty masks and hash codes, while render states live in the renderer's passes and are seen by
 * every material made from it. The fixture builds one renderer with four techniques over two
 * shaders. The tests look up techniques, compare hash codes with shader ids, copy a material, and
 * flip render-state bits through the bridge setters.
 */
#include "engine/video/CMaterial.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

class CMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.reset(new CNullDriver(static_cast<IDevice*>(nullptr)));
        CNullShaderManager* manager = static_cast<CNullShaderManager*>(driver->getShaderManager());
        // Two registered shaders, so that the passes have ids to key the hashes with.
        first = manager->createShader("first");
        second = manager->createShader("second");
        detail::renderpass::SRenderState blended;
        // Replaces the lowest four bits: the default 0x18FF0001 becomes 0x18FF0004, so the blended
        // passes differ from the plain one.
        blended.Word0 = (blended.Word0 & ~0xFu) | 4u;
        renderer = CMaterialRenderer::allocate(driver.get(), 7, "effect",
                                               {{"plain", {{detail::renderpass::SRenderState(), first}}},
                                                {"blended", {{blended, second}}},
                                                {"twice", {{blended, first}, {blended, second}}},
                                                {"fourth", {{blended, second}}}});
    }

    boost::intrusive_ptr<CNullDriver> driver;
    boost::intrusive_ptr<IShader> first, second;
    boost::intrusive_ptr<CMaterialRenderer> renderer;
};

TEST_F(CMaterialTest, RendererTechniquesPassesAndRenderStates)
{
    EXPECT_EQ(renderer->getTechniqueCount(), 4);
    EXPECT_EQ(renderer->getTechniqueID("twice"), 2);
    EXPECT_EQ(renderer->getTechniqueID("none"), 255);
    EXPECT_EQ(renderer->getTechnique(4), nullptr);
    const CMaterialRenderer::STechnique* twice = renderer->getTechnique(2);
    ASSERT_EQ(twice->PassCount, 2);
    EXPECT_EQ(twice->Passes[1].Shader, second);
    EXPECT_EQ(twice->Passes[0].RenderStateChanged, 1);

    // The default block as the render-state layout gives it.
    const detail::renderpass::SRenderState defaults;
    EXPECT_EQ(defaults.Word0, 0x18FF0001u);
    EXPECT_EQ(defaults.Word1, 0x00180007u);

    SRenderPass& pass = renderer->getTechnique(0)->Passes[0];
    // The flag is 1 on a new renderer, so it is cleared first. Setting an equal state must then
    // leave it at 0, and a different line width must raise it again.
    pass.RenderStateChanged = 0;
    renderer->setRenderState(0, 0, defaults);
    EXPECT_EQ(pass.RenderStateChanged, 0);
    detail::renderpass::SRenderState other;
    other.LineWidth = 2.0f;
    renderer->setRenderState(0, 0, other);
    EXPECT_EQ(pass.RenderStateChanged, 1);
    EXPECT_EQ(pass.RenderState.LineWidth, 2.0f);
}

TEST_F(CMaterialTest, HashesCarryTheShaderKeyAndHeapCopiesKeepStateAndHashes)
{
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "m", 3);
    EXPECT_EQ(material->getTechnique(), 3);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0xFF);
    EXPECT_EQ(material->getState().HashDirtyMask, 0xFF);
    // The shader id is folded to 8 bits and put in the top byte: an id of 0x0102 would give 0x02 ^
    // 0x01 = 0x03, and so 0x03000000. The lower 24 bits are 0 here.
    const std::uint32_t key0 = ((first->getID() & 0xFFu) ^ (first->getID() >> 8u)) << 24;
    const std::uint32_t key1 = ((second->getID() & 0xFFu) ^ (second->getID() >> 8u)) << 24;
    EXPECT_EQ(material->getHashCode(0), key0);
    EXPECT_EQ(material->getHashCode(1), key1);
    // An index past the last entry gives all bits set.
    EXPECT_EQ(material->getHashCode(9), 0xFFFFFFFFu);

    // A mask other than the full 0xFF shows that the copy takes the current state rather than that
    // of a new material.
    material->getState().ParameterDirtyMask = 0x05;
    CMaterial* copy = material->cloneHeap(nullptr);
    ASSERT_NE(copy, nullptr);
    // A heap copy starts with no references, and the test ends it with destroyHeap instead of
    // handing it to an intrusive_ptr.
    EXPECT_EQ(copy->getReferenceCount(), 0);
    EXPECT_STREQ(copy->getName(), "m");
    EXPECT_EQ(copy->getTechnique(), 3);
    EXPECT_EQ(copy->getState().ParameterDirtyMask, 0x05);
    EXPECT_EQ(copy->getHashCode(1), key1);
    EXPECT_EQ(copy->getMaterialRenderer(), renderer);
    CMaterial::destroyHeap(copy);

    // The parameter hash leaves the render-state and shader keys alone.
    material->updateParametersHashCode(1);
    EXPECT_EQ(material->getHashCode(1), key1);
}

} // namespace

namespace
{

TEST_F(CMaterialTest, BridgeSettersFlipPassZeroBitsAndMarkOnlyOnChange)
{
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "m", 2);
    boost::intrusive_ptr<CMaterial> sibling = CMaterial::allocate(renderer, "s", 2);
    SRenderPass& pass = renderer->getTechnique(2)->Passes[0];
    struct Case
    {
        void (*setter)(CMaterial&, bool);
        bool on;
        std::uint32_t word1; // expected afterwards, from the default 0x00180007
        bool marks;
    };
    // Each row starts from the word the row before left, so their order matters: 0x00180007 gains
    // 0x00010000, then loses 0x00080000 and 0x00100000, and ends at 0x00010007.
    const Case cases[] = {
        {&setBlendEnable, false, 0x00180007u, false}, // already off
        {&setBlendEnable, true, 0x00190007u, true},   // bit 16
        {&setBlendEnable, true, 0x00190007u, false},
        {&setDepthTestEnable, true, 0x00190007u, false}, // already on
        {&setDepthTestEnable, false, 0x00110007u, true}, // bit 19
        {&setDepthMask, false, 0x00010007u, true},       // bit 20
        {&setDepthMask, false, 0x00010007u, false},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        // Cleared before each call, so that a 1 afterwards comes from this setter alone.
        pass.RenderStateChanged = 0;
        cases[i].setter(*material, cases[i].on);
        EXPECT_EQ(pass.RenderState.Word1, cases[i].word1) << i;
        EXPECT_EQ(pass.RenderStateChanged, cases[i].marks ? 1 : 0) << i;
    }
    // The second pass of the technique and every other material's view stay in step.
    EXPECT_EQ(renderer->getTechnique(2)->Passes[1].RenderState.Word1, 0x00180007u);
    // The setters write to the renderer's pass, so the sibling reads blending as on though no
    // setter was called with it.
    EXPECT_TRUE(sibling->getMaterialRenderer()->getTechnique(2)->Passes[0].RenderState.getBlendEnable());
    setColorMask(*material, true, false, true, false);
}

} // namespace
