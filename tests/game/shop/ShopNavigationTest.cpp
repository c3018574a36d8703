// The shop hub, the ammunition page and the navigation every shop screen shares, driven by taps
// on the builder's in-game movie.

#include "tests/game/shop/ShopScreenFixture.h"

#include "game/shop/IgmShopScreen.h"

namespace shoptest
{
namespace
{

class ShopNavigationTest : public ShopScreenFixture
{
};

// Reads the hub in two stages: a check straight after the tap, for the clip that is hidden again
// later, then the rest after ten more frames. It covers texts, visible clips and which buttons are
// registered at all.
TEST_F(ShopNavigationTest, PauseScreenShopButtonOpensTheSinglePlayerHub)
{
    // Five digits, so the credits text must show the thousands separator.
    Economy().m_iMoney = 12345;
    Tap(kColumnX, kShopY, 1);
    ASSERT_EQ(Top(), "IgmShopMenu");
    // Shown as the hub takes the focus; the pause screen's menu widget then finishes its closing
    // animation, which hides the clip again.
    EXPECT_TRUE(Visible("widgetIGM"));
    Frames(10);
    EXPECT_EQ(Text("txt_credits"), "12,345");
    // The name clip is shown but its text stays empty in single player; the multiplayer test
    // expects a name there.
    EXPECT_EQ(Text("txt_playername"), "");
    // Unlocks are sold in multiplayer only.
    EXPECT_EQ(StateOf(75), FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Visible("unlocks_icon"));
    // Restart on the side bar, no loadout or invite buttons.
    EXPECT_NE(Registered(21), nullptr);
    // These buttons must be absent, not merely hidden or disabled, hence the lookup for null.
    EXPECT_EQ(Registered(213), nullptr);
    EXPECT_EQ(Registered(214), nullptr);
    // The player is in the shop already.
    EXPECT_EQ(StateOf(70), FlashEventableObject::STATE_DISABLED);
    for (const char* clip : {"shop_title", "txt_playername", "coins_icon", "protection_icon",
                             "ammunition_icon", "specials_icon", "mc_credits"})
        EXPECT_TRUE(Visible(clip)) << clip;
    EXPECT_FALSE(Visible("btn_maimmenu_igm"));
    EXPECT_EQ(Text("txt_protection"), "s907");
}

// The grouping depends on both language and size. English and German use different separators,
// French leaves 9999 whole but splits 12345 with a space, and Korean shows no separator. The last
// case is the largest int.
TEST_F(ShopNavigationTest, MoneyIsGroupedByTheLanguage)
{
    const struct
    {
        int language;
        int money;
        const char* shown;
    } cases[] = {{ELANG_EN, 1234567, "1,234,567"},
                 {ELANG_EN, 999, "999"},
                 {ELANG_DE, 1234, "1.234"},
                 {ELANG_FR, 9999, "9999"},
                 {ELANG_FR, 12345, "12 345"},
                 {ELANG_KR, 1234567, "1234567"},
                 {ELANG_EN, 2147483647, "2,147,483,647"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        // Language and money are both set before the hub opens, so the hub builds its text from
        // this case's values.
        language() = c.language;
        Economy().m_iMoney = c.money;
        OpenHub();
        EXPECT_EQ(Text("txt_credits"), c.shown);
        // Closes the hub so that the next case opens a new one instead of reading the previous
        // text.
        manager->PopMenu(false);
        Frames(2);
    }
}

// Runs all six routes twice, once leaving by the back button on the screen and once by the
// device's back key. Both ways must end on the screen the route started from and play the same
// sound.
TEST_F(ShopNavigationTest, CategoriesOpenTheirScreensAndBackWalksUpOneScreenAtATime)
{
    const struct
    {
        const char* from;
        int x;
        int y;
        const char* opened;
    } cases[] = {{"IgmShopMenu", kFirstX, kCategoryY, "IgmShopProtection"},
                 {"IgmShopMenu", kSecondX, kCategoryY, "IgmShopAmmoMenu"},
                 {"IgmShopMenu", kThirdX, kCategoryY, "IgmShopSpecial"},
                 {"IgmShopAmmoMenu", kFirstX, kCategoryY, "IgmShopAmunitionMenu"},
                 {"IgmShopAmmoMenu", kSecondX, kCategoryY, "IgmShopExplosiveAmunitionMenu"},
                 {"IgmShopAmmoMenu", kThirdPageX, kCategoryY, "IgmShopExtendedMagsMenu"}};
    for (const auto& c : cases)
    {
        for (const bool key : {false, true})
        {
            SCOPED_TRACE(std::string(c.opened) + (key ? " device back" : " back button"));
            OpenHub();
            // OpenHub has already put the hub on top, so a second screen is opened only for routes
            // that start deeper.
            if (std::string(c.from) != "IgmShopMenu")
                Open(c.from);
            // Drops the calls recorded while getting here, so the comparison after the tap sees
            // only its own sound.
            calls().clear();
            Tap(c.x, c.y);
            EXPECT_EQ(Top(), c.opened);
            EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_menu_confirm"});

            calls().clear();
            if (key)
            {
                // The back key arrives as a queued event instead of a tap, and the frames that
                // follow give the manager time to handle it.
                manager->GetEvManager()->AddEvent(442, 2);
                Frames(2);
            }
            else
            {
                Tap(kBackX, kBackY);
            }
            EXPECT_EQ(Top(), c.from);
            EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
            // Close the rest one screen at a time, down to the pause screen.
            while (Top() != PauseScreen())
            {
                manager->PopMenu(false);
                Frames(2);
            }
        }
    }
}

TEST_F(ShopNavigationTest, BackFromTheHubReturnsToThePauseScreen)
{
    for (const bool key : {false, true})
    {
        SCOPED_TRACE(key ? "device back" : "back button");
        OpenHub();
        calls().clear();
        if (key)
        {
            manager->GetEvManager()->AddEvent(442, 2);
            Frames(2);
        }
        else
        {
            Tap(kBackX, kBackY);
        }
        // The whole stack is compared, bottom first, to show that the hub was removed and no extra
        // pause screen was pushed.
        EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "InGameMenuState"}));
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
    }
}

// From one or two levels below the hub, the side bar's shop button must close the screens above it
// and reuse the hub already on the stack.
TEST_F(ShopNavigationTest, ShopButtonFromAnyDeeperScreenUnwindsToTheHub)
{
    const std::vector<std::vector<const char*>> paths = {
        {"IgmShopAmmoMenu"},
        {"IgmShopAmmoMenu", "IgmShopExtendedMagsMenu"},
        {"IgmShopProtection"},
        {"IgmShopSpecial"},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.back());
        OpenHub();
        for (const char* screen : path)
            Open(screen);
        Tap(kColumnX, kShopY);
        // One entry proves that the hub was reached by closing screens; pushing a second hub would
        // also put the right name on top but leave a longer list.
        EXPECT_EQ(ShopStack(), std::vector<std::string>{"IgmShopMenu"});
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_menu_confirm"});
        manager->PopMenu(false);
        Frames(2);
    }
}

// Starts three shop screens deep, so the button has to clear all of them before pushing its own
// screen.
TEST_F(ShopNavigationTest, OptionsAndRestartUnwindTheShopToThePauseScreenFirst)
{
    const struct
    {
        int y;
        const char* pushed;
    } cases[] = {{kOptionsY, "IgmOptions"}, {kRestartY, "IgmRestartMenu"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pushed);
        OpenHub();
        Open("IgmShopAmmoMenu");
        Open("IgmShopAmunitionMenu");
        Tap(kColumnX, c.y);
        // The pushed screen lies directly on the pause screen, which is why closing it below can't
        // return to the shop.
        EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "InGameMenuState", c.pushed}));
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_menu_confirm"});
        // Leaving the pushed screen lands on the pause screen, not in the shop.
        manager->PopMenu(false);
        Frames(2);
        EXPECT_EQ(Top(), "InGameMenuState");
    }
}

// What the resume button does depends on the kind of game state that is running, so the same tap
// is repeated under three kinds with the same three shop screens open.
TEST_F(ShopNavigationTest, ResumeThreeScreensDeepSavesTheSettingsAndLeavesTheMenus)
{
    const struct
    {
        int stateKind;
        std::vector<std::string> screens;
        std::vector<std::string> shell;
        bool saved;
    } cases[] = {
        // In-game menu state: back to the pause screen, settings saved, that game state popped.
        {2, {"Hud", "InGameMenuState"}, {"pop state"}, true},
        // Gameplay state: only the menus go, down to "Hud".
        {1, {"Hud"}, {}, true},
        // Any other state: the settings are saved by the button, nothing else happens.
        {14, {"Hud", "InGameMenuState", "IgmShopMenu", "IgmShopAmmoMenu", "IgmShopAmunitionMenu"}, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stateKind);
        // Removes the file left by the previous case; otherwise its existence would not prove that
        // this tap saved the settings.
        std::remove(SavePath("settings.dat").c_str());
        // The kind is set before the screens open and stays the same for the whole case.
        stateKind() = c.stateKind;
        OpenHub();
        Open("IgmShopAmmoMenu");
        Open("IgmShopAmunitionMenu");
        Tap(kColumnX, kResumeY);
        EXPECT_EQ(Screens(), c.screens);
        // Sounds are split from the other recorded calls, so the state change can be compared
        // exactly and the silence checked separately on the next line.
        EXPECT_EQ(CallsWithout("play "), c.shell);
        EXPECT_EQ(CallsStarting("play "), std::vector<std::string>{});
        EXPECT_EQ(SaveExists("settings.dat"), c.saved);
        // Brings the stack back to the pause screen for the next case. Kind 14 leaves three shop
        // screens to close; kind 1 leaves only "Hud", where the depth check stops the loop from
        // closing the last screen.
        while (Top() != PauseScreen() && manager->GetDepth() > 1)
        {
            manager->PopMenu(false);
            Frames(2);
        }
        if (Top() != PauseScreen())
        {
            // Reached after kind 1, which closed the pause screen too; OpenHub needs it back for
            // the next case.
            manager->PushMenu(PauseScreen(), false);
            Frames(10);
        }
        calls().clear();
    }
}

// Calls the shared stack walk directly, with a name that is already on top and with one that is
// nowhere on the stack.
TEST_F(ShopNavigationTest, StackWalkStopsAtAMatchingScreenOrTheHud)
{
    OpenHub();
    Open("IgmShopAmmoMenu");
    Open("IgmShopExtendedMagsMenu");
    // A matching top screen stays.
    Menus::GoToPrevFlashMenuInStack("IgmShopExtendedMagsMenu", "Hud");
    EXPECT_EQ(Top(), "IgmShopExtendedMagsMenu");
    // A name that no screen carries unwinds to "Hud".
    Menus::GoToPrevFlashMenuInStack("NoSuchMenu", "Hud");
    // The walk passes the pause screen as well, so a misspelled screen name closes all the menus
    // down to "Hud" instead of being ignored.
    EXPECT_EQ(Screens(), std::vector<std::string>{"Hud"});
    EXPECT_STREQ(Menus::ReturnRightIgmMenuName(), "InGameMenuState");
}

class ShopMultiplayerTest : public ShopScreenFixture, public testing::WithParamInterface<int>
{
protected:
    // Gives the fixture the transport of the current parameter, so each test of this class runs
    // once per transport.
    int TransportKind() const override { return GetParam(); }
};

TEST_P(ShopMultiplayerTest, HubAndPagesCarryLoadoutAndInviteWithInviteOnlyOnline)
{
    const bool online = GetParam() == 1;
    // Off the online transport the invite button is still registered but disabled, unlike in
    // single player, where it is absent.
    const int inviteState =
        online ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_DISABLED;
    EXPECT_STREQ(Menus::ReturnRightIgmMenuName(), "MpInGameMenu");
    // The screens are opened on top of one another without closing any, so the stack grows through
    // the loop and must be unwound before the hub's own texts are read.
    for (const char* screen : {"IgmShopMenu", "IgmShopAmmoMenu", "IgmShopAmunitionMenu", "IgmShopSpecial"})
    {
        SCOPED_TRACE(screen);
        Open(screen);
        EXPECT_NE(Registered(213), nullptr);
        EXPECT_EQ(StateOf(214), inviteState);
        // Restart belongs to single player, the reverse of the loadout and invite buttons.
        EXPECT_EQ(Registered(21), nullptr);
    }
    while (Top() != "IgmShopMenu")
    {
        manager->PopMenu(false);
        Frames(2);
    }
    EXPECT_EQ(Text("txt_playername"), "RangerOnline");
    EXPECT_EQ(StateOf(75), FlashEventableObject::STATE_NORMAL);
    EXPECT_TRUE(Visible("unlocks_icon"));
}

// The loadout button must close whatever shop screens are open and put the weapon selection
// directly on the multiplayer pause screen. The sound differs by screen, so the cases list it next
// to the screen's name.
TEST_P(ShopMultiplayerTest, LoadoutUnwindsToTheMultiplayerPauseScreen)
{
    const struct
    {
        const char* screen;
        std::vector<std::string> sounds;
    } cases[] = {{"IgmShopMenu", {}},
                 {"IgmShopAmmoMenu", {"play sfx_menu_confirm"}},
                 {"IgmShopExtendedMagsMenu", {"play sfx_menu_confirm"}},
                 // The specials screen plays nothing for the loadout button.
                 {"IgmShopSpecial", {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        Open("IgmShopMenu");
        // The hub is open already; opening it again would put a second one on the stack.
        if (std::string(c.screen) != "IgmShopMenu")
            Open(c.screen);
        Tap(kArmoryX, kArmoryY);
        EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "MpInGameMenu", "IGMWeaponSelectMenu"}));
        EXPECT_EQ(calls(), c.sounds);
        // Closes the weapon selection, leaving the pause screen on top as the start for the next
        // case.
        manager->PopMenu(false);
        Frames(2);
    }
}

// Runs the suite for transports 1, 2 and 3; the generator turns the number into a readable test
// name, with any value other than 1 or 2 named as the third.
INSTANTIATE_TEST_SUITE_P(Transports, ShopMultiplayerTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Online" : info.param == 2 ? "WiFi" : "Bluetooth";
                         });

} // namespace
} // namespace shoptest
