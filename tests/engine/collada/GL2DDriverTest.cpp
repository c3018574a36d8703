// The 2D driver over the built-in material types (which are built from the default effects, hence
// beside their tests), on Mesa's software renderer.
#include "engine/video/C2DDriver.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

class GL2DDriverTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        driver2D = m_device->get2DDriver();
        ASSERT_NE(driver2D, nullptr) << "the device makes its 2D driver";
    }

    boost::intrusive_ptr<ITexture> solidTexture(const char* name, SColor colour)
    {
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = 2;
        desc.Height = 2;
        boost::intrusive_ptr<ITexture> texture = driver()->createTexture(name, desc);
        SMapTextureWrite map(texture, EBMA_WRITE);
        for (int i = 0; i < 4; ++i)
            std::memcpy(static_cast<unsigned char*>(map.Data) + 4 * i, &colour.color, 4);
        return texture;
    }

    /// The texture the material holds in `parameter` (null when none).
    static boost::intrusive_ptr<ITexture> held(const boost::intrusive_ptr<CMaterial>& material,
                                               std::uint16_t parameter)
    {
        boost::intrusive_ptr<ITexture> texture;
        material->getParameter(parameter, 0u, texture);
        return texture;
    }

    /// Clears to `clear` (black by default) and draws `texture` over the whole 64 x 64 window in
    /// 2D mode.
    void drawImage(const boost::intrusive_ptr<ITexture>& texture, const SColor* colours,
                   bool useAlphaChannel = false, const float clear[3] = nullptr)
    {
        test::ScopedMesaLeakIgnore ignore;
        if (clear)
            glClearColor(clear[0], clear[1], clear[2], 1);
        else
            glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        driver()->beginScene2D();
        C2DDriver::draw2DImage(driver(), texture, core::rect<int>(0, 0, 64, 64), core::rect<int>(0, 0, 2, 2),
                               nullptr, colours, useAlphaChannel);
        driver()->endScene2D();
    }

    C2DDriver* driver2D = nullptr;
};

TEST_F(GL2DDriverTest, MaterialsAreMadeOnFirstUseAndChosenByTextureAndAlpha)
{
    // Freeing before the materials exist makes none.
    driver2D->freeTextures();
    EXPECT_FALSE(driver2D->isInitialised());
    EXPECT_FALSE(driver2D->getColorMaterial());

    boost::intrusive_ptr<ITexture> texture = solidTexture("sprite", SColor(10, 20, 30, 255));
    struct SCase
    {
        const char* name;
        bool textured;
        bool alpha;
        const char* renderer;
    };
    const SCase cases[] = {
        {"no texture, no alpha", false, false, "Unlit Non Textured Blend No Depth"},
        {"no texture whatever the alpha flag", false, true, "Unlit Non Textured Blend No Depth"},
        {"texture", true, false, "Unlit Textured Blend No Depth"},
        {"texture with its alpha", true, true, "Unlit Textured Blend Texture Alpha No Culling No Depth"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<CMaterial> material =
            C2DDriver::set2DTexture(driver(), c.textured ? texture : nullptr, c.alpha);
        ASSERT_TRUE(material);
        EXPECT_STREQ(material->getMaterialRenderer()->getName(), c.renderer);
        EXPECT_EQ(driver()->getCurrentMaterial(), material.get());
    }
    EXPECT_TRUE(driver2D->isInitialised());
    EXPECT_EQ(held(driver2D->getTextureMaterial(), driver2D->getTextureParameter()), texture);
    EXPECT_EQ(held(driver2D->getAlphaTextureMaterial(), driver2D->getAlphaTextureParameter()), texture);
}

TEST_F(GL2DDriverTest, RemovingUnusedResourcesTakesTheTexturesOutOfTheMaterials)
{
    boost::intrusive_ptr<ITexture> texture = solidTexture("kept", SColor(10, 20, 30, 255));
    driver2D->set2DTexture(texture, false);
    driver2D->set2DTexture(texture, true);
    const int referencesWhileHeld = texture->getReferenceCount();
    driver()->removeUnused();
    EXPECT_FALSE(held(driver2D->getTextureMaterial(), driver2D->getTextureParameter()));
    EXPECT_FALSE(held(driver2D->getAlphaTextureMaterial(), driver2D->getAlphaTextureParameter()));
    EXPECT_EQ(texture->getReferenceCount(), referencesWhileHeld - 2);
    // The next use stores a texture again.
    driver2D->set2DTexture(texture, false);
    EXPECT_EQ(held(driver2D->getTextureMaterial(), driver2D->getTextureParameter()), texture);
}

TEST_F(GL2DDriverTest, ImagesWithoutCornerColoursAreDrawnInWhite)
{
    // The plain-colour material shows the corner colours themselves.
    drawImage(nullptr, nullptr);
    expectNear(pixel(), 255, 255, 255);
    const SColor grey[4] = {SColor(128, 128, 128, 255), SColor(128, 128, 128, 255),
                            SColor(128, 128, 128, 255), SColor(128, 128, 128, 255)};
    drawImage(nullptr, grey);
    expectNear(pixel(), 128, 128, 128);
    // A textured image shows its texture.
    drawImage(solidTexture("image", SColor(200, 100, 40, 255)), nullptr);
    expectNear(pixel(), 200, 100, 40);
    // The 2D batch copied the texture into its batch material: let it go while the driver is whole.
    test::ScopedMesaLeakIgnore ignore;
    driver()->releaseBatchingState();
    driver()->removeUnused();
}

TEST_F(GL2DDriverTest, CornerColoursTintTexturedImages)
{
    // Half-alpha white corners over blue: half white, half blue, with and without the texture's
    // own alpha.
    const float blue[3] = {0, 0, 1};
    const SColor halfWhite(255, 255, 255, 128);
    const SColor corners[4] = {halfWhite, halfWhite, halfWhite, halfWhite};
    boost::intrusive_ptr<ITexture> white = solidTexture("white", SColor(255, 255, 255, 255));
    for (bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha ? "alpha texture" : "texture");
        drawImage(white, corners, alpha, blue);
        expectNear(pixel(), 128, 128, 255);
    }
    // Red corners on a white texture.
    const SColor red[4] = {SColor(255, 0, 0, 255), SColor(255, 0, 0, 255), SColor(255, 0, 0, 255),
                           SColor(255, 0, 0, 255)};
    drawImage(white, red);
    expectNear(pixel(), 255, 0, 0);
    test::ScopedMesaLeakIgnore ignore;
    driver()->releaseBatchingState();
    driver()->removeUnused();
}

} // namespace
