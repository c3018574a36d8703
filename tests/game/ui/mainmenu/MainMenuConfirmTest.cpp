/*
 * Opens the message dialog by kind over a chosen stack of screens, answers it by touch or back
 * key, and compares the stack, the recorded calls and the game state that result. OpenOver builds
 * the stack and clears the call log, TapNow or BackKey answers, and Screens() then lists what is
 * left from the bottom up. The kind decides the text, the buttons shown and how far the answer
 * goes back. The last tests replace the usual set-up to supply their own texts or a movie with
 * clips left out.
 */
#include "tests/game/ui/mainmenu/MainMenuFixture.h"

#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/ZentraManager.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{

using mainmenu_test::calls;
using Menus::MainMenuConfirm;
using Names = std::vector<std::string>;

// Screen pixels inside the dialog's buttons of the builder movie.
const int kYes[2] = {375, 460};
const int kNo[2] = {649, 460};
// Midway between the other two, (375 + 649) / 2 = 512.
const int kOk[2] = {512, 460};

// The kinds with yesNo false in the table of the first test; 27, 28 and 30 ask a question and are
// left out. A new kind with a single button belongs in both places.
const int kOkOnlyKinds[] = {9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 29, 31};

class MainMenuConfirmTest : public mainmenu_test::MainMenuFixture
{
protected:
    /// Opens `screens` bottom first, then the dialog of `kind` over them.
    void OpenOver(const Names& screens, int kind)
    {
        // Starts from an empty stack, so loops can call this repeatedly without screens of the
        // previous case showing up in Screens().
        manager->PopAll();
        for (const std::string& screen : screens)
            manager->PushMenu(screen.c_str());
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(MainMenuConfirm::Open(kind));
        Frames(2);
        // Drops what pushing the screens and the dialog recorded, leaving only the calls of the
        // answer to compare.
        calls().clear();
    }

    MainMenuConfirm* Dialog() const { return static_cast<MainMenuConfirm*>(State("MainMenuConfirm")); }

    // Looks a button up by the event id it sends, which works for hidden buttons too. Gives null
    // when no widget of the dialog has that id.
    FlashButton* Button(int eventId) const
    {
        for (FlashEventableObject* widget : Dialog()->GetWidgets())
            if (widget->GetEventId() == eventId)
                return static_cast<FlashButton*>(widget);
        return nullptr;
    }

    /// A press and a release in separate frames; the dialog answers in the release's frame.
    void TapNow(const int* point)
    {
        Press(point[0], point[1]);
        Frame();
        Release(point[0], point[1]);
        Frame();
    }

    void BackKey()
    {
        // The event goes straight into the manager's queue without a touch, and the next frame
        // handles it.
        manager->GetEvManager()->AddEvent(442, 2);
        Frame();
    }
};

TEST_F(MainMenuConfirmTest, EachKindShowsItsMessageAndItsButtons)
{
    struct Case
    {
        int kind;
        const char* message;
        bool yesNo;
    };
    // The default texts read as "s" and the text's id, so "s1054" means that kind 30 shows text
    // 1054. Some kinds share a text: 19 and 23 show 1273, 20 and 24 show 160.
    const Case cases[] = {{9, "s455", false},
                          {10, "s250", false},
                          {11, "s1268", false},
                          {12, "s1269", false},
                          {13, "s1257", false},
                          {15, "s1270", false},
                          {16, "s789", false},
                          {17, "s1271", false},
                          {18, "s1272", false},
                          {19, "s1273", false},
                          {20, "s160", false},
                          {21, "s1275", false},
                          {22, "s1274", false},
                          {23, "s1273", false},
                          {24, "s160", false},
                          {27, "s1053", true},
                          {28, "s1186", true},
                          {29, "s1162", false},
                          {30, "s1054", true},
                          // A level the game could not load.
                          {31, "s1360", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        OpenOver({"MainMenu"}, c.kind);
        EXPECT_EQ(Dialog()->GetConfirmActionType(), c.kind);
        EXPECT_EQ(Text("txt_message"), c.message);
        EXPECT_TRUE(Visible("txt_message"));
        EXPECT_TRUE(Visible("widgetMessage"));
        EXPECT_FALSE(Visible("btn_back"));
        const int shown = FlashEventableObject::STATE_NORMAL;
        const int hidden = FlashEventableObject::STATE_HIDDEN;
        // 287 and 288 appear together for a question and 289 alone for a notice, so exactly one of
        // the two sets is shown. 290 stays hidden for each kind listed.
        EXPECT_EQ(Button(287)->GetState(), c.yesNo ? shown : hidden);
        EXPECT_EQ(Button(288)->GetState(), c.yesNo ? shown : hidden);
        EXPECT_EQ(Button(289)->GetState(), c.yesNo ? hidden : shown);
        EXPECT_EQ(Button(290)->GetState(), hidden);
        // Both labels are filled in even for kinds whose yes and no buttons are hidden.
        EXPECT_EQ(Text("txt_mm_yes"), "s138");
        EXPECT_EQ(Text("txt_mm_no"), "s139");
    }
}

TEST_F(MainMenuConfirmTest, AnswersCloseTheDialogOrGoOnToTheDifficultyOrQuit)
{
    struct Case
    {
        int kind;
        const int* button; // null: the device back key
        // Both stacks are listed bottom first. `before` leaves out the dialog itself, while
        // `after` names it if it is still open.
        Names before;
        Names after;
        Names calls;
    };
    // Yes on 27 and either answer on 28 go on to the difficulty. Yes on 30 asks to quit and leaves
    // the dialog on the stack. OK on 13, 21 and 22 also closes the screen directly below the
    // dialog: for 21 OnlineServerList goes and OnlineGameMenu is on top.
    const Case cases[] = {
        {27, kYes, {"MainMenu"}, {"MainMenu", "SelectDifficultyMenu"}, {"play sfx_menu_confirm"}},
        {27, kNo, {"MainMenu"}, {"MainMenu"}, {"play sfx_menu_back"}},
        {27, nullptr, {"MainMenu"}, {"MainMenu"}, {"play sfx_menu_back"}},
        {28,
         kYes,
         {"MainMenuFirstTime"},
         {"MainMenuFirstTime", "SelectDifficultyMenu"},
         {"play sfx_menu_confirm"}},
        {28,
         kNo,
         {"MainMenuFirstTime"},
         {"MainMenuFirstTime", "SelectDifficultyMenu"},
         {"play sfx_menu_back"}},
        {30, kYes, {"MainMenu"}, {"MainMenu", "MainMenuConfirm"}, {"quit", "play sfx_menu_confirm"}},
        {30, kNo, {"MainMenu"}, {"MainMenu"}, {"play sfx_menu_back"}},
        {30, nullptr, {"MainMenuFirstTime"}, {"MainMenuFirstTime"}, {"play sfx_menu_back"}},
        {13, kOk, {"MainMenu", "OnlineLogin"}, {"MainMenu"}, {"play sfx_menu_confirm"}},
        {21,
         kOk,
         {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineServerList"},
         {"MainMenu", "OnlineLogin", "OnlineGameMenu"},
         {"play sfx_menu_confirm"}},
        {22,
         kOk,
         {"MainMenu", "OnlineGameMenu", "OnlineConnectToServer"},
         {"MainMenu", "OnlineGameMenu"},
         {"play sfx_menu_confirm"}},
        // A failed local join's network message: back to the multiplayer menu, then the hub of the
        // saved state (no saved game here) with the online login on top.
        {MainMenuConfirm::KIND_NO_CONNECTION,
         kOk,
         {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "JoinGameMenu"},
         {"MainMenu", "MultiplayerMenu", "MainMenuFirstTime", "OnlineLogin"},
         {"play sfx_menu_confirm"}},
    };
    for (const Case& c : cases)
    {
        // The labels come from comparing addresses, so rows must point at kYes, kNo or kOk
        // themselves and not at copies.
        SCOPED_TRACE(std::to_string(c.kind) + (c.button == kYes  ? " yes"
                                               : c.button == kNo ? " no"
                                               : c.button        ? " ok"
                                                                 : " back"));
        OpenOver(c.before, c.kind);
        if (c.button)
            TapNow(c.button);
        else
            BackKey();
        EXPECT_EQ(Screens(), c.after);
        // A main hub that regains the focus stops the pause sound.
        EXPECT_EQ(CallsWithout("stop sfx_pause"), c.calls);
    }
}

TEST_F(MainMenuConfirmTest, BothAnswersOfTheGyroscopeQuestionSetTheOption)
{
    for (bool yes : {true, false})
    {
        SCOPED_TRACE(yes);
        // Starts from the opposite value, so the check passes only if the answer really writes the
        // option.
        m_settings->m_bGyroscope = !yes;
        OpenOver({"MainMenuFirstTime"}, 28);
        TapNow(yes ? kYes : kNo);
        EXPECT_EQ(m_settings->m_bGyroscope, yes);
        EXPECT_EQ(Top(), "SelectDifficultyMenu");
    }
}

TEST_F(MainMenuConfirmTest, OkOnlyKindsIgnoreTheBackKeyAndCloseOnOk)
{
    for (int kind : kOkOnlyKinds)
    {
        SCOPED_TRACE(kind);
        // Some kinds close the screen below as well, so two screens are put under the dialog.
        OpenOver({"MainMenu", "OnlineLogin"}, kind);
        BackKey();
        EXPECT_EQ(Screens(), (Names{"MainMenu", "OnlineLogin", "MainMenuConfirm"}));
        // Touching where yes and no would be does nothing either.
        TapNow(kYes);
        TapNow(kNo);
        EXPECT_EQ(Top(), "MainMenuConfirm");
        TapNow(kOk);
        // Checks only that the dialog is gone, because the screens left underneath differ by kind.
        EXPECT_NE(Top(), "MainMenuConfirm");
    }
}

TEST_F(MainMenuConfirmTest, LoginFailuresLeaveTheOnlineSessionAndCloseTwoScreens)
{
    for (int kind : {15, 16, 17, 18})
    {
        for (bool available : {true, false})
        {
            SCOPED_TRACE(std::to_string(kind) + (available ? " available" : " unavailable"));
            // A new manager for each pass, destroyed at the end of the loop body; this is why the
            // last part of the test runs without one.
            ZentraManager online;
            online.m_available = available;
            online.m_live = new CQVLive();
            online.m_live->m_state = CQVLive::LIVE_LOGIN;
            online.m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
            online.m_online = new COnline("uid", 0);
            OpenOver({"MainMenu", "OnlineLogin", "OnlineLoggingInScrn"}, kind);
            TapNow(kOk);
            EXPECT_EQ(Screens(), (Names{"MainMenu", "OnlineLogin"}));
            // The full list can be compared here: OnlineLogin gets the focus back, not a main hub,
            // so no pause sound is stopped. Leaving online mode comes before the sound.
            EXPECT_EQ(calls(), (Names{"online mode 0", "play sfx_menu_confirm"}));
            // The lobby and the online object are gone after OK, while the live object is kept and
            // at most has its state reset.
            EXPECT_EQ(online.m_lobby, nullptr);
            EXPECT_EQ(online.m_online, nullptr);
            ASSERT_NE(online.m_live, nullptr);
            // The state goes back to LIVE_NONE only when the manager is available; otherwise the
            // login state set above stays.
            EXPECT_EQ(online.m_live->m_state, available ? CQVLive::LIVE_NONE : CQVLive::LIVE_LOGIN);
        }
    }
    // Without an online manager only the launch state is reset.
    OpenOver({"MainMenu", "OnlineLogin"}, 15);
    TapNow(kOk);
    // OnlineLogin is directly below the dialog this time, so it is the second screen to close.
    EXPECT_EQ(Screens(), Names{"MainMenu"});
}

TEST_F(MainMenuConfirmTest, ALostLobbyReturnsToTheOnlineLoginOverTheHubOfTheSavedState)
{
    for (int kind : {19, 20})
    {
        // A saved level of 4 stands for a game to continue and -1 for none.
        for (int savedLevel : {4, -1})
        {
            SCOPED_TRACE(std::to_string(kind) + " level " + std::to_string(savedLevel));
            m_progress->m_iCurrentLevel = savedLevel;
            // The stack starts on MainMenuFirstTime, so with level 4 the hub itself has to be
            // replaced; popping down to the login would not be enough.
            OpenOver({"MainMenuFirstTime", "OnlineLogin", "OnlineGameMenu", "OnlineServerList"}, kind);
            TapNow(kOk);
            const char* hub = savedLevel >= 0 ? "MainMenu" : "MainMenuFirstTime";
            EXPECT_EQ(Screens(), (Names{hub, "OnlineLogin"}));
        }
    }
}

TEST_F(MainMenuConfirmTest, TheMessageIsCentredInItsBoxDroppingAnOddHalfPixel)
{
    OpenOver({"MainMenu"}, 27);
    // "messagebox_bg" spans y 170 to 371 (201 pixels); the field keeps its x.
    const int height = manager->GetTextHeight("txt_message");
    int x = 0;
    int y = 0;
    ASSERT_TRUE(manager->GetPosition("txt_message", x, y));
    EXPECT_EQ(x, 300);
    // For a text 40 pixels high, 161 are free and 161 / 2 gives 80, so y is 250.
    EXPECT_EQ(y, 170 + (201 - height) / 2);
    // Whatever the text's height, the free height is split with at most one pixel dropped below.
    const int free = 201 - height;
    // With the same 40 pixels: 2 × 80 + 1 = 161. The sum also holds for a text taller than the
    // box, as division and remainder both round towards zero.
    EXPECT_EQ(2 * (y - 170) + (free % 2), free);
}

TEST_F(MainMenuConfirmTest, TheDialogAnswersInTheFrameOfTheReleaseWithoutWaitingForAnimations)
{
    OpenOver({"MainMenu"}, 27);
    Press(kNo[0], kNo[1]);
    Frame();
    Release(kNo[0], kNo[1]);
    Frame();
    // No frame is run after the one of the release, so a dialog that waited for a button animation
    // would still be listed here.
    EXPECT_EQ(Screens(), Names{"MainMenu"});
}

TEST_F(MainMenuConfirmTest, OpeningFailsQuietlyWhenTheDialogCannotBeOnTop)
{
    // In this state the manager does not bring the dialog to the top; Open must report that and
    // leave nothing on the stack.
    manager->SetInternalState(2);
    EXPECT_FALSE(MainMenuConfirm::Open(27));
    EXPECT_TRUE(Screens().empty());
}

class MainMenuConfirmTextTest : public MainMenuConfirmTest
{
protected:
    // Left empty on purpose: each test calls SetUpWith with its own texts and movie, and must do
    // so before it opens a dialog.
    void SetUp() override {}
};

TEST_F(MainMenuConfirmTextTest, LongTextsAreCutAtACharacterBoundaryAndTheGyroscopeQuestionIsInFrenchCapitals)
{
    std::string eAcute = "\xC3\xA9";
    // Two single-byte letters and 800 characters of two bytes make 1602 bytes. The even start puts
    // each "é" at an even offset, so a cut at the odd 1023 would split one.
    std::string longText = "ab";
    for (int i = 0; i < 800; ++i)
        longText += eAcute;
    mainmenu_test::PackTexts texts = {
        {1054, longText}, {1186, "activer le gyroscope " + eAcute + " ?"}, {1053, eAcute + "craser ?"}};
    SetUpWith(texts, testsupport::MainMenuMovieOptions());

    // 1023 bytes would end inside the 511th "é": the cut keeps "ab" and 510 of them.
    OpenOver({"MainMenu"}, 30);
    std::string expected = "ab";
    for (int i = 0; i < 510; ++i)
        expected += eAcute;
    EXPECT_EQ(Text("txt_message"), expected);

    struct Case
    {
        int language;
        int kind;
        std::string message;
    };
    // Only the gyroscope question in French is put in capitals, and its accent is dropped with
    // them. The other two rows change the language or the kind alone and keep the text as it is.
    const Case cases[] = {{ELANG_FR, 28, "ACTIVER LE GYROSCOPE E ?"},
                          {ELANG_EN, 28, "activer le gyroscope " + eAcute + " ?"},
                          {ELANG_FR, 27, eAcute + "craser ?"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.language) + " kind " + std::to_string(c.kind));
        // Set before the dialog opens, as the message is expected in its final form right after
        // opening.
        language() = c.language;
        OpenOver({"MainMenu"}, c.kind);
        EXPECT_EQ(Text("txt_message"), c.message);
    }
}

TEST_F(MainMenuConfirmTextTest, ADialogWhoseClipsAreMissingStillAnswersTheBackKey)
{
    testsupport::MainMenuMovieOptions options;
    options.omit = {"messagebox_bg", "txt_message", "btn_mm_yes", "btn_mm_no", "btn_mm_ok", "widgetMessage"};
    SetUpWith(mainmenu_test::PackTexts(), options);
    // Kind 30 is a question, which the back key may answer; a kind with only OK would ignore the
    // key and stay open.
    OpenOver({"MainMenu"}, 30);
    EXPECT_EQ(Screens(), (Names{"MainMenu", "MainMenuConfirm"}));
    BackKey();
    EXPECT_EQ(Screens(), Names{"MainMenu"});
}

} // namespace
