#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/menus/FlashManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

// Colours of the demo's menu movies (the builder movies' sources): the menu widgets' full-screen
// backgrounds, the HUD buttons' "activated" frame, and the menu font's text.
const Rgb kFirstHubBackground{30, 40, 30};
const Rgb kHubBackground{30, 30, 30};
const Rgb kOptionsBackground{30, 30, 50};
const Rgb kControlsBackground{30, 50, 30};
const Rgb kLanguagesBackground{30, 50, 50};
const Rgb kHudButtonNormal{0, 200, 0};
const Rgb kText{235, 235, 220};

// Buttons of the main-menu movie: the hubs' options, levels and information buttons, the options
// hub's rows, the help screen's arrows, the information screen's about button, the language
// screen's French button, and the back button every front-end screen shares.
const int kOptionsFirst[2] = {700, 170};
const int kLevels[2] = {200, 170};
const int kInfo[2] = {40, 40};
const int kLanguage[2] = {200, 140};
const int kControls[2] = {200, 210};
const int kHelp[2] = {200, 420};
const int kHelpRight[2] = {984, 310};
const int kAbout[2] = {510, 180};
const int kFrench[2] = {500, 170};
const int kBack[2] = {80, 560};
// Buttons of the HUD movie: the pause menu's shop button, the shop hub's armour category and the
// back button of the in-game screens.
const int kShop[2] = {140, 265};
const int kProtection[2] = {380, 130};
const int kIgmBack[2] = {80, 560};

/// The text the movie holds in a text field, "<missing>" without one.
std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

/// True when the clip exists and its visible flag is set (the manager's `IsVisible` only tells
/// that it exists).
bool Shown(const char* clip)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(clip);
    return ch && ch->get_visible();
}

/// How many pixels of the rectangle [x0, x1) × [y0, y1) of the last frame read have the colour.
int CountColour(const DemoRun& run, int x0, int y0, int x1, int y1, const Rgb& colour)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), colour, 8) ? 1 : 0;
    return count;
}

/// The screen under the top one ("" when there is none).
std::string Below(const DemoRun& run)
{
    const std::vector<std::string> screens = run.Screens();
    return screens.size() < 2 ? std::string() : screens[screens.size() - 2];
}

/// What a screen must show: nothing checked, a colour at a point (a screen's own background, or a
/// button it draws), or text drawn in a rectangle (menu-font pixels in [x0, x1) × [y0, y1)).
struct Look
{
    enum Kind
    {
        kNothing,
        kColour,
        kText,
    } kind;
    int x0, y0, x1, y1;
    Rgb colour;
};

Look ColourAt(int x, int y, const Rgb& colour)
{
    return Look{Look::kColour, x, y, x + 1, y + 1, colour};
}

Look TextIn(int x0, int y0, int x1, int y1)
{
    return Look{Look::kText, x0, y0, x1, y1, kText};
}

const Look kNothing{Look::kNothing, 0, 0, 0, 0, kText};

/// One touch on a menu and what must follow it: the screen on top and the one under it, what it
/// shows, and optionally the text one of its fields holds.
struct Step
{
    const char* what;
    const int* tap;
    const char* top;
    const char* below;
    Look look;
    const char* field;
    const char* text;
};

void ExpectLook(const DemoRun& run, const Look& look)
{
    if (look.kind == Look::kColour)
    {
        EXPECT_TRUE(Near(run.At(look.x0, look.y0), look.colour, 2))
            << "at (" << look.x0 << ", " << look.y0 << ") " << Show(run.At(look.x0, look.y0)) << " for "
            << Show(look.colour);
    }
    else if (look.kind == Look::kText)
    {
        EXPECT_GT(CountColour(run, look.x0, look.y0, look.x1, look.y1, kText), 0)
            << "no text in (" << look.x0 << ", " << look.y0 << ")-(" << look.x1 << ", " << look.y1 << ")";
    }
}

void Check(DemoRun& run, const Step& step)
{
    SCOPED_TRACE(step.what);
    run.Tap(step.tap[0], step.tap[1], 4);
    ASSERT_TRUE(run.RunUntilScreen(step.top, 60)) << "on top: " << run.TopScreen();
    // The screens' own opening animations run for a few frames.
    run.Frames(15);
    run.Frame(true);
    EXPECT_EQ(run.TopScreen(), step.top);
    EXPECT_EQ(Below(run), step.below);
    ExpectLook(run, step.look);
    if (step.field)
    {
        EXPECT_EQ(TextOf(step.field), step.text) << step.field;
    }
}

void StartToFirstHub(DemoRun& run)
{
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
}

// A first start: from the first-time hub every front-end screen the hub and the options lead to
// opens by a touch, shows what it draws, and its back button returns to the screen that opened it.
TEST(DemoEndToEndMenus, TheFrontEndScreensOpenByTouchAndGoBackWhereTheyCameFrom)
{
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(StartToFirstHub(run));

    // The help, information, credits and level screens have no background of their own and draw
    // over the menu level; in the demo movie the clips of the later (multiplayer) areas cover the
    // middle of the screen, so those screens are checked by the text they draw where it shows, and
    // by their fields. The help title sits at (100, 40): "Moving" ends before x 180, page 1's
    // "Aiming and firing" runs past it.
    const Step steps[] = {
        {"options", kOptionsFirst, "OptionsMenu", "MainMenuFirstTime", ColourAt(980, 470, kOptionsBackground),
         "txt_options_title", "Options"},
        {"controls", kControls, "MainMenuControls", "OptionsMenu", ColourAt(980, 470, kControlsBackground),
         "txt_title_controls", "Controls"},
        {"back from the controls", kBack, "OptionsMenu", "MainMenuFirstTime",
         ColourAt(980, 470, kOptionsBackground), nullptr, nullptr},
        {"help", kHelp, "MainMenuHelpScrn", "OptionsMenu", TextIn(100, 40, 170, 56), "txt_help_title",
         "Moving"},
        {"next help page", kHelpRight, "MainMenuHelpScrn", "OptionsMenu", TextIn(180, 40, 290, 56),
         "txt_help_title", "Aiming and firing"},
        {"back from the help", kBack, "OptionsMenu", "MainMenuFirstTime",
         ColourAt(980, 470, kOptionsBackground), nullptr, nullptr},
        {"back from the options", kBack, "MainMenuFirstTime", "", ColourAt(980, 470, kFirstHubBackground),
         nullptr, nullptr},
        {"information", kInfo, "MainMenuInfo", "MainMenuFirstTime", kNothing, "txt_about", "About"},
        {"about", kAbout, "MainMenuCredits", "MainMenuInfo", kNothing, nullptr, nullptr},
        {"back from the credits", kBack, "MainMenuInfo", "MainMenuFirstTime", kNothing, nullptr, nullptr},
        {"back from the information", kBack, "MainMenuFirstTime", "", ColourAt(980, 470, kFirstHubBackground),
         nullptr, nullptr},
        {"options again", kOptionsFirst, "OptionsMenu", "MainMenuFirstTime",
         ColourAt(980, 470, kOptionsBackground), "txt_language", "Language"},
        {"language", kLanguage, "LanguageSelectMenu", "OptionsMenu", ColourAt(980, 470, kLanguagesBackground),
         "txt_title_language", "Select a language"},
        {"back from the language", kBack, "OptionsMenu", "MainMenuFirstTime",
         ColourAt(980, 470, kOptionsBackground), nullptr, nullptr},
    };
    for (const Step& step : steps)
    {
        ASSERT_NO_FATAL_FAILURE(Check(run, step));
        if (std::string(step.top) != "MainMenuCredits")
            continue;
        // The credits scroll up through their area, (200, 100)-(800, 500), at 30 pixels a second
        // from x 250, after an empty gap as high as the area: the first line, "QUILLORI", stands at
        // 540 minus the distance scrolled. Twenty frames in (0.7 s, 20 px) it is still below the
        // area; 90 frames later (3.7 s, 111 px) it is at y 429.
        EXPECT_EQ(CountColour(run, 250, 420, 400, 480, kText), 0) << "credits text before it scrolled in";
        run.Frames(90);
        run.Frame(true);
        EXPECT_GT(CountColour(run, 250, 420, 400, 480, kText), 0) << "no credits text drawn";
        bool shown = false;
        for (int k = 1; k <= 6; ++k)
        {
            const std::string field = "txt_field" + std::to_string(k);
            shown = shown || (Shown(field.c_str()) && TextOf(field.c_str()) == "QUILLORI");
        }
        EXPECT_TRUE(shown) << "no field shows the first credits line";
    }

    // French, chosen from the options: the main menu is rebuilt and the options open again over
    // the hub, in French.
    run.Tap(kLanguage[0], kLanguage[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("LanguageSelectMenu", 60));
    run.Frames(15);
    run.Tap(kFrench[0], kFrench[1], 0);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAINMENU_LOADING, 60));
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("OptionsMenu", 100));
    run.Frames(15);
    run.Frame(true);
    EXPECT_EQ(Below(run), "MainMenuFirstTime");
    EXPECT_TRUE(Near(run.At(980, 470), kOptionsBackground, 2)) << Show(run.At(980, 470));
    EXPECT_EQ(TextOf("txt_language"), "Langue");
    EXPECT_EQ(TextOf("txt_controls"), "Commandes");

    DemoRun::RequestQuit();
    run.Frame();
}

// In play: the pause menu's shop opens its hub, the armour list shows its three rows from the
// game's tables, and back walks up the shop to the pause menu. After the level, the main menu is
// the hub of a game in progress, whose level selection shows the first level and starts it.
TEST(DemoEndToEndMenus, TheShopListsItsArmourAndTheLevelSelectionStartsTheFirstLevel)
{
    DemoRun run;
    ASSERT_NO_FATAL_FAILURE(StartToFirstHub(run));
    std::string error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 30));
    run.Frames(10);

    // The hub's own shop button is disabled while the shop is open, and looks as it does on the
    // other shop pages: its box (40, 240)-(240, 290) below its label field.
    const Step shop[] = {
        {"shop", kShop, "IgmShopMenu", "InGameMenuState", ColourAt(60, 285, kHudButtonNormal),
         "txt_protection", "Armour"},
        // Rows 400 × 60 centred on x 600, the current row on y 290 and the others 70 pixels from it;
        // the list's zone (350, 245)-(850, 395) passes the two-point test of all three rows, which
        // are all tappable. Each row's state shows at x 675, between its text columns.
        {"armour", kProtection, "IgmShopProtection", "IgmShopMenu", ColourAt(675, 300, kHudButtonNormal),
         "txt_ptitle", "Armour"},
    };
    for (const Step& step : shop)
        ASSERT_NO_FATAL_FAILURE(Check(run, step));
    EXPECT_TRUE(Near(run.At(675, 230), kHudButtonNormal, 2)) << Show(run.At(675, 230));
    EXPECT_TRUE(Near(run.At(675, 370), kHudButtonNormal, 2)) << Show(run.At(675, 370));
    // Names with the armour suffix, and prices from the costs of items 0, 2 and 4.
    const struct
    {
        const char* field;
        const char* text;
    } rows[] = {
        {"txt_pitem1_name", "Light armour"},
        {"txt_pitem3_name", "Medium armour"},
        {"txt_pitem5_name", "Heavy armour"},
        {"txt_pitem1_price", "500"},
        {"txt_pitem1_desc", "Takes damage before your health does."},
        {"txt_credits", "0"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(TextOf(row.field), row.text) << row.field;
        EXPECT_TRUE(Shown(row.field)) << row.field;
    }

    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopMenu", 30));
    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 30));
    EXPECT_EQ(Below(run), "Hud");

    // Back to the main menu: the level started a campaign, so the menu opens on its hub.
    run.Frames(10);
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 200));
    run.Frames(10);

    // The level row settles with the first level in the middle, its button at (432, 250)-(592, 350)
    // at full size; its name comes from the string pack, and only the first level is unlocked.
    const Step levels[] = {
        {"levels", kLevels, "LevelsMenu", "MainMenu", kNothing, "txt_level01", "1. First Strike"},
        {"back from the levels", kBack, "MainMenu", "", ColourAt(980, 470, kHubBackground), nullptr, nullptr},
        {"levels again", kLevels, "LevelsMenu", "MainMenu", kNothing, nullptr, nullptr},
    };
    for (const Step& step : levels)
        ASSERT_NO_FATAL_FAILURE(Check(run, step));
    EXPECT_FALSE(Shown("btn_level01_lock"));
    EXPECT_TRUE(Shown("btn_level02_lock"));

    // A tap on the settled middle button plays its highlight, then the level loads.
    run.Tap(512, 300, 0);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_LOADING, 60));
    ASSERT_TRUE(run.TapThroughLoading(600));
    EXPECT_TRUE(run.TopIs(Application::KIND_GAMEPLAY));

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
