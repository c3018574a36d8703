// The front end on the demo data set answers every touch a player makes: what the data set lacks
// (campaign levels, multiplayer maps, languages, web pages, the music player) is answered with the
// main-menu dialog that says why, and every button shown on the front-end screens, tapped, changes
// what is drawn.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/MpProfile.h"
#include "game/ui/menus/FlashManager.h"
#include "platform/PlatformEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

const Rgb kText{235, 235, 220};
// The main-menu movie's dialog: its box (262, 170)-(762, 371) and its OK button at (437, 440),
// 150 × 40.
const int kDialogBox[4] = {262, 170, 762, 371};
const int kOk[2] = {512, 460};
const int kBack[2] = {80, 560};
// The first-start hub, the options hub and the multiplayer screens of the demo movie.
const int kInfo[2] = {40, 40};
const int kOnlineService[2] = {120, 40};
const int kOptions[2] = {700, 170};
const int kNewGame[2] = {700, 230};
const int kMultiplayer[2] = {700, 290};
const int kLanguage[2] = {200, 140};
const int kControls[2] = {200, 210};
const int kSounds[2] = {200, 280};
const int kAdvanced[2] = {200, 350};
const int kHelp[2] = {200, 420};
const int kOnline[2] = {512, 165};
const int kLocalWiFi[2] = {512, 245};
const int kBluetooth[2] = {512, 325};
const int kCreateGame[2] = {762, 165};
const int kJoinGame[2] = {762, 245};
const int kChangeName[2] = {762, 325};
const int kConfirm[2] = {880, 560};
const int kMapForward[2] = {970, 360};
const int kLevels[2] = {200, 170};

// The demo pack's English texts of the dialog's kinds for what the data set lacks.
const char* const kLevelMissing = "This level cannot be loaded: its file is missing from the game's data.";
const char* const kLevelLocked = "This level is locked: finish the level before it to play it.";
const char* const kMapMissing = "This map cannot be played: its file is missing from the game's data.";
const char* const kLanguageMissing =
    "This language is not installed: its texts are missing from the game's data.";
const char* const kNoWebPage = "This version of the game has no web pages to open.";
const char* const kNoMusicBox = "This version of the game has no music player.";

std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

bool Shown(const char* clip)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(clip);
    return ch && ch->get_visible();
}

/// The whole last frame read back, row by row.
std::vector<std::uint32_t> Snapshot(const DemoRun& run)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(1024 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const Rgb c = run.At(x, y);
            pixels.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
        }
    return pixels;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

/// The dialog is on top with `message`, drawn in its box, over `below`; its OK brings `below`
/// back.
void ExpectDialog(DemoRun& run, const char* message, const char* below)
{
    ASSERT_TRUE(run.RunUntilScreen("MainMenuConfirm", 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Frame(true);
    const std::vector<std::string> screens = run.Screens();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2], below);
    EXPECT_EQ(TextOf("txt_message"), message);
    int textPixels = 0;
    for (int y = kDialogBox[1]; y < kDialogBox[3]; ++y)
        for (int x = kDialogBox[0]; x < kDialogBox[2]; ++x)
            textPixels += Near(run.At(x, y), kText, 8) ? 1 : 0;
    EXPECT_GT(textPixels, 0) << "the dialog's message is not drawn in its box";
    run.Tap(kOk[0], kOk[1], 4);
    EXPECT_TRUE(run.RunUntilScreen(below, 60)) << "on top: " << run.TopScreen();
    run.Frames(15);
}

/// A drag over the level row from `fromX` to `toX`, a few pixels a frame, then the row settles.
void Swipe(DemoRun& run, int fromX, int toX)
{
    DemoRun::Press(fromX, 450);
    run.Frame();
    const int step = toX < fromX ? -40 : 40;
    for (int x = fromX + step; (step < 0 ? x > toX : x < toX); x += step)
    {
        DemoRun::Move(x, 450);
        run.Frame();
    }
    DemoRun::Release(toX, 450);
    run.Frames(40);
}

/// Loopback local network for the local multiplayer screens, and a nickname, so that the local
/// menu opens without asking for one; undone at the end.
class LocalNetwork
{
public:
    LocalNetwork()
    {
        platform::setNetworkAvailableOverride(1);
        Comms::SetLocalNetwork(47893, "127.255.255.255");
    }
    ~LocalNetwork()
    {
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        platform::setNetworkAvailableOverride(-1);
    }
};

void StartToFirstHub(DemoRun& run)
{
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_NE(MpProfile::Singleton, nullptr);
    MpProfile::Singleton->SetNickname("Tester");
}

void Open(DemoRun& run, const int* tap, const char* screen)
{
    run.Tap(tap[0], tap[1], 4);
    ASSERT_TRUE(run.RunUntilScreen(screen, 60)) << "for " << screen << ", on top: " << run.TopScreen();
    run.Frames(20);
}

// A language the data set has no texts for, a multiplayer map and campaign levels it lacks or
// keeps locked: each answers with the dialog, which names the reason, and nothing else changes.
TEST(DemoEndToEndAnswers, WhatTheDataSetLacksIsAnsweredWithADialog)
{
    LocalNetwork network;
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(StartToFirstHub(run));

    // Deutsch: the demo set holds English and French only. The language stays English.
    ASSERT_NO_FATAL_FAILURE(Open(run, kOptions, "OptionsMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kLanguage, "LanguageSelectMenu"));
    run.Tap(800, 170, 4);
    ASSERT_NO_FATAL_FAILURE(ExpectDialog(run, kLanguageMissing, "LanguageSelectMenu"));
    EXPECT_EQ(GetGameLanguage(), ELANG_EN);
    EXPECT_EQ(TextOf("txt_title_language"), "Select a language");
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "OptionsMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "MainMenuFirstTime"));

    // The create screen: the right arrow brings the next map, "Precinct", whose file the set
    // lacks; Create says so. A tap on its picture only keeps it.
    ASSERT_NO_FATAL_FAILURE(Open(run, kMultiplayer, "MultiplayerMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kLocalWiFi, "LocalGameMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kCreateGame, "CreateGameMenu"));
    EXPECT_EQ(TextOf("txt_mapname"), "Back Streets");
    run.Tap(kMapForward[0], kMapForward[1], 30);
    EXPECT_EQ(TextOf("txt_mapname"), "Precinct");
    run.Tap(kConfirm[0], kConfirm[1], 4);
    ASSERT_NO_FATAL_FAILURE(ExpectDialog(run, kMapMissing, "CreateGameMenu"));
    EXPECT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));
    run.Tap(512, 260, 30);
    EXPECT_EQ(run.TopScreen(), "CreateGameMenu");
    EXPECT_EQ(TextOf("txt_mapname"), "Precinct");
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "LocalGameMenu"));

    // The join screen with no host on the network: after the first search (4 s) the table is
    // empty, with neither a page read-out nor page arrows.
    ASSERT_NO_FATAL_FAILURE(Open(run, kJoinGame, "JoinGameMenu"));
    run.Frames(150);
    EXPECT_FALSE(Shown("txt_tjoin_r1f1"));
    EXPECT_FALSE(Shown("txt_pages"));
    EXPECT_FALSE(Shown("btn_arrow_join_l"));
    EXPECT_FALSE(Shown("btn_arrow_join_r"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "LocalGameMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "MultiplayerMenu"));
    ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "MainMenuFirstTime"));

    // A campaign in progress opens the hub with the level selection: the second level is in the
    // set but still locked, the third is not in the set.
    std::string error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Frames(10);
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 200));
    run.Frames(10);
    ASSERT_NE(CGameProgress::Singleton, nullptr);
    const struct
    {
        const char* what;
        int swipes;
        const char* message;
    } levels[] = {
        {"the second level, locked", 1, kLevelLocked},
        {"the third level, missing", 2, kLevelMissing},
    };
    for (const auto& level : levels)
    {
        SCOPED_TRACE(level.what);
        ASSERT_NO_FATAL_FAILURE(Open(run, kLevels, "LevelsMenu"));
        for (int i = 0; i < level.swipes; ++i)
            Swipe(run, 800, 400);
        run.Tap(590, 350, 4);
        ASSERT_NO_FATAL_FAILURE(ExpectDialog(run, level.message, "LevelsMenu"));
        ASSERT_NO_FATAL_FAILURE(Open(run, kBack, "MainMenu"));
    }

    DemoRun::RequestQuit();
    run.Frame();
}

/// One button of a front-end screen: the taps from the first-start hub that open its screen, the
/// frames to wait there, the point to tap, and the dialog message it must answer with (none when
/// any change of the screen will do).
struct SButton
{
    const char* what;
    std::vector<const int*> path;
    const char* screen;
    int settle;
    int tap[2];
    const char* message;
};

// Every button the front-end screens show, tapped, changes what is drawn: it opens a screen or a
// dialog, turns a page, moves a switch or a selection, or says in a line what is missing. (New
// game, Continue and the language buttons that rebuild the menu leave these screens; their own
// tests follow them. Join is disabled until a game is picked, and the join screen's line says so.)
TEST(DemoEndToEndAnswers, EveryShownFrontEndButtonChangesWhatIsDrawn)
{
    LocalNetwork network;
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(StartToFirstHub(run));

    const std::vector<const int*> hub;
    const std::vector<const int*> options{kOptions};
    const std::vector<const int*> mp{kMultiplayer};
    const std::vector<const int*> local{kMultiplayer, kLocalWiFi};
    const SButton buttons[] = {
        {"hub: information", hub, "MainMenuFirstTime", 20, {40, 40}, nullptr},
        {"hub: online service", hub, "MainMenuFirstTime", 20, {120, 40}, kNoWebPage},
        {"hub: options", hub, "MainMenuFirstTime", 20, {700, 170}, nullptr},
        {"hub: new game", hub, "MainMenuFirstTime", 20, {700, 230}, nullptr},
        {"hub: multiplayer", hub, "MainMenuFirstTime", 20, {700, 290}, nullptr},
        {"information: about", {kInfo}, "MainMenuInfo", 20, {510, 180}, nullptr},
        {"information: web page", {kInfo}, "MainMenuInfo", 20, {510, 280}, kNoWebPage},
        {"information: back", {kInfo}, "MainMenuInfo", 20, {80, 560}, nullptr},
        {"options: language", options, "OptionsMenu", 20, {200, 140}, nullptr},
        {"options: controls", options, "OptionsMenu", 20, {200, 210}, nullptr},
        {"options: sound", options, "OptionsMenu", 20, {200, 280}, nullptr},
        {"options: advanced", options, "OptionsMenu", 20, {200, 350}, nullptr},
        {"options: help", options, "OptionsMenu", 20, {200, 420}, nullptr},
        {"options: back", options, "OptionsMenu", 20, {80, 560}, nullptr},
        {"sound: music player", {kOptions, kSounds}, "MainMenuSounds", 20, {914, 555}, kNoMusicBox},
        {"sound: back", {kOptions, kSounds}, "MainMenuSounds", 20, {80, 560}, nullptr},
        {"advanced: back", {kOptions, kAdvanced}, "MainMenuAdvanced", 20, {80, 560}, nullptr},
        {"controls: back", {kOptions, kControls}, "MainMenuControls", 20, {80, 560}, nullptr},
        {"help: previous page", {kOptions, kHelp}, "MainMenuHelpScrn", 20, {40, 310}, nullptr},
        {"help: next page", {kOptions, kHelp}, "MainMenuHelpScrn", 20, {984, 310}, nullptr},
        {"help: back", {kOptions, kHelp}, "MainMenuHelpScrn", 20, {80, 560}, nullptr},
        {"language: Deutsch", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {800, 170}, kLanguageMissing},
        {"language: Italiano", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {200, 270}, kLanguageMissing},
        {"language: Español", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {500, 280}, kLanguageMissing},
        {"language: Nihongo", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {800, 290}, kLanguageMissing},
        {"language: Português",
         {kOptions, kLanguage},
         "LanguageSelectMenu",
         20,
         {200, 370},
         kLanguageMissing},
        {"language: Zhongwen", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {500, 385}, kLanguageMissing},
        {"language: Hangugeo", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {800, 370}, kLanguageMissing},
        {"language: back", {kOptions, kLanguage}, "LanguageSelectMenu", 20, {80, 560}, nullptr},
        {"multiplayer: online", mp, "MultiplayerMenu", 20, {512, 165}, nullptr},
        {"multiplayer: local Wi-Fi", mp, "MultiplayerMenu", 20, {512, 245}, nullptr},
        {"multiplayer: Bluetooth", mp, "MultiplayerMenu", 20, {512, 325}, nullptr},
        {"multiplayer: back", mp, "MultiplayerMenu", 20, {80, 560}, nullptr},
        {"login: user name", {kMultiplayer, kOnline}, "OnlineLogin", 20, {500, 145}, nullptr},
        {"login: password", {kMultiplayer, kOnline}, "OnlineLogin", 20, {500, 225}, nullptr},
        {"login: remember me", {kMultiplayer, kOnline}, "OnlineLogin", 20, {460, 305}, nullptr},
        {"login: log in", {kMultiplayer, kOnline}, "OnlineLogin", 20, {675, 305}, nullptr},
        {"login: forgot password", {kMultiplayer, kOnline}, "OnlineLogin", 20, {400, 385}, kNoWebPage},
        {"login: register", {kMultiplayer, kOnline}, "OnlineLogin", 20, {700, 385}, kNoWebPage},
        {"login: back", {kMultiplayer, kOnline}, "OnlineLogin", 20, {80, 560}, nullptr},
        {"local: create", local, "LocalGameMenu", 20, {762, 165}, nullptr},
        {"local: join", local, "LocalGameMenu", 20, {762, 245}, nullptr},
        {"local: change name", local, "LocalGameMenu", 20, {762, 325}, nullptr},
        {"local: back", local, "LocalGameMenu", 20, {80, 560}, nullptr},
        {"nickname: field", {kMultiplayer, kLocalWiFi, kChangeName}, "MpChangeNick", 20, {570, 465}, nullptr},
        {"nickname: back", {kMultiplayer, kLocalWiFi, kChangeName}, "MpChangeNick", 20, {80, 560}, nullptr},
        {"create: next map",
         {kMultiplayer, kLocalWiFi, kCreateGame},
         "CreateGameMenu",
         20,
         {970, 360},
         nullptr},
        {"create: game type",
         {kMultiplayer, kLocalWiFi, kCreateGame},
         "CreateGameMenu",
         20,
         {512, 425},
         nullptr},
        {"create: advanced",
         {kMultiplayer, kLocalWiFi, kCreateGame},
         "CreateGameMenu",
         20,
         {380, 560},
         nullptr},
        {"create: back", {kMultiplayer, kLocalWiFi, kCreateGame}, "CreateGameMenu", 20, {80, 560}, nullptr},
        // The join screen's first search lists nothing after 4 s (136 frames of 34 ms).
        {"join: refresh", {kMultiplayer, kLocalWiFi, kJoinGame}, "JoinGameMenu", 160, {380, 560}, nullptr},
        {"join: back", {kMultiplayer, kLocalWiFi, kJoinGame}, "JoinGameMenu", 160, {80, 560}, nullptr},
    };
    for (const SButton& button : buttons)
    {
        SCOPED_TRACE(button.what);
        for (const int* tap : button.path)
        {
            run.Tap(tap[0], tap[1], 4);
            run.Frames(20);
        }
        ASSERT_TRUE(run.RunUntilScreen(button.screen, 60)) << "on top: " << run.TopScreen();
        run.Frames(button.settle);
        run.Frame(true);
        const std::vector<std::uint32_t> before = Snapshot(run);
        const std::vector<std::string> screensBefore = run.Screens();
        run.Tap(button.tap[0], button.tap[1], 4);
        run.Frames(20);
        run.Frame(true);
        const int changed = Differing(before, Snapshot(run));
        EXPECT_TRUE(changed > 200 || run.Screens() != screensBefore)
            << changed << " pixels changed; on top: " << run.TopScreen();
        if (button.message)
        {
            EXPECT_EQ(run.TopScreen(), "MainMenuConfirm");
            EXPECT_EQ(TextOf("txt_message"), button.message);
        }
        // Back to the first-start hub for the next button: the match transport a local screen may
        // have started ends, and every screen over the hub goes.
        if (MpManager::Singleton)
            MpManager::Singleton->MP_EndCommunication();
        FlashManager::GetInstance()->PopToMenu("MainMenuFirstTime");
        ASSERT_TRUE(run.RunUntilScreen("MainMenuFirstTime", 60)) << "on top: " << run.TopScreen();
        ASSERT_TRUE(run.TopIs(Application::KIND_MAIN_MENU));
        run.Frames(20);
    }
    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
