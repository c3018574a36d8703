#include "app/AppMenuShell.h"
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/PlatformEvents.h"

#include <gtest/gtest.h>

namespace
{

class MenuShellServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_reLoadControl = false;
        GS_FlashMainMenu::s_isResumeFlashMenu = false;
        m_saved = UI_GetShellServices();
        APP_InstallMenuShellServices();
    }
    void TearDown() override
    {
        g_reLoadControl = false;
        GS_FlashMainMenu::s_isResumeFlashMenu = false;
        UI_InstallShellServices(m_saved);
    }

    SUiShellServices m_saved;
};

// The screens poll these flags once a frame: each raise must be seen exactly once.
TEST_F(MenuShellServicesTest, TheResumeAndReloadFlagsAreTakenOnce)
{
    EXPECT_FALSE(UI_TakeReLoadControl());
    g_reLoadControl = true;
    EXPECT_TRUE(UI_TakeReLoadControl());
    EXPECT_FALSE(g_reLoadControl);
    EXPECT_FALSE(UI_TakeReLoadControl());

    EXPECT_FALSE(UI_TakeMenuResumed());
    GS_FlashMainMenu::s_isResumeFlashMenu = true;
    EXPECT_TRUE(UI_TakeMenuResumed());
    EXPECT_FALSE(GS_FlashMainMenu::s_isResumeFlashMenu);
    EXPECT_FALSE(UI_TakeMenuResumed());
}

// Quitting from a menu leaves the application alive for the rest of the frame; one exit request
// is queued for the next loop turn instead.
TEST_F(MenuShellServicesTest, QuittingFromAMenuKeepsTheApplicationAndQueuesOneExit)
{
    ASSERT_TRUE(platform::initEvents(1024, 600));
    platform::SPlatformEvent event;
    while (platform::getEvent(event))
    {
    }
    Application* app = Application::GetInstance();
    Application* const before = g_app;
    g_app = app;
    UI_QuitApplication();
    EXPECT_EQ(g_app, app);
    EXPECT_EQ(Application::GetInstance(), app);
    g_app = before;

    int exits = 0;
    while (platform::getEvent(event))
        exits += event.domain == platform::EED_NAVIGATOR && event.code == platform::NAVIGATOR_EXIT;
    EXPECT_EQ(exits, 1);
    platform::shutdownEvents();
}

// With no main menu on top, the background switch touches nothing (and does not crash on an
// empty stack).
TEST_F(MenuShellServicesTest, TheMenuBackgroundSwitchIgnoresOtherStates)
{
    Application* const before = g_app;
    g_app = Application::GetInstance();
    ASSERT_EQ(g_app->CurrentState(), nullptr);
    UI_SetMenuBackgroundRunning(false);
    UI_SetMenuBackgroundRunning(true);
    g_app = before;
}

} // namespace
