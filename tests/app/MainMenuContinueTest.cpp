// Continuing the saved campaign from the main menu, through the application's own state stack:
// the front-end state shows the main hub over the builder's main-menu movie, a tap on "continue"
// ends in one loading state of the saved level on an emptied stack, with no screen left.

#include "app/AppMenuShell.h"
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_Loading.h"
#include "app/LevelSystems.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/combat/CArmorManager.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tools/movies/MainMenuMovie.h"
#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A point inside the continue button's touch zone of the builder's main hub.
const int kContinueX = 200;
const int kContinueY = 410;

// Runs the front end on a null video device in a temporary data folder. The hooks, services and
// globals it replaces belong to the whole process, so each is saved in SetUp and put back in
// TearDown. The fixture holds its own reference to m_device and has to drop it.
class MainMenuContinueTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        // The movie below is written with a bare file name through fopen, which follows the
        // process's working directory; without this it would land wherever the tests were started.
        ASSERT_EQ(chdir(m_dataFolder.c_str()), 0);
        // The copies must be taken before the install calls that follow, otherwise TearDown would
        // restore this fixture's own replacements.
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedLevelShell = LEVEL_GetShellServices();
        m_savedUiShell = UI_GetShellServices();
        m_savedHud = IHudServices::Get();
        m_savedLevelSystems = ILevelSystems::Get();
        vitrel::video::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        m_device =
            vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        m_savedDevice = g_device;
        g_device = m_device;
        m_savedW = g_ScreenW;
        m_savedH = g_ScreenH;
        // The front end is told 1024 by 600 although the null device is only 64 by 64; the tap
        // point 200, 410 would lie outside the device's own size.
        g_ScreenW = 1024;
        g_ScreenH = 600;
        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        m_app->m_frameMs = 33;
        APP_InstallLevelSystems();
        APP_InstallMenuShellServices();
        // A settings object that already exists is used as it is. m_settings then stays empty, and
        // its reset in TearDown leaves the other owner's object alone; m_progress follows the same
        // rule.
        if (!CGameSettings::Singleton)
            m_settings = std::make_unique<CGameSettings>();
        if (!CGameProgress::Singleton)
            m_progress = std::make_unique<CGameProgress>();

        // The movie is on disk before the manager is initialised and switched to state 0, and the
        // root check below ends the setup early if there is nothing to show screens on.
        const std::vector<std::uint8_t> movie = testsupport::BuildMainMenuMovie();
        std::FILE* f = std::fopen("MainMenu_1024.swf", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        SwfSetFileSystem(nullptr);
        manager = FlashManager::GetInstance();
        manager->Init();
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        // These flags are static and outlive every front-end state, so a value left by an earlier
        // test would carry over into this one.
        GS_FlashMainMenu::s_showIntro = false;
        GS_FlashMainMenu::s_levelUnreadable = false;
        GS_FlashMainMenu::s_showCredits = false;
    }

    void TearDown() override
    {
        // Still null when SetUp stopped at one of its device checks; the application and the Flash
        // manager were not fetched then, and only the saved globals are put back.
        if (m_app)
        {
            // The states go first, while the Flash manager, the settings and the progress they
            // work with still exist.
            m_app->ClearStateStack();
            manager->SetInternalState(2);
            manager->Release();
            manager->SetVisible(true);
            manager->EnableAnims(true);
            IHudServices::Set(m_savedHud);
            ILevelSystems::Set(m_savedLevelSystems);
            m_progress.reset();
            m_settings.reset();
            g_app = nullptr;
            Application::SelfDestroy();
        }
        UI_InstallShellServices(m_savedUiShell);
        LEVEL_InstallShellServices(m_savedLevelShell);
        g_ScreenW = m_savedW;
        g_ScreenH = m_savedH;
        // The global is turned back before the drop, so it does not keep pointing at a device that
        // may be gone.
        g_device = m_savedDevice;
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        g_reGetState = false;
        DiskFixture::TearDown();
    }

    /// A frame of the front end: the Flash UI routes the queued touches, advances the movie and
    /// updates the top screen.
    void Frames(int count)
    {
        // Only the Flash manager is stepped, with the same 33 ms as m_frameMs. The helper does not
        // update the application's current state, so the loading state a tap brings up is not
        // advanced from here.
        for (int i = 0; i < count; ++i)
            manager->update(33.0f);
    }

    /// A finger down and up at (x, y), a frame each, then the frames the button's release
    /// animation takes.
    void Tap(int x, int y)
    {
        FlashEventManager* events = manager->GetEvManager();
        const EvTouchScreenPress press(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, true);
        events->ProcessEventSync(&press, nullptr);
        // The press gets a frame of its own; without it the press and the release would both be
        // waiting for the same update.
        Frames(1);
        const EvTouchScreenPress release(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0,
                                         false);
        events->ProcessEventSync(&release, nullptr);
        // Twelve frames of 33 ms give the animation 396 ms.
        Frames(12);
    }

    // Goes through the singleton because m_progress is empty when the progress object existed
    // before the fixture.
    CGameProgress& Progress() const { return *CGameProgress::Singleton; }

    FlashManager* manager = nullptr;
    Application* m_app = nullptr;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedLevelShell;
    SUiShellServices m_savedUiShell;
    IHudServices* m_savedHud = nullptr;
    ILevelSystems* m_savedLevelSystems = nullptr;
    int m_savedW = 0;
    int m_savedH = 0;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
};

TEST_F(MainMenuContinueTest, ContinueReplacesTheFrontEndByTheLoadingOfTheSavedLevel)
{
    Progress().m_iCurrentLevel = 4;
    // Types 0 and 2 are owned and type 1 is not. The expected result is 2, so a search that
    // stopped at the first missing type would be caught: it would settle on 0.
    CArmorManager* armour = Progress().GetUpgradesManager()->GetArmorManager();
    armour->SetArmorCount(0, 1);
    armour->SetArmorCount(1, 0);
    armour->SetArmorCount(2, 3);
    // The settings may be shared with earlier tests, and a return target left over from them could
    // reopen other screens than the plain hub.
    CGameSettings::Singleton->m_iFrontEndStep = 0;
    CGameSettings::Singleton->m_iMenuReturnTarget = 0;

    m_app->PushState(new GS_FlashMainMenu(false));
    ASSERT_EQ(m_app->GetStateCount(), 1);
    ASSERT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAIN_MENU));
    // A saved campaign exists: the front end opens the main hub.
    ASSERT_EQ(manager->GetCurrentMenuName(), "MainMenu");
    Frames(3);

    Tap(kContinueX, kContinueY);

    // One state and not two: the loading has to replace the front end, where a plain push would
    // leave the front end underneath.
    ASSERT_EQ(m_app->GetStateCount(), 1) << "the front end's state is gone, only the loading is left";
    auto* loading = dynamic_cast<GS_Loading*>(m_app->CurrentState());
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isKindOf(Application::KIND_LOADING));
    // The expected file comes from the level table by the same number 4 that was saved, so the
    // check follows the table if a file is renamed.
    const SLevelInfo* level = GetLevelInfoSP(4);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(loading->m_levelFile, level->fileName);
    EXPECT_EQ(manager->GetDepth(), 0);
    // The best armour owned is worn; the campaign position is the level's own business.
    EXPECT_EQ(armour->GetActiveArmorType(), 2);
    EXPECT_EQ(Progress().m_iCurrentLevel, 4);
}

} // namespace
