#include "game/mp/Comms.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/ingame/MpInGameMenu.h"
#include "game/ui/ingame/SummaryKind.h"
#include "game/ui/widgets/FlashDeathMatchTable.h"
#include "tests/game/ui/ingame/MpMenuFixture.h"

#include <cstring>
#include <iterator>

namespace mpmenu_test
{
namespace
{

class MpInGameMenuTest : public MpMenuFixture
{
protected:
    Menus::MpInGameMenu* Menu() const
    {
        return static_cast<Menus::MpInGameMenu*>(manager->GetMenuFX()->GetState("MpInGameMenu"));
    }
    /// The state of the menu's widget at `position` of its list.
    int WidgetState(int position) const
    {
        return (*std::next(Menu()->GetWidgets().begin(), position))->GetState();
    }
    /// Taps the centre of the touch rectangle of the menu's widget at `position`.
    void TapWidget(int position)
    {
        const vitrel::core::rect<int>* r = (*std::next(Menu()->GetWidgets().begin(), position))->GetBounds();
        ASSERT_NE(r, nullptr);
        Tap(r->getCenter().X, r->getCenter().Y);
    }
    void Open()
    {
        manager->PushMenu("MpInGameMenu");
        Frames(10);
    }
    /// The end-of-match state takes over with `countdownMs` left and the input lock run out.
    void EndMatch(int countdownMs, int lockMs = 0)
    {
        endOfMatch().onTop = true;
        endOfMatch().countdownMs = countdownMs;
        endOfMatch().inputLockMs = lockMs;
        Frame();
    }
};

// The invite-friends button is usable only online; local matches neither show the add-friend text
// nor let the scoreboard take touches.
TEST_F(MpInGameMenuTest, InviteButtonScoreboardAndFriendTextFollowTheTransport)
{
    struct Case
    {
        int transport;
        int inviteState;
        bool friendText;
        bool tableTouchable;
    };
    for (const Case& c : {Case{1, 0, true, true}, Case{2, 1, false, false}, Case{3, 1, false, false}})
    {
        SCOPED_TRACE(c.transport);
        StartMatch(c.transport);
        Open();
        EXPECT_EQ(WidgetState(1), c.inviteState);
        EXPECT_EQ(Visible("txt_addfriend_textbox"), c.friendText);
        if (c.friendText)
        {
            EXPECT_EQ(Text("txt_addfriend_textbox"), "s1336");
        }
        EXPECT_EQ(manager->GetEvManager()->GetObject(216) != nullptr, c.tableTouchable);
        EXPECT_TRUE(Visible("mc_tdm"));
        EXPECT_FALSE(Visible("btn_restart"));
        EXPECT_FALSE(Visible("btn_igmback"));
        EXPECT_EQ(Menu()->GetScoreTable()->GetMode(), 1);
        manager->PopMenu();
        Frames(2);
        EXPECT_EQ(manager->GetEvManager()->GetObject(217), nullptr);
    }
}

// Resuming (the button or the device menu key) raises the resume flag, resumes the match music,
// saves the settings and pops the in-game menu game state, in that order.
// The menu shows its panel by the clip alone, and the panel stays shown while the menu is up.
TEST_F(MpInGameMenuTest, ThePanelStaysShownWhileTheMenuIsUp)
{
    StartMatch(1);
    Open();
    EXPECT_TRUE(Visible("widgetIGM"));
    manager->PopMenu();
    Frames(2);
}

TEST_F(MpInGameMenuTest, ResumeByButtonOrMenuKeyRaisesTheFlagSavesAndPopsTheGameState)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key ? "menu key" : "button");
        StartMatch(2);
        m_mp.m_musicState = MpManager::MUSIC_PLAYING;
        Open();
        calls().clear();
        if (key)
            Key(443);
        else
            TapWidget(0);
        EXPECT_EQ(CallsWithout("play "),
                  (std::vector<std::string>{"resume flag", "save settings", "pop state"}));
        EXPECT_EQ(m_mp.m_musicState, MpManager::MUSIC_RESUMED);
        manager->PopMenu();
        Frames(2);
    }
}

// While the match runs, leaving asks first (kind 3) and keeps the connection.
TEST_F(MpInGameMenuTest, LeavingARunningMatchAsksForConfirmation)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key ? "back key" : "button");
        StartMatch(1);
        Open();
        calls().clear();
        if (key)
            Key(442);
        else
            TapWidget(5);
        ASSERT_EQ(Screens().back(), "ConfrimForActionMenuState");
        EXPECT_EQ(manager->ConfrimForActionMenu()->GetConfirmActionType(), 3);
        EXPECT_TRUE(m_mp.IsMultiplayerGame());
        EXPECT_EQ(calls(), (std::vector<std::string>{"play sfx_menu_confirm"}));
        manager->PopMenu();
        manager->PopMenu();
        Frames(2);
    }
}

TEST_F(MpInGameMenuTest, ButtonsOpenTheirScreens)
{
    StartMatch(1);
    Open();
    TapWidget(3);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "MpInGameMenu", "IgmOptions"}));
    EXPECT_EQ(calls().back(), "play sfx_menu_confirm");
}

// End of an offline match: touches during the input lock do nothing; afterwards only the main
// menu (button or back key) works, and it leads to the summary with the connection ended.
TEST_F(MpInGameMenuTest, OfflineMatchEndLocksInputThenOnlyLeavesForTheSummary)
{
    StartMatch(2, 0, 3);
    Open();
    EndMatch(2000, 350);
    EXPECT_TRUE(Menu()->IsMatchOver());
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(WidgetState(position), 1) << position;
    EXPECT_EQ(WidgetState(5), 0);

    Key(442);
    EXPECT_EQ(Screens().back(), "MpInGameMenu");
    endOfMatch().inputLockMs = 0;
    calls().clear();
    Key(443);
    Key(217);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(Screens().back(), "MpInGameMenu");

    Menus::MakeSingleplayerSummary();
    TapWidget(5);
    EXPECT_EQ(Screens().back(), "IgmSummaryScreen");
    EXPECT_FALSE(m_mp.IsMultiplayerGame());
    EXPECT_FALSE(Menus::SummaryKind::s_bIsSingleplayerGame);
    EXPECT_EQ(Menus::SummaryKind::s_nMultiplayerLevel, 3);
    EXPECT_FALSE(Menus::SummaryKind::s_bIsOnlineGame);
}

// Level 4 (400 points) to level 6 (800): the summary, then the dialog of the levels gained.
TEST_F(MpInGameMenuTest, LeavingAfterALevelUpAddsTheLevelsGainedDialog)
{
    struct Case
    {
        int total;
        int gained;
        bool dialog;
    };
    for (const Case& c : {Case{800, 300, true}, Case{599, 150, false}})
    {
        SCOPED_TRACE(c.total);
        StartMatch(2, c.total);
        m_shop.experienceGained = c.gained;
        Open();
        EndMatch(1000);
        Key(442);
        std::vector<std::string> expected{"Hud", "MpInGameMenu", "IgmSummaryScreen"};
        if (c.dialog)
            expected.push_back("ConfrimForActionMenuState");
        EXPECT_EQ(Screens(), expected);
        if (c.dialog)
        {
            EXPECT_EQ(manager->ConfrimForActionMenu()->GetConfirmActionType(), 18);
        }
        endOfMatch().onTop = false;
        manager->PopAll();
        manager->PushMenu("Hud");
        Frames(2);
    }
}

// Online, the end shows the synchronisation text and moves on to the summary by itself when the
// countdown runs out.
TEST_F(MpInGameMenuTest, OnlineMatchEndWaitsThenOpensTheSummaryWithoutATouch)
{
    StartMatch(1, 0, 1);
    Open();
    EndMatch(5000);
    for (int position = 0; position < 6; ++position)
        EXPECT_EQ(WidgetState(position), 1) << position;
    EXPECT_FALSE(Visible("txt_addfriend_textbox"));
    EXPECT_TRUE(Visible("txt_syncing_please_wait"));
    EXPECT_EQ(Text("txt_syncing_please_wait"), "s1350");
    Frames(3);
    EXPECT_EQ(Screens().back(), "MpInGameMenu");
    EXPECT_TRUE(m_mp.IsMultiplayerGame());

    Menus::MakeSingleplayerSummary();
    Menus::SummaryKind::s_bIsOnlineGame = false;
    endOfMatch().countdownMs = 0;
    Frame();
    EXPECT_EQ(Screens().back(), "IgmSummaryScreen");
    EXPECT_FALSE(m_mp.IsMultiplayerGame());
    EXPECT_FALSE(Menus::SummaryKind::s_bIsSingleplayerGame);
    EXPECT_EQ(Menus::SummaryKind::s_nMultiplayerLevel, 1);
    EXPECT_TRUE(Menus::SummaryKind::s_bIsOnlineGame);
}

// A kill while the menu is on top refills the scoreboard; with another menu on top nothing is.
TEST_F(MpInGameMenuTest, ScoreBoardRefillsOnlyWhileTheMenuIsOnTop)
{
    StartMatch(2);
    std::strncpy(m_mp.m_playerDetails[0].nickname, "Ann", 20);
    m_mp.m_playerDetails[0].state = 1;
    m_mp.m_playerDetails[0].device = 0;
    m_mp.m_playerDetails[0].playerId = 0;
    Open();
    EXPECT_EQ(Text("txt_tdm_r1f4"), "0");
    m_local.m_kills = 7;
    EXPECT_TRUE(manager->UpdateScoreBoard());
    EXPECT_EQ(Text("txt_tdm_r1f4"), "7");
    manager->PushMenu("IgmOptions");
    m_local.m_kills = 8;
    EXPECT_FALSE(manager->UpdateScoreBoard());
    EXPECT_EQ(Text("txt_tdm_r1f4"), "7");
}

} // namespace
} // namespace mpmenu_test
