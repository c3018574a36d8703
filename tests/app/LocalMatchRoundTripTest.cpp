// A local Wi-Fi match from the main menu and back, through the application's own states: the
// front-end state over the builder's main-menu movie, taps through the multiplayer menu, the
// local-game hub and the create-game screen, the loading state and the gameplay state of a
// writer-made level with the host's match running on loopback, then the in-game menu's quit, the
// menus' loading state and the front end reopening the screens the return target names.

#include "app/AppMenuShell.h"
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_Loading.h"
#include "app/LevelSystems.h"
#include "app/MpGameServices.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/level/CLevel.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IHudServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/MpProfile.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/PlatformEvents.h"
#include "tests/game/mp/CommsTestSupport.h"
#include "tests/support/swf/HudMovie.h"
#include "tests/support/swf/MainMenuMovie.h"
#include "tools/lvc/LvcWriter.h"
#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Names = std::vector<std::string>;
using commstest::Bytes;
using commstest::RawPeer;

// Touch points inside the buttons of the builder's main-menu movie.
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {760, 165};
const int kCreate[2] = {880, 560};

/// The match clock every transport reads.
int s_now = 100000;

class LocalMatchRoundTripTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        ASSERT_EQ(chdir(m_dataFolder.c_str()), 0);
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedLevelShell = LEVEL_GetShellServices();
        m_savedUiShell = UI_GetShellServices();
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
        g_ScreenW = 1024;
        g_ScreenH = 600;

        // The run has loopback only: the wireless network counts as on, every datagram stays on
        // 127.0.0.1 and the host listens on a port that is free now.
        platform::setNetworkAvailableOverride(1);
        {
            RawPeer probe(0, true);
            m_port = probe.port();
        }
        Comms::SetLocalNetwork(m_port, "127.255.255.255");
        s_now = 100000;

        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        m_app->m_frameMs = kFrameMs;
        APP_InstallLevelSystems();
        APP_InstallMenuShellServices();
        APP_InstallMpGameServices();
        SMpShellServices mp;
        mp.getTime = [] { return s_now; };
        mp.isWLanEnabled = [] { return platform::isNetworkAvailable(); };
        MP_InstallShellServices(mp);
        SUiShellServices ui = UI_GetShellServices();
        ui.getFrameStep = [] { return kFrameMs; };
        ui.getScreenWidth = [] { return 1024; };
        ui.getScreenHeight = [] { return 600; };
        ui.isWLanEnabled = [] { return platform::isNetworkAvailable(); };
        UI_InstallShellServices(ui);
        SLevelShellServices level = LEVEL_GetShellServices();
        level.getFrameTime = [] { return kFrameMs; };
        level.getScreenWidth = [] { return 1024; };
        level.getScreenHeight = [] { return 600; };
        LEVEL_InstallShellServices(level);

        if (!CGameSettings::Singleton)
            m_settings = std::make_unique<CGameSettings>();
        if (!CGameProgress::Singleton)
            m_progress = std::make_unique<CGameProgress>();
        if (!MpProfile::Singleton)
            m_profile = std::make_unique<MpProfile>();
        MpProfile::Singleton->SetNickname("Ann");

        // Every multiplayer map and the menus' background level: one empty zone each.
        for (int map = 0; GetLevelInfoMP(map) != nullptr; ++map)
            WriteLevel(GetLevelInfoMP(map)->fileName);
        WriteLevel("main_menu.lvc");
        Save("MainMenu_1024.swf", testsupport::BuildMainMenuMovie());
        Save("HUD_1024.swf", testsupport::BuildHudMovie());

        SwfSetFileSystem(nullptr);
        MP_RegisterMenuStates();
        manager = FlashManager::GetInstance();
        manager->Init();
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        GS_FlashMainMenu::s_showIntro = false;
        GS_FlashMainMenu::s_showCredits = false;
    }

    void TearDown() override
    {
        if (m_app)
        {
            m_app->ClearStateStack();
            if (MpManager::Singleton)
                MpManager::Singleton->MP_EndCommunication();
            manager->SetInternalState(2);
            manager->Release();
            manager->SetVisible(true);
            manager->EnableAnims(true);
            IHudServices::Set(nullptr);
            ILevelSystems::Set(nullptr);
            m_profile.reset();
            m_progress.reset();
            m_settings.reset();
            g_app = nullptr;
            Application::SelfDestroy();
        }
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        platform::setNetworkAvailableOverride(-1);
        MP_InstallShellServices(SMpShellServices());
        UI_InstallShellServices(m_savedUiShell);
        LEVEL_InstallShellServices(m_savedLevelShell);
        g_ScreenW = m_savedW;
        g_ScreenH = m_savedH;
        g_device = m_savedDevice;
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        g_reGetState = false;
        DiskFixture::TearDown();
    }

    void WriteLevel(const std::string& name)
    {
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        ASSERT_TRUE(lvc::WriteFile(m_dataFolder + "/" + name, writer.Write()));
    }

    void Save(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    /// One frame as the application runs it, on the injected clock: the Flash UI (touches, movie,
    /// top screen), the match's transport, then the top state.
    void Frame()
    {
        s_now += kFrameMs;
        m_app->m_frameMs = kFrameMs;
        manager->update(static_cast<float>(kFrameMs));
        if (MpManager::Singleton && MpManager::Singleton->GetComms())
            MpManager::Singleton->GetComms()->update();
        if (gxGameState* top = m_app->CurrentState())
            top->Update();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    /// A finger down and up, a frame each, then the frames the button's release animation takes.
    void Tap(const int* point)
    {
        FlashEventManager* events = manager->GetEvManager();
        const auto x = static_cast<std::int16_t>(point[0]);
        const auto y = static_cast<std::int16_t>(point[1]);
        const EvTouchScreenPress press(x, y, 0, true);
        events->ProcessEventSync(&press, nullptr);
        Frame();
        const EvTouchScreenPress release(x, y, 0, false);
        events->ProcessEventSync(&release, nullptr);
        Frames(12);
    }

    Names Screens() const
    {
        Names names;
        const MyMenuFX* fx = manager->GetMenuFX();
        for (int i = 0; fx && i < fx->GetStackDepth(); ++i)
            names.push_back(fx->GetStackEntry(i)->GetName());
        return names;
    }
    std::string Top() const { return Screens().empty() ? std::string() : Screens().back(); }
    bool TopIs(int kind) const { return m_app->CurrentState() && m_app->CurrentState()->isKindOf(kind); }

    /// Runs frames until the top state is of `kind`, at most `limit`.
    bool RunUntilTop(int kind, int limit)
    {
        for (int i = 0; i < limit && !TopIs(kind); ++i)
            Frame();
        return TopIs(kind);
    }

    static constexpr int kFrameMs = 33;
    FlashManager* manager = nullptr;
    Application* m_app = nullptr;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedLevelShell;
    SUiShellServices m_savedUiShell;
    int m_savedW = 0;
    int m_savedH = 0;
    unsigned short m_port = 0;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
};

TEST_F(LocalMatchRoundTripTest, ACreatedLanMatchRunsAndQuittingReturnsToTheCreateScreen)
{
    CGameProgress::Singleton->m_iCurrentLevel = 2;
    CGameSettings::Singleton->m_iFrontEndStep = 0;
    CGameSettings::Singleton->m_iMenuReturnTarget = 0;
    MpManager& mp = *MpManager::Singleton;

    m_app->PushState(new GS_FlashMainMenu(false));
    ASSERT_EQ(Screens(), Names{"MainMenu"});
    Frames(3);

    // The main hub's own multiplayer button opens the online login; the transport choice is
    // opened over the hub by name, as the front end's return stacks open it.
    manager->PushMenu("MultiplayerMenu", false);
    Frames(10);
    ASSERT_EQ(Top(), "MultiplayerMenu");
    // Multiplayer menu -> local Wi-Fi -> create game.
    Tap(kLocalWiFi);
    ASSERT_EQ(Top(), "LocalGameMenu");
    EXPECT_EQ(mp.m_transportKind, 2);
    Tap(kCreateGame);
    ASSERT_EQ(Top(), "CreateGameMenu");
    EXPECT_EQ(CGameSettings::Singleton->m_iMenuReturnTarget, 3) << "a Wi-Fi game created here";
    const SLevelInfo* map = GetLevelInfoMP(mp.m_map);
    ASSERT_NE(map, nullptr);

    // Create: the host opens its transport and the front end gives way to the match's loading.
    Tap(kCreate);
    ASSERT_TRUE(RunUntilTop(Application::KIND_LOADING, 10));
    auto* loading = static_cast<GS_Loading*>(m_app->CurrentState());
    EXPECT_EQ(loading->m_levelFile, map->fileName);
    EXPECT_EQ(m_app->GetStateCount(), 1);
    ASSERT_NE(mp.GetComms(), nullptr);
    EXPECT_TRUE(mp.IsServer());

    // The match starts: the gameplay state alone, its level current, the host in slot 0 of the
    // twelve player records.
    ASSERT_TRUE(RunUntilTop(Application::KIND_GAMEPLAY, 100));
    EXPECT_EQ(m_app->GetStateCount(), 1);
    ASSERT_NE(CLevel::GetLevel(), nullptr);
    EXPECT_FALSE(CLevel::GetLevel()->IsMainMenu());
    EXPECT_EQ(mp.m_players.size(), 12u);
    EXPECT_EQ(mp.m_localPlayerIndex, 0);
    Frames(40);
    ASSERT_TRUE(TopIs(Application::KIND_GAMEPLAY));

    // The host's transport is live during the match: a device asking for games on the port gets
    // the host's details, which name the map being played.
    Comms* host = mp.GetComms();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetState(), COMMS_STATE_INGAME);
    RawPeer asker;
    asker.sendTo(m_port, commstest::discovery());
    Frame();
    const std::vector<Bytes> answers = asker.receiveAll();
    ASSERT_EQ(answers.size(), 1u);
    const std::size_t infoAt = Comms::HEADER_SIZE + 5;
    ASSERT_GT(answers[0].size(), infoAt);
    EXPECT_EQ(answers[0][Comms::HEADER_SIZE], MP_MESSAGE_DEVICE_DETAILS);
    EXPECT_EQ(answers[0][infoAt], mp.m_map);

    // Leave: the pause button's in-game menu, then the device back key twice (quit, and yes to
    // the question).
    CLevel::GetLevel()->OpenIngameMenu();
    Frames(5);
    ASSERT_TRUE(TopIs(Application::KIND_INGAME_MENU));
    m_app->DeviceBtnPressed_Back();
    Frames(12);
    ASSERT_EQ(Top(), "ConfrimForActionMenuState");
    m_app->DeviceBtnPressed_Back();
    Frames(12);

    // The match is over and the menus load again, then reopen on the create-game screen.
    EXPECT_EQ(mp.GetComms(), nullptr);
    ASSERT_TRUE(RunUntilTop(Application::KIND_MAIN_MENU, 100));
    EXPECT_EQ(m_app->GetStateCount(), 1);
    EXPECT_EQ(Screens(), (Names{"MainMenu", "MultiplayerMenu", "LocalGameMenu", "CreateGameMenu"}));
    EXPECT_EQ(mp.m_transportKind, 2);
    ASSERT_NE(CLevel::GetLevel(), nullptr);
    EXPECT_TRUE(CLevel::GetLevel()->IsMainMenu());
    Frames(10);
    EXPECT_EQ(Top(), "CreateGameMenu");
}

} // namespace
