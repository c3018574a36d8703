/*
 * Builds material renderers from effects of the null profile and checks the outcome on a null
 * driver. Each test describes an effect, opens it through the fixture and calls constructEffect,
 * then reads the techniques, passes and render states of the renderer or the messages logged on
 * the way. Damage that leaves the effect's records outside the file gives a pink wireframe
 * renderer, while smaller faults are logged and skipped.
 */
#include "engine/collada/SMaterial.h"
#include "engine/io/CAttributes.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IShader.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/EffectFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using testsupport::VdaeEffect;
using video::CMaterialRenderer;

class EffectNullProfileTest : public test::EffectFixture
{
};

TEST_F(EffectNullProfileTest, PassesGetConsecutiveNullShadersAndTheRendererIsFoundByNameAfterwards)
{
    VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {technique("first", 2), technique("second", 2)};
    CColladaDatabase db = open({{}, {fx}, {}});
    ASSERT_TRUE(db.getResFile());

    boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver(), "fx", nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_STREQ(renderer->getName(), "fx");
    ASSERT_EQ(renderer->getTechniqueCount(), 2);
    EXPECT_EQ(renderer->getTechniqueID("second"), 1);
    int names[4];
    int k = 0;
    for (std::uint8_t t = 0; t < 2; ++t)
    {
        const CMaterialRenderer::STechnique* technique = renderer->getTechnique(t);
        ASSERT_EQ(technique->PassCount, 2);
        // The null shaders are named by numbers, which atoi turns back into integers for the
        // comparison below.
        for (std::uint8_t p = 0; p < 2; ++p)
            names[k++] = std::atoi(technique->Passes[p].Shader->getName().c_str());
    }
    // Numbering runs on across techniques: if the passes of "first" get n and n + 1, those of
    // "second" get n + 2 and n + 3. The starting number is left open.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(names[i], names[0] + i);

    // The same effect again (as a second material would ask for it) is the same renderer.
    boost::intrusive_ptr<CMaterialRenderer> again = db.constructEffect(driver(), 0, nullptr);
    // Index 0 and the id "fx" name the same effect, and the second call returns the existing
    // renderer instead of building another.
    EXPECT_EQ(again, renderer);
    EXPECT_EQ(driver()->getMaterialRendererManager()->getId("fx"), renderer->getID());
}

TEST_F(EffectNullProfileTest, AMissingOrDamagedEffectGivesThePinkWireFrameRenderer)
{
    VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {technique("t", 1)};
    CColladaDatabase db = open({{}, {fx}, {}});
    ASSERT_TRUE(db.getResFile());

    {
        test::LogCapture log;
        boost::intrusive_ptr<CMaterialRenderer> pink = db.constructEffect(driver(), "absent", nullptr);
        ASSERT_TRUE(pink);
        EXPECT_STREQ(pink->getName(), "Material PinkWireFrame");
        EXPECT_TRUE(logged(log, "Effect could not be loaded, using pink wireframe.", ELL_ERROR));
    }

    // A technique array whose count leaves the image.
    collada::SEffect* effect = db.getEffect("fx");
    ASSERT_NE(effect, nullptr);
    // The count is changed in the loaded image, after the file was accepted, so it is
    // constructEffect that has to notice. Over 268 million techniques cannot fit in this small
    // file, whatever the size of a record.
    effect->NullTechniques.Count = 0x10000000u;
    test::LogCapture log;
    boost::intrusive_ptr<CMaterialRenderer> pink = db.constructEffect(driver(), effect, nullptr);
    ASSERT_TRUE(pink);
    EXPECT_STREQ(pink->getName(), "Material PinkWireFrame");
    EXPECT_TRUE(logged(log, "Effect fx reaches outside its file, using pink wireframe.", ELL_ERROR));
    // 0xFFFF means that no renderer has the name: the replacement is not registered as "fx".
    EXPECT_EQ(driver()->getMaterialRendererManager()->getId("fx"), 0xFFFF);
}

TEST_F(EffectNullProfileTest, AnElementCountPastItsValuesOrABindOnAnUnknownStageIsLoggedAndSkipped)
{
    VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {technique("t", 1)};
    testsupport::VdaeBind bind;
    bind.meaning = 0;
    bind.stage = 200;
    fx.nullTechniques[0].passes[0].binds = {bind};
    testsupport::VdaeNewParam param;
    param.name = "Diffuse";
    param.value = testsupport::VdaeValue::floats(7, {1, 1, 1, 1});
    // In 32-bit arithmetic this count times the 16 bytes of four floats wraps around to 16,
    // exactly the size present. Only a check that allows for overflow sees the mismatch.
    param.value.count = 0x40000001; // four floats in the file
    // A "surface" has no values in the record: its count of 3 is declared as it is.
    testsupport::VdaeNewParam surfaces;
    surfaces.name = "Surfaces";
    surfaces.value.kind = 18;
    surfaces.value.count = 3;
    fx.nullParams = {param, surfaces};
    CColladaDatabase db = open({{}, {fx}, {}});
    ASSERT_TRUE(db.getResFile());

    test::LogCapture log;
    boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver(), "fx", nullptr);
    ASSERT_TRUE(renderer);
    // The effect keeps its own renderer; neither fault leads to the pink one.
    EXPECT_STREQ(renderer->getName(), "fx");
    EXPECT_TRUE(logged(log, "fx/Diffuse: element count 1073741825 does not match the values in the file",
                       ELL_WARNING));
    EXPECT_TRUE(logged(log, "fx/t: a binding names shader stage 200 and is skipped", ELL_WARNING));
    EXPECT_FALSE(
        logged(log, "fx/Surfaces: element count 3 does not match the values in the file", ELL_WARNING));
}

/// Each row of the packed render-state block set alone changes exactly its engine field.
struct SStateRow
{
    // Byte offset of a 32-bit word in the block, then the lowest bit and the number of bits of the
    // field in it. {8, 12, 3} is bits 12 to 14 of the word at byte 8; a width of 32 is the whole
    // word.
    std::uint32_t offset, shift, width;
    // Name under which the render state serialises the field.
    const char* key;
};

const SStateRow StateRows[] = {
    {0, 0, 4, "BlendFactorSrc"},
    {0, 4, 4, "BlendFactorDest"},
    {0, 16, 8, "StencilFuncRef"},
    {0, 24, 8, "StencilFuncMask"},
    {8, 12, 3, "BlendEquation"},
    {8, 18, 3, "StencilFunc"},
    {8, 21, 3, "StencilOpFail"},
    {8, 24, 3, "StencilOpZFail"},
    {8, 27, 3, "StencilOpZPass"},
    {8, 30, 2, "CullFace"},
    {12, 12, 3, "DepthFunc"},
    {12, 15, 2, "PolygonModeFront"},
    {12, 17, 2, "PolygonModeBack"},
    {12, 19, 1, "BlendEnable"},
    {12, 20, 1, "CullFaceEnable"},
    {12, 21, 1, "FrontFace"},
    {12, 22, 1, "DepthTestEnable"},
    {12, 23, 1, "DepthMask"},
    {12, 25, 1, "PolygonOffsetFillEnable"},
    {12, 26, 1, "PolygonOffsetLineEnable"},
    {12, 27, 1, "PolygonOffsetPointEnable"},
    {12, 28, 1, "SampleAlphaToCoverageEnable"},
    {12, 29, 1, "SampleCoverageEnable"},
    {12, 30, 1, "SampleCoverageInvert"},
    {16, 0, 1, "StencilTestEnable"},
    {20, 0, 32, "BlendColor"},
    {40, 0, 32, "LineWidth"},
    {44, 0, 32, "PointSize"},
    {48, 0, 32, "PolygonOffsetFactor"},
    {52, 0, 32, "PolygonOffsetUnits"},
    {56, 0, 32, "SampleCoverageValue"},
};

// Turns a render state into name and text pairs, so that flags, enumerations, colours and floats
// can all be compared in the same way.
std::map<std::string, std::string> keysOf(const video::detail::renderpass::SRenderState& state)
{
    io::CAttributes attributes;
    state.serializeAttributes(&attributes);
    std::map<std::string, std::string> keys;
    for (unsigned i = 0; i < attributes.getAttributeCount(); ++i)
    {
        const char* name = attributes.getAttributeName(static_cast<int>(i));
        keys[name] = attributes.getString(name).c_str();
    }
    return keys;
}

TEST_F(EffectNullProfileTest, EachRenderStateFieldLandsInItsEngineField)
{
    // Pass 0 has an all-zero block; pass i + 1 sets row i alone (to 1 for flags, 2 otherwise; 0.5
    // for floats).
    VdaeEffect fx;
    fx.id = "states";
    testsupport::VdaeTechnique t{"t", {}};
    testsupport::VdaePass zero;
    // The bits of a row are added with OR below, which gives the wanted value only if they start
    // at zero.
    zero.states.fill(0);
    t.passes.push_back(zero);
    for (const SStateRow& row : StateRows)
    {
        testsupport::VdaePass p = zero;
        // 2 fits even the narrowest field that is not a flag, which has two bits.
        std::uint32_t value = row.width == 1 ? 1u : 2u;
        // The rows from byte 40 on are floats, so the bit pattern of 0.5 is stored instead of an
        // integer.
        if (row.offset >= 40)
        {
            const float half = 0.5f;
            std::memcpy(&value, &half, 4);
        }
        std::uint32_t word;
        std::memcpy(&word, p.states.data() + row.offset, 4);
        // For {0, 24, 8} this sets 2 << 24 = 0x02000000. The word is read and written back with
        // memcpy, as the block need not be aligned for 32-bit access.
        word |= row.width == 32 ? value : (value << row.shift);
        std::memcpy(p.states.data() + row.offset, &word, 4);
        t.passes.push_back(p);
    }
    fx.nullTechniques = {t};
    CColladaDatabase db = open({{}, {fx}, {}});
    boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver(), "states", nullptr);
    ASSERT_TRUE(renderer);
    const CMaterialRenderer::STechnique* technique = renderer->getTechnique(0);
    // One pass for the zero block and one for each of the 31 rows, 32 in all. The pass indices
    // used below rely on this.
    ASSERT_EQ(technique->PassCount, 1 + sizeof(StateRows) / sizeof(StateRows[0]));

    const std::map<std::string, std::string> base = keysOf(technique->Passes[0].RenderState);
    for (std::size_t i = 0; i < sizeof(StateRows) / sizeof(StateRows[0]); ++i)
    {
        SCOPED_TRACE(StateRows[i].key);
        const std::map<std::string, std::string> keys = keysOf(technique->Passes[i + 1].RenderState);
        // Going through all keys of the zero pass catches more than a field that was not read: one
        // that spills into its neighbour or lands under another name changes a key that should
        // have stayed equal.
        for (const auto& entry : base)
        {
            if (entry.first == StateRows[i].key)
            {
                EXPECT_NE(keys.at(entry.first), entry.second);
            }
            else
            {
                EXPECT_EQ(keys.at(entry.first), entry.second) << entry.first;
            }
        }
    }
}

TEST_F(EffectNullProfileTest, AnEmptyEffectListBuildsNothing)
{
    VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {technique("t", 1)};
    CColladaDatabase db = open({{}, {fx}, {}});
    collada::SEffectList list;
    list.push_back({db, db.getEffect("fx")});
    // An empty list gives a null renderer, not the pink one, so a caller has to test the result.
    EXPECT_FALSE(collada::createMaterialRendererForProfile<collada::SProfileNullTraits>(
        db, driver(), "x", collada::SEffectList(), nullptr));
    // With a single entry, the database paired with its effect record, the same kind of call
    // yields a renderer.
    EXPECT_TRUE(collada::createMaterialRenderer(db, driver(), "fx", list, nullptr));
}

} // namespace
