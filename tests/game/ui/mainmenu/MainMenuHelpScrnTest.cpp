/*
 * Drives the help screen the way a player does and reads the result back from the movie's text
 * fields. SetUp loads the movie and fetches the screen object, but the screen is shown only when a
 * test calls Open. Touches are queued and take effect in the frames run after them, so each check
 * follows at least one frame. The tests cover page order, page texts, the page kept between
 * visits, the French capitals and the ways out.
 */
#include "ExtrasScreenFixture.h"

#include "flashrt/edit_text_character.h"
#include "game/ui/mainmenu/MainMenuHelpScrn.h"

namespace
{

using extras_test::ExtrasScreenFixture;
using Menus::MainMenuHelpScrn;

// The arrows of the builder's movie: left at (10, 280), right at (954, 280), both 60 × 60.
const int kLeftX = 40;
// Touch points are the arrow centres: 954 + 60 / 2 = 984 here, 10 + 30 = 40 for the left arrow and
// 280 + 30 = 310 for both heights.
const int kRightX = 984;
const int kArrowY = 310;

class MainMenuHelpScrnTest : public ExtrasScreenFixture
{
protected:
    void SetUp() override
    {
        ExtrasScreenFixture::SetUp();
        OpenMovie();
        help = Get<MainMenuHelpScrn>("MainMenuHelpScrn");
        ASSERT_NE(help, nullptr);
    }

    // An absent field reads "<missing>", so a failed check tells it apart from a field that is
    // there but empty.
    std::string Text(const char* field)
    {
        flashrt::edit_text_character* f =
            static_cast<flashrt::edit_text_character*>(manager->FindEditTextChar(field));
        return f ? std::string(f->get_text().c_str()) : std::string("<missing>");
    }
    std::string Title() { return Text("txt_help_title"); }
    std::string Body() { return Text("txt_help_content"); }

    void Open()
    {
        manager->PushMenu("MainMenuHelpScrn");
        Frame();
    }

    MainMenuHelpScrn* help = nullptr;
};

TEST_F(MainMenuHelpScrnTest, TheFirstVisitShowsPageZeroWithEveryParagraphEndingInALineBreak)
{
    Open();
    EXPECT_EQ(help->GetCurrentPage(), 0);
    EXPECT_EQ(Title(), "S1187");
    EXPECT_EQ(Body(), "S1188\nS1189\nS1190\n");
    EXPECT_EQ(help->GetPages().size(), 21u);
}

TEST_F(MainMenuHelpScrnTest, TheArrowsTurnThePagesInARing)
{
    Open();
    // The pages run from 0 to 20, so one step left of page 0 must land on 20, and the next step
    // right returns to 0.
    Tap(kLeftX, kArrowY);
    Frames(5);
    EXPECT_EQ(help->GetCurrentPage(), 20);
    EXPECT_EQ(Title(), "S1252");
    EXPECT_EQ(Body(), "S1253\nS1254\nS1255\n");
    Tap(kRightX, kArrowY);
    Frames(5);
    EXPECT_EQ(help->GetCurrentPage(), 0);
    EXPECT_EQ(Title(), "S1187");
    Tap(kRightX, kArrowY);
    Frames(5);
    EXPECT_EQ(Title(), "S1191");
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_confirm"), 3);
}

TEST_F(MainMenuHelpScrnTest, PagesHoldTheirParagraphsAndTheTiltParagraphIsLeftOut)
{
    struct SCase
    {
        int page;
        const char* title;
        const char* body;
    };
    // String 1225 is on no page; pages 13 and 14 share their title; this device has no gyroscope.
    const SCase cases[] = {
        {2, "S1195", "S1196\n"},         {10, "S1217", "S1218\nS1220\n"},
        {12, "S1226", "S1227\nS1228\n"}, {13, "S1229", "S1230\nS1231\n"},
        {14, "S1229", "S1232\n"},        {19, "S1245", "S1246\nS1247\nS1248\nS1249\nS1250\nS1251\n"},
    };
    Open();
    for (const SCase& c : cases)
    {
        // Jumps straight to the page without taps. In the page 10 row the body goes from S1218 to
        // S1220, so a paragraph left out leaves no blank line behind.
        help->DisplayHelpMessage(c.page);
        EXPECT_EQ(Title(), c.title) << c.page;
        EXPECT_EQ(Body(), c.body) << c.page;
    }
}

TEST_F(MainMenuHelpScrnTest, ThePageShownLastIsKeptForTheNextVisit)
{
    Open();
    for (int i = 0; i < 7; ++i)
    {
        Tap(kRightX, kArrowY);
        Frames(5);
    }
    ASSERT_EQ(help->GetCurrentPage(), 7);
    // The help screen is the only menu pushed, so leaving it empties the stack and the current
    // name becomes empty.
    Tap(60, 560);
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_back"), 1);
    Open();
    EXPECT_EQ(Title(), "S1211");
    EXPECT_EQ(Body(), "S1212\n");
}

TEST_F(MainMenuHelpScrnTest, OnlyReleasesTurnPages)
{
    Open();
    Press(kRightX, kArrowY);
    // Holding the finger for several frames must not turn the page; the turn comes in the frame
    // that handles the release.
    Frames(4);
    EXPECT_EQ(help->GetCurrentPage(), 0);
    Release(kRightX, kArrowY);
    Frame();
    EXPECT_EQ(help->GetCurrentPage(), 1);
}

TEST_F(MainMenuHelpScrnTest, FrenchShowsCapitalsWithoutAccentsAndOtherLanguagesThePackAsItIs)
{
    LoadPack(extras_test::PackTexts({{1187, "Écran d'aide"}, {1188, "déplacement"}}));
    struct SCase
    {
        int language;
        const char* title;
        const char* body;
    };
    const SCase cases[] = {
        {1, "ECRAN D'AIDE", "DEPLACEMENT\nS1189\nS1190\n"},
        {2, "Écran d'aide", "déplacement\nS1189\nS1190\n"},
        {0, "Écran d'aide", "déplacement\nS1189\nS1190\n"},
    };
    for (const SCase& c : cases)
    {
        // The language is set before Open and the screen popped after the checks, so each round
        // fills the texts afresh in its own language.
        extras_test::Shell().language = c.language;
        Open();
        EXPECT_EQ(Title(), c.title) << c.language;
        EXPECT_EQ(Body(), c.body) << c.language;
        manager->PopMenu();
    }
}

TEST_F(MainMenuHelpScrnTest, TheDeviceBackKeyLeavesAndTheBackButtonIsHiddenMeanwhile)
{
    Open();
    manager->GetEvManager()->AddEvent(442, 2);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    // The same clip is checked twice: hidden once the key has closed the screen, visible again
    // after the next Open.
    flashrt::character* back = manager->FindElement("btn_back");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->get_visible());
    Open();
    EXPECT_TRUE(back->get_visible());
}

} // namespace
