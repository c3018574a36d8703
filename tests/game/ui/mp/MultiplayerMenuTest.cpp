#include "flashrt/character.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/MenuWidget.h"
#include "tests/game/ui/mp/MpScreensFixture.h"

namespace mpscreens_test
{
namespace
{

using MultiplayerMenuTest = MpScreensFixture;

TEST_F(MultiplayerMenuTest, EachWayToPlayOpensItsScreenOrAsksForTheNetwork)
{
    struct Case
    {
        const char* name;
        const int* button;
        bool wlan;
        const char* top;
        int transport;
        int confirmKind;
    };
    // The login sets the transport itself; Bluetooth needs no network.
    const Case cases[] = {
        {"online", kRow1, true, "OnlineLogin", 9, -1},
        {"online, no network", kRow1, false, "MainMenuConfirm", 9, 29},
        {"local Wi-Fi", kRow2, true, "LocalGameMenu", 2, -1},
        {"local Wi-Fi, no network", kRow2, false, "MainMenuConfirm", 9, 29},
        {"Bluetooth, no network", kRow3, false, "LocalGameMenu", 3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wlanEnabled() = c.wlan;
        Open("MultiplayerMenu");
        m_settings->m_bMainMenuClipVisible = true;
        m_mp.m_transportKind = 9;
        TapAt(c.button);
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(m_mp.m_transportKind, c.transport);
        if (c.confirmKind >= 0)
        {
            ASSERT_NE(manager->ConfirmForActionMainMenu(), nullptr);
            EXPECT_EQ(manager->ConfirmForActionMainMenu()->GetConfirmActionType(), c.confirmKind);
            EXPECT_TRUE(CallsStarting("play sfx_menu_confirm").empty());
            EXPECT_TRUE(m_settings->m_bMainMenuClipVisible);
        }
        else
        {
            EXPECT_EQ(CallsStarting("play sfx_menu_"), Names{"play sfx_menu_confirm"});
            EXPECT_EQ(Screens()[Screens().size() - 2], "MultiplayerMenu");
            EXPECT_FALSE(m_settings->m_bMainMenuClipVisible);
        }
    }
}

TEST_F(MultiplayerMenuTest, TextsAppearOnlyOnceTheWidgetHasAnimatedIn)
{
    const char* const buttons[] = {"btn_lok_online", "btn_lok_localwifi", "btn_lok_localbt", "btn_back",
                                   "btn_lok_multiplayer_title"};
    CloseAllScreens();
    manager->PushMenu("MainMenu");
    m_settings->m_bMainMenuClipVisible = false;
    manager->PushMenu("MultiplayerMenu");
    EXPECT_TRUE(Visible("widgetMulti"));
    EXPECT_TRUE(m_settings->m_bMainMenuClipVisible);
    EXPECT_FALSE(Visible("mc_logo"));
    for (const char* clip : buttons)
        EXPECT_FALSE(Visible(clip)) << clip;
    Frames(10);
    for (const char* clip : buttons)
        EXPECT_TRUE(Visible(clip)) << clip;
    EXPECT_EQ(Text("txt_multiplayer_main_title"), "s797");

    // Back from the local hub: hidden again, then shown once the widgets are still.
    TapAt(kRow3);
    ASSERT_EQ(Top(), "LocalGameMenu");
    Key(442, 0);
    Frames(3);
    ASSERT_EQ(Top(), "MultiplayerMenu");
    Frames(10);
    for (const char* clip : buttons)
        EXPECT_TRUE(Visible(clip)) << clip;
}

TEST_F(MultiplayerMenuTest, BackAndTheBackKeyCloseTheMenu)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key);
        Open("MultiplayerMenu");
        m_mp.m_transportKind = 2;
        if (key)
            Key(442, 4);
        else
            TapAt(kBack, 5); // the release reaches the menu one frame after the press
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls().front(), "play sfx_menu_back");
        EXPECT_EQ(m_mp.m_transportKind, 0);
        EXPECT_FALSE(Visible("btn_lok_online"));
        EXPECT_EQ(Screens(), Names{"MainMenu"});
        EXPECT_EQ(manager->GetEvManager()->GetHandler(), State("MainMenu"));
    }
}

TEST_F(MultiplayerMenuTest, BackPopsOnlyOnceTheScreensWidgetHasFadedOut)
{
    // Frames of the builder's widget clip: idle 0, "fade_in" 1-3, "fade_out" 4-6, stopped at 6.
    const int kFadeOutFirst = 4;
    const int kFadeOutLast = 6;
    Open("MultiplayerMenu");
    MenuWidget* widget = manager->GetWidget(4);
    ASSERT_NE(widget, nullptr);
    flashrt::character* clip = widget->GetCharacter();
    ASSERT_NE(clip, nullptr);
    auto* menu = static_cast<Menus::MultiplayerMenu*>(State("MultiplayerMenu"));

    Press(kBack[0], kBack[1]);
    Release(kBack[0], kBack[1]);
    // The widget's frame at the end of every frame the closing screen was still on top.
    std::vector<int> closingFrames;
    for (int i = 0; i < 20 && Top() == "MultiplayerMenu"; ++i)
    {
        Frame();
        if (Top() == "MultiplayerMenu" && menu->IsClosing())
            closingFrames.push_back(clip->get_current_frame());
    }
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    // The fade-out's first frames play with the screen on top; the frame that stops the clip on
    // the label's last frame is the one that pops it.
    EXPECT_EQ(closingFrames, (std::vector<int>{kFadeOutFirst, kFadeOutLast - 1}));
    // The widget leaves hidden: the main hub does not fade it out again.
    for (int i = 0; i < 5; ++i)
    {
        Frame();
        EXPECT_FALSE(widget->IsVisible()) << i;
        EXPECT_FALSE(Visible("widgetMulti")) << i;
        EXPECT_EQ(clip->get_current_frame(), kFadeOutLast) << i;
    }
    EXPECT_EQ(CallsStarting("play sfx_menu_back").size(), 1u);
}

/// The same screens on a movie without the multiplayer widget's clip.
class MultiplayerMenuNoWidgetTest : public MpScreensFixture
{
protected:
    MultiplayerMenuNoWidgetTest() { m_movieOptions.omit = {"widgetMulti"}; }
};

TEST_F(MultiplayerMenuNoWidgetTest, BackStillClosesTheMenuWhenNothingCanFadeOut)
{
    Open("MultiplayerMenu");
    ASSERT_EQ(manager->FindElement("widgetMulti"), nullptr);
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key);
        Open("MultiplayerMenu");
        if (key)
            Key(442, 4);
        else
            TapAt(kBack, 4);
        EXPECT_EQ(Screens(), Names{"MainMenu"});
        EXPECT_EQ(CallsStarting("play sfx_menu_back").size(), 1u);
    }
}

TEST_F(MultiplayerMenuTest, ABackTappedTwiceClosesTheMenuOnce)
{
    Open("MultiplayerMenu");
    Press(kBack[0], kBack[1]);
    Release(kBack[0], kBack[1]);
    Frame();
    Press(kBack[0], kBack[1]);
    Release(kBack[0], kBack[1]);
    Frames(10);
    EXPECT_EQ(Screens(), Names{"MainMenu"});
    EXPECT_EQ(CallsStarting("play sfx_menu_back").size(), 1u);
}

} // namespace
} // namespace mpscreens_test
