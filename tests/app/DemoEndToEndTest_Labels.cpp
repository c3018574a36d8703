#include "tests/app/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/widgets/FlashButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace demorun;

// The menu font's ink in the demo movies.
const Rgb kText{235, 235, 220};

// Points of the demo movies' buttons on the way to the screens below.
const int kOptionsHub[2] = {200, 230};
const int kLanguage[2] = {200, 140};
const int kFrench[2] = {500, 170};
const int kBack[2] = {80, 560};

/// The screen on top of the Flash menu stack.
MenuState* TopState()
{
    const MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
    if (!fx || fx->GetStackDepth() == 0)
        return nullptr;
    return static_cast<MenuState*>(fx->GetStackEntry(fx->GetStackDepth() - 1));
}

/// True when the clip and every clip above it are shown.
bool ShownOnScreen(const char* clip)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(clip);
    if (!ch)
        return false;
    for (; ch; ch = ch->get_parent())
        if (!ch->get_visible())
            return false;
    return true;
}

std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

/// Whether `p` lies on the blend from `fill` to the ink (the text's anti-aliased edge), or is one of them.
bool FillOrInk(const Rgb& p, const Rgb& fill)
{
    const int d[3] = {kText.r - fill.r, kText.g - fill.g, kText.b - fill.b};
    const int q[3] = {p.r - fill.r, p.g - fill.g, p.b - fill.b};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(d[c]) > std::abs(d[widest]))
            widest = c;
    float t = d[widest] == 0 ? 0.0f : static_cast<float>(q[widest]) / static_cast<float>(d[widest]);
    t = std::min(1.0f, std::max(0.0f, t));
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<float>(q[c]) - t * static_cast<float>(d[c])) > 12.0f)
            return false;
    return true;
}

/// The language buttons carry no label from the string pack: each shows its language's own name.
const std::map<std::string, std::string> kLanguageNames = {
    {"btn_en", "English"},   {"btn_fr", "Français"}, {"btn_de", "Deutsch"},
    {"btn_it", "Italiano"},  {"btn_sp", "Español"},  {"btn_jp", "Nihongo"},
    {"btn_br", "Português"}, {"btn_ch", "Zhongwen"}, {"btn_kr", "Hangugeo"},
};

struct SBox
{
    std::string clip;
    vitrel::core::rect<int> r;
};

/// Checks every shown button of the screen on top in the frame last read back: a button with a
/// label has the label's text from the string pack and ink inside its box; every pixel of the box
/// is its own fill or ink (no clip of another screen lies over it); no ink lies in a band round
/// the box outside every button (the label does not spill out).
void CheckButtons(const DemoRun& run, const std::string& screen)
{
    MenuState* state = TopState();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->GetName(), screen);
    FlashManager* manager = FlashManager::GetInstance();
    CStrings* strings = Application::GetInstance()->GetMainStrings();

    std::vector<SBox> boxes;
    std::vector<FlashButton*> buttons;
    for (FlashEventableObject* widget : state->GetWidgets())
    {
        if (!widget || !widget->IsFlashButtonInstance())
            continue;
        auto* button = static_cast<FlashButton*>(widget);
        const char* clip = button->GetButtonClip().GetName();
        if (!button->IsVisible() || !clip || !ShownOnScreen(clip))
            continue;
        SBox box{clip, {}};
        if (!manager->GetBounds(box.r, clip) || box.r.LowerRightCorner.X <= box.r.UpperLeftCorner.X)
            continue;
        // Parked off screen (languages not offered).
        if (box.r.UpperLeftCorner.X >= 1024 || box.r.UpperLeftCorner.Y >= 600)
            continue;
        boxes.push_back(box);
        buttons.push_back(button);
    }
    ASSERT_FALSE(boxes.empty()) << "no button shown on " << screen;

    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const SBox& box = boxes[i];
        FlashButton* button = buttons[i];
        SCOPED_TRACE(screen + ": " + box.clip);
        const int x0 = std::max(0, box.r.UpperLeftCorner.X), y0 = std::max(0, box.r.UpperLeftCorner.Y);
        const int x1 = std::min(1024, box.r.LowerRightCorner.X), y1 = std::min(600, box.r.LowerRightCorner.Y);

        // The box's own fill: its most common colour away from the edges.
        std::map<std::tuple<int, int, int>, int> counts;
        for (int y = y0 + 2; y < y1 - 2; ++y)
            for (int x = x0 + 2; x < x1 - 2; ++x)
            {
                const Rgb p = run.At(x, y);
                ++counts[std::make_tuple(p.r, p.g, p.b)];
            }
        auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(most, counts.end());
        const Rgb fill{std::get<0>(most->first), std::get<1>(most->first), std::get<2>(most->first)};

        // The box the button draws: where its fill lies (touch-zone children draw nothing).
        int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Near(run.At(x, y), fill, 2))
                {
                    bx0 = std::min(bx0, x);
                    by0 = std::min(by0, y);
                    bx1 = std::max(bx1, x + 1);
                    by1 = std::max(by1, y + 1);
                }
        ASSERT_LT(bx0, bx1);

        int ink = 0;
        int foreign = 0;
        int area = 0;
        for (int y = by0 + 1; y < by1 - 1; ++y)
            for (int x = bx0 + 1; x < bx1 - 1; ++x)
            {
                const Rgb p = run.At(x, y);
                ++area;
                ink += Near(p, kText, 8) ? 1 : 0;
                foreign += FillOrInk(p, fill) ? 0 : 1;
            }
        EXPECT_LE(foreign * 200, area)
            << foreign << " of " << area << " pixels are neither the fill " << Show(fill) << " nor the label";

        if (button->GetLabelId() != -1 && button->GetLabelClip().GetName())
        {
            const char* text = strings ? strings->GetString(button->GetLabelId()) : nullptr;
            EXPECT_TRUE(text && *text) << "string " << button->GetLabelId() << " is empty";
            EXPECT_NE(TextOf(button->GetLabelClip().GetName()), "") << button->GetLabelClip().GetName();
            EXPECT_GT(ink, 0) << "no label drawn inside the box";
        }

        const auto language = kLanguageNames.find(box.clip);
        if (screen == "LanguageSelectMenu" && language != kLanguageNames.end())
        {
            EXPECT_EQ(TextOf(("txt_name_" + box.clip.substr(4)).c_str()), language->second);
            EXPECT_GT(ink, 0) << "no language name drawn inside the box";
        }

        // A band of 6 pixels round the drawn box, outside every other button of the screen.
        int spilled = 0;
        for (int y = std::max(0, by0 - 6); y < std::min(600, by1 + 6); ++y)
            for (int x = std::max(0, bx0 - 6); x < std::min(1024, bx1 + 6); ++x)
            {
                bool inside = x >= bx0 && x < bx1 && y >= by0 && y < by1;
                for (std::size_t j = 0; j < boxes.size() && !inside; ++j)
                    inside = j != i && boxes[j].r.isPointInside(vitrel::core::position2d<int>(x, y));
                if (!inside && Near(run.At(x, y), kText, 8))
                    ++spilled;
            }
        EXPECT_EQ(spilled, 0) << "ink outside the box";
    }
}

/// Brings the screen on top and lets its opening animations end, then reads the frame back.
void Settle(DemoRun& run)
{
    run.Frames(15);
    run.Frame(true);
}

/// A screen reached by name from the one under it, checked, and left by popping it.
struct SScreen
{
    const char* name;
    bool pushed; // pushed by name over the current screen (false: it is the current screen)
};

void CheckScreens(DemoRun& run, const std::vector<SScreen>& screens)
{
    for (const SScreen& screen : screens)
    {
        SCOPED_TRACE(screen.name);
        if (screen.pushed)
            FlashManager::GetInstance()->PushMenu(screen.name);
        ASSERT_TRUE(run.RunUntilScreen(screen.name, 30)) << "on top: " << run.TopScreen();
        Settle(run);
        CheckButtons(run, screen.name);
        if (screen.pushed)
        {
            FlashManager::GetInstance()->PopMenu();
            run.Frames(10);
        }
    }
}

/// From the hub `hub`: options, language, French, as a player chooses it; the menu is rebuilt in
/// French with the options on top, and back leads to the hub again.
void ChooseFrench(DemoRun& run, const int* options, const char* hub)
{
    run.Tap(options[0], options[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("OptionsMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Tap(kLanguage[0], kLanguage[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("LanguageSelectMenu", 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Tap(kFrench[0], kFrench[1], 4);
    for (int i = 0; i < 300 && Application::GetInstance()->m_language != 1; ++i)
        run.Frame();
    ASSERT_EQ(Application::GetInstance()->m_language, 1);
    run.Frames(30);
    ASSERT_TRUE(run.RunUntilScreen("OptionsMenu", 200)) << "on top: " << run.TopScreen();
    run.Frames(10);
    run.Tap(kBack[0], kBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen(hub, 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
}

/// The pause menu opened by the HUD's pause button, its screens checked, then play resumed.
void CheckPause(DemoRun& run)
{
    run.Frames(20);
    run.Tap(kPause[0], kPause[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 60)) << "on top: " << run.TopScreen();
    CheckScreens(run, {{"InGameMenuState", false},
                       {"IgmOptions", true},
                       {"IgmRestartMenu", true},
                       {"IgmShopMenu", true},
                       {"IgmShopAmmoMenu", true},
                       {"IgmCustomizeControlsMenu", true}});
}

// Every screen of the demo's front end and of its pause menus, in English and in French: each shown
// button's label is the pack's text drawn inside its box, nothing of another screen covers a button,
// and no label spills out of its box.
TEST(DemoEndToEndLabels, EveryShownButtonIsLabelledInsideItsOwnBoxInBothLanguages)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);

    const std::vector<SScreen> frontEnd = {
        {"OptionsMenu", true},
        {"LanguageSelectMenu", true},
        {"SelectDifficultyMenu", true},
        {"MainMenuInfo", true},
    };

    {
        SCOPED_TRACE("EN");
        CheckScreens(run, {{"MainMenuFirstTime", false}});
        CheckScreens(run, frontEnd);
        ASSERT_TRUE(run.StartNewGame(error)) << error;
        CheckPause(run);
    }
    {
        SCOPED_TRACE("FR");
        // Back to the main menu through the pause menu's quit question; a saved game now exists.
        run.Tap(kQuitToMenu[0], kQuitToMenu[1], 4);
        run.Frames(10);
        run.Tap(kYes[0], kYes[1], 4);
        ASSERT_TRUE(run.RunUntilScreen("MainMenu", 600)) << "on top: " << run.TopScreen();
        run.Frames(10);
        ASSERT_NO_FATAL_FAILURE(ChooseFrench(run, kOptionsHub, "MainMenu"));
        CheckScreens(run, {{"MainMenu", false}});
        CheckScreens(run, frontEnd);
        run.Tap(kContinue[0], kContinue[1], 4);
        ASSERT_TRUE(run.TapThroughLoading(600));
        CheckPause(run);
    }
}

} // namespace
