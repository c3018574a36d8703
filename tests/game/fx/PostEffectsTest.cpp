/*
 * Checks that a level's post effects leave the scene on the screen when no effect is active, and
 * also when one is active but no off-screen target exists, and that the same depth format is
 * requested at every initialisation. The two level tests put a scene manager of their own into
 * g_sceneManager before building a CLevel, and hand the fixture's manager back at the end. Frames
 * run PreDraw and then PostDraw, with the driver's target and primitive count compared around the
 * calls.
 */
#include "engine/video/CNullDriver.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "game/fx/PostEffects.h"
#include "game/level/CLevel.h"
#include "tests/game/fx/NodeFixture.h"

namespace
{

using namespace vitrel;
using fxtest::NodeFixture;

TEST_F(NodeFixture, TheLevelsPostEffectsWithoutActiveEffect)
{
    // On the device's 1024 × 600 screen.
    video::IVideoDriver* screen = m_device->getVideoDriver();
    auto* onScreen = new CVeshSceneManager(screen, m_device->getFileSystem(), nullptr, nullptr, nullptr);
    g_sceneManager = onScreen;
    CLevel level;
    // The game's presentation is installed with the engine factory: the level has post effects.
    PostEffects* effects = level.GetPostEffects();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetActiveEffect(), -1);
    EXPECT_FALSE(effects->SkipDraw());
    video::IRenderTarget* target = screen->getCurrentRenderTarget();
    ASSERT_NE(target, nullptr);
    level.SetDownScale(0.75f);
    effects->PreDraw();
    // The viewport holds the scaled size once PreDraw has run: 1024 × 0.75 = 768 and 600 × 0.75 =
    // 450.
    EXPECT_EQ(target->getViewport(), core::rect<int>(0, 0, 768, 450));
    level.SetDownScale(1.0f);
    // Back at full scale the viewport has to grow again, so a scaled frame must not leave its
    // smaller size behind.
    effects->PreDraw();
    EXPECT_EQ(target->getViewport(), core::rect<int>(0, 0, 1024, 600));
    // Nothing is drawn after the scene and the screen stays the target.
    const std::uint32_t primitives = screen->getPrimitiveCountDrawn();
    effects->PostDraw(false);
    EXPECT_EQ(screen->getPrimitiveCountDrawn(), primitives);
    EXPECT_EQ(screen->getCurrentRenderTarget(), target);
    g_sceneManager = manager;
    onScreen->drop();
}

TEST_F(NodeFixture, WithoutAnOffScreenTargetActiveEffectsLeaveTheSceneOnTheScreen)
{
    // The null driver makes no render targets: every effect is drawn straight, nothing skipped.
    video::IVideoDriver* screen = m_device->getVideoDriver();
    auto* onScreen = new CVeshSceneManager(screen, m_device->getFileSystem(), nullptr, nullptr, nullptr);
    g_sceneManager = onScreen;
    {
        // This block destroys the level while its scene manager is still alive and still the
        // global one.
        CLevel level;
        PostEffects* effects = level.GetPostEffects();
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(effects->GetRenderTarget(), nullptr);
        video::IRenderTarget* target = screen->getCurrentRenderTarget();
        ASSERT_NE(target, nullptr);
        effects->ActivateEffect(PostEffects::EPE_KILL_CAM);
        EXPECT_EQ(effects->GetActiveEffect(), PostEffects::EPE_KILL_CAM);
        // Several frames, so that a target switched in one frame and not put back would show in
        // the next.
        for (int frame = 0; frame < 3; ++frame)
        {
            effects->PreDraw();
            EXPECT_FALSE(effects->SkipDraw());
            EXPECT_EQ(screen->getCurrentRenderTarget(), target);
            // Counted after PreDraw, so the comparison covers PostDraw alone.
            const std::uint32_t primitives = screen->getPrimitiveCountDrawn();
            effects->PostDraw(false);
            EXPECT_EQ(screen->getPrimitiveCountDrawn(), primitives);
        }
    }
    g_sceneManager = manager;
    onScreen->drop();
}

/// A null driver whose depth buffers always come back 16-bit; it keeps the formats asked for.
class SixteenBitDepthDriver : public video::CNullDriver
{
public:
    SixteenBitDepthDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}
    boost::intrusive_ptr<video::IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size,
                                                                  video::E_PIXEL_FORMAT format) override
    {
        // The format is noted before it is overridden: a call for DEPTH24 records DEPTH24 but
        // returns a DEPTH16 buffer.
        asked.push_back(format);
        return new video::IRenderBuffer(video::DEPTH16, size);
    }
    std::vector<video::E_PIXEL_FORMAT> asked;
};

TEST(PostEffectsDepthTest, EveryInitAsksFor24BitDepthWhateverTheDriverGaveBefore)
{
    boost::intrusive_ptr<SixteenBitDepthDriver> driver(new SixteenBitDepthDriver);
    auto* scene = new CVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    {
        PostEffects effects(scene);
        effects.Reload();
        effects.Reload();
    }
    scene->drop();
    // Three requests, for one construction and two Reload calls. If the 16-bit format received
    // were kept as the next one to ask for, the later entries would be DEPTH16.
    EXPECT_EQ(driver->asked, std::vector<video::E_PIXEL_FORMAT>(3, video::DEPTH24));
}

} // namespace
