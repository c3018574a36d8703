/*
 * Drives the help screen with simulated touches and reads back what its text fields show. The
 * fixture's string pack turns id i into "S<i>", so an expected text names the string ids directly.
 * A page is a list of ids: the first is the heading, the others are body lines, each ended by a
 * newline. Every test opens the screen over the HUD before it checks a page.
 */
#include "tests/game/ui/ingame/IgmOptionsFixture.h"

#include "game/ui/ingame/IgmHelp.h"

#include <algorithm>

namespace igm_test
{
namespace
{

// The builder's arrows: left at (60, 280), right at (900, 280), both 60 × 60; back at (20, 540).
constexpr int kLeftX = 90;
// Taps aim at the arrow's centre: 900 + 30 across and 280 + 30 down.
constexpr int kRightX = 930;
constexpr int kArrowY = 310;

class IgmHelpTest : public IgmOptionsFixture
{
protected:
    Menus::IgmHelp* Help() { return Get<Menus::IgmHelp>("IgmHelp"); }
    std::string Heading() { return TextOf("txt_helpscreen_smalltitle"); }
    std::string Body() { return TextOf("txt_helpscreen_content"); }
};

TEST_F(IgmHelpTest, TheArrowsTurnThePagesInARing)
{
    Open("IgmHelp");
    EXPECT_EQ(Help()->GetCurrentPage(), 0);
    EXPECT_EQ(Heading(), "S1187");
    EXPECT_EQ(Body(), "S1188\nS1189\nS1190\n");
    struct Step
    {
        int x;
        int page;
        const char* heading;
        const char* body;
    };
    // The 21 pages run from 0 to 20: left from 0 wraps to 20, and right from 20 wraps to 0.
    const Step steps[] = {
        {kLeftX, 20, "S1252", "S1253\nS1254\nS1255\n"},
        {kRightX, 0, "S1187", "S1188\nS1189\nS1190\n"},
        {kRightX, 1, "S1191", "S1192\nS1193\nS1194\n"},
        {kLeftX, 0, "S1187", "S1188\nS1189\nS1190\n"},
    };
    for (const Step& s : steps)
    {
        Click(s.x, kArrowY);
        EXPECT_EQ(Help()->GetCurrentPage(), s.page);
        EXPECT_EQ(Heading(), s.heading);
        EXPECT_EQ(Body(), s.body);
    }
    // One sound for each of the four taps. The count covers the whole log, so opening the screen
    // must not add one.
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_tap_continue"), 4);
}

TEST_F(IgmHelpTest, PagesHoldTheirLinesAndTheTiltLineOnlyWithAGyroscope)
{
    struct Case
    {
        int page;
        const char* heading;
        const char* body;
    };
    // String 1225 is on no page; pages 13 and 14 share their heading; no gyroscope here.
    const Case cases[] = {
        {2, "S1195", "S1196\n"},
        {10, "S1217", "S1218\nS1220\n"},
        {13, "S1229", "S1230\nS1231\n"},
        {14, "S1229", "S1232\n"},
        {19, "S1245", "S1246\nS1247\nS1248\nS1249\nS1250\nS1251\n"},
    };
    Open("IgmHelp");
    ASSERT_EQ(Help()->GetPages().size(), 21u);
    for (const Case& c : cases)
    {
        Help()->DisplayHelpMessage(c.page);
        EXPECT_EQ(Heading(), c.heading) << c.page;
        EXPECT_EQ(Body(), c.body) << c.page;
    }
    // The page table is made once, when the screen is built.
    Shell().gyroscope = true;
    // The open screen was built while the flag was false, so its page 10 lacks 1219; a screen
    // built after the change has it.
    const Menus::IgmHelp withGyroscope;
    EXPECT_EQ(withGyroscope.GetPages()[10], (std::vector<int>{1217, 1218, 1219, 1220}));
    EXPECT_EQ(Help()->GetPages()[10], (std::vector<int>{1217, 1218, 1220}));
}

TEST_F(IgmHelpTest, ReenteringShowsThePageItWasLeftOnWithTheFixedTitle)
{
    Open("IgmHelp");
    // Seven taps from page 0 reach page 7, whose heading, string 1211, must show again after
    // reopening.
    for (int i = 0; i < 7; ++i)
        Click(kRightX, kArrowY);
    ASSERT_EQ(Help()->GetCurrentPage(), 7);
    Sounds().clear();
    Key(442);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_dealer_int_wrong_answer"});
    EXPECT_FALSE(ClipVisible("btn_igmback"));
    Frames(6);
    Open("IgmHelp");
    EXPECT_EQ(Heading(), "S1211");
    EXPECT_EQ(Body(), "S1212\n");
    EXPECT_EQ(TextOf("txt_helpscreen_title"), "TO DO");
    EXPECT_TRUE(ClipVisible("btn_igmback"));
    for (const char* decoration : {"mc_lines", "mc_eagle", "mc_circle"})
        EXPECT_FALSE(ClipVisible(decoration)) << decoration;
    Click(80, 560);
    EXPECT_EQ(Top(), "Hud");
}

TEST_F(IgmHelpTest, OnlyReleasesTurnPages)
{
    Open("IgmHelp");
    // Holding the arrow for four frames leaves page 0 in place; lifting the finger turns exactly
    // one page.
    Down(kRightX, kArrowY);
    Frames(4);
    EXPECT_EQ(Help()->GetCurrentPage(), 0);
    Up(kRightX, kArrowY);
    EXPECT_EQ(Help()->GetCurrentPage(), 1);
}

} // namespace
} // namespace igm_test
