/*
 * Drives the local-game hub with taps and key events, then checks which screen ends on top, which
 * sound plays and what the match manager holds. A nickname of fewer than two characters sends the
 * player on to the nickname screen as soon as the hub is pushed. The join button is routed by the
 * transport kind, so the test sets that kind before it taps.
 */
#include "tests/game/ui/mp/MpScreensFixture.h"

namespace mpscreens_test
{
namespace
{

using LocalGameMenuTest = MpScreensFixture;

TEST_F(LocalGameMenuTest, ANicknameShorterThanTwoCharactersOpensTheNicknameScreenAtOnce)
{
    struct Case
    {
        const char* nickname;
        const char* top;
    };
    for (const Case& c : {Case{"", "MpChangeNick"}, Case{"A", "MpChangeNick"}, Case{"Ab", "LocalGameMenu"}})
    {
        SCOPED_TRACE(c.nickname);
        CloseAllScreens();
        m_profile.SetNickname(c.nickname);
        manager->PushMenu("MainMenu");
        manager->PushMenu("LocalGameMenu");
        // No frame runs between the push and this check, so the redirect has to happen inside
        // PushMenu itself.
        EXPECT_EQ(Top(), c.top);
    }
}

TEST_F(LocalGameMenuTest, ButtonsOpenCreateJoinByTransportAndTheNicknameScreen)
{
    struct Case
    {
        const char* name;
        const int* button;
        int transport;
        const char* top;
    };
    const Case cases[] = {{"create", kLocalRow1, 2, "CreateGameMenu"},
                          {"join Wi-Fi", kLocalRow2, 2, "JoinGameMenu"},
                          {"join Bluetooth", kLocalRow2, 3, "JoinGameMenuBT"},
                          {"join, no transport", kLocalRow2, 0, "LocalGameMenu"},
                          {"change name", kLocalRow3, 2, "MpChangeNick"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open("LocalGameMenu");
        m_mp.m_transportKind = c.transport;
        // Map 3 and type 2 differ from the fresh values -1 and 0, so a reset shows. They are set
        // after Open, so opening the screen cannot change them.
        m_mp.m_map = 3;
        m_mp.m_gameType = 2;
        TapAt(c.button);
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(CallsStarting("play sfx_menu_"), Names{"play sfx_menu_confirm"});
        // Only create starts from fresh game details.
        const bool reset = c.button == kLocalRow1;
        EXPECT_EQ(m_mp.m_map, reset ? -1 : 3);
        EXPECT_EQ(m_mp.m_gameType, reset ? 0 : 2);
        EXPECT_EQ(m_mp.m_transportKind, c.transport);
    }
}

TEST_F(LocalGameMenuTest, BackAndTheBackKeyReturnToTheMultiplayerMenu)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key);
        CloseAllScreens();
        manager->PushMenu("MainMenu");
        manager->PushMenu("MultiplayerMenu");
        Frames(10);
        manager->PushMenu("LocalGameMenu");
        Frames(10);
        EXPECT_TRUE(Visible("btn_lok_creategame"));
        EXPECT_EQ(Text("txt_local_title"), "s162");
        calls().clear();
        if (key)
            Key(442, 4);
        else
            TapAt(kBack, 4);
        // front() on an empty vector is undefined, so the test stops here when nothing was
        // recorded.
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls().front(), "play sfx_menu_back");
        EXPECT_FALSE(Visible("btn_lok_creategame"));
        EXPECT_EQ(Top(), "MultiplayerMenu");
    }
}

} // namespace
} // namespace mpscreens_test
