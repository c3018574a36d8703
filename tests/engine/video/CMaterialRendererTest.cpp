/*
 * Builds material renderers and checks what building works out: the binding list of a pass with
 * its group counts, the lights a pass binds, and the lookups of parameters and techniques. A pass
 * is given a table with one parameter id per shader input, vertex inputs first, and building sorts
 * it into pairs of input and parameter. References taken on global parameters and textures are
 * given back when the renderer is destroyed, which the tests see by ending its scope.
 */
#include "DriverTestUtil.h"

#include "engine/core/SSharedString.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CNullShaderManager.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CMaterialRendererBuilder;
using test::CStageShader;

/// A null driver whose global parameters are registered (lights 0-2, ambient, fog).
class CGlobalsDriver : public CNullDriver
{
public:
    CGlobalsDriver() : CNullDriver(static_cast<IDevice*>(nullptr), new CNullShaderManager())
    {
        init(8, 3, 8);
    }
};

// The list is flat: value 2i is the shader input and 2i + 1 the parameter id. count is the number
// of pairs, so the list must hold twice as many values.
std::vector<std::pair<std::uint16_t, std::uint16_t>> pairsOf(const SRenderPass& pass, std::size_t count)
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
    for (std::size_t i = 0; i < count; ++i)
        pairs.emplace_back(pass.BindingList[2 * i], pass.BindingList[2 * i + 1]);
    return pairs;
}

TEST(CMaterialRenderer, BindingListGroupsPlainThenPerDrawThenGlobalsAndCountsGlobalUses)
{
    boost::intrusive_ptr<CGlobalsDriver> driver(new CGlobalsDriver());
    CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
    // Later counts are compared with these starting values, so the test does not depend on uses
    // that existed before the renderer.
    const std::uint32_t ambientUses = globals.getUseCount(3);
    const std::uint32_t fogUses = globals.getUseCount(5);
    {
        // The shader has 2 vertex and 5 fragment inputs, so the table below needs 7 entries, the
        // first 2 for the vertex stage. An entry with bit 15 set names a global parameter, as
        // 0x8003 names global 3.
        boost::intrusive_ptr<IShader> shader(new CStageShader(9, 2, 5));
        boost::intrusive_ptr<CMaterialRenderer> renderer =
            CMaterialRendererBuilder()
                .parameter("Diffuse", ESPT_COLOR, ESPVT_COLORF)
                .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                .parameter("Lamp", ESPT_LIGHT, ESPVT_LIGHT)
                .parameter("Gain", ESPT_CONSTANT, ESPVT_FLOAT)
                .parameter("Bias", ESPT_TEXTURE_BIAS, ESPVT_FLOAT)
                .technique("main")
                // Vertex: Gain, global 3. Fragment: Base, Diffuse, Lamp, Bias, global 5.
                .pass(shader, {3, 0x8003, 1, 0, 2, 4, 0x8005})
                .build(driver.get());
        ASSERT_TRUE(renderer);
        const SRenderPass& pass = renderer->getTechnique(0)->Passes[0];
        const std::vector<std::uint16_t> table(pass.BindingTable, pass.BindingTable + 7);
        EXPECT_EQ(table, (std::vector<std::uint16_t>{3, 0x8003, 1, 0, 2, 4, 0x8005}));
        // These two counts tell where the groups end in the list: pairs 0-1 are plain values, 2-4
        // per-draw ones, and the remaining 7 - 2 - 3 = 2 are globals.
        EXPECT_EQ(pass.MaterialBindingCount, 2);
        EXPECT_EQ(pass.PerDrawBindingCount, 3);
        // In a pair's first number bit 15 means the fragment stage and the low bits the input
        // within it. Diffuse is table entry 3, so fragment input 3 - 2 = 1, which gives 0x8001
        // with id 0. Global 3 is table entry 1, so vertex input 1, which gives 0x0001 with id 3.
        const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {
            {0x0000, 3}, {0x8001, 0},              // plain values in table order
            {0x8000, 1}, {0x8002, 2}, {0x8003, 4}, // texture, light, texture bias
            {0x0001, 3}, {0x8004, 5}};             // globals, bit 15 cleared
        EXPECT_EQ(pairsOf(pass, 7), expected);
        EXPECT_EQ(globals.getUseCount(3), ambientUses + 1);
        EXPECT_EQ(globals.getUseCount(5), fogUses + 1);
        // A global parameter that a renderer still uses cannot be removed.
        EXPECT_FALSE(globals.remove(5));
    }
    EXPECT_EQ(globals.getUseCount(3), ambientUses);
    EXPECT_EQ(globals.getUseCount(5), fogUses);
}

TEST(CMaterialRenderer, BindedLightCountCountsDistinctRendererLights)
{
    boost::intrusive_ptr<IShader> shader(new CStageShader(1, 1, 3));
    boost::intrusive_ptr<IShader> unbound(new CStageShader(2, 1, 1));
    boost::intrusive_ptr<CMaterialRenderer> renderer = CMaterialRendererBuilder()
                                                           .parameter("Gain", ESPT_CONSTANT, ESPVT_FLOAT)
                                                           .parameter("Fill", ESPT_CONSTANT, ESPVT_FLOAT)
                                                           .parameter("Key", ESPT_CONSTANT, ESPVT_FLOAT)
                                                           .parameter("Light3", ESPT_LIGHT, ESPVT_LIGHT)
                                                           .parameter("Rim", ESPT_CONSTANT, ESPVT_FLOAT)
                                                           .parameter("Light5", ESPT_LIGHT, ESPVT_LIGHT)
                                                           .technique("lit")
                                                           .pass(shader, {0, 3, 5, 5})
                                                           .unboundPass(unbound)
                                                           .build();
    ASSERT_TRUE(renderer);
    // Parameter 5 is bound twice but counts once, and 0 is a constant, so the lights are 3 and 5:
    // two.
    EXPECT_EQ(renderer->getBindedLightCount(0, 0), 2);
    EXPECT_EQ(renderer->getBindedLightCount(0, 1), 0);
    // A pass or technique that does not exist gives 0, just as the unbound pass does.
    EXPECT_EQ(renderer->getBindedLightCount(0, 2), 0);
    EXPECT_EQ(renderer->getBindedLightCount(1, 0), 0);
}

TEST(CMaterialRenderer, LookupsAnswerLowestMatchAndInternNothing)
{
    boost::intrusive_ptr<CMaterialRenderer> renderer = CMaterialRendererBuilder()
                                                           .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                                                           .parameter("Gain", ESPT_CONSTANT, ESPVT_FLOAT)
                                                           .parameter("Detail", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                                                           .technique("solid")
                                                           .technique("glow")
                                                           .build(nullptr, 4, "lookups");
    ASSERT_TRUE(renderer);
    EXPECT_STREQ(renderer->getName(), "lookups");
    EXPECT_EQ(renderer->getID(), 4);
    EXPECT_EQ(renderer->getParameterID(ESPT_TEXTURE), 0);
    // The second argument makes the search pass over Base, id 0, so it finds Detail, id 2.
    EXPECT_EQ(renderer->getParameterID(ESPT_TEXTURE, 1), 2);
    EXPECT_EQ(renderer->getParameterID(ESPT_TEXTURE, 3), 0xFFFF);
    EXPECT_EQ(renderer->getParameterID(ESPT_LIGHT), 0xFFFF);
    EXPECT_EQ(renderer->getParameterID("Detail"), 2);
    EXPECT_EQ(renderer->getParameterID("Base", 1), 0xFFFF);
    EXPECT_EQ(renderer->getTechniqueID("glow"), 1);
    // A missing technique is 255, where a missing parameter is 0xFFFF. A null name counts as not
    // found.
    EXPECT_EQ(renderer->getTechniqueID(nullptr), 255);

    // Looking up an unknown name must not add it to the shared string heap, so the entry count is
    // taken before and compared after.
    const std::size_t entries = core::detail::CSharedStringHeap::getEntryCount();
    EXPECT_EQ(renderer->getParameterID("NeverInternedParameterName"), 0xFFFF);
    EXPECT_EQ(renderer->getTechniqueID("NeverInternedTechniqueName"), 255);
    EXPECT_EQ(core::detail::CSharedStringHeap::getEntryCount(), entries);

    boost::intrusive_ptr<CMaterialRenderer> empty = CMaterialRendererBuilder().technique("t").build();
    EXPECT_EQ(empty->getParameterCount(), 0);
    EXPECT_EQ(empty->getParameterID(ESPT_CONSTANT), 0xFFFF);
    EXPECT_EQ(empty->getParameterID("Gain"), 0xFFFF);
}

TEST(CMaterialRenderer, BuildingWithTooFewBindingsFails)
{
    // The shader has 2 + 2 = 4 inputs but the table below holds 3 entries, so allocate gives back
    // null.
    boost::intrusive_ptr<IShader> shader(new CStageShader(1, 2, 2));
    CMaterialRenderer::STechniqueDesc technique{"t", {{detail::renderpass::SRenderState(), shader, true}}};
    const std::uint16_t bindings[3] = {0x8000, 0x8001, 0x8002};
    EXPECT_FALSE(CMaterialRenderer::allocate(nullptr, 0, "short", {technique}, 0, nullptr, 0, 3, bindings));
}

TEST(CMaterialRenderer, DefaultsStartZeroAndHoldReferencesUntilDestroyed)
{
    boost::intrusive_ptr<ITexture> texture = test::makeFixtureTexture();
    {
        boost::intrusive_ptr<CMaterialRenderer> renderer =
            CMaterialRendererBuilder()
                .parameter("Gain", ESPT_CONSTANT, ESPVT_FLOAT)
                .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                .technique("t")
                .build();
        // Starts at a value other than the default, so the 0 read below must come from the
        // renderer.
        float gain = -1.0f;
        ASSERT_TRUE(renderer->getParameter(0, 0, gain));
        EXPECT_EQ(gain, 0.0f);
        ASSERT_TRUE(renderer->setParameter(1, 0, texture));
        // One reference is the test's and the other the renderer's, which goes when the scope
        // ends.
        EXPECT_EQ(texture->getReferenceCount(), 2);
    }
    EXPECT_EQ(texture->getReferenceCount(), 1);
}

} // namespace
