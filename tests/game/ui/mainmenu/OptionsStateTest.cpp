#include "OptionsStateTestFixture.h"

#include "game/ui/mainmenu/OptionsState.h"

namespace options_test
{
namespace
{

/// The hub's buttons are 200 × 40 at x = 100, with 241 × 53 zones at (-21, -7) of the button:
/// the zone rule centres the touch rectangle on (199, y + 19), so it spans x 79..319 and
/// y - 7..y + 45. (310, y + 42) lies in the zone but outside the button's own clip.
struct SHubCase
{
    int y;
    const char* opens;
};

const SHubCase kHubButtons[] = {
    {120, "LanguageSelectMenu"}, {190, "MainMenuControls"}, {260, "MainMenuSounds"},
    {330, "MainMenuAdvanced"},   {400, "MainMenuHelpScrn"},
};

class OptionsStateTest : public OptionsScreenFixture
{
};

TEST_F(OptionsStateTest, ButtonsAppearOnlyAfterTheOpeningAnimationWithTheTitleAsWritten)
{
    LoadPack(PackTexts({{778, "Options"}}));
    OpenMovie();
    manager->PushMenu("MainMenu", false);
    Frames(10);
    manager->PushMenu("OptionsMenu", false);
    EXPECT_FALSE(ClipVisible("btn_lok_mm_controls")) << "the widget's opening animation still plays";
    EXPECT_FALSE(ClipVisible("btn_back"));
    EXPECT_TRUE(ClipVisible("btn_lok_options_title"));
    EXPECT_FALSE(ClipVisible("mc_logo"));
    EXPECT_EQ(TextOf("txt_options_title"), "Options") << "the title is not upper-cased";
    Frames(10);
    for (const char* clip : {"btn_lok_mm_language", "btn_lok_mm_controls", "btn_lok_mm_sounds",
                             "btn_lok_mm_advanced", "btn_lok_mm_help", "btn_back"})
        EXPECT_TRUE(ClipVisible(clip)) << clip;
}

TEST_F(OptionsStateTest, EachButtonOpensItsScreenFromItsTouchZone)
{
    OpenMovie();
    Open({"MainMenu", "OptionsMenu"});
    for (const SHubCase& c : kHubButtons)
    {
        SCOPED_TRACE(c.opens);
        Sounds().clear();
        Tap(310, c.y + 42);
        // The hub acts once the pressed button's release animation has ended.
        Frames(5);
        EXPECT_EQ(Top(), c.opens);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        manager->PopMenu(false);
        Frames(10);
        ASSERT_EQ(Top(), "OptionsMenu");
    }
    // Just outside every zone: nothing opens.
    Sounds().clear();
    Tap(321, 120 + 42);
    Frames(5);
    EXPECT_EQ(Top(), "OptionsMenu");
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(OptionsStateTest, BackReleasedTwiceClosesTheHubOnceAfterItsClosingAnimation)
{
    OpenMovie();
    Open({"MainMenu", "OptionsMenu"});
    ASSERT_EQ(manager->GetDepth(), 2);
    Sounds().clear();
    Tap(80, 560);
    Menus::OptionsState* hub = Get<Menus::OptionsState>("OptionsMenu");
    for (int i = 0; i < 10 && !hub->IsClosing(); ++i)
        Frame();
    ASSERT_TRUE(hub->IsClosing());
    EXPECT_EQ(Top(), "OptionsMenu") << "the closing animation plays first";
    EXPECT_FALSE(ClipVisible("btn_lok_mm_language")) << "the buttons go as the closing starts";
    // The second back arrives while the hub is closing.
    DeviceBack();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_back"});
    Frames(10);
    EXPECT_EQ(Top(), "MainMenu");
    EXPECT_EQ(manager->GetDepth(), 1);
    // One back sound, and the main hub below regained the focus once (its focus stops the pause
    // sound each time).
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sfx_menu_back", "stop sfx_pause"}));
}

TEST_F(OptionsStateTest, TheHubOpensAgainAfterClosingAndWorks)
{
    OpenMovie();
    Open({"MainMenu", "OptionsMenu"});
    DeviceBack();
    Frames(10);
    ASSERT_EQ(Top(), "MainMenu");
    Open({"OptionsMenu"});
    EXPECT_FALSE(Get<Menus::OptionsState>("OptionsMenu")->IsClosing());
    Tap(310, 190 + 42);
    Frames(5);
    EXPECT_EQ(Top(), "MainMenuControls");
}

} // namespace
} // namespace options_test
