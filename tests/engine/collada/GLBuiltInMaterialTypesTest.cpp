#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

/// The built-in types on Mesa's software renderer, from the default effects the tool writes.
class GLBuiltInMaterialTypesTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
    }

    /// A 2 x 2 texture of one colour (R8G8B8A8 bytes).
    boost::intrusive_ptr<ITexture> solidTexture(const char* name, const unsigned char rgba[4])
    {
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = 2;
        desc.Height = 2;
        boost::intrusive_ptr<ITexture> texture = driver()->createTexture(name, desc);
        if (!texture)
            return nullptr;
        {
            SMapTextureWrite map(texture, EBMA_WRITE);
            if (!map.Data)
                return nullptr;
            for (int i = 0; i < 4; ++i)
                std::memcpy(static_cast<unsigned char*>(map.Data) + 4 * i, rgba, 4);
        }
        return texture;
    }

    /// Clears to `clear`, then draws the full-window quad (corners `corner`) with `material`.
    SColor draw(const boost::intrusive_ptr<CMaterial>& material, SColor corner, const float clear[3])
    {
        const SColor corners[4] = {corner, corner, corner, corner};
        driver()->beginScene();
        glClearColor(clear[0], clear[1], clear[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        driver()->setMaterial(material, 0, nullptr);
        driver()->drawFullScreenQuad(corners);
        driver()->flush();
        return pixel();
    }
};

TEST_F(GLBuiltInMaterialTypesTest, EveryTypeBuildsWithTheParametersClientsLookUp)
{
    test::LogCapture log;
    ASSERT_NE(renderers().createMaterialRenderer(0), 0xFFFF);
    for (const auto& entry : log.entries)
        EXPECT_LT(entry.level, ELL_WARNING) << "[" << entry.text << "]";
    const char* const* names = getStringsInternal(static_cast<E_MATERIAL_TYPE*>(nullptr));
    for (std::uint32_t t = 0; t < 16; ++t)
    {
        if (t == EMT_TODO)
            continue;
        SCOPED_TRACE(names[t]);
        const boost::intrusive_ptr<CMaterialRenderer>& renderer =
            renderers().get(renderers().getBuiltInRendererId(t));
        ASSERT_TRUE(renderer);
        EXPECT_STREQ(renderer->getName(), names[t]);
        const std::uint16_t colour = renderer->getParameterID(ESPT_DIFFUSE_COLOR);
        ASSERT_NE(colour, 0xFFFF);
        float white[4] = {0, 0, 0, 0};
        ASSERT_TRUE(renderer->getParameterCvt(colour, 0u, ESPVT_FLOAT4, white));
        EXPECT_EQ(white[0] + white[1] + white[2] + white[3], 4.0f);
        const bool textured = t >= 6;
        EXPECT_EQ(renderer->getParameterID(ESPT_TEXTURE) != 0xFFFF, textured);
        const CMaterialRenderer::STechnique* technique = renderer->getTechnique(0);
        ASSERT_TRUE(technique && technique->PassCount == 1 && technique->Passes[0].Shader);
        EXPECT_TRUE(technique->Passes[0].Shader->isValid());
    }
    // Several textures on the multi-textured type, two on the lerp, a cube on the cube map.
    const auto countTextures = [&](std::uint32_t type)
    {
        const boost::intrusive_ptr<CMaterialRenderer>& r =
            renderers().get(renderers().getBuiltInRendererId(type));
        int n = 0;
        for (std::uint16_t id = r->getParameterID(ESPT_TEXTURE); id != 0xFFFF;
             id = r->getParameterID(ESPT_TEXTURE, static_cast<std::uint16_t>(id + 1)))
            ++n;
        return n;
    };
    EXPECT_EQ(countTextures(14), 3);
    EXPECT_EQ(countTextures(15), 2);
    const boost::intrusive_ptr<CMaterialRenderer>& cube =
        renderers().get(renderers().getBuiltInRendererId(12));
    EXPECT_EQ(cube->getParameterDef(cube->getParameterID(ESPT_TEXTURE))->ValueType, ESPVT_SAMPLERCUBE);
    const boost::intrusive_ptr<CMaterialRenderer>& force =
        renderers().get(renderers().getBuiltInRendererId(16));
    ASSERT_EQ(force->getTechniqueCount(), 4);
    EXPECT_EQ(force->getParameterDef(0)->ValueType, ESPVT_SAMPLER2D);
    EXPECT_EQ(force->getParameterDef(2)->ValueType, ESPVT_SAMPLERCUBE);
}

TEST_F(GLBuiltInMaterialTypesTest, QuadsOfTheUnlitTypesGiveTheirColours)
{
    const float black[3] = {0, 0, 0};
    const float blue[3] = {0, 0, 128.0f / 255.0f};

    // Vertex colour times the white material colour.
    boost::intrusive_ptr<CMaterial> plain = renderers().createMaterialInstance(0);
    ASSERT_TRUE(plain);
    expectNear(draw(plain, SColor(200, 40, 10, 255), black), 200, 40, 10);
    // A material colour filters it.
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(plain->setParameterCvt(plain->getMaterialRenderer()->getParameterID(ESPT_DIFFUSE_COLOR), 0u,
                                       ESPVT_FLOAT4, half));
    expectNear(draw(plain, SColor(200, 40, 10, 255), black), 100, 40, 10);

    // A known texture: the quad has no texture coordinates and samples one corner of the solid
    // texture; blending with its opaque alpha keeps its colour.
    const unsigned char green[4] = {0, 255, 0, 255};
    boost::intrusive_ptr<ITexture> texture = solidTexture("green", green);
    ASSERT_TRUE(texture);
    boost::intrusive_ptr<CMaterial> textured = renderers().createMaterialInstance(6);
    ASSERT_TRUE(textured);
    ASSERT_TRUE(
        textured->setParameter(textured->getMaterialRenderer()->getParameterID(ESPT_TEXTURE), 0u, texture));
    expectNear(draw(textured, SColor(255, 255, 255, 255), black), 0, 255, 0);

    // Additive: half the green added to the blue it is drawn over.
    const unsigned char halfGreen[4] = {0, 255, 0, 128};
    boost::intrusive_ptr<ITexture> faint = solidTexture("faint", halfGreen);
    boost::intrusive_ptr<CMaterial> additive = renderers().createMaterialInstance(8);
    ASSERT_TRUE(additive && faint);
    ASSERT_TRUE(
        additive->setParameter(additive->getMaterialRenderer()->getParameterID(ESPT_TEXTURE), 0u, faint));
    expectNear(draw(additive, SColor(255, 255, 255, 255), blue), 0, 128, 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Clients pass colours with textured types too (2D corners, particles, bullets): a white texture
// under red corners shows red through every textured type.
TEST_F(GLBuiltInMaterialTypesTest, TexturedTypesMultiplyByTheVertexColour)
{
    const float black[3] = {0, 0, 0};
    const unsigned char white[4] = {255, 255, 255, 255};
    boost::intrusive_ptr<ITexture> texture = solidTexture("white", white);
    ASSERT_TRUE(texture);
    const char* const* names = getStringsInternal(static_cast<E_MATERIAL_TYPE*>(nullptr));
    for (std::uint32_t type : {6u, 7u, 8u, 9u, 10u, 11u, 13u, 14u})
    {
        SCOPED_TRACE(names[type]);
        boost::intrusive_ptr<CMaterial> material = renderers().createMaterialInstance(type);
        ASSERT_TRUE(material);
        const boost::intrusive_ptr<CMaterialRenderer>& renderer = material->getMaterialRenderer();
        for (std::uint16_t id = renderer->getParameterID(ESPT_TEXTURE); id != 0xFFFF;
             id = renderer->getParameterID(ESPT_TEXTURE, static_cast<std::uint16_t>(id + 1)))
            ASSERT_TRUE(material->setParameter(id, 0u, texture));
        expectNear(draw(material, SColor(255, 0, 0, 255), black), 255, 0, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLBuiltInMaterialTypesTest, ForceCommitTextureDrawsWithoutErrorAndRestoresTheMaterial)
{
    ASSERT_TRUE(driver()->getOption(EVDO_FORCE_COMMIT_TEXTURE))
        << "the driver reports no force-commit feature";
    const unsigned char red[4] = {255, 0, 0, 255};
    boost::intrusive_ptr<ITexture> texture = solidTexture("red", red);
    ASSERT_TRUE(texture);
    boost::intrusive_ptr<CMaterial> plain = renderers().createMaterialInstance(0);
    driver()->beginScene();
    driver()->setMaterial(plain, 0, nullptr);
    driver()->setOption(EVDO_BATCHING, true);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    driver()->forceCommitTexture(texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver()->getCurrentMaterial(), plain.get());
    EXPECT_EQ(driver()->getCurrentTechnique(), 0);
    EXPECT_TRUE(driver()->getOption(EVDO_BATCHING));
    EXPECT_NE(renderers().getBuiltInRendererId(EMT_FORCE_COMMIT_TEXTURE), 0xFFFF);
    // The shared instance no longer holds the texture.
    boost::intrusive_ptr<CMaterial> instance =
        renderers().getMaterialInstance(renderers().getBuiltInRendererId(EMT_FORCE_COMMIT_TEXTURE), false);
    boost::intrusive_ptr<ITexture> held;
    ASSERT_TRUE(instance->getParameter(0, 0u, held));
    EXPECT_FALSE(held);
    driver()->setOption(EVDO_BATCHING, false);
}

} // namespace
