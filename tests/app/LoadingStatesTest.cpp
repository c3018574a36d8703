#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_IngameLoading.h"
#include "app/GS_Loading.h"
#include "app/GS_Test.h"
#include "app/LoadingFX.h"
#include "app/LevelSystems.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "flashrt/character.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "platform/PlatformEvents.h"
#include "game/shop/CGameSettings.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IHudServices.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/support/swf/WidgetMovieBuilder.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/PvsWriter.h"

#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace
{

/// A state that only says what it is; the stack owns it.
class KindState : public gxGameState
{
public:
    explicit KindState(int kind) : m_kind(kind) {}
    bool isKindOf(int kind) const override { return kind == m_kind; }
    void Update() override {}
    void Render() override {}

private:
    int m_kind;
};

/// A HUD whose sprint button state can be set and read, and that records the subtitle lines and
/// armour notices it is given.
class RecordingHud : public CNullHudServices
{
public:
    int GetMenuDepth() override { return 0; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    int HudGetButtonState(int id) override { return id == 15 ? sprint : -1; }
    void HudSetButtonState(int id, int state) override
    {
        if (id == 15)
            sprint = state;
    }
    void HudShowDialog(const char* text) override { dialogs.push_back(text ? text : "(null)"); }
    void OnArmorEquipped(int type) override { armour.push_back(type); }
    int sprint = 2;
    std::vector<std::string> dialogs;
    std::vector<int> armour;
};

/// An application with the level's shell hooks on a null-driver device whose data folder is
/// temporary, a 1024 x 600 window and 100 ms frames.
class LoadingStatesTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        m_savedHooks = vitrel::getDeviceHooks();
        m_savedShell = LEVEL_GetShellServices();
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
        m_app = Application::GetInstance();
        m_app->Init(m_device);
        g_app = m_app;
        APP_InstallLevelSystems();
        m_savedW = s_windowWidth;
        m_savedH = s_windowHeight;
        s_windowWidth = g_ScreenW = 1024;
        s_windowHeight = g_ScreenH = 600;
        m_app->m_frameMs = 100;
    }
    void TearDown() override
    {
        m_app->ClearStateStack();
        // The loading states hide the Flash UI and move it between its in-game and idle states.
        FlashManager::GetInstance()->SetInternalState(2);
        FlashManager::GetInstance()->SetVisible(true);
        IHudServices::Set(m_savedHud);
        CLevel::SetLevelStringLookup(nullptr);
        ILevelSystems::Set(m_savedLevelSystems);
        LEVEL_InstallShellServices(m_savedShell);
        s_windowWidth = m_savedW;
        s_windowHeight = m_savedH;
        g_app = nullptr;
        Application::SelfDestroy();
        g_device = m_savedDevice;
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        g_reGetState = false;
        DiskFixture::TearDown();
    }

    /// A level of one empty zone under `name` in the data folder.
    void WriteLevel(const std::string& name)
    {
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        ASSERT_TRUE(lvc::WriteFile(m_dataFolder + "/" + name, writer.Write()));
    }

    /// The loading movie with every clip and text the loading state shows or hides.
    void WriteLoadingMovie(const std::string& name)
    {
        testsupport::WidgetMovieBuilder movie;
        for (const char* text : {"txt", "txt_title", "txt_situation", "txt_objective", "txt_continue"})
            movie.TextField(text, 10, 10, 200, 20, "");
        for (const char* clip : {"circle", "splatter_anim", "mp_texts"})
            movie.PlainClip(clip, 0, 0, 20, 20, false);
        const std::vector<std::uint8_t> bytes = movie.Bytes();
        std::FILE* f = std::fopen((m_dataFolder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    /// Pushes a loading state for `levelFile` and updates it until the level has loaded.
    GS_Loading* StartLoading(const std::string& levelFile)
    {
        auto* loading = new GS_Loading();
        loading->m_levelFile = levelFile;
        m_app->PushState(loading);
        EXPECT_EQ(m_app->CurrentState(), loading);
        for (int frame = 0; frame < 50 && !loading->m_bLoaded; ++frame)
            loading->Update();
        EXPECT_TRUE(loading->m_bLoaded);
        return loading;
    }

    static void Release(GS_Loading* state, int x = 100, int y = 100)
    {
        const EvTouchScreenPress release(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0,
                                         false);
        state->onEvent(&release, nullptr);
    }

    /// Whether the movie has the named clip and shows it.
    static bool Shown(LoadingFX* movie, const char* name)
    {
        flashrt::character* clip = movie->Find(name);
        EXPECT_NE(clip, nullptr) << name;
        return clip && clip->get_visible();
    }

    bool GameplayOnTop() const
    {
        return m_app->CurrentState() && m_app->CurrentState()->isKindOf(Application::KIND_GAMEPLAY);
    }

    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedShell;
    IHudServices* m_savedHud = nullptr;
    ILevelSystems* m_savedLevelSystems = nullptr;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    Application* m_app = nullptr;
    int m_savedW = 0;
    int m_savedH = 0;
};

TEST(LoadingPicture, TheNumberIsTheLevelIndexPlusOneCappedForTheCampaignOnly)
{
    struct Case
    {
        bool multiplayer;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {false, 0, "loading01.tga"},  {false, 9, "loading10.tga"},  {false, 10, "loading11.tga"},
        {false, 11, "loading12.tga"}, {false, 14, "loading12.tga"}, {true, 0, "loadingMP01.tga"},
        {true, 2, "loadingMP03.tga"}, {true, 3, "loadingMP04.tga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GS_Loading::GetLoadingPictureName(c.multiplayer, c.index), c.name)
            << c.multiplayer << " " << c.index;

    char name[32];
    EXPECT_STREQ(GS_IngameLoading::GetLoadingPictureName(-1, name, sizeof(name)), "loading00.tga");
    EXPECT_STREQ(GS_IngameLoading::GetLoadingPictureName(3, name, sizeof(name)), "loading04.tga");
    EXPECT_STREQ(GS_IngameLoading::GetLoadingPictureName(11, name, sizeof(name)), "loading12.tga");
}

TEST(LoadingTouch, OnlyTouchesOnTheScreenCount)
{
    struct Case
    {
        int x, y, width, height;
        bool counts;
    };
    const Case cases[] = {
        {1024, 300, 1024, 600, true},
        {1025, 300, 1024, 600, false},
        {-1, 300, 1024, 600, false},
        {300, -1, 1024, 600, false},
        {0, 0, 1024, 600, true},
        {801, 10, 800, 480, false},
        {854, 10, 854, 480, true},
        {961, 10, 960, 640, false},
        // The 1024 x 768 test is never true at scale 1: no width rule.
        {1025, 10, 1024, 768, true},
        // The 1280 x 800 screen is in use as 1280 x 752.
        {1280, 752, 1280, 752, true},
        {1280, 753, 1280, 752, false},
        {1281, 10, 1280, 752, false},
        // A screen without a width rule takes any touch that is not negative.
        {2000, 10, 480, 320, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GS_Loading::IsTouchOnScreen(c.x, c.y, c.width, c.height), c.counts)
            << c.x << "," << c.y << " on " << c.width << "x" << c.height;
}

TEST(IngameLoadingFade, TheOverlayDarkensLinearlyOverHalfASecond)
{
    // 100 ms frames: the alphas drawn after the first four updates, then opaque.
    const int expected[] = {0, 51, 102, 153, 204, 255, 255};
    for (int frame = 0; frame < 7; ++frame)
        EXPECT_EQ(GS_IngameLoading::GetOverlayAlpha(frame * 100), expected[frame]) << frame;
}

TEST_F(LoadingStatesTest, CreatingResolvesTheLevelsPictureAndAnUnknownFileLoadsAsTheFirstLevel)
{
    struct Case
    {
        const char* file;
        const char* picture;
        const char* location;
    };
    const Case cases[] = {
        {GetLevelInfoSP(3)->fileName, "loading04.tga", GetLevelInfoSP(3)->stringPack},
        {GetLevelInfoSP(11)->fileName, "loading12.tga", GetLevelInfoSP(11)->stringPack},
        {"no_such_level.lvc", "loading01.tga", GetLevelInfoSP(0)->stringPack},
    };
    for (const Case& c : cases)
    {
        auto* loading = new GS_Loading();
        loading->m_levelFile = c.file;
        m_app->PushState(loading);
        ASSERT_EQ(m_app->CurrentState(), loading) << c.file;
        EXPECT_EQ(FlashManager::s_loadingTexture, c.picture) << c.file;
        EXPECT_EQ(loading->m_levelLocation, c.location) << c.file;
        m_app->ClearStateStack();
    }
}

// The first level hands off on the first release after loading; any other waits 1500 ms after
// loading however early the tap comes. Presses and taps during loading do nothing.
TEST_F(LoadingStatesTest, TheHandOffFollowsAReleaseAfterLoadingAndTheDelayOfLaterLevels)
{
    struct Case
    {
        int index;
        int framesBeforeHandOff;
    };
    // At 100 ms a frame the 1500 ms delay runs out on the 15th frame after loading: 14 frames
    // still wait.
    const Case cases[] = {{0, 0}, {1, 14}};
    for (const Case& c : cases)
    {
        const std::string file = GetLevelInfoSP(c.index)->fileName;
        WriteLevel(file);
        // The level's visibility sets lie beside it: one listed cell.
        lvc::PvsFile pvs;
        pvs.cellIds = {0};
        pvs.cellValues = {9};
        ASSERT_TRUE(lvc::WriteFile(m_dataFolder + "/" + file.substr(0, file.rfind('.')) + ".pvs",
                                   lvc::WritePvs(pvs)));
        auto* loading = new GS_Loading();
        loading->m_levelFile = file;
        m_app->PushState(loading);
        loading->Update();
        Release(loading);
        EXPECT_FALSE(loading->m_bContinue) << "a tap while loading is not remembered";
        for (int frame = 0; frame < 50 && !loading->m_bLoaded; ++frame)
            loading->Update();
        ASSERT_TRUE(loading->m_bLoaded) << file;
        // Read in the frame that set the level up.
        EXPECT_TRUE(loading->m_level->HasPVS()) << file;
        EXPECT_EQ(loading->m_level->GetPVSCellIds(), std::vector<std::uint32_t>{0}) << file;

        const EvTouchScreenPress press(100, 100, 0, true);
        loading->onEvent(&press, nullptr);
        EXPECT_FALSE(loading->m_bContinue) << "a press alone does not continue";
        Release(loading, 1025, 100);
        EXPECT_FALSE(loading->m_bContinue) << "a release beyond the screen does not count";
        Release(loading);
        ASSERT_TRUE(loading->m_bContinue);

        for (int frame = 0; frame < c.framesBeforeHandOff; ++frame)
        {
            ASSERT_EQ(m_app->CurrentState(), loading) << file << " frame " << frame;
            loading->Update();
        }
        ASSERT_EQ(m_app->CurrentState(), loading) << file;
        // The hand-off deletes the loading state inside its own update (AddressSanitizer watches).
        loading->Update();
        ASSERT_TRUE(GameplayOnTop()) << file;
        EXPECT_EQ(m_app->GetStateCount(), 1);
        auto* gameplay = static_cast<GS_Test*>(m_app->CurrentState());
        EXPECT_NE(gameplay->m_level, nullptr);
        EXPECT_EQ(gameplay->m_level, CLevel::GetLevel());
        m_app->ClearStateStack();
        EXPECT_EQ(CLevel::GetLevel(), nullptr) << "the gameplay state owns the level";
    }
}

// A suspension while the single-player screen waits for its tap rebuilds the movie with the
// "continue" prompt alone.
TEST_F(LoadingStatesTest, ARebuiltMovieWaitingForTheTapShowsOnlyTheContinuePrompt)
{
    WriteLoadingMovie("loading_1024.swf");
    // The Flash runtime's file and texture hooks, as the front end brings them up.
    Flumex::InitializationParameters runtime;
    runtime.videoDriver = m_device->getVideoDriver();
    Flumex::Initialize(runtime);
    const std::string file = GetLevelInfoSP(2)->fileName;
    WriteLevel(file);
    GS_Loading* loading = StartLoading(file);
    ASSERT_NE(loading->m_loadingFX, nullptr);
    ASSERT_NE(loading->m_loadingFX->GetRoot(), nullptr);
    EXPECT_TRUE(Shown(loading->m_loadingFX, "txt_continue"));

    m_app->Suspend();
    EXPECT_TRUE(loading->m_bRebuildMovie);
    EXPECT_TRUE(m_app->m_bSuspendedWhileLoading);
    loading->Update();
    EXPECT_FALSE(loading->m_bRebuildMovie);
    LoadingFX* movie = loading->m_loadingFX;
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->GetRoot(), nullptr);
    EXPECT_TRUE(Shown(movie, "txt_continue"));
    EXPECT_FALSE(Shown(movie, "txt"));
    EXPECT_FALSE(Shown(movie, "circle"));
    EXPECT_TRUE(Shown(movie, "splatter_anim"));
    EXPECT_FALSE(Shown(movie, "mp_texts"));
    EXPECT_EQ(FlashManager::s_loadingTexture, "loading03.tga");
    m_app->ClearStateStack();
    Flumex::Finalize();
}

// A match abandoned after its level loaded frees the level and the gameplay state that was never
// pushed (AddressSanitizer reports a leak otherwise) and goes back to the menus.
TEST_F(LoadingStatesTest, AnAbandonedLoadFreesItsLevelAndGoesToTheMenusLoadingState)
{
    CGameSettings settings;
    settings.m_iMenuReturnTarget = 5;
    const std::string file = GetLevelInfoSP(1)->fileName;
    WriteLevel(file);
    GS_Loading* loading = StartLoading(file);
    ASSERT_NE(loading->m_gameplay, nullptr);
    MpManager::Singleton->m_transportKind = 2;
    loading->Disconnect(-2);
    loading->Update();
    ASSERT_NE(m_app->CurrentState(), nullptr);
    EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAINMENU_LOADING));
    EXPECT_EQ(m_app->GetStateCount(), 1);
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
    EXPECT_EQ(MpManager::Singleton->m_disconnectReason, -2);
    EXPECT_EQ(MpManager::Singleton->m_transportKind, 0);
    EXPECT_EQ(settings.m_iMenuReturnTarget, 0);
}

// A level file that is missing or is not a level is not played as an empty world: the load gives
// up, frees its level and goes back to the main menu through its loading state, asking the main
// menu to tell the player.
TEST_F(LoadingStatesTest, AnUnreadableLevelFileGoesBackToTheMenusLoadingState)
{
    struct Case
    {
        const char* what;
        const char* content; // null: no file at all
    };
    const Case cases[] = {{"missing", nullptr}, {"not a level", "this is not a level file at all"}};
    const std::string file = GetLevelInfoSP(1)->fileName;
    for (const Case& c : cases)
    {
        std::remove((m_dataFolder + "/" + file).c_str());
        if (c.content)
        {
            std::FILE* f = std::fopen((m_dataFolder + "/" + file).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.content, f);
            std::fclose(f);
        }
        m_app->PushState(new KindState(Application::KIND_MAIN_MENU));
        GS_FlashMainMenu::s_levelUnreadable = false;
        auto* loading = new GS_Loading();
        loading->m_levelFile = file;
        m_app->PushState(loading);
        for (int frame = 0; frame < 5 && m_app->CurrentState() == loading; ++frame)
            loading->Update();
        ASSERT_NE(m_app->CurrentState(), nullptr) << c.what;
        EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAINMENU_LOADING)) << c.what;
        EXPECT_EQ(m_app->GetStateCount(), 1) << c.what;
        EXPECT_EQ(CLevel::GetLevel(), nullptr) << c.what;
        EXPECT_TRUE(GS_FlashMainMenu::s_levelUnreadable) << c.what;
        GS_FlashMainMenu::s_levelUnreadable = false;
        m_app->ClearStateStack();
    }
}

// A multiplayer client with no link to its server gives up on its first frame, before any level
// exists; the match's picture was the map's.
TEST_F(LoadingStatesTest, AMultiplayerClientWithoutItsServerAbandonsTheMatch)
{
    MpManager::Singleton->SetComms(new Comms());
    MpManager::Singleton->m_transportKind = 3;
    auto* loading = new GS_Loading();
    loading->m_levelFile = GetLevelInfoMP(2)->fileName;
    m_app->PushState(loading);
    ASSERT_EQ(m_app->CurrentState(), loading);
    EXPECT_EQ(loading->m_levelIndex, 2);
    EXPECT_EQ(FlashManager::s_loadingTexture, "loadingMP03.tga");
    EXPECT_EQ(loading->m_levelLocation, GetLevelInfoMP(2)->stringPack);
    loading->Update();
    ASSERT_NE(m_app->CurrentState(), nullptr);
    EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAINMENU_LOADING));
    EXPECT_EQ(MpManager::Singleton->m_disconnectReason, -2);
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
}

// In an online match the lobby client's status is read every frame: a lost or refused lobby session
// abandons the load with its own code (the main menu tells "logged in elsewhere" apart); any other
// status leaves the decision to the link to the server.
TEST_F(LoadingStatesTest, AnOnlineLoadIsAbandonedWithTheLobbysLostSessionCode)
{
    struct Case
    {
        int lobbyStatus;
        int reason;
    };
    // The client here has no server link: a status that is not a lost session still ends in -2.
    const Case cases[] = {{40, 40}, {41, 41}, {50, 50}, {16464, 16464}, {0, -2}, {7, -2}};
    platform::setNetworkAvailableOverride(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lobbyStatus);
        ZentraManager online;
        online.m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
        if (c.lobbyStatus != 0)
            online.m_lobby->OnMPFunctionError(nullptr, c.lobbyStatus);
        ASSERT_EQ(online.m_lobby->m_errorID, c.lobbyStatus);
        MpManager::Singleton->SetComms(new Comms());
        MpManager::Singleton->m_disconnectReason = 0;
        MpManager::Singleton->m_transportKind = 1;
        auto* loading = new GS_Loading();
        loading->m_levelFile = GetLevelInfoMP(0)->fileName;
        m_app->PushState(loading);
        ASSERT_EQ(m_app->CurrentState(), loading);
        loading->Update();
        ASSERT_NE(m_app->CurrentState(), nullptr);
        EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_MAINMENU_LOADING));
        EXPECT_EQ(MpManager::Singleton->m_disconnectReason, c.reason);
        EXPECT_EQ(CLevel::GetLevel(), nullptr);
        m_app->ClearStateStack();
    }
    platform::setNetworkAvailableOverride(-1);
}

/// A gameplay state over a loaded level of one zone, as the loading state leaves it.
class IngameLoadingTest : public LoadingStatesTest
{
protected:
    void SetUp() override
    {
        LoadingStatesTest::SetUp();
        const std::string file = GetLevelInfoSP(1)->fileName;
        WriteLevel(file);
        GS_Loading* loading = StartLoading(file);
        Release(loading);
        for (int frame = 0; frame < 20 && !GameplayOnTop(); ++frame)
            loading->Update();
        ASSERT_TRUE(GameplayOnTop());
        m_gameplay = m_app->CurrentState();
    }

    gxGameState* m_gameplay = nullptr;
};

// A restart chosen from a menu over the gameplay state leaves the gameplay state alone on top
// after the fade (five 100 ms frames when nothing is to be reloaded).
TEST_F(IngameLoadingTest, ARestartPopsBackToTheGameplayStateAfterTheFade)
{
    RecordingHud hud;
    IHudServices::Set(&hud);
    m_app->PushState(new KindState(Application::KIND_INGAME_MENU));
    LEVEL_PushIngameLoading(1, 7);
    gxGameState* top = m_app->CurrentState();
    ASSERT_TRUE(top->isKindOf(Application::KIND_INGAME_LOADING));
    EXPECT_EQ(FlashManager::s_loadingTexture, "loading02.tga");
    m_app->m_bSuspendedWhileLoading = true;
    for (int frame = 0; frame < 4; ++frame)
    {
        top->Update();
        ASSERT_EQ(m_app->CurrentState(), top) << frame;
    }
    top->Update();
    EXPECT_EQ(m_app->CurrentState(), m_gameplay);
    EXPECT_EQ(m_app->GetStateCount(), 1);
    EXPECT_TRUE(g_reGetState);
    EXPECT_FALSE(m_app->m_bSuspendedWhileLoading) << "the deferred resume runs";
    EXPECT_EQ(CLevel::GetLevel()->GetPlayerStartSpawnPointId(), 7);
    EXPECT_EQ(hud.dialogs, std::vector<std::string>{""}) << "the subtitle line is cleared once";
}

// A restart with no gameplay state below it empties the stack instead of popping forever.
TEST_F(LoadingStatesTest, ARestartWithoutAGameplayStateBelowEmptiesTheStack)
{
    m_app->PushState(new KindState(Application::KIND_MAIN_MENU));
    m_app->PushState(new KindState(Application::KIND_INGAME_MENU));
    auto* loading = new GS_IngameLoading(true);
    m_app->PushState(loading);
    EXPECT_EQ(FlashManager::s_loadingTexture, "loading00.tga") << "no level: no campaign index";
    for (int frame = 0; frame < 5; ++frame)
        loading->Update();
    EXPECT_EQ(m_app->CurrentState(), nullptr);
}

TEST_F(IngameLoadingTest, AZoneGroupReloadPopsOnlyItselfAndLetsGoOfAHeldSprint)
{
    RecordingHud hud;
    IHudServices::Set(&hud);
    m_app->PushState(new KindState(Application::KIND_INGAME_MENU));
    LEVEL_PushIngameLoading(0, -1);
    gxGameState* top = m_app->CurrentState();
    ASSERT_TRUE(top->isKindOf(Application::KIND_INGAME_LOADING));
    for (int frame = 0; frame < 5; ++frame)
        top->Update();
    ASSERT_NE(m_app->CurrentState(), nullptr);
    EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_INGAME_MENU));
    EXPECT_EQ(m_app->GetStateCount(), 2);
    EXPECT_EQ(hud.sprint, 0);
    EXPECT_TRUE(hud.dialogs.empty()) << "only a restart clears the subtitle line";
}

// At the hand-off a Bluetooth host gives each connected device its player slot with the device's
// name, then sends it the game and its player; a device that is only known gets nothing.
TEST_F(LoadingStatesTest, ABluetoothHostSendsEachConnectedDeviceTheGameAtTheHandOff)
{
    class RecordingMatch : public MpManager
    {
    public:
        std::vector<std::string> calls;
        void MP_ModifyPlayerDetailsWithDevice(const char* name, int device) override
        {
            calls.push_back(std::string("details ") + (name ? name : "-") + " " + std::to_string(device));
            MpManager::MP_ModifyPlayerDetailsWithDevice(name, device);
        }
        void MP_ServerSendGameInfo(int device) override { calls.push_back("game " + std::to_string(device)); }
        void MP_ServerSendPlayerInfo(int device, bool keepTeam) override
        {
            calls.push_back("player " + std::to_string(device) + (keepTeam ? " keeping the team" : ""));
        }
    };
    MpManager* const savedMatch = MpManager::Singleton;
    {
        RecordingMatch match;
        match.MP_ResetGameDetails();
        Comms* comms = new Comms();
        comms->StartServer_BT();
        auto device = [](const char* name)
        {
            auto* details = new DeviceDetails{};
            std::snprintf(details->name, sizeof details->name, "%s", name);
            return details;
        };
        comms->AddDevice(device("only known"));
        const int joined = comms->AddDevice(device("tablet two"));
        ASSERT_GE(joined, 0);
        comms->Connected(joined);
        match.SetComms(comms);
        match.m_transportKind = 3;
        const std::string file = GetLevelInfoMP(2)->fileName;
        WriteLevel(file);
        GS_Loading* loading = StartLoading(file);
        for (int frame = 0; frame < 30 && !GameplayOnTop(); ++frame)
            loading->Update();
        ASSERT_TRUE(GameplayOnTop());
        // The Bluetooth transport starts with its one client connected in slot 1, unnamed.
        const std::string slot = std::to_string(joined);
        EXPECT_EQ(match.calls,
                  (std::vector<std::string>{"details  1", "game 1", "player 1", "details tablet two " + slot,
                                            "game " + slot, "player " + slot}));
        m_app->ClearStateStack();
        match.MP_EndCommunication();
        match.m_transportKind = 0;
    }
    MpManager::Singleton = savedMatch;
}

// The hand-off to a match tells the HUD that no armour is worn (type 4); a campaign level's does
// not touch the armour read-out.
TEST_F(LoadingStatesTest, TheHandOffToAMatchShowsNoArmourOnTheHud)
{
    struct Case
    {
        bool match;
        std::vector<int> armour;
    };
    const Case cases[] = {{true, {4}}, {false, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.match ? "match" : "campaign");
        RecordingHud hud;
        IHudServices::Set(&hud);
        std::string file = GetLevelInfoSP(0)->fileName;
        if (c.match)
        {
            MpManager::Singleton->MP_ResetGameDetails();
            Comms* comms = new Comms();
            comms->StartServer_BT();
            MpManager::Singleton->SetComms(comms);
            MpManager::Singleton->m_transportKind = 3;
            file = GetLevelInfoMP(2)->fileName;
        }
        WriteLevel(file);
        GS_Loading* loading = StartLoading(file);
        if (!c.match)
            Release(loading);
        for (int frame = 0; frame < 30 && !GameplayOnTop(); ++frame)
            loading->Update();
        ASSERT_TRUE(GameplayOnTop());
        EXPECT_EQ(hud.armour, c.armour);
        MpManager& mp = *MpManager::Singleton;
        if (c.match)
        {
            // The level made one record per player index; the host holds slot 0 with device 0 and
            // the Bluetooth transport's connected client slot 1 with device 1, given at the
            // hand-off; the other slots are reserved for their index without a device.
            ASSERT_EQ(mp.m_players.size(), 12u);
            EXPECT_EQ(mp.m_localPlayerIndex, 0);
            for (int i = 0; i < 12; ++i)
            {
                EXPECT_EQ(mp.m_players[i]->m_index, i);
                EXPECT_EQ(mp.m_playerDetails[i].state, 1);
                EXPECT_EQ(mp.m_playerDetails[i].playerId, i);
                EXPECT_EQ(mp.m_playerDetails[i].device, i <= 1 ? i : -1);
                // The level reaches each index's own object; only the host's slot is played, so
                // every other avatar stays disabled until its player joins and respawns.
                CGameObject* object = CLevel::GetLevel()->GetPlayerWithIndex(i);
                ASSERT_NE(object, nullptr) << i;
                EXPECT_EQ(object, mp.m_players[i]->m_object) << i;
                EXPECT_EQ(object->IsEnabled(), i == 0) << i;
            }
        }
        else
        {
            EXPECT_TRUE(mp.m_players.empty());
        }
        m_app->ClearStateStack();
        EXPECT_TRUE(mp.m_players.empty()) << "the level deletes the match's records with itself";
        MpManager::Singleton->MP_EndCommunication();
        MpManager::Singleton->m_transportKind = 0;
        IHudServices::Set(nullptr);
    }
}

} // namespace
