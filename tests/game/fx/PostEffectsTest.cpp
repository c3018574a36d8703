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
    EXPECT_EQ(target->getViewport(), core::rect<int>(0, 0, 768, 450));
    level.SetDownScale(1.0f);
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

} // namespace
