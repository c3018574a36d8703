// The level's post effects on Mesa's software renderer with our post-effects database: frames are
// drawn into the 64 × 64 window as the game scene manager draws them (PreDraw, the scene unless
// SkipDraw, PostDraw) and read back pixel by pixel (±2). The "scene" is a picture drawn in 2D
// over the frame's viewport through the 2D driver.

#include "engine/video/C2DDriver.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/fx/PostEffects.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/PostEffectsDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace vitrel;
using video::SColor;

// The screen size that the shell getters report. It is kept outside the fixture because those
// getters are lambdas without captures, and they read it anew on each call.
int s_screenW = 64;
int s_screenH = 64;

class GLPostEffectsTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        ASSERT_TRUE(testsupport::writePostEffects(m_root));
        // The level is built further down, so the shell getters are installed first and can
        // already answer during its construction.
        SetScreen(64, 64);
        CLevel::s_bHideInterface = false;
        manager = new CVeshSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        // The global is remembered and then pointed at this test's manager before the level is
        // made; TearDown puts the old value back.
        m_saved = g_sceneManager;
        g_sceneManager = manager;
        test::ScopedMesaLeakIgnore ignore;
        level.reset(new CLevel());
        // A plain pointer obtained from the level, so it is valid until the level is reset.
        effects = level->GetPostEffects();
        ASSERT_NE(effects, nullptr);
    }
    void TearDown() override
    {
        // The level goes first because its effects use the manager, and the manager goes before
        // the driver that the base fixture holds.
        level.reset();
        // After a skipped or failed SetUp the manager is null and m_saved was never filled, so the
        // global must be left alone as well.
        if (manager)
        {
            g_sceneManager = m_saved;
            manager->drop();
        }
        CLevel::s_bHideInterface = false;
        // Default services replace the getters installed by SetScreen, so later tests don't see
        // this screen size.
        LEVEL_InstallShellServices(SLevelShellServices());
        GLEffectFixture::TearDown();
    }

    static void SetScreen(int width, int height)
    {
        s_screenW = width;
        s_screenH = height;
        // Starts from an empty table and installs it whole; whatever was installed before is
        // replaced, not merged.
        SLevelShellServices services;
        services.getScreenWidth = [] { return s_screenW; };
        services.getScreenHeight = [] { return s_screenH; };
        services.getDeviceScaleFactor = [] { return 1.0f; };
        LEVEL_InstallShellServices(services);
    }

    /// A 2 × 2 picture: top-left, top-right, bottom-left and bottom-right texels, drawn nearest.
    boost::intrusive_ptr<video::ITexture> Picture(SColor tl, SColor tr, SColor bl, SColor br)
    {
        video::STextureDesc desc;
        desc.PixelFormat = video::R8G8B8A8;
        desc.Width = 2;
        desc.Height = 2;
        boost::intrusive_ptr<video::ITexture> texture = driver()->createTexture("picture", desc);
        video::SMapTextureWrite map(texture, video::EBMA_WRITE);
        const SColor texels[4] = {tl, tr, bl, br};
        for (int i = 0; i < 4; ++i)
            std::memcpy(static_cast<unsigned char*>(map.Data) + 4 * i, &texels[i].color, 4);
        // Without nearest filtering the 2 × 2 texels would blend across the window, and the
        // quarter centres would no longer show pure colours.
        texture->setMinFilter(video::ETFT_NEAREST);
        texture->setMagFilter(video::ETFT_NEAREST);
        return texture;
    }
    boost::intrusive_ptr<video::ITexture> Solid(SColor colour)
    {
        return Picture(colour, colour, colour, colour);
    }

    /// One level frame: the screen cleared to black, then PreDraw, the picture over the current
    /// target's viewport unless the effects skip the scene, and PostDraw.
    void Frame(const boost::intrusive_ptr<video::ITexture>& picture)
    {
        test::ScopedMesaLeakIgnore ignore;
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // PreDraw has to run before the target is queried, because it decides whether the scene
        // goes to the screen or to the off-screen texture.
        effects->PreDraw();
        // Recorded so that a test can tell a skipped scene from one that was drawn and then
        // covered.
        m_drewScene = !effects->SkipDraw();
        if (m_drewScene)
        {
            video::IRenderTarget* target = driver()->getCurrentRenderTarget();
            // Left as it was when the scene is skipped, so it names the target of the last scene
            // that was really drawn.
            m_sceneTarget = target;
            // The picture is sized by the target's viewport and not by the window, so it fills
            // whatever area the effects have set up for the scene.
            const core::rect<int> viewport = target->getViewport();
            driver()->beginScene2D();
            video::C2DDriver::draw2DImage(driver(), picture,
                                          core::rect<int>(0, 0, viewport.getWidth(), viewport.getHeight()),
                                          core::rect<int>(0, 0, 2, 2), nullptr, nullptr, false);
            driver()->endScene2D();
        }
        effects->PostDraw(false);
        driver()->endScene();
    }

    /// The colours at the centres of the four quarters of the window.
    static std::vector<SColor> Quarters()
    {
        // The order matches Picture's arguments: top-left, top-right, bottom-left, bottom-right.
        // Rows count upward from the bottom of the window, so y 48 is in the upper half.
        return {pixel(16, 48), pixel(48, 48), pixel(16, 16), pixel(48, 16)};
    }
    static void ExpectColour(SColor actual, SColor expected, double tolerance = 2.0)
    {
        // Alpha is not compared.
        expectNear(actual, expected.getRed(), expected.getGreen(), expected.getBlue(), tolerance);
    }

    CVeshSceneManager* manager = nullptr;
    CVeshSceneManager* m_saved = nullptr;
    std::unique_ptr<CLevel> level;
    // Owned by the level; not freed here.
    PostEffects* effects = nullptr;
    bool m_drewScene = false;
    video::IRenderTarget* m_sceneTarget = nullptr;
};

// The components are 0 or 255, which the effects' R5G6B5 texture stores exactly. Values in between
// could be rounded by more than the tolerance of 2.
const SColor Red(255, 0, 0, 255), Green(0, 255, 0, 255), Blue(0, 0, 255, 255), White(255, 255, 255, 255);

TEST_F(GLPostEffectsTest, BuildsTheTargetTheQuadAndFourteenEffectsFromTheDatabase)
{
    video::ITexture* texture = effects->GetColorTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->getName().c_str(), "MRTColorTarget");
    EXPECT_EQ(texture->getWidth(), 1024u);
    EXPECT_EQ(texture->getHeight(), 1024u);
    EXPECT_EQ(texture->getPixelFormat(), video::R5G6B5);
    ASSERT_NE(effects->GetRenderTarget(), nullptr);
    ASSERT_NE(effects->GetDepthBuffer(), nullptr);
    EXPECT_EQ(effects->GetDepthBuffer()->getSize(), core::dimension2d<int>(1024, 1024));
    ASSERT_NE(effects->GetQuad(), nullptr);
    EXPECT_EQ(effects->GetQuad()->getVertexCount(), 4u);
    // Listed in the order of the effect enumeration, so a reordering there must be repeated here.
    // Desaturate appears twice because the kill cam uses the same material, and Null serves both
    // the first and the last entry.
    const char* names[PostEffects::EPE_COUNT] = {
        "Null",         "Photo",      "Bloom",     "BloomHD",    "Filter",     "Flash",      "Lens",
        "DepthOfField", "RadialBlur", "ShockWave", "Desaturate", "BulletTime", "Desaturate", "Null"};
    for (int i = 0; i < PostEffects::EPE_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        PostEffects::EffectParam* effect = effects->GetEffectParam(i);
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(effect->GetMaterial());
        EXPECT_STREQ(effect->GetMaterial()->getMaterialRenderer()->getName(), names[i]);
        // "texture0" holds the colour texture, except on the second Null.
        const std::uint16_t id = effect->GetMaterial()->getMaterialRenderer()->getParameterID("texture0", 0);
        // 0xFFFF would mean that the material has no such parameter, and reading it would tell
        // nothing.
        ASSERT_NE(id, 0xFFFF);
        boost::intrusive_ptr<video::ITexture> held;
        effect->GetMaterial()->getParameter(id, 0u, held);
        EXPECT_EQ(held.get(), i == PostEffects::EPE_NULL_2 ? nullptr : texture);
    }
    // The defaults reach the shader parameters when applied.
    PostEffects::EffectParam* desaturate = effects->GetEffectParam(PostEffects::EPE_DESATURATE);
    // Values are kept in the effect object and reach the material when Apply runs, so reading the
    // material without this call would not test the defaults.
    desaturate->Apply();
    float value = 0;
    ASSERT_TRUE(desaturate->GetMaterial()->getParameter(
        desaturate->GetMaterial()->getMaterialRenderer()->getParameterID("desaturate", 0), 0u, value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    auto* filter =
        static_cast<PostEffects::EffectParamFilter*>(effects->GetEffectParam(PostEffects::EPE_FILTER));
    // A weight factor of 0.5 must arrive as the vector (0, 0.5, 0): the factor lands in the middle
    // component and the outer two stay 0.
    filter->m_weightFactor = 0.5f;
    filter->Apply();
    core::vector3d<float> weight1;
    ASSERT_TRUE(filter->GetMaterial()->getParameter(
        filter->GetMaterial()->getMaterialRenderer()->getParameterID("weight1", 0), 0u, weight1));
    EXPECT_EQ(weight1, core::vector3d<float>(0, 0.5f, 0));
}

TEST_F(GLPostEffectsTest, TheNullFrameEqualsTheDirectFrame)
{
    const auto picture = Picture(Red, Green, Blue, White);
    Frame(picture);
    // With no effect active, the scene's target is the one still current after the frame, which
    // means that nothing was redirected.
    EXPECT_EQ(m_sceneTarget, driver()->getCurrentRenderTarget());
    const std::vector<SColor> direct = Quarters();
    ExpectColour(direct[0], Red);
    ExpectColour(direct[3], White);
    std::vector<std::uint8_t> directPixels(64 * 64 * 4);
    // Read now, since the next frame clears the window.
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, directPixels.data());

    effects->ActivateEffect(PostEffects::EPE_NULL);
    EXPECT_FLOAT_EQ(level->GetDownScale(), 1.0f);
    Frame(picture);
    EXPECT_EQ(m_sceneTarget, effects->GetRenderTarget()) << "the scene went into the off-screen target";
    std::vector<std::uint8_t> effectPixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, effectPixels.data());
    // Counts the components that are off by more than 2, so a broken frame gives one failure
    // instead of thousands.
    int differing = 0;
    for (std::size_t i = 0; i < directPixels.size(); ++i)
        if (std::abs(directPixels[i] - effectPixels[i]) > 2)
            ++differing;
    EXPECT_EQ(differing, 0);

    // Desaturate greys the picture by half.
    effects->ActivateEffect(PostEffects::EPE_DESATURATE);
    // Activating an effect also picks a down scale, 0.75 for Desaturate in the 1024 × 600 test
    // below. Setting it back to 1 keeps the picture at full size.
    level->SetDownScale(1.0f);
    Frame(picture);
    // Red has a grey value of 76.2. Halfway there, the red component is (255 + 76.2) / 2 = 165.6
    // and the others are 76.2 / 2 = 38.1.
    ExpectColour(Quarters()[0], SColor(166, 38, 38, 255));
    // Deactivated, the scene goes straight to the screen again.
    effects->DesactivateEffect();
    Frame(picture);
    EXPECT_EQ(m_sceneTarget, driver()->getCurrentRenderTarget());
    ExpectColour(Quarters()[1], Green);
}

TEST_F(GLPostEffectsTest, TheKillCamHoldsTheSecondFramesPicture)
{
    effects->ActivateEffect(PostEffects::EPE_KILL_CAM);
    // Red desaturated by half: grey 76.2; green: grey 149.7.
    const SColor greyRed(166, 38, 38, 255), greyGreen(75, 202, 75, 255);
    Frame(Solid(Red));
    EXPECT_TRUE(m_drewScene);
    ExpectColour(pixel(), greyRed);
    Frame(Solid(Green));
    EXPECT_TRUE(m_drewScene);
    ExpectColour(pixel(), greyGreen);
    // Frames are counted from the activation: two are drawn normally and from the third on the
    // scene is skipped. Two held frames are checked to show that the picture lasts longer than
    // one.
    for (int frame = 3; frame <= 4; ++frame)
    {
        SCOPED_TRACE(frame);
        // Asked before the frame starts: the decision to skip already stands once the previous
        // frame has ended.
        EXPECT_TRUE(effects->SkipDraw());
        Frame(Solid(Blue));
        EXPECT_FALSE(m_drewScene);
        ExpectColour(pixel(), greyGreen);
        // Frame clears the window to black, so a correct corner shows that the held picture is
        // drawn again over the whole window.
        ExpectColour(pixel(2, 2), greyGreen);
    }
    // Activated again, it captures anew.
    effects->ActivateEffect(PostEffects::EPE_KILL_CAM);
    // A second activation of the same effect is not ignored; it restarts the two-frame count.
    EXPECT_FALSE(effects->SkipDraw());
    Frame(Solid(Red));
    ExpectColour(pixel(), greyRed);
}

TEST_F(GLPostEffectsTest, FlashCapturesOncePerActivation)
{
    effects->ActivateEffect(PostEffects::EPE_FLASH);
    Frame(Solid(Red));
    EXPECT_EQ(m_sceneTarget, effects->GetRenderTarget());
    // With the threshold untouched, the captured picture appears unchanged.
    ExpectColour(pixel(), Red);
    // Later frames draw the scene to the screen and the captured picture over it.
    Frame(Solid(Green));
    EXPECT_TRUE(m_drewScene);
    // The capture is over, so the off-screen texture is no longer drawn into and keeps the red
    // picture.
    EXPECT_NE(m_sceneTarget, effects->GetRenderTarget());
    ExpectColour(pixel(), Red);
    // The level brightens the flash through the threshold's colour components.
    static_cast<PostEffects::EffectParamFlash*>(effects->GetActiveEffectParam())->m_threshold =
        core::vector4d<float>(0.0f, 0.0f, 1.0f, 0.0f);
    Frame(Solid(Green));
    // The threshold's first three components are added to the captured picture: red (255, 0, 0)
    // plus full blue gives (255, 0, 255). The green scene beneath doesn't show.
    ExpectColour(pixel(), SColor(255, 0, 255, 255));
    // A second activation captures again.
    effects->ActivateEffect(PostEffects::EPE_FLASH);
    // Back to zero, so nothing is added to the newly captured picture.
    static_cast<PostEffects::EffectParamFlash*>(effects->GetActiveEffectParam())->m_threshold =
        core::vector4d<float>(0, 0, 0, 0);
    Frame(Solid(Blue));
    EXPECT_EQ(m_sceneTarget, effects->GetRenderTarget());
    ExpectColour(pixel(), Blue);
    Frame(Solid(White));
    // Still blue under a white scene, which shows that the second activation also captured a
    // single frame.
    ExpectColour(pixel(), Blue);
}

TEST_F(GLPostEffectsTest, DownScaleFollowsTheEffectAndTheInterface)
{
    // Set before activating, because the scale is chosen at the moment of activation.
    SetScreen(1024, 600);
    effects->ActivateEffect(PostEffects::EPE_DESATURATE);
    EXPECT_FLOAT_EQ(level->GetDownScale(), 0.75f);
    effects->ActivateEffect(PostEffects::EPE_BULLET_TIME);
    EXPECT_FLOAT_EQ(level->GetDownScale(), 0.75f);
    effects->ActivateEffect(PostEffects::EPE_PHOTO);
    // Not every effect lowers the resolution: Photo goes back to full size even though the effect
    // before it ran at 0.75.
    EXPECT_FLOAT_EQ(level->GetDownScale(), 1.0f);
    effects->ActivateEffect(PostEffects::EPE_DESATURATE);
    effects->DesactivateEffect();
    EXPECT_FLOAT_EQ(level->GetDownScale(), 1.0f);
    // -1 stands for no active effect, and the matching parameter object is then null, so callers
    // must check before using it.
    EXPECT_EQ(effects->GetActiveEffect(), -1);
    EXPECT_EQ(effects->GetActiveEffectParam(), nullptr);
    CLevel::s_bHideInterface = true;
    // With the interface hidden, even the effects that ran at 0.75 above use the full size.
    for (int effect = 0; effect < PostEffects::EPE_COUNT; ++effect)
    {
        effects->ActivateEffect(static_cast<PostEffects::EPostEffects>(effect));
        EXPECT_FLOAT_EQ(level->GetDownScale(), 1.0f) << effect;
    }
    CLevel::s_bHideInterface = false;
    // Values outside the effects are refused and change nothing.
    effects->ActivateEffect(PostEffects::EPE_DESATURATE);
    // Created after the valid activation, so the entries counted below come from the refused
    // calls.
    test::LogCapture logs;
    // Just below the range, just past the last of the fourteen effects, and far outside.
    for (int bad : {-1, 14, 1000})
    {
        effects->ActivateEffect(static_cast<PostEffects::EPostEffects>(bad));
        EXPECT_EQ(effects->GetActiveEffect(), PostEffects::EPE_DESATURATE) << bad;
    }
    // One message for each refused value.
    EXPECT_EQ(logs.entries.size(), 3u);
    EXPECT_FLOAT_EQ(level->GetDownScale(), 0.75f);
}

TEST_F(GLPostEffectsTest, HalfDownScaleSamplesTheTopLeftOfTheTexture)
{
    SetScreen(1024, 600);
    level->SetDownScale(0.5f);
    // No effect is active; PreDraw works out the rectangles, the quad and the centres regardless.
    effects->PreDraw();
    const int* src = effects->GetSourceRect();
    const int* dst = effects->GetDestinationRect();
    // The scene covers 1024 × 0.5 = 512 by 600 × 0.5 = 300 pixels of the texture and is stretched
    // back over the full screen.
    EXPECT_EQ(std::vector<int>(src, src + 4), (std::vector<int>{0, 0, 512, 300}));
    EXPECT_EQ(std::vector<int>(dst, dst + 4), (std::vector<int>{0, 0, 1024, 600}));
    EXPECT_EQ(PostEffects::k_srcSize, core::dimension2d<int>(512, 300));
    // The middle of the used area in texture coordinates: 512 / 1024 / 2 = 0.25 across and 300 /
    // 1024 / 2 = 0.146484375 down. Both sides are divided by 1024 because the texture is square,
    // whatever the screen's shape.
    EXPECT_FLOAT_EQ(effects->GetQuadCenter().X, 0.25f);
    EXPECT_FLOAT_EQ(effects->GetQuadCenter().Y, 0.146484375f);
    auto* radial = static_cast<PostEffects::EffectParamRadialBlur*>(
        effects->GetEffectParam(PostEffects::EPE_RADIAL_BLUR));
    auto* shock =
        static_cast<PostEffects::EffectParamShockWave*>(effects->GetEffectParam(PostEffects::EPE_SHOCK_WAVE));
    // The two effects with a centre of their own must follow the scaled area; a centre of 0.5
    // would lie at the edge of the picture or beyond it.
    EXPECT_EQ(radial->m_center, core::vector2d<float>(0.25f, 0.146484375f));
    EXPECT_EQ(shock->m_center, core::vector2d<float>(0.25f, 0.146484375f));
    // The vertices, in order: (x1, y1), (x1, y0), (x0, y1), (x0, y0) with their texture corners.
    const auto* vertices =
        static_cast<const float*>(effects->GetQuad()->getStream(video::EVA_POSITION)->Buffer->getData());
    // Five floats per vertex, three for the position and two for the texture corner, interleaved
    // in one buffer, which makes 20 for the quad. The texture corner ends at 512 / 1024 = 0.5 and
    // 300 / 1024 = 0.29296875.
    const std::vector<float> expected = {1024, 600, 0, 0.5f, 0.29296875f, 1024, 0, 0, 0.5f, 0,
                                         0,    600, 0, 0,    0.29296875f, 0,    0, 0, 0,    0};
    EXPECT_EQ(std::vector<float>(vertices, vertices + 20), expected);
}

TEST_F(GLPostEffectsTest, ReloadReplacesTheObjectsAndKeepsTheActiveEffect)
{
    effects->ActivateEffect(PostEffects::EPE_KILL_CAM);
    Frame(Solid(Red));
    Frame(Solid(Green));
    // Confirms that the kill cam is already holding its picture, so the change after the reload is
    // a real one.
    EXPECT_TRUE(effects->SkipDraw());
    {
        test::ScopedMesaLeakIgnore ignore;
        // Effect objects and textures are replaced, so pointers fetched from them earlier must be
        // fetched again; the PostEffects object itself stays the same.
        effects->Reload();
    }
    EXPECT_EQ(effects->GetActiveEffect(), PostEffects::EPE_KILL_CAM);
    ASSERT_NE(effects->GetColorTexture(), nullptr);
    EXPECT_STREQ(effects->GetColorTexture()->getName().c_str(), "MRTColorTarget");
    // The new kill-cam object starts without its activation: it captures for two frames again.
    EXPECT_FALSE(effects->SkipDraw());
    Frame(Solid(Blue));
    EXPECT_TRUE(m_drewScene);
    // Blue has a grey value of about 29.1, so the halves are (255 + 29.1) / 2 = 142 and 29.1 / 2 =
    // 14.5, expected as 15.
    ExpectColour(pixel(), SColor(15, 15, 142, 255));
}

} // namespace

namespace
{

/// A database holding only "Null" and a "Desaturate" that lacks its "desaturate" value (and
/// draws the picture unchanged).
class GLPartialPostEffectsTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        std::vector<testsupport::VdaeEffect> kept;
        // The loop variable is a copy, so the edits below stay within this test's database.
        for (testsupport::VdaeEffect effect : testsupport::postEffects())
        {
            if (effect.id == "Desaturate")
            {
                // Relies on "desaturate" being the last entry in all three lists. The parameter,
                // its counterpart in nullParams and its binding in the pass have to go together,
                // or one would refer to a value that no longer exists.
                effect.gles2Params.pop_back();
                effect.nullParams.pop_back();
                effect.gles2Techniques[0].passes[0].binds.pop_back();
                // Nor does its shader declare it.
                effect.gles2Techniques[0].passes[0].fragmentDefines.clear();
            }
            if (effect.id == "Null" || effect.id == "Desaturate")
                kept.push_back(effect);
        }
        ASSERT_TRUE(testsupport::writeEffectsWithShaders(
            m_root, testsupport::PostEffectsFileName, testsupport::buildEffectsFile(kept),
            testsupport::PostEffectsVertexShaderName, testsupport::postEffectsVertexShaderSource(),
            testsupport::PostEffectsFragmentShaderName, testsupport::postEffectsFragmentShaderSource()));
        // The global scene manager is not set here, because the test passes the manager to
        // PostEffects directly.
        manager = new CVeshSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (manager)
            manager->drop();
        GLEffectFixture::TearDown();
    }
    CVeshSceneManager* manager = nullptr;
};

TEST_F(GLPartialPostEffectsTest, AMissingEffectUsesNullAndAMissingValueIsSkipped)
{
    // In place before the effects are built, since the messages checked below are logged during
    // construction.
    test::LogCapture logs;
    // A local object, so it is destroyed before TearDown drops the manager it was built with.
    std::unique_ptr<PostEffects> effects;
    {
        test::ScopedMesaLeakIgnore ignore;
        effects.reset(new PostEffects(manager));
    }
    // Searches for a fragment within the entries, so other messages and the wording around the
    // fragment don't matter.
    auto logged = [&logs](const std::string& text)
    {
        for (const auto& entry : logs.entries)
            if (entry.text.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("has no effect Photo; \"Null\" stands in"));
    EXPECT_TRUE(logged("material Desaturate has no parameter \"desaturate\""));
    for (int i = 0; i < PostEffects::EPE_COUNT; ++i)
    {
        PostEffects::EffectParam* effect = effects->GetEffectParam(i);
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(effect->GetMaterial()) << i;
        // Two effects share the Desaturate material, which this database still has; the others
        // have lost theirs and must have received Null.
        const char* expected =
            i == PostEffects::EPE_DESATURATE || i == PostEffects::EPE_KILL_CAM ? "Desaturate" : "Null";
        EXPECT_STREQ(effect->GetMaterial()->getMaterialRenderer()->getName(), expected) << i;
    }
    // Applying sends what the material has and skips the rest.
    effects->GetEffectParam(PostEffects::EPE_DESATURATE)->Apply();
    // Bloom now holds the Null material, which lacks Bloom's own parameters. There is nothing to
    // compare afterwards: the test passes if both calls simply return.
    effects->GetEffectParam(PostEffects::EPE_BLOOM)->Apply();
}

} // namespace
