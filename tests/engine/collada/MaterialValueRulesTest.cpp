/*
 * Checks how values read from a written effect file are converted, refused or skipped when set on
 * a renderer's parameters, and how a new material takes them from its record. The fixture builds
 * one renderer with a parameter for each target type under test; the tests open a file and pass
 * its values to setMaterialParameter, or a whole record to createMaterial. Results are read back
 * from the bytes of a parameter block or through getParameter, and refusals through the captured
 * log. Records and effects are reached by pointers into the database that holds them, so that
 * database must stay in place while they are used.
 */
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/matrix4.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "tests/engine/collada/EffectFixture.h"
#include "tests/support/video/PngWriter.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/SCollada.h"
#include "engine/video/ITexture.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using collada::CColladaDatabase;
using testsupport::VdaeNewParam;
using testsupport::VdaeValue;

// Type codes handed to VdaeValue and so stored with the written values. The numbers are explicit,
// gaps included, because the reader interprets them; renumbering would change what the tests feed
// in.
enum EKind : std::uint32_t
{
    K_INT = 0,
    K_INT3 = 2,
    K_INT4 = 3,
    K_FLOAT = 4,
    K_FLOAT3 = 6,
    K_FLOAT4 = 7,
    K_FLOAT4X4 = 10,
    K_SAMPLER2D = 11,
    K_LIGHT = 17,
    K_SURFACE = 18,
    K_TECHNIQUE = 20
};

/// A renderer with one parameter per target type the rules are tried on, and the new-params of
/// one effect of a written file as sources.
class MaterialValueRulesTest : public test::EffectFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because building the renderer below needs its driver.
        EffectFixture::SetUp();
        // No name is passed to build, and the messages expected below call the renderer "effect".
        // Technique order matters too: "second" has index 1, which a later test expects.
        renderer = test::CMaterialRendererBuilder()
                       .parameter("I4", ESPT_CONSTANT, ESPVT_INT4)
                       .parameter("F4", ESPT_CONSTANT, ESPVT_FLOAT4)
                       .parameter("F3", ESPT_CONSTANT, ESPVT_FLOAT3)
                       .parameter("I", ESPT_CONSTANT, ESPVT_INT)
                       .parameter("FA", ESPT_CONSTANT, ESPVT_FLOAT, 3)
                       .parameter("C", ESPT_COLOR, ESPVT_COLOR)
                       .parameter("M", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4)
                       .parameter("L", ESPT_LIGHT, ESPVT_LIGHT, 3)
                       .parameter("F", ESPT_CONSTANT, ESPVT_FLOAT)
                       .parameter("T", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                       .technique("first")
                       .technique("second")
                       .build(driver());
        ASSERT_TRUE(renderer);
    }
    void TearDown() override
    {
        // The renderer and the database are released before the base fixture takes down what they
        // were built with.
        renderer.reset();
        db = CColladaDatabase();
        EffectFixture::TearDown();
    }

    /// Opens a file whose effect declares `params` (null profile) and whose material "m" carries
    /// them as material parameters too.
    collada::SEffect* load(const std::vector<VdaeNewParam>& params)
    {
        testsupport::VdaeEffect fx;
        fx.id = "fx";
        fx.nullParams = params;
        testsupport::VdaeMaterial m;
        m.id = "m";
        m.effectUrl = "#fx";
        for (const VdaeNewParam& p : params)
            m.params.push_back({p.name, p.value});
        db = open({{}, {fx}, {m}});
        // The pointer leads into db, so a second load or any other assignment to db ends its use.
        return db.getEffect("fx");
    }

    // Copies sizeof(T) bytes from the start of the named parameter's slot, so a float read of "F3"
    // gives its first component only. The block may be the renderer's or a material's, as both use
    // the renderer's offsets. The name must be one the renderer has, since the definition is
    // dereferenced unchecked.
    template <class T>
    T raw(const std::uint8_t* block, const char* name) const
    {
        T value;
        std::memcpy(&value, block + renderer->getParameterDef(renderer->getParameterID(name))->Offset,
                    sizeof(T));
        return value;
    }

    boost::intrusive_ptr<CMaterialRenderer> renderer;
    CColladaDatabase db;
};

// One attempt: the value offered to a target, and either the message that refuses it or the
// components it leaves there.
struct SRuleRow
{
    const char* target;
    VdaeValue value;
    const char* message;        ///< null: accepted
    std::vector<float> written; ///< as floats (int targets are compared as ints)
};

// A wider float source is cut to fit (float4 into float3 keeps three components) and a float
// converts to an int, while a narrower source, a surface or too few array elements are refused.
TEST_F(MaterialValueRulesTest, TargetTypeAndKindDecideWhatIsWritten)
{
    // A negative count has to be treated as too few elements, even for a target that wants just
    // one.
    VdaeValue noCount = VdaeValue::floats(K_FLOAT, {5});
    noCount.count = -2;
    // The count claims 16,777,216 float4 elements, or 67,108,864 floats, while four are stored. It
    // must be refused although the first element alone would satisfy "F4".
    VdaeValue countPastValues = VdaeValue::floats(K_FLOAT4, {1, 2, 3, 4});
    countPastValues.count = 0x01000000;
    const std::vector<SRuleRow> rows = {
        {"I4", VdaeValue::ints(K_INT4, {1, -2, 3, 4}), nullptr, {1, -2, 3, 4}},
        {"F4",
         VdaeValue::floats(K_FLOAT3, {1, 2, 3}),
         "parameter type mismatch when setting \"effect/F4\": want float4, got float3",
         {}},
        {"F3", VdaeValue::floats(K_FLOAT4, {1.5f, 2.5f, 3.5f, 4.5f}), nullptr, {1.5f, 2.5f, 3.5f}},
        {"I", VdaeValue::floats(K_FLOAT, {7.0f}), nullptr, {7}},
        {"I",
         VdaeValue::floats(K_FLOAT3, {7, 8, 9}),
         "parameter type mismatch when setting \"effect/I\": want int, got float3",
         {}},
        {"FA",
         VdaeValue::floats(K_FLOAT, {1, 2}),
         "Not enough elements in parameter array \"effect/FA\"",
         {}},
        {"F", noCount, "Not enough elements in parameter array \"effect/F\"", {}},
        {"F4", countPastValues, "Not enough elements in parameter array \"effect/F4\"", {}},
        {"F",
         VdaeValue::texts(K_SURFACE, {"x"}),
         "parameter type mismatch when setting \"effect/F\": want float, got surface",
         {}},
    };
    std::vector<VdaeNewParam> params;
    for (std::size_t i = 0; i < rows.size(); ++i)
        params.push_back({"p" + std::to_string(i), 255, 1, rows[i].value});
    collada::SEffect* effect = load(params);
    ASSERT_NE(effect, nullptr);
    // Row i is paired with Params0[i] below, which relies on equal sizes and on the file keeping
    // the order.
    ASSERT_EQ(effect->Params0.size(), rows.size());

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const SRuleRow& row = rows[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.target);
        boost::intrusive_ptr<CMaterialRenderer> fresh = renderer;
        const std::uint16_t p = renderer->getParameterID(row.target);
        ASSERT_NE(p, 0xFFFF);
        // Rows share one renderer and earlier writes stay in it, so the snapshot is taken anew for
        // each row.
        std::vector<std::uint8_t> before(renderer->getParameterBlock(),
                                         renderer->getParameterBlock() + renderer->getValueBlockSize());
        // Made inside the loop so that it holds the messages of this one call.
        test::LogCapture log;
        const bool ok = collada::setMaterialParameter(renderer, p, effect->Params0[i], nullptr);
        if (row.message)
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(log.only(), row.message);
            // The whole block is compared, not just the target's slot, so a refused value may not
            // leave a partial write anywhere.
            EXPECT_EQ(std::memcmp(before.data(), renderer->getParameterBlock(), before.size()), 0);
            continue;
        }
        EXPECT_TRUE(ok);
        EXPECT_TRUE(log.entries.empty());
        const std::uint8_t* block = renderer->getParameterBlock() + renderer->getParameterDef(p)->Offset;
        // Relies on the int types standing at or below ESPVT_INT4 in the enumeration and the float
        // types used here above it.
        const bool isInt = renderer->getParameterDef(p)->ValueType <= ESPVT_INT4;
        for (std::size_t c = 0; c < row.written.size(); ++c)
        {
            if (isInt)
            {
                std::int32_t v;
                std::memcpy(&v, block + 4 * c, 4);
                EXPECT_EQ(v, static_cast<std::int32_t>(row.written[c]));
            }
            else
            {
                float v;
                std::memcpy(&v, block + 4 * c, 4);
                EXPECT_EQ(v, row.written[c]);
            }
        }
    }
}

// The slot of a matrix parameter holds a pointer that is null until a matrix is written. The first
// source is off identity by about 5e-7 and leaves it null, yet the call still succeeds. It has to
// be tried first, while the slot is untouched.
TEST_F(MaterialValueRulesTest, AnIdentityMatrixWithinToleranceStaysUnwrittenOthersAreWritten)
{
    std::vector<float> nearIdentity = {1.0000005f, 0, 0, 0, 0, 0.9999995f, 0, 0, 0, 0, 1, 5e-7f, 0, 0, 0, 1};
    std::vector<float> moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    collada::SEffect* effect = load({{"a", 255, 1, VdaeValue::floats(K_FLOAT4X4, nearIdentity)},
                                     {"b", 255, 1, VdaeValue::floats(K_FLOAT4X4, moved)}});
    ASSERT_NE(effect, nullptr);
    const std::uint16_t m = renderer->getParameterID("M");
    EXPECT_TRUE(collada::setMaterialParameter(renderer, m, effect->Params0[0], nullptr));
    EXPECT_EQ(raw<void*>(renderer->getParameterBlock(), "M"), nullptr);
    EXPECT_TRUE(collada::setMaterialParameter(renderer, m, effect->Params0[1], nullptr));
    core::CMatrix4<float> read;
    ASSERT_TRUE(renderer->getParameter(m, 0u, read));
    // Elements 12 to 14 hold the translation 2, 3, 4 of the second source.
    EXPECT_EQ(read[12], 2.0f);
    EXPECT_EQ(read[14], 4.0f);
}

// Of the two lists, the first records "#one" and stops at the empty string; the second starts with
// a bare "#", which counts as empty, and records nothing. Had "#two" been reached, more than one
// link would fail to resolve below.
TEST_F(MaterialValueRulesTest, LightURLsAreRecordedWithTheRootUntilTheFirstEmptyOne)
{
    collada::SEffect* effect = load({{"l", 255, 1, VdaeValue::texts(K_LIGHT, {"#one", "", "#two"})},
                                     {"h", 255, 1, VdaeValue::texts(K_LIGHT, {"#", "#one", "#two"})}});
    ASSERT_NE(effect, nullptr);
    const std::uint16_t l = renderer->getParameterID("L");
    collada::CRootSceneNode* root = new collada::CRootSceneNode(db);
    EXPECT_TRUE(collada::setMaterialParameter(renderer, l, effect->Params0[0], root));
    EXPECT_TRUE(collada::setMaterialParameter(renderer, l, effect->Params0[1], root));
    // Without a root nothing is recorded and nothing fails.
    EXPECT_TRUE(collada::setMaterialParameter(renderer, l, effect->Params0[0], nullptr));
    // Capture starts after the values are set, so the count covers resolving alone.
    test::LogCapture log;
    root->resolveURLs();
    EXPECT_EQ(log.entries.size(), 1u); // the one link finds no light in this scene
    root->drop();
}

// Parameters are matched by name against the renderer passed in, not against the file's effect,
// which declares none. One bad value does not stop the material from being created.
TEST_F(MaterialValueRulesTest, MaterialsTakeValuesAndKnownTechniqueNames)
{
    testsupport::VdaeEffect fx;
    fx.id = "fx";
    testsupport::VdaeMaterial m;
    m.id = "m";
    m.effectUrl = "#fx";
    // "F3" takes the first three of four floats and "F4" is refused. The technique name is the
    // second string: "second" selects index 1, and "absent" then leaves that choice alone.
    m.params = {{"F3", VdaeValue::floats(K_FLOAT4, {1, 2, 3, 4})},
                {"F4", VdaeValue::floats(K_FLOAT3, {9, 9, 9})},
                {"unknownValue", VdaeValue::floats(K_FLOAT, {1})},
                {"pick", VdaeValue::texts(K_TECHNIQUE, {"", "second"})},
                {"pickAgain", VdaeValue::texts(K_TECHNIQUE, {"", "absent"})}};
    db = open({{}, {fx}, {m}});
    collada::SMaterial* record = db.getMaterial("m");
    ASSERT_NE(record, nullptr);
    test::LogCapture log;
    boost::intrusive_ptr<CMaterial> material =
        collada::createMaterial(db, driver(), renderer, *record, nullptr);
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->getName(), "m");
    EXPECT_EQ(material->getTechnique(), 1);
    EXPECT_EQ(raw<float>(material->getParameterBlock(), "F3"), 1.0f);
    // A single message also shows that the unknown parameter and the unknown technique are passed
    // over silently.
    EXPECT_EQ(log.only(), "parameter type mismatch when setting \"effect/F4\": want float4, got float3");
    EXPECT_FALSE(collada::createMaterial(db, driver(), nullptr, *record, nullptr));
}

// A material taken from another file (a bound material naming an external file) writes the
// texture its image carries, which the other file's load gave that image, not the file of the
// database it is built through.
TEST_F(MaterialValueRulesTest, AMaterialOfAnotherFileTakesTheTextureItsImageCarries)
{
    // The picture must exist before the library is opened, because that load gives the image its
    // texture.
    writeBytes("tex.png", test::writePng(test::rgbPicture(
                              2, 2, [](std::uint32_t, std::uint32_t) { return 0xFF0000u; })));
    testsupport::VdaeEffect libEffect;
    libEffect.id = "lfx";
    testsupport::VdaeMaterial lm;
    lm.id = "lm";
    lm.effectUrl = "#lfx";
    lm.params = {{"T", VdaeValue::sampler(K_SAMPLER2D, 0)}};
    CColladaDatabase lib = open({{{"tex", "tex.png", 0}}, {libEffect}, {lm}}, "lib.vdae");
    ASSERT_TRUE(lib.getResFile());
    video::ITexture* carried =
        lib.getResFile()->getFile().getObject(lib.getResFile()->getRoot()->Images[0].Texture);
    ASSERT_NE(carried, nullptr);

    testsupport::VdaeEffect fx;
    fx.id = "fx";
    // This database has no images, so the sampler's image index 0 can only be answered by the
    // library file.
    db = open({{}, {fx}, {}});
    collada::SMaterial* record = lib.getMaterial("lm");
    ASSERT_NE(record, nullptr);
    boost::intrusive_ptr<CMaterial> material =
        collada::createMaterial(db, driver(), renderer, *record, nullptr);
    ASSERT_TRUE(material);
    boost::intrusive_ptr<video::ITexture> written;
    EXPECT_TRUE(material->getParameter(renderer->getParameterID("T"), 0u, written));
    // Comparing pointers demands the very texture object the library loaded, not a second one made
    // from the same picture.
    EXPECT_EQ(written.get(), carried);
}

} // namespace
