/*
 * Checks what CLevel and CZonesManager publish about themselves while an instance lives, and how a
 * level sizes its reduced viewport. The lifetime tests build the object in an inner scope, so one
 * test sees the global pointer null, set and null again. The viewport test installs shell services
 * row by row, and the fixture puts default ones back afterwards.
 */
#include "game/level/CLevel.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"

#include <gtest/gtest.h>

namespace
{

class LevelTest : public ::testing::Test
{
protected:
    // The installed services are global, so the getters of the last viewport row would otherwise
    // outlive their test.
    void TearDown() override { LEVEL_InstallShellServices(SLevelShellServices()); }
};

TEST_F(LevelTest, IsTheCurrentLevelWhileItLives)
{
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
    // The presentation pointer is shared by the whole process, so it is kept here and put back at
    // the end.
    ILevelPresentation* installed = ILevelPresentation::Get();
    ILevelPresentation::Set(nullptr);
    {
        CLevel level;
        EXPECT_EQ(CLevel::GetLevel(), &level);
        // Without the game's presentation installed: no post effects.
        EXPECT_EQ(level.GetPostEffects(), nullptr);
        EXPECT_EQ(level.GetGameCamera(), nullptr);
        EXPECT_EQ(level.GetDownScale(), 1.0f);
    }
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
    EXPECT_FALSE(CLevel::s_bDebugTrigger);
    ILevelPresentation::Set(installed);
}

TEST_F(LevelTest, DownScaleViewportFollowsScreenScaleAndDownScale)
{
    struct Case
    {
        bool installed;
        int width, height;
        float scale, downScale;
        int right, bottom;
    };
    // Each side is screen size × device scale × down scale: 480 × 2.0 × 0.75 = 720, and 1024 × 0.3
    // = 307.2 becomes 307.
    const Case cases[] = {
        {false, 0, 0, 0, 1.0f, 1024, 600}, // the tablet's screen when the shell installed nothing
        {false, 0, 0, 0, 0.75f, 768, 450}, // desaturation and bullet time
        {true, 1280, 752, 1.0f, 0.5f, 640, 376}, {true, 480, 320, 2.0f, 0.75f, 720, 480},
        {true, 1024, 600, 1.0f, 0.3f, 307, 180}, // truncated towards zero
    };
    for (const Case& c : cases)
    {
        // A lambda without captures can still read a static local, which is how the row's values
        // reach the getters.
        static Case current;
        current = c;
        SLevelShellServices services;
        if (c.installed)
        {
            services.getScreenWidth = []() { return current.width; };
            services.getScreenHeight = []() { return current.height; };
            services.getDeviceScaleFactor = []() { return current.scale; };
        }
        LEVEL_InstallShellServices(services);
        CLevel level;
        level.SetDownScale(c.downScale);
        const vitrel::core::rect<int> viewport = level.GetDownScaleViewport();
        EXPECT_EQ(viewport, vitrel::core::rect<int>(0, 0, c.right, c.bottom)) << c.right;
    }
}

TEST_F(LevelTest, ZonesManagerIsTheSingletonWhileItLives)
{
    EXPECT_EQ(CZonesManager::Singleton, nullptr);
    {
        CZonesManager zones;
        EXPECT_EQ(CZonesManager::Singleton, &zones);
        zones.UpdateVisibility(nullptr);
        EXPECT_EQ(CZonesManager::Frustum, nullptr);
    }
    EXPECT_EQ(CZonesManager::Singleton, nullptr);
}

} // namespace
