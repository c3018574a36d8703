/*
 * Checks what a level passes on to rendering: post effect values written by name, the driver's
 * global fog parameters, and the screen texture with its size. Each test replaces a piece of
 * global state, either g_sceneManager or the shell services, builds the level in an inner block
 * and restores the state after the level is destroyed. Values go in through the level or its
 * presentation and are read back from the objects that hold them, so the whole path between the
 * two is covered.
 */
#include "game/fx/PostEffects.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "tests/game/fx/NodeFixture.h"

namespace
{

using namespace vitrel;
using fxtest::NodeFixture;

// fixtureDriver takes no arguments, so it reaches the fixture's driver through this pointer. It is
// null except while the fog test runs.
video::IVideoDriver* g_driver = nullptr;
video::IVideoDriver* fixtureDriver()
{
    return g_driver;
}

TEST_F(NodeFixture, TheLevelWritesPostEffectValuesByName)
{
    auto* onScreen = new CVeshSceneManager(m_device->getVideoDriver(), m_device->getFileSystem(), nullptr,
                                           nullptr, nullptr);
    g_sceneManager = onScreen;
    {
        CLevel level;
        PostEffects* effects = level.GetPostEffects();
        ASSERT_NE(effects, nullptr);
        ILevelPresentation* presentation = ILevelPresentation::Get();
        ASSERT_NE(presentation, nullptr);

        // GetEffectParam's result is cast down to the parameter type of each effect. A cast to the
        // wrong type gives null, which the assertion after the casts catches before a field is
        // read.
        auto* photo =
            dynamic_cast<PostEffects::EffectParamPhoto*>(effects->GetEffectParam(PostEffects::EPE_PHOTO));
        auto* flash =
            dynamic_cast<PostEffects::EffectParamFlash*>(effects->GetEffectParam(PostEffects::EPE_FLASH));
        auto* depth = dynamic_cast<PostEffects::EffectParamDepthOfField*>(
            effects->GetEffectParam(PostEffects::EPE_DEPTH_OF_FIELD));
        auto* shock = dynamic_cast<PostEffects::EffectParamShockWave*>(
            effects->GetEffectParam(PostEffects::EPE_SHOCK_WAVE));
        auto* grey = dynamic_cast<PostEffects::EffectParamDesaturate*>(
            effects->GetEffectParam(PostEffects::EPE_DESATURATE));
        ASSERT_TRUE(photo && flash && depth && shock && grey);

        EXPECT_TRUE(presentation->SetPostEffectValue(effects, PostEffects::EPE_PHOTO, "offsetX", 0.001f));
        EXPECT_TRUE(presentation->SetPostEffectValue(effects, PostEffects::EPE_PHOTO, "offsetY", 0.002f));
        // One float is written here, but the field has four components: X, Y and Z take −0.5 and W
        // is expected to be 0.
        EXPECT_TRUE(presentation->SetPostEffectValue(effects, PostEffects::EPE_FLASH, "threshold", -0.5f));
        EXPECT_TRUE(
            presentation->SetPostEffectValue(effects, PostEffects::EPE_DEPTH_OF_FIELD, "focus", 1.6f));
        EXPECT_TRUE(
            presentation->SetPostEffectValue(effects, PostEffects::EPE_SHOCK_WAVE, "timeFactor", 0.75f));
        EXPECT_TRUE(
            presentation->SetPostEffectValue(effects, PostEffects::EPE_DESATURATE, "desaturate", 0.25f));
        EXPECT_FLOAT_EQ(photo->m_offsetX, 0.001f);
        EXPECT_FLOAT_EQ(photo->m_offsetY, 0.002f);
        EXPECT_FLOAT_EQ(flash->m_threshold.X, -0.5f);
        EXPECT_FLOAT_EQ(flash->m_threshold.Y, -0.5f);
        EXPECT_FLOAT_EQ(flash->m_threshold.Z, -0.5f);
        EXPECT_FLOAT_EQ(flash->m_threshold.W, 0.0f);
        EXPECT_FLOAT_EQ(depth->m_focus, 1.6f);
        EXPECT_FLOAT_EQ(shock->m_timeFactor, 0.75f);
        EXPECT_FLOAT_EQ(grey->m_desaturate, 0.25f);

        // Another name or effect writes nothing.
        EXPECT_FALSE(presentation->SetPostEffectValue(effects, PostEffects::EPE_PHOTO, "focus", 9.0f));
        // The photo effect accepts "offsetX", so this refusal shows that the name is matched
        // together with the effect. The next call does the same with an effect number of 99.
        EXPECT_FALSE(presentation->SetPostEffectValue(effects, PostEffects::EPE_BLOOM_HD, "offsetX", 9.0f));
        EXPECT_FALSE(presentation->SetPostEffectValue(effects, 99, "offsetX", 9.0f));
        // Still the first value written: none of the three refused writes of 9.0 reached the photo
        // parameters.
        EXPECT_FLOAT_EQ(photo->m_offsetX, 0.001f);

        // The level's shock effect activates the shock wave and writes its time factor.
        level.StartPostEffect(5);
        level.UpdatePostEffect(1000);
        level.UpdatePostEffect(1000);
        EXPECT_EQ(effects->GetActiveEffect(), PostEffects::EPE_SHOCK_WAVE);
        // The 0.75 written by name above has been replaced, so this cannot pass on the old value.
        EXPECT_FLOAT_EQ(shock->m_timeFactor, 0.5f);
        level.StopPostEffect(false, -1);
        // Stopping returns to −1, the value that stands for no active effect.
        EXPECT_EQ(effects->GetActiveEffect(), -1);
    }
    g_sceneManager = manager;
    onScreen->drop();
}

TEST_F(NodeFixture, TheLevelSetsTheDriversGlobalFog)
{
    const SLevelShellServices saved = LEVEL_GetShellServices();
    // Starts as a copy of the installed services, so that only the driver lookup changes and the
    // others keep working for the level.
    SLevelShellServices shell = saved;
    // Set before the services are installed, so that fixtureDriver does not return null to the
    // level.
    g_driver = m_device->getVideoDriver();
    shell.getVideoDriver = fixtureDriver;
    LEVEL_InstallShellServices(shell);
    {
        CLevel level;
        level.SetFogColor(video::SColor(255, 10, 20, 30));
        level.SetFogDistance(150.0f, 900.0f);
        video::CGlobalMaterialParameterManager* globals = g_driver->getGlobalMaterialParameterManager();
        ASSERT_NE(globals, nullptr);
        const std::uint16_t colour = g_driver->getFogColorID(0);
        // Both lookups below are built on this id, so the test ends here if it is 0xFFFF.
        ASSERT_NE(colour, 0xFFFF);
        video::SColor fog;
        ASSERT_TRUE(globals->getParameter(colour, 0, fog));
        EXPECT_EQ(fog, video::SColor(255, 10, 20, 30));
        // The range is the parameter two ids after the colour.
        core::vector2d<float> range;
        // Adding 2 promotes the 16-bit id to int, and the cast brings it back. The pair read is X
        // = near and Y = far.
        ASSERT_TRUE(globals->getParameter(static_cast<std::uint16_t>(colour + 2), 0, range));
        EXPECT_EQ(range, (core::vector2d<float>(150.0f, 900.0f)));
        EXPECT_EQ(level.GetFogNear(), 150.0f);
        EXPECT_EQ(level.GetFogFar(), 900.0f);
    }
    // The saved services go back first and the pointer is cleared second, so fixtureDriver is no
    // longer installed when it starts to return null.
    LEVEL_InstallShellServices(saved);
    g_driver = nullptr;
}

// The level gives objects that bind the screen texture the post effects' colour texture and the
// screen's size at start-up (the 1024 x 600 screen of the fixture's device).
TEST_F(NodeFixture, TheLevelGivesThePostEffectsScreenTextureAndSize)
{
    auto* onScreen = new CVeshSceneManager(m_device->getVideoDriver(), m_device->getFileSystem(), nullptr,
                                           nullptr, nullptr);
    g_sceneManager = onScreen;
    {
        CLevel level;
        PostEffects* effects = level.GetPostEffects();
        ASSERT_NE(effects, nullptr);
        video::ITexture* texture = nullptr;
        // A negative start value cannot be mistaken for a screen size, so the checks below fail if
        // the call leaves the size unwritten.
        core::vector2d<float> size(-1.0f, -1.0f);
        ASSERT_TRUE(level.GetPostEffectsScreen(texture, size));
        ASSERT_NE(texture, nullptr);
        // The pointers are compared: the level must give out the very texture of the post effects,
        // not another one with the same name.
        EXPECT_EQ(texture, effects->GetColorTexture());
        EXPECT_EQ(texture->getName(), "MRTColorTarget");
        EXPECT_EQ(size.X, 1024.0f);
        EXPECT_EQ(size.Y, 600.0f);
    }
    g_sceneManager = manager;
    onScreen->drop();
}

} // namespace
