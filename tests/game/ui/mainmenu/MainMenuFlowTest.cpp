/*
 * Plays taps and pushed menus through the splash, the intros and the two main-menu hubs, and
 * checks what each step leaves behind. A tap is queued as SDL events, a frame turns it into
 * touches for the top screen, and the effects are read from the menu stack, the recorded calls and
 * the fields of the settings and progress objects. The recorded calls, the language and the
 * gyroscope answer are statics shared by the whole process; the fixture's set-up resets them for a
 * new test. Loops that push a screen for each case share one movie and one saved state, so they
 * close the old screens and set their inputs again before the push.
 */
#include "tests/game/ui/mainmenu/MainMenuFixture.h"

#include "game/combat/CArmorManager.h"
#include "game/level/LevelInfo.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/mainmenu/MainMenuIntroState.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{

using mainmenu_test::calls;
using Names = std::vector<std::string>;

// Screen pixels inside the builder movie's buttons.
const int kInfo[2] = {40, 40};
const int kService[2] = {100, 40};
// The main-menu column shares x = 200 and steps by 60, like the button bounds checked below: (200,
// 170) lies in 103..343 by 151..203, and (200, 230) in 103..343 by 211..263.
const int kLevels[2] = {200, 170};
const int kOptions[2] = {200, 230};
const int kNewGame[2] = {200, 290};
const int kMultiplayer[2] = {200, 350};
const int kContinue[2] = {200, 410};
const int kOptionsFirst[2] = {700, 170};
const int kNewGameFirst[2] = {700, 230};
const int kMultiplayerFirst[2] = {700, 350};

// Runs on the fixture's default set-up: no texts of its own in the string pack, no screen open
// yet, and one frame already played.
class MainMenuFlowTest : public mainmenu_test::MainMenuFixture
{
protected:
    /// A saved campaign at `level`, or none with -1.
    void SetSavedLevel(int level) { m_progress->m_iCurrentLevel = level; }

    /// Opens a hub the way the main-menu state does and lets its buttons settle.
    void OpenHub(const char* name)
    {
        manager->PushMenu(name);
        Frames(2);
        // Drops what opening the hub recorded, such as the main hub's "stop sfx_pause", so a test
        // can compare the whole list with what its own tap caused.
        calls().clear();
    }

    void TapAt(const int (&point)[2]) { Tap(point[0], point[1]); }

    // Finds a widget by its event id in the named screen, which need not be on the menu stack. The
    // cast is unchecked, so the id must belong to a FlashButton; an id the screen lacks gives
    // null.
    FlashButton* Button(const char* screen, int eventId) const
    {
        for (FlashEventableObject* widget : State(screen)->GetWidgets())
            if (widget->GetEventId() == eventId)
                return static_cast<FlashButton*>(widget);
        return nullptr;
    }

    // The state is looked up by name, not taken from the top of the stack, so the kind only says
    // something once the test has seen the confirm screen open.
    int ConfirmKind() const
    {
        return static_cast<Menus::MainMenuConfirm*>(State("MainMenuConfirm"))->GetConfirmActionType();
    }
};

TEST_F(MainMenuFlowTest, ATouchBegunBeforeTheSplashIsDroppedAndTheNextTapLeavesItOnce)
{
    // The finger goes down before the splash is there; the splash then takes the focus.
    Press(500, 300);
    // Delivers the press while the stack is still empty, so the release that follows belongs to a
    // touch the splash never saw begin.
    Frame();
    manager->PushMenu("MainMenuFlashScreen");
    // No frame has run since the push, so these calls come from entering the splash itself.
    EXPECT_EQ(CallsStarting("clear touches").size(), 1u);
    EXPECT_EQ(CallsStarting("background"), Names{"background off"});
    Release(500, 300);
    Frames(5);
    EXPECT_EQ(Screens(), Names{"MainMenuFlashScreen"});

    Press(500, 300);
    Frame();
    Release(500, 300);
    Frame();
    // The fresh progress object counts as having no saved campaign, hence the first-time intro.
    EXPECT_EQ(Screens(), Names{"MMIntroFirstTime"});
    // The list covers everything since set-up, so leaving the splash twice would show as a second
    // "background on".
    EXPECT_EQ(CallsStarting("background"), (Names{"background off", "background on"}));
    // A second tap lands on the intro, which ignores it.
    Tap(500, 300, 0);
    EXPECT_EQ(Screens(), Names{"MMIntroFirstTime"});
}

TEST_F(MainMenuFlowTest, TheSplashShowsTheKoreanMarksOnlyInKoreanAndAsksForATouchInCapitals)
{
    struct Case
    {
        int language;
        bool marks;
        const char* touch;
    };
    // String 1 of the pack is "s1"; Japanese and Korean texts are not upper-cased.
    const Case cases[] = {{ELANG_EN, false, "S1"},
                          {ELANG_FR, false, "S1"},
                          {ELANG_KR, true, "s1"},
                          {ELANG_JP, false, "s1"},
                          {ELANG_RU, false, "S1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        language() = c.language;
        // The splash has to be entered anew for each language: its clips and text are checked
        // straight after the push, with no frame between.
        CloseAllScreens();
        manager->PushMenu("MainMenuFlashScreen");
        for (const char* mark : {"grb", "grb_splash1", "grb_splash2", "grb_splash3"})
            EXPECT_EQ(Visible(mark), c.marks) << mark;
        // The intro test below expects these same clips to be visible once the splash has been
        // left.
        for (const char* clip : {"mc_circle", "mc_lines", "mc_eagle"})
            EXPECT_FALSE(Visible(clip)) << clip;
        EXPECT_TRUE(Visible("txt_touch"));
        EXPECT_EQ(Text("txt_touch"), c.touch);
    }
}

TEST_F(MainMenuFlowTest, TheIntroCannotBeSkippedAndHandsOverToTheHubOfTheSavedState)
{
    struct Case
    {
        int savedLevel;
        const char* intro;
        const char* sound;
        const char* hub;
    };
    // Level 0 is a saved campaign like any other; only -1 leads to the first-time intro and hub.
    const Case cases[] = {{0, "MMIntro", "play sfx_gun_menu_popup", "MainMenu"},
                          {-1, "MMIntroFirstTime", "play sfx_taurus_reload_st", "MainMenuFirstTime"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.intro);
        CloseAllScreens();
        SetSavedLevel(c.savedLevel);
        // Starts from a value other than 0, so the reset on leaving the splash can be seen.
        m_settings->m_iFrontEndStep = 1;
        manager->PushMenu("MainMenuFlashScreen");
        Frames(2);
        calls().clear();
        Tap(500, 300, 1); // the press, then its release on the next frame
        ASSERT_EQ(Screens(), Names{c.intro});
        EXPECT_EQ(CallsStarting("play"), Names{c.sound});
        EXPECT_EQ(m_settings->m_iFrontEndStep, 0);
        for (const char* clip : {"mc_circle", "mc_lines", "mc_eagle"})
            EXPECT_TRUE(Visible(clip)) << clip;
        EXPECT_TRUE(static_cast<Menus::MainMenuIntroState*>(State(c.intro))->IsIntroPlaying());

        // The intro clip's six-frame animation is still running: taps change nothing.
        Tap(500, 300, 0);
        // (40, 40) is the place of the hub's info button, so a hub that took touches too early
        // would open another screen here.
        Tap(40, 40, 0);
        EXPECT_EQ(Screens(), Names{c.intro});
        int frames = 0;
        // The limit of 30 keeps an intro that never ends from hanging the test; the stack check
        // after the loop then fails instead.
        while (Top() == c.intro && frames < 30)
        {
            Frame();
            ++frames;
        }
        EXPECT_EQ(Screens(), Names{c.hub});
        // At least two more frames were needed after the taps, so the taps did not cut the intro
        // short.
        EXPECT_GE(frames, 2);
    }
}

TEST_F(MainMenuFlowTest, HubButtonsTouchTheirZonesCentredOnTheButtonOrOnTheFirstStartAnchor)
{
    struct Case
    {
        const char* screen;
        int eventId;
        // Left, top, right, bottom. Halves round down, so a 241 x 53 zone gives 223 - 120 = 103 to
        // 223 + 120 = 343 across and 177 - 26 = 151 to 177 + 26 = 203 down: 240 x 52.
        vitrel::core::rect<int> bounds;
    };
    // Main menu: zone (3, 1)-(244, 54) of a button at (100, y): 241 x 53 centred at
    // (100 + 3 + 120, y + 1 + 26) = (223, y + 27), halves 120 and 26.
    // First start: zone (5, 3)-(206, 44) of the anchor at (600, 330): 201 x 41 centred at
    // (705, 353), halves 100 and 20.
    const Case cases[] = {
        {"MainMenu", 235, {103, 151, 343, 203}},
        {"MainMenu", 237, {103, 211, 343, 263}},
        {"MainMenu", 228, {103, 271, 343, 323}},
        {"MainMenu", 236, {103, 331, 343, 383}},
        {"MainMenu", 234, {103, 391, 343, 443}},
        {"MainMenuFirstTime", 236, {605, 333, 805, 373}},
        // Without a zone a button keeps its clip's bounds.
        {"MainMenu", 239, {20, 20, 60, 60}},
        {"MainMenuFirstTime", 237, {600, 150, 800, 190}},
    };
    // No hub is opened here: the buttons must already have their bounds before their screen is
    // first shown.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.eventId));
        FlashButton* button = Button(c.screen, c.eventId);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(*button->GetBounds(), c.bounds);
    }
}

TEST_F(MainMenuFlowTest, HubsHideTheGlobalButtonsAndShowTheirOwn)
{
    OpenHub("MainMenu");
    for (const char* clip : {"btn_lok_changename", "btn_exit", "btn_back", "btn_lok_newgame_first"})
        EXPECT_FALSE(Visible(clip)) << clip;
    for (const char* clip :
         {"btn_info", "btn_qvlive", "btn_lok_levels", "btn_lok_continue", "btn_lok_newgame"})
        EXPECT_TRUE(Visible(clip)) << clip;
    // Both hubs live in the same movie, so the continue and levels buttons just seen on the main
    // hub must be hidden again when the first-start hub is up.
    CloseAllScreens();
    OpenHub("MainMenuFirstTime");
    for (const char* clip : {"btn_lok_continue", "btn_lok_levels", "btn_back"})
        EXPECT_FALSE(Visible(clip)) << clip;
    for (const char* clip : {"btn_lok_options_first", "btn_lok_newgame_first", "btn_lok_multiplayer_first"})
        EXPECT_TRUE(Visible(clip)) << clip;
}

TEST_F(MainMenuFlowTest, AReleaseDuringTheButtonAnimationActsOnceWhenTheButtonsAreReady)
{
    SetSavedLevel(0);
    OpenHub("MainMenu");
    Press(kOptions[0], kOptions[1]);
    Frame();
    Release(kOptions[0], kOptions[1]);
    Frame();
    // The released button plays its release frames: the release waits.
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    // The release is kept as a pending event of the state instead of being lost; the ten frames
    // below let the animation end and the event act.
    EXPECT_TRUE(State("MainMenu")->HasEvent());
    Frames(10);
    EXPECT_EQ(Screens(), (Names{"MainMenu", "OptionsMenu"}));
    // One confirm sound in the whole list shows that the waiting release acted only once.
    EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_confirm"});
}

TEST_F(MainMenuFlowTest, HubButtonsOpenTheirScreens)
{
    struct Case
    {
        const char* hub;
        // A pointer to one of the point arrays above, so the return-target check below can tell
        // the levels button by comparing addresses.
        const int* point;
        Names screens;
        Names sounds;
    };
    const Case cases[] = {
        {"MainMenu", kInfo, {"MainMenu", "MainMenuInfo"}, {"play sfx_menu_confirm"}},
        {"MainMenu", kLevels, {"MainMenu", "LevelsMenu"}, {"play sfx_menu_confirm"}},
        {"MainMenu", kOptions, {"MainMenu", "OptionsMenu"}, {"play sfx_menu_confirm"}},
        // Multiplayer opens the menu that chooses online or a local game.
        {"MainMenu", kMultiplayer, {"MainMenu", "MultiplayerMenu"}, {"play sfx_menu_confirm"}},
        {"MainMenu", kService, {"MainMenu"}, {}},
        {"MainMenuFirstTime", kInfo, {"MainMenuFirstTime", "MainMenuInfo"}, {"play sfx_menu_confirm"}},
        {"MainMenuFirstTime", kOptionsFirst, {"MainMenuFirstTime", "OptionsMenu"}, {"play sfx_menu_confirm"}},
        {"MainMenuFirstTime",
         kMultiplayerFirst,
         {"MainMenuFirstTime", "MultiplayerMenu"},
         {"play sfx_menu_confirm"}},
        // The first-start hub has no levels button: the place is empty.
        {"MainMenuFirstTime", kLevels, {"MainMenuFirstTime"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.hub) + " at " + std::to_string(c.point[0]) + "," +
                     std::to_string(c.point[1]));
        CloseAllScreens();
        // A value no button here sets, so both a reset to 0 and an untouched field can be told
        // apart.
        m_settings->m_iMenuReturnTarget = 4;
        OpenHub(c.hub);
        Tap(c.point[0], c.point[1]);
        EXPECT_EQ(Screens(), c.screens);
        EXPECT_EQ(CallsStarting("play"), c.sounds);
        // Only the levels button of the main hub resets the target. The last case taps the same
        // point on the first-start hub, where the stack stays at one screen, and so expects 4.
        EXPECT_EQ(m_settings->m_iMenuReturnTarget, c.point == kLevels && c.screens.size() == 2 ? 0 : 4);
    }
}

TEST_F(MainMenuFlowTest, TheOnlineServiceOpensThePageOfTheLanguageGroup)
{
    struct Case
    {
        int language;
        const char* address;
    };
    // ELANG_SC, ELANG_TW and the unknown language -1 fall back to the English page, and ELANG_RU
    // is the one entry with a different host.
    const Case cases[] = {
        {ELANG_EN, "https://play.quillori.example/en/"},    {ELANG_FR, "https://play.quillori.example/fr/"},
        {ELANG_DE, "https://play.quillori.example/de/"},    {ELANG_IT, "https://play.quillori.example/it/"},
        {ELANG_SP, "https://play.quillori.example/es/"},    {ELANG_JP, "https://play.quillori.example/ja/"},
        {ELANG_KR, "https://play.quillori.example/ko/"},    {ELANG_CN, "https://play.quillori.example/zh/"},
        {ELANG_SC, "https://play.quillori.example/en/"},    {ELANG_TW, "https://play.quillori.example/en/"},
        {ELANG_BR, "https://play.quillori.example/pt-br/"}, {ELANG_RU, "https://social.quillori.example/ru/"},
        {-1, "https://play.quillori.example/en/"},
    };
    // The hub stays open while the language changes, so the page has to be chosen at the tap and
    // not when the hub opens.
    OpenHub("MainMenuFirstTime");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        language() = c.language;
        calls().clear();
        Tap(kService[0], kService[1]);
        // Compares the full list, so the button must also play no sound and open the page just
        // once.
        EXPECT_EQ(calls(), Names{std::string("open ") + c.address});
    }
}

TEST_F(MainMenuFlowTest, TheDeviceBackKeyAsksWhetherToQuit)
{
    for (const char* hub : {"MainMenu", "MainMenuFirstTime"})
    {
        SCOPED_TRACE(hub);
        CloseAllScreens();
        OpenHub(hub);
        // Put straight into the Flash manager's event manager, past the SDL queue and the touch
        // translation; the next frames deliver it to the hub.
        manager->GetEvManager()->AddEvent(442, 2);
        Frames(2);
        EXPECT_EQ(Screens(), (Names{hub, "MainMenuConfirm"}));
        EXPECT_EQ(ConfirmKind(), 30);
        EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_confirm"});
    }
}

TEST_F(MainMenuFlowTest, NewGameAsksByTheSavedStateAndTheGyroscope)
{
    struct Case
    {
        const char* hub;
        int savedLevel;
        bool hasGyroscope;
        bool gyroscopeOn;
        const char* top;
        int kind;
    };
    // The main hub always asks, with kind 27 over a saved level and 28 without one. The
    // first-start hub asks, with kind 28, only when the device has a gyroscope that is switched
    // off; otherwise it goes straight to the difficulty choice. Kind 0 marks the rows without a
    // question.
    const Case cases[] = {
        {"MainMenu", 2, false, false, "MainMenuConfirm", 27},
        {"MainMenu", -1, false, false, "MainMenuConfirm", 28},
        {"MainMenuFirstTime", -1, false, false, "SelectDifficultyMenu", 0},
        {"MainMenuFirstTime", -1, true, false, "MainMenuConfirm", 28},
        {"MainMenuFirstTime", -1, true, true, "SelectDifficultyMenu", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.hub) + " gyroscope " + std::to_string(c.hasGyroscope) +
                     std::to_string(c.gyroscopeOn) + " level " + std::to_string(c.savedLevel));
        CloseAllScreens();
        SetSavedLevel(c.savedLevel);
        mainmenu_test::deviceHasGyroscope() = c.hasGyroscope;
        m_settings->m_bGyroscope = c.gyroscopeOn;
        m_settings->m_iMenuReturnTarget = 3;
        OpenHub(c.hub);
        // The hub name is a plain C string, so it is wrapped to compare its characters and not its
        // address.
        Tap(c.hub == std::string("MainMenu") ? kNewGame[0] : kNewGameFirst[0],
            c.hub == std::string("MainMenu") ? kNewGame[1] : kNewGameFirst[1]);
        EXPECT_EQ(Screens(), (Names{c.hub, c.top}));
        if (c.kind != 0)
        {
            EXPECT_EQ(ConfirmKind(), c.kind);
        }
        EXPECT_EQ(m_settings->m_iMenuReturnTarget, 0);
        EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_confirm"});
    }
}

TEST_F(MainMenuFlowTest, ContinueLoadsTheSavedLevelInTheBestArmourOverNoScreens)
{
    SetSavedLevel(3);
    CArmorManager* armour = m_progress->GetUpgradesManager()->GetArmorManager();
    // The counts 2, 1, 0 separate the possible rules: type 1 is expected because it is the highest
    // type owned, although type 0 has more pieces and type 2 is higher but has none.
    armour->SetArmorCount(0, 2);
    armour->SetArmorCount(1, 1);
    armour->SetArmorCount(2, 0);
    m_settings->m_iMenuReturnTarget = 6;
    OpenHub("MainMenu");
    Tap(kContinue[0], kContinue[1]);
    EXPECT_TRUE(Screens().empty());
    // The full list in order: the sound comes before the level start, and the ten frames after the
    // tap add no second start.
    EXPECT_EQ(calls(),
              (Names{"play sfx_menu_confirm_level", std::string("start ") + GetLevelInfoSP(3)->fileName}));
    EXPECT_EQ(armour->GetActiveArmorType(), 1);
    EXPECT_EQ(m_settings->m_iMenuReturnTarget, 0);
    // The saved position is the level's own business from here on.
    EXPECT_EQ(m_progress->m_iCurrentLevel, 3);
    // With the stack empty, no screen may be left to receive events.
    EXPECT_EQ(manager->GetEvManager()->GetHandler(), nullptr);
}

TEST_F(MainMenuFlowTest, ContinueWithASavedLevelOutsideTheCampaignStartsNothing)
{
    SetSavedLevel(12);
    OpenHub("MainMenu");
    Tap(kContinue[0], kContinue[1]);
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    // Not even the confirm sound is played for a level that cannot be started.
    EXPECT_TRUE(calls().empty());
    // The hub keeps the touches, so the player can still choose another button.
    EXPECT_EQ(manager->GetEvManager()->GetHandler(), State("MainMenu"));
}

TEST_F(MainMenuFlowTest, TheFirstStartHubRelocksLaterLevelsInMemoryUnlessCheatsAreOn)
{
    for (bool cheats : {false, true})
    {
        SCOPED_TRACE(cheats);
        CloseAllScreens();
        // The reverse of the expected result, level 0 locked and the rest unlocked, so relocking
        // must change every entry and the cheats pass must change none.
        for (int level = 0; level < CGameProgress::LEVEL_COUNT; ++level)
            m_progress->m_levelUnlocked[level] = level == 0 ? 0 : 1;
        m_settings->m_bCheatsEnabled = cheats;
        m_settings->m_bMainMenuClipVisible = false;
        OpenHub("MainMenuFirstTime");
        EXPECT_EQ(m_progress->m_levelUnlocked[0], cheats ? 0 : 1);
        for (int level = 1; level < CGameProgress::LEVEL_COUNT; ++level)
            EXPECT_EQ(m_progress->m_levelUnlocked[level], cheats ? 1 : 0) << level;
        EXPECT_TRUE(m_settings->m_bMainMenuClipVisible);
        // The new locks stay in the progress object; opening the hub must not write them to the
        // save folder.
        EXPECT_FALSE(SaveExists("progress.dat"));
    }
}

TEST_F(MainMenuFlowTest, OnlyTheMainHubStopsThePauseSound)
{
    m_settings->m_bMainMenuClipVisible = false;
    // Pushed directly because OpenHub clears the recorded calls, and the stop is recorded during
    // the push.
    manager->PushMenu("MainMenu");
    EXPECT_EQ(CallsStarting("stop"), Names{"stop sfx_pause"});
    EXPECT_TRUE(m_settings->m_bMainMenuClipVisible);
    CloseAllScreens();
    calls().clear();
    manager->PushMenu("MainMenuFirstTime");
    EXPECT_TRUE(CallsStarting("stop").empty());
}

TEST_F(MainMenuFlowTest, LeavingAHubHidesItsButtonsAndStopsItsTouches)
{
    OpenHub("MainMenu");
    // Covers the hub without removing it from the stack. The button states are read with no frame
    // between, so hiding is part of the push and showing part of the pop.
    manager->PushMenu("OptionsMenu");
    for (int id : {239, 243, 235, 237, 228, 236, 234})
        EXPECT_EQ(Button("MainMenu", id)->GetState(), FlashEventableObject::STATE_HIDDEN) << id;
    manager->PopMenu();
    // Back on top, the hub takes touches again.
    EXPECT_EQ(manager->GetEvManager()->GetHandler(), State("MainMenu"));
    for (int id : {239, 243, 235, 237, 228, 236, 234})
        EXPECT_EQ(Button("MainMenu", id)->GetState(), FlashEventableObject::STATE_NORMAL) << id;
}

} // namespace
