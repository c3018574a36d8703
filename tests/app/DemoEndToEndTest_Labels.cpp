#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "game/level/CLevel.h"
#include "game/ui/hud/HudState.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/matrix.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSliderCopSt.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"
#include "tools/movies/HudMovie.h"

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

/// One control of a screen as the table checks it: the clip whose box it draws, its label and the
/// clips of the same control drawn over the box (a switch's on and off marks, a slider's knob, the
/// carousel's arrows), whose pixels are the control's own.
struct SBox
{
    std::string clip;
    /// The label's text field, inside the box (a button) or beside it (a switch's or a slider's
    /// caption); empty when the game writes none.
    std::string caption;
    /// The string the game writes into the caption; -1 when none is named.
    int stringId = -1;
    /// The caption lies beside the box (a switch's or a slider's) rather than inside it.
    bool beside = false;
    /// The movie draws the label in the box itself (the HUD's buttons).
    bool drawn = false;
    std::vector<std::string> parts;
    vitrel::core::rect<int> r;
};

bool BoundsOf(const std::string& clip, vitrel::core::rect<int>& r)
{
    return FlashManager::GetInstance()->GetBounds(r, clip.c_str()) &&
           r.LowerRightCorner.X > r.UpperLeftCorner.X && r.LowerRightCorner.Y > r.UpperLeftCorner.Y;
}

/// The screen rectangle of a clip nested anywhere (the manager's bounds are in the parent's space).
bool ScreenBoundsOf(const std::string& path, vitrel::core::rect<int>& r)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(path.c_str());
    if (!ch)
        return false;
    flashrt::rect b;
    ch->get_bound(&b);
    if (flashrt::character* parent = ch->get_parent())
        parent->get_world_matrix().transform(&b);
    r = vitrel::core::rect<int>(static_cast<int>(b.m_x_min / 20.0f), static_cast<int>(b.m_y_min / 20.0f),
                                static_cast<int>(b.m_x_max / 20.0f) + 1,
                                static_cast<int>(b.m_y_max / 20.0f) + 1);
    return r.LowerRightCorner.X > r.UpperLeftCorner.X && r.LowerRightCorner.Y > r.UpperLeftCorner.Y;
}

/// The controls shown on the screen on top of the Flash menu stack: its buttons with their labels,
/// its switches and its sliders with their captions.
std::vector<SBox> ShownControls(const std::string& screen)
{
    std::vector<SBox> boxes;
    MenuState* state = TopState();
    EXPECT_NE(state, nullptr);
    if (!state)
        return boxes;
    EXPECT_EQ(state->GetName(), screen);
    for (FlashEventableObject* widget : state->GetWidgets())
    {
        if (!widget || widget->GetState() == FlashEventableObject::STATE_HIDDEN)
            continue;
        SBox box;
        if (widget->IsFlashButtonInstance())
        {
            auto* button = static_cast<FlashButton*>(widget);
            if (!button->GetButtonClip().GetName())
                continue;
            box.clip = button->GetButtonClip().GetName();
            if (button->GetLabelId() != -1 && button->GetLabelClip().GetName())
            {
                box.caption = button->GetLabelClip().GetName();
                box.stringId = button->GetLabelId();
            }
            // A level's box holds its picture and its lock; the game writes its name.
            if (box.clip.rfind("btn_level", 0) == 0)
            {
                box.parts = {box.clip + "." + box.clip + "_picture", box.clip + "." + box.clip + "_lock"};
                box.caption = "txt_level" + box.clip.substr(9, 2);
            }
        }
        else if (auto* toggle = dynamic_cast<FlashSwitchButtonCopSt*>(widget))
        {
            box.clip = toggle->GetBackgroundClip();
            box.caption = toggle->GetCaptionClip();
            box.beside = true;
            box.parts = {toggle->GetOnClip(), toggle->GetOffClip()};
        }
        else if (auto* slider = dynamic_cast<FlashSliderCopSt*>(widget))
        {
            if (!slider->GetCharacterBG().GetName() || !slider->GetCaption().GetName())
                continue;
            box.clip = slider->GetCharacterBG().GetName();
            box.caption = slider->GetCaption().GetName();
            box.stringId = slider->GetCaptionId();
            box.beside = true;
            if (slider->GetCharacter().GetName())
                box.parts = {slider->GetCharacter().GetName()};
        }
        else
        {
            continue;
        }
        if (box.clip.empty() || !ShownOnScreen(box.clip.c_str()) || !BoundsOf(box.clip, box.r))
            continue;
        // The information and credits screens' tap-code buttons have no visible function: they
        // draw nothing, so there is no box to check.
        if (box.clip.rfind("btn_cheat", 0) == 0)
            continue;
        // Parked off screen (languages not offered, levels not laid out yet).
        if (box.r.UpperLeftCorner.X >= 1024 || box.r.UpperLeftCorner.Y >= 600 ||
            box.r.LowerRightCorner.X <= 0)
            continue;
        boxes.push_back(box);
    }
    EXPECT_FALSE(boxes.empty()) << "no control shown on " << screen;
    return boxes;
}

/// Checks `boxes` in the frame last read back: a control with a label has the label's text and ink
/// inside its box (a caption beside the box: inside the caption's field); every pixel of the box is
/// its own fill, ink or one of its parts (no clip of another screen lies over it); no ink lies in a
/// band round the box outside every control and caption (the label does not spill out).
void CheckBoxes(const DemoRun& run, const std::string& screen, std::vector<SBox> boxes)
{
    CStrings* strings = Application::GetInstance()->GetMainStrings();
    std::vector<vitrel::core::rect<int>> captions;
    for (SBox& box : boxes)
    {
        ASSERT_TRUE(ShownOnScreen(box.clip.c_str()) && BoundsOf(box.clip, box.r))
            << screen << ": " << box.clip;
        vitrel::core::rect<int> c;
        if (box.beside && BoundsOf(box.caption, c))
            captions.push_back(c);
    }

    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const SBox& box = boxes[i];
        SCOPED_TRACE(screen + ": " + box.clip);
        std::vector<vitrel::core::rect<int>> parts;
        for (const std::string& part : box.parts)
        {
            vitrel::core::rect<int> r;
            if (ShownOnScreen(part.c_str()) && ScreenBoundsOf(part, r))
                parts.push_back(r);
        }
        const auto inPart = [&parts](int x, int y)
        {
            for (const auto& r : parts)
                if (r.isPointInside(vitrel::core::position2d<int>(x, y)))
                    return true;
            return false;
        };
        const int x0 = std::max(0, box.r.UpperLeftCorner.X), y0 = std::max(0, box.r.UpperLeftCorner.Y);
        const int x1 = std::min(1024, box.r.LowerRightCorner.X), y1 = std::min(600, box.r.LowerRightCorner.Y);

        // The box's own fill: its most common colour away from the edges and the parts.
        std::map<std::tuple<int, int, int>, int> counts;
        for (int y = y0 + 2; y < y1 - 2; ++y)
            for (int x = x0 + 2; x < x1 - 2; ++x)
                if (!inPart(x, y))
                {
                    const Rgb p = run.At(x, y);
                    ++counts[std::make_tuple(p.r, p.g, p.b)];
                }
        auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(most, counts.end());
        const Rgb fill{std::get<0>(most->first), std::get<1>(most->first), std::get<2>(most->first)};

        // The box the control draws: where its fill lies (touch-zone children draw nothing).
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
        std::string firstForeign;
        for (int y = by0 + 1; y < by1 - 1; ++y)
            for (int x = bx0 + 1; x < bx1 - 1; ++x)
            {
                if (inPart(x, y))
                    continue;
                const Rgb p = run.At(x, y);
                ++area;
                ink += Near(p, kText, 8) ? 1 : 0;
                if (!FillOrInk(p, fill))
                {
                    if (foreign++ == 0)
                        firstForeign =
                            "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Show(p);
                }
            }
        EXPECT_LE(foreign * 200, area) << foreign << " of " << area << " pixels are neither the fill "
                                       << Show(fill) << " nor the label, " << firstForeign;

        if (box.drawn)
        {
            EXPECT_GT(ink, 0) << "no label drawn inside the box";
        }
        if (!box.caption.empty())
        {
            const std::string text = TextOf(box.caption.c_str());
            EXPECT_NE(text, "") << box.caption;
            // A switch's caption is its name, then the state word after ": ".
            EXPECT_NE(text.rfind(':', 0), 0u) << box.caption << " holds only the state word: " << text;
            if (box.stringId != -1)
            {
                const char* pack = strings ? strings->GetString(box.stringId) : nullptr;
                EXPECT_TRUE(pack && *pack) << "string " << box.stringId << " is empty";
            }
            if (!box.beside)
            {
                EXPECT_GT(ink, 0) << "no label drawn inside the box";
            }
            else
            {
                vitrel::core::rect<int> c;
                ASSERT_TRUE(BoundsOf(box.caption, c)) << box.caption;
                int captionInk = 0;
                for (int y = std::max(0, c.UpperLeftCorner.Y); y < std::min(600, c.LowerRightCorner.Y); ++y)
                    for (int x = std::max(0, c.UpperLeftCorner.X); x < std::min(1024, c.LowerRightCorner.X);
                         ++x)
                        captionInk += Near(run.At(x, y), kText, 8) ? 1 : 0;
                EXPECT_GT(captionInk, 0) << "no caption drawn in " << box.caption;
            }
        }

        // A label written into its box stands in the box's middle: its ink centred across the box
        // and, on one line, down it too. (The level boxes keep their names above their pictures.)
        if (!box.beside && !box.drawn && !box.caption.empty() && box.parts.empty())
        {
            int ix0 = bx1, iy0 = by1, ix1 = bx0 - 1, iy1 = by0 - 1;
            for (int y = by0; y < by1; ++y)
                for (int x = bx0; x < bx1; ++x)
                    if (Near(run.At(x, y), kText, 8))
                    {
                        ix0 = std::min(ix0, x);
                        iy0 = std::min(iy0, y);
                        ix1 = std::max(ix1, x);
                        iy1 = std::max(iy1, y);
                    }
            if (ix1 >= ix0)
            {
                // The pixel font leaves one font pixel (two screen pixels) empty after each glyph,
                // and a line's ink runs from the capitals' tops to the descenders' feet.
                EXPECT_NEAR(ix0 + ix1, bx0 + bx1, 2 * 6)
                    << box.caption << "'s ink spans x " << ix0 << ".." << ix1 << " in " << bx0 << ".." << bx1;
                const bool oneLine = iy1 - iy0 < 24;
                if (oneLine)
                {
                    EXPECT_NEAR(iy0 + iy1, by0 + by1, 2 * 7) << box.caption << "'s ink spans y " << iy0
                                                             << ".." << iy1 << " in " << by0 << ".." << by1;
                }
            }
        }

        const auto language = kLanguageNames.find(box.clip);
        if (screen == "LanguageSelectMenu" && language != kLanguageNames.end())
        {
            EXPECT_EQ(TextOf(("txt_name_" + box.clip.substr(4)).c_str()), language->second);
            EXPECT_GT(ink, 0) << "no language name drawn inside the box";
        }

        // A band of 6 pixels round the drawn box, outside every other control and every caption.
        int spilled = 0;
        for (int y = std::max(0, by0 - 6); y < std::min(600, by1 + 6); ++y)
            for (int x = std::max(0, bx0 - 6); x < std::min(1024, bx1 + 6); ++x)
            {
                const vitrel::core::position2d<int> at(x, y);
                bool inside = (x >= bx0 && x < bx1 && y >= by0 && y < by1) || inPart(x, y);
                for (std::size_t j = 0; j < boxes.size() && !inside; ++j)
                    inside = j != i && boxes[j].r.isPointInside(at);
                for (std::size_t j = 0; j < captions.size() && !inside; ++j)
                    inside = captions[j].isPointInside(at);
                if (!inside && Near(run.At(x, y), kText, 8))
                    ++spilled;
            }
        EXPECT_EQ(spilled, 0) << "ink outside the box";
    }
}

void CheckButtons(const DemoRun& run, const std::string& screen)
{
    CheckBoxes(run, screen, ShownControls(screen));
}

/// No stray mark of the movies' placeholders on the screen: the in-game movie's blue 10 × 10
/// square at the top-left corner and, on the front end, the decorations' bars along the top edge
/// (x 400..740, y 2..6), which must show the screen's own background as it is just below them.
void CheckNoStrayMarks(const DemoRun& run, const std::string& screen, bool frontEnd)
{
    int blue = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            blue += Near(run.At(x, y), Rgb{0, 0, 255}, 10) ? 1 : 0;
    EXPECT_EQ(blue, 0) << screen << ": a blue square at the top-left corner";
    if (!frontEnd)
        return;
    // The online hub's player picture shows on that screen alone: the bottom-right corner is the
    // screen's own background.
    int picture = 0;
    for (int y = 588; y < 600; ++y)
        for (int x = 1008; x < 1024; ++x)
            picture += Near(run.At(x, y), run.At(1004, 586), 3) ? 0 : 1;
    EXPECT_EQ(picture, 0) << screen << ": a square at the bottom-right corner";
    int bars = 0;
    for (int y = 2; y < 6; ++y)
        for (int x = 400; x < 740; ++x)
            bars += Near(run.At(x, y), run.At(x, 12), 3) ? 0 : 1;
    EXPECT_EQ(bars, 0) << screen << ": marks along the top edge";
}

/// The option screens' titles: the pack's text, its ink centred across the title field and
/// standing in its middle (a title is one line).
void CheckTitle(const DemoRun& run, const std::string& screen)
{
    static const std::map<std::string, std::string> kTitles = {{"OptionsMenu", "txt_options_title"},
                                                               {"MainMenuControls", "txt_title_controls"},
                                                               {"MainMenuSounds", "txt_title_sounds"},
                                                               {"MainMenuAdvanced", "txt_title_advanced"}};
    const auto title = kTitles.find(screen);
    if (title == kTitles.end())
        return;
    SCOPED_TRACE(title->second);
    EXPECT_NE(TextOf(title->second.c_str()), "");
    vitrel::core::rect<int> r;
    ASSERT_TRUE(ScreenBoundsOf(title->second, r));
    // The field's bar: 300 x 40 at (362, 40), the field lying inside it.
    const int bx0 = 362, by0 = 40, bx1 = 662, by1 = 80;
    EXPECT_TRUE(r.UpperLeftCorner.X >= bx0 - 1 && r.UpperLeftCorner.Y >= by0 - 1 &&
                r.LowerRightCorner.X <= bx1 + 1 && r.LowerRightCorner.Y <= by1 + 1)
        << "the field leaves its bar";
    int ix0 = bx1, iy0 = by1, ix1 = bx0 - 1, iy1 = by0 - 1;
    for (int y = by0 - 10; y < by1 + 10; ++y)
        for (int x = bx0 - 10; x < bx1 + 10; ++x)
            if (Near(run.At(x, y), kText, 8))
            {
                ix0 = std::min(ix0, x);
                iy0 = std::min(iy0, y);
                ix1 = std::max(ix1, x);
                iy1 = std::max(iy1, y);
            }
    ASSERT_GE(ix1, ix0) << "no title drawn";
    EXPECT_NEAR(ix0 + ix1, bx0 + bx1, 2 * 6) << "the title's ink spans x " << ix0 << ".." << ix1;
    EXPECT_NEAR(iy0 + iy1, by0 + by1, 2 * 7) << "the title's ink spans y " << iy0 << ".." << iy1;
    EXPECT_TRUE(iy0 >= by0 && iy1 < by1) << "the title's ink spans y " << iy0 << ".." << iy1;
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
        CheckTitle(run, screen.name);
        const std::string name = screen.name;
        CheckNoStrayMarks(run, name, name.rfind("Igm", 0) != 0 && name != "InGameMenuState");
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

/// The pause panel's objective: the level's objective text, drawn in the text colour inside the
/// panel's background (the field the HUD's quick hint shares is not hidden with the HUD).
void CheckPauseObjective(DemoRun& run)
{
    Settle(run);
    EXPECT_NE(TextOf("txt_objective"), "") << "no objective written";
    ASSERT_TRUE(ShownOnScreen("txt_objective")) << "the objective field is not shown";
    vitrel::core::rect<int> panel;
    vitrel::core::rect<int> field;
    ASSERT_TRUE(ShownOnScreen("mc_objectivesbg") && ScreenBoundsOf("mc_objectivesbg", panel));
    ASSERT_TRUE(ScreenBoundsOf("txt_objective", field));
    field.clipAgainst(panel);
    int ink = 0;
    for (int y = std::max(0, field.UpperLeftCorner.Y); y < std::min(600, field.LowerRightCorner.Y); ++y)
        for (int x = std::max(0, field.UpperLeftCorner.X); x < std::min(1024, field.LowerRightCorner.X); ++x)
            ink += Near(run.At(x, y), kText, 8) ? 1 : 0;
    EXPECT_GT(ink, 20) << "no objective text drawn in the pause panel";
}

/// The pause menu opened by the HUD's pause button, its screens checked, then play resumed.
void CheckPause(DemoRun& run)
{
    run.Frames(20);
    run.Tap(kPause[0], kPause[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 60)) << "on top: " << run.TopScreen();
    ASSERT_NO_FATAL_FAILURE(CheckPauseObjective(run));
    CheckScreens(run, {{"InGameMenuState", false},
                       {"IgmOptions", true},
                       {"IgmOptionsSound", true},
                       {"IgmAdvancedMenu", true},
                       {"IgmControlsMenu", true},
                       {"IgmRestartMenu", true},
                       {"IgmShopMenu", true},
                       {"IgmShopAmmoMenu", true},
                       {"IgmCustomizeControlsMenu", true},
                       {"IgmSummaryScreen", true}});
    run.Tap(kResume[0], kResume[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("Hud", 60)) << "on top: " << run.TopScreen();
}

// The HUD's picture buttons: the movie draws a picture in each (and words under the sprint's and the
// melee's) in the menu font's ink; each is checked in the state of play that shows it.

/// A HUD button checked for its drawn face.
SBox Drawn(const char* clip)
{
    SBox box;
    box.clip = clip;
    box.drawn = true;
    return box;
}

/// Fire, pause and sprint in plain play; melee as a soldier in reach shows it; zoom in with a sniper
/// rifle in hand and zoom out once zoomed (each by a tap on the other); skip during a cinematic.
void CheckHudPictures(DemoRun& run)
{
    CheckBoxes(run, "Hud", {Drawn("btn_primary"), Drawn("btn_igm"), Drawn("btn_sprint")});

    FlashManager* manager = FlashManager::GetInstance();
    manager->SetButtonVisible(Menus::HudState::ID_MELEE, true);
    Settle(run);
    CheckBoxes(run, "Hud", {Drawn("btn_melee")});
    manager->SetButtonVisible(Menus::HudState::ID_MELEE, false);

    Menus::HudState* hud = manager->GetHud();
    ASSERT_NE(hud, nullptr);
    hud->EnableSniperMode(true);
    Settle(run);
    CheckBoxes(run, "Hud", {Drawn("btn_zoomin")});
    vitrel::core::rect<int> zoom;
    ASSERT_TRUE(BoundsOf("btn_zoomin", zoom));
    const int zoomX = (zoom.UpperLeftCorner.X + zoom.LowerRightCorner.X) / 2;
    const int zoomY = (zoom.UpperLeftCorner.Y + zoom.LowerRightCorner.Y) / 2;
    run.Tap(zoomX, zoomY, 4);
    Settle(run);
    ASSERT_TRUE(ShownOnScreen("btn_zoomout")) << "the zoom-in tap did not zoom";
    EXPECT_FALSE(ShownOnScreen("btn_zoomin"));
    CheckBoxes(run, "Hud", {Drawn("btn_zoomout")});
    run.Tap(zoomX, zoomY, 4);
    run.Frames(10);
    EXPECT_TRUE(ShownOnScreen("btn_zoomin")) << "the zoom-out tap did not zoom out";
    hud->EnableSniperMode(false);

    CLevel* level = CLevel::GetLevel();
    ASSERT_NE(level, nullptr);
    level->StartCinematic(vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0.0f, true);
    Settle(run);
    CheckBoxes(run, "Hud", {Drawn("btn_skip")});
    level->EndCinematic(true);
    run.Frames(10);
}

/// The HUD's stance, reload (the weapon carousel) and slow-motion (interact) buttons: the game
/// writes no text into them, so the movie draws their labels.
void CheckHud(DemoRun& run)
{
    run.Frames(15);
    run.Frame(true);
    SBox stance;
    stance.clip = ShownOnScreen("btn_stand") ? "btn_stand" : "btn_crouch";
    stance.drawn = true;
    SBox reload;
    reload.clip = "btn_weapon_bg";
    reload.drawn = true;
    reload.parts = {"arrows",      "icon_pistol", "icon_shotgun", "icon_smg", "icon_rifle",
                    "icon_sniper", "icon_rocket", "pistol",       "rifle"};
    SBox slowMotion;
    slowMotion.clip = "slomo_icon";
    slowMotion.drawn = true;
    slowMotion.parts = {"slomo_filled"};
    CheckBoxes(run, "Hud", {stance, reload, slowMotion});
    CheckNoStrayMarks(run, "Hud", false);
    ASSERT_NO_FATAL_FAILURE(CheckHudPictures(run));
}

/// The player killed outright (past the protection after a spawn): the mission-failed screen's
/// two buttons with their labels, once its animation is over; then its main-menu button leads to
/// the main menu.
void CheckMissionFailed(DemoRun& run)
{
    run.Frames(3500 / DemoRun::kFrameMs);
    CGameObject* player = CLevel::GetLevel() ? CLevel::GetLevel()->GetPlayer() : nullptr;
    ASSERT_NE(player, nullptr);
    CDamage damage;
    damage.m_amount = player->GetMaxHealth() * 2.0f;
    player->ReceiveDamage(damage);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MISSION_FAILED, 600));
    // The failure animation runs 4000 ms.
    run.Frames(4000 / DemoRun::kFrameMs + 5);
    run.Frame(true);
    SBox mainMenu;
    mainMenu.clip = "btn_mainmenu_HUD";
    mainMenu.caption = "txt_mainmenu_HUD";
    mainMenu.stringId = 779;
    SBox retry;
    retry.clip = "btn_retry_HUD";
    retry.caption = "txt_retry_HUD";
    retry.stringId = 418;
    CheckBoxes(run, "mission failed", {mainMenu, retry});

    const auto& layout = testsupport::kMissionFailedLayout;
    run.Tap(layout.mainMenu[0] + layout.mainMenu[2] / 2, layout.mainMenu[1] + layout.mainMenu[3] / 2);
    ASSERT_TRUE(run.RunUntilScreen("ConfrimForActionMenuState", 30)) << "on top: " << run.TopScreen();
    run.Tap(kYes[0], kYes[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 600)) << "on top: " << run.TopScreen();
    run.Frames(10);
}

// --- The multiplayer screens, the loadout, the multiplayer pause menu and the music player. ---

// Points inside the demo movies' buttons of the multiplayer screens.
const int kMultiplayerFirstHub[2] = {700, 290};
const int kMultiplayerHub[2] = {200, 350};
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {762, 165};
const int kJoinGame[2] = {762, 245};
const int kChangeName[2] = {762, 325};
const int kAdvancedCreate[2] = {380, 560};

/// Taps `point` and checks the screen `name` it opens.
void TapAndCheck(DemoRun& run, const int* point, const char* name)
{
    SCOPED_TRACE(name);
    run.Tap(point[0], point[1], 4);
    ASSERT_TRUE(run.RunUntilScreen(name, 60)) << "on top: " << run.TopScreen();
    Settle(run);
    CheckButtons(run, name);
}

/// Back on the screen, as the player leaves it, until `below` is on top.
void TapBack(DemoRun& run, const char* below)
{
    run.Tap(kBack[0], kBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen(below, 60)) << "on top: " << run.TopScreen();
    run.Frames(10);
}

/// From the hub `hub` through its multiplayer button: the multiplayer menu, local Wi-Fi (the
/// nickname screen first when the player has none), the local menu, create with its advanced
/// options, join and change name, each checked and left by back; then the online screens, pushed
/// by name (no service answers here), and back to the hub.
void CheckMultiplayer(DemoRun& run, const int* multiplayer, const char* hub)
{
    ASSERT_NO_FATAL_FAILURE(TapAndCheck(run, multiplayer, "MultiplayerMenu"));
    run.Tap(kLocalWiFi[0], kLocalWiFi[1], 4);
    for (int i = 0; i < 60 && run.TopScreen() != "MpChangeNick" && run.TopScreen() != "LocalGameMenu"; ++i)
        run.Frame();
    if (run.TopScreen() == "MpChangeNick")
    {
        Settle(run);
        CheckButtons(run, "MpChangeNick");
        ASSERT_NO_FATAL_FAILURE(TapBack(run, "LocalGameMenu"));
    }
    ASSERT_TRUE(run.RunUntilScreen("LocalGameMenu", 60)) << "on top: " << run.TopScreen();
    Settle(run);
    CheckButtons(run, "LocalGameMenu");

    ASSERT_NO_FATAL_FAILURE(TapAndCheck(run, kCreateGame, "CreateGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapAndCheck(run, kAdvancedCreate, "MpCreateGameAdvanced"));
    ASSERT_NO_FATAL_FAILURE(TapBack(run, "CreateGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapBack(run, "LocalGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapAndCheck(run, kJoinGame, "JoinGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapBack(run, "LocalGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapAndCheck(run, kChangeName, "MpChangeNick"));
    ASSERT_NO_FATAL_FAILURE(TapBack(run, "LocalGameMenu"));
    ASSERT_NO_FATAL_FAILURE(TapBack(run, "MultiplayerMenu"));

    CheckScreens(run, {{"OnlineGameMenu", true},
                       {"OnlineServerList", true},
                       {"OnlineAdvancedMenu", true},
                       {"OnlineJoinFriendsMenu", true}});
    ASSERT_NO_FATAL_FAILURE(TapBack(run, hub));
}

/// The sound screen's music-player button: the game writes no text into it, so the movie draws
/// its label.
void CheckMusicPlayer(DemoRun& run)
{
    FlashManager::GetInstance()->PushMenu("MainMenuSounds");
    ASSERT_TRUE(run.RunUntilScreen("MainMenuSounds", 30)) << "on top: " << run.TopScreen();
    Settle(run);
    SBox player;
    player.clip = "mm_media_player_btn";
    player.drawn = true;
    CheckBoxes(run, "MainMenuSounds", {player});
    FlashManager::GetInstance()->PopMenu();
    run.Frames(10);
}

/// Over the pause menu: the loadout screen and the multiplayer menu's own screen, pushed by name
/// as the match pushes them; then play resumed.
void CheckMultiplayerInGame(DemoRun& run)
{
    run.Frames(20);
    run.Tap(kPause[0], kPause[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 60)) << "on top: " << run.TopScreen();
    CheckScreens(run, {{"IGMWeaponSelectMenu", true}, {"MpInGameMenu", true}});
    run.Tap(kResume[0], kResume[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("Hud", 60)) << "on top: " << run.TopScreen();
}

// --- End of the multiplayer screens. ---

// Every screen of the demo's front end, its pause menus, the HUD and the mission-failed screen, in
// English and in French: each shown button's, switch's and slider's label is the pack's text drawn
// inside its box (a switch's or a slider's caption beside it), nothing of another screen covers a
// control, and no label spills out of its box.
TEST(DemoEndToEndLabels, EveryShownButtonIsLabelledInsideItsOwnBoxInBothLanguages)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);

    const std::vector<SScreen> frontEnd = {
        {"OptionsMenu", true},      {"MainMenuControls", true},   {"MainMenuSounds", true},
        {"MainMenuAdvanced", true}, {"LanguageSelectMenu", true}, {"SelectDifficultyMenu", true},
        {"MainMenuInfo", true},     {"LevelsMenu", true},
    };

    {
        SCOPED_TRACE("EN");
        CheckScreens(run, {{"MainMenuFirstTime", false}});
        CheckScreens(run, frontEnd);
        ASSERT_NO_FATAL_FAILURE(CheckMusicPlayer(run));
        ASSERT_NO_FATAL_FAILURE(CheckMultiplayer(run, kMultiplayerFirstHub, "MainMenuFirstTime"));
        ASSERT_TRUE(run.StartNewGame(error)) << error;
        ASSERT_NO_FATAL_FAILURE(CheckPause(run));
        ASSERT_NO_FATAL_FAILURE(CheckMultiplayerInGame(run));
        ASSERT_NO_FATAL_FAILURE(CheckHud(run));
        // Back to the main menu from the mission-failed screen; a saved game now exists.
        ASSERT_NO_FATAL_FAILURE(CheckMissionFailed(run));
    }
    {
        SCOPED_TRACE("FR");
        ASSERT_NO_FATAL_FAILURE(ChooseFrench(run, kOptionsHub, "MainMenu"));
        CheckScreens(run, {{"MainMenu", false}});
        CheckScreens(run, frontEnd);
        ASSERT_NO_FATAL_FAILURE(CheckMusicPlayer(run));
        ASSERT_NO_FATAL_FAILURE(CheckMultiplayer(run, kMultiplayerHub, "MainMenu"));
        run.Tap(kContinue[0], kContinue[1], 4);
        ASSERT_TRUE(run.TapThroughLoading(600));
        ASSERT_NO_FATAL_FAILURE(CheckPause(run));
        ASSERT_NO_FATAL_FAILURE(CheckMultiplayerInGame(run));
        ASSERT_NO_FATAL_FAILURE(CheckHud(run));
        ASSERT_NO_FATAL_FAILURE(CheckMissionFailed(run));
    }
}

} // namespace
