#include "ExtrasScreenFixture.h"

#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/mainmenu/MainMenuCredits.h"

#include <algorithm>

namespace
{

using extras_test::ExtrasScreenFixture;
using Menus::MainMenuCredits;

// The builder's credits area spans y 100 to 500: top 100, window 400. Its six fields are 20 px
// (400 twips) text with no descent or leading, so a line of text measures half height 10 and,
// at this screen's scale 2.5, takes 25 px. Lines follow each other every 25 + 40 px; the first
// starts after the empty window and one gap: 400 + 40.
const int kTop = 100;
const int kWindow = 400;
const int kFirstLine = 440;
const int kLineStep = 65;
// 98 lines: the last starts at 440 + 97 × 65 = 6745 and ends 25 px later.
const int kTotal = 6770;

class MainMenuCreditsTest : public ExtrasScreenFixture
{
protected:
    void SetUp() override
    {
        ExtrasScreenFixture::SetUp();
        OpenMovie();
        credits = Get<MainMenuCredits>("MainMenuCredits");
        ASSERT_NE(credits, nullptr);
    }

    void Open() { manager->PushMenu("MainMenuCredits"); }

    struct SField
    {
        bool visible;
        int y;
        std::string text;
    };
    SField Field(int k)
    {
        const std::string name = "txt_field" + std::to_string(k + 1);
        flashrt::character* c = manager->FindElement(name.c_str());
        EXPECT_NE(c, nullptr) << name;
        if (!c)
            return {false, 0, ""};
        int x = 0, y = 0;
        manager->GetPosition(name.c_str(), x, y);
        EXPECT_EQ(x, 250) << name;
        return {c->get_visible(), y,
                std::string(static_cast<flashrt::edit_text_character*>(c)->get_text().c_str())};
    }

    MainMenuCredits* credits = nullptr;
};

TEST_F(MainMenuCreditsTest, LinesAreLaidOutByTheirMeasuredHeightAndScrollThroughTheWindow)
{
    Open();
    EXPECT_EQ(credits->GetWindow(), kWindow);
    ASSERT_EQ(credits->GetPositions().size(), 99u);
    EXPECT_EQ(credits->GetPositions()[0], 0);
    EXPECT_EQ(credits->GetHeights()[0], kWindow);
    EXPECT_EQ(credits->GetPositions()[1], kFirstLine);
    EXPECT_EQ(credits->GetHeights()[1], 25);
    EXPECT_EQ(credits->GetPositions()[2], kFirstLine + kLineStep);
    EXPECT_EQ(credits->GetPositions()[98], kFirstLine + 97 * kLineStep);
    EXPECT_EQ(credits->GetTotalLength(), kTotal);

    // At 30 px a second, four one-second frames scroll 120 px: lines 0 (at 440) and 1 (at 505)
    // are inside the window 120..520 and stand at 440 - 120 + 100 and 505 - 120 + 100.
    Frames(4, 1000);
    EXPECT_FLOAT_EQ(credits->GetScroll(), 120.0f);
    const SField first = Field(0);
    EXPECT_TRUE(first.visible);
    EXPECT_EQ(first.y, kFirstLine - 120 + kTop);
    EXPECT_EQ(first.text, "S459");
    const SField second = Field(1);
    EXPECT_TRUE(second.visible);
    EXPECT_EQ(second.y, kFirstLine + kLineStep - 120 + kTop);
    EXPECT_EQ(second.text, "S460");
    for (int k = 2; k < 6; ++k)
        EXPECT_FALSE(Field(k).visible) << k;
}

TEST_F(MainMenuCreditsTest, TheWindowIsEmptyAtTheStartAndAfterAWholePassTheCreditsStartOver)
{
    Open();
    Frame(0);
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(Field(k).visible) << k;
    // The first line enters at the window's bottom edge after 40 px: 1333 ms scroll 39.99 px,
    // one more millisecond 40.02 px, which puts it at int(440 - 40.02 + 100).
    Frame(1000);
    Frame(333);
    EXPECT_FALSE(Field(0).visible);
    Frame(1);
    EXPECT_TRUE(Field(0).visible);
    EXPECT_EQ(Field(0).y, 499);

    // 226 more seconds: 40.02 + 6780 passes the 6770 px of one pass once.
    Frames(226, 1000);
    EXPECT_NEAR(credits->GetScroll(), 50.02f, 0.01f);
}

TEST_F(MainMenuCreditsTest, TextsComeFromThePackWithTheVersionAndFrenchCapitalsOnTwoLines)
{
    LoadPack(extras_test::PackTexts({{461, "Version"}, {463, "équipe"}, {464, "équipe"}, {465, "Déco"}}));
    struct SCase
    {
        int language;
        const char* line463;
        const char* line464;
        const char* line465;
    };
    const SCase cases[] = {
        {1, "équipe", "EQUIPE", "DECO"},
        {0, "équipe", "équipe", "Déco"},
        {2, "équipe", "équipe", "Déco"},
    };
    for (const SCase& c : cases)
    {
        extras_test::Shell().language = c.language;
        Open();
        const std::vector<std::string>& texts = credits->GetTexts();
        ASSERT_EQ(texts.size(), 98u);
        EXPECT_EQ(texts[0], "S459");
        EXPECT_EQ(texts[2], "Version 1.0.4") << c.language;
        EXPECT_EQ(texts[4], c.line463) << c.language;
        EXPECT_EQ(texts[5], c.line464) << c.language;
        EXPECT_EQ(texts[6], c.line465) << c.language;
        EXPECT_EQ(texts[97], "S556");
        manager->PopMenu();
    }
}

TEST_F(MainMenuCreditsTest, ASecondVisitAfterALanguageChangeLaysOutTheNewTexts)
{
    Open();
    manager->PopMenu();
    // The new pack has no text for the first line: it measures 0 and the next follows 40 px on.
    LoadPack(extras_test::PackTexts({{459, ""}, {460, "Nouveau"}}));
    Open();
    EXPECT_EQ(credits->GetHeights()[1], 0);
    EXPECT_EQ(credits->GetPositions()[2], kFirstLine + 40);
    EXPECT_EQ(credits->GetTexts()[1], "Nouveau");
    EXPECT_EQ(credits->GetTotalLength(), kTotal - 25);
}

TEST_F(MainMenuCreditsTest, DraggingPullsTheLinesAndTheyStayWhereTheFingerLeftThem)
{
    Open();
    Frames(4, 1000);
    ASSERT_FLOAT_EQ(credits->GetScroll(), 120.0f);
    Press(500, 400);
    Frame(1000);
    EXPECT_TRUE(credits->IsDragging());
    MoveTo(500, 300);
    Frame(1000);
    // The finger's pull moves the lines up by 100 px and the credits stop scrolling meanwhile.
    EXPECT_FLOAT_EQ(credits->GetScroll(), 120.0f);
    EXPECT_EQ(Field(0).y, kFirstLine - 220 + kTop);
    Release(500, 300);
    Frame(0);
    EXPECT_FALSE(credits->IsDragging());
    EXPECT_FLOAT_EQ(credits->GetScroll(), 220.0f);
    EXPECT_EQ(Field(0).y, kFirstLine - 220 + kTop);

    // Pulled down past the start, the credits wrap to their end.
    Press(500, 200);
    Frame(0);
    MoveTo(500, 480);
    Frame(0);
    Release(500, 480);
    Frame(0);
    EXPECT_FLOAT_EQ(credits->GetScroll(), 220.0f - 280.0f + kTotal);
}

TEST_F(MainMenuCreditsTest, AfterASuspensionDuringADragTheCreditsScrollOnByThemselves)
{
    Open();
    Press(500, 400);
    Frame(0);
    MoveTo(500, 350);
    Frame(1000);
    ASSERT_TRUE(credits->IsDragging());
    ASSERT_FLOAT_EQ(credits->GetScroll(), 0.0f);
    manager->SetInterrupted(true);
    manager->SetInterrupted(false);
    extras_test::Shell().resumed = true;
    Frame(1000);
    EXPECT_FALSE(credits->IsDragging());
    EXPECT_FALSE(extras_test::Shell().resumed) << "the flag is taken";
    // A second of scrolling; the 50 px pulled before the suspension stay in the lines' place:
    // the window starts at 30 + 50, so line 1 (at 440) stands at 440 - 80 + 100.
    EXPECT_FLOAT_EQ(credits->GetScroll(), 30.0f);
    EXPECT_EQ(Field(0).y, kFirstLine - 80 + kTop);
    Frame(1000);
    EXPECT_FLOAT_EQ(credits->GetScroll(), 60.0f);
    EXPECT_EQ(Field(0).y, kFirstLine - 110 + kTop);
    // The next press on the slider starts a drag from where it lands: the pull is gone.
    Press(500, 300);
    Frame(0);
    EXPECT_TRUE(credits->IsDragging());
    EXPECT_EQ(Field(0).y, kFirstLine - 60 + kTop);
    Release(500, 300);
    Frame(0);
    EXPECT_FLOAT_EQ(credits->GetScroll(), 60.0f);
}

TEST_F(MainMenuCreditsTest, ThePullOfADragCutByLeavingStaysForTheNextVisit)
{
    Open();
    Press(500, 400);
    Frame(0);
    MoveTo(500, 350);
    Frame(0);
    ASSERT_TRUE(credits->IsDragging());
    manager->GetEvManager()->AddEvent(442, 2);
    Frame(0);
    ASSERT_EQ(manager->GetCurrentMenuName(), "");
    EXPECT_FALSE(credits->IsDragging());
    EXPECT_FLOAT_EQ(credits->GetScroll(), 0.0f);
    Open();
    Frame(1000);
    // Scroll 30 and the kept 50 px: line 1 stands at 440 - 80 + 100.
    EXPECT_FLOAT_EQ(credits->GetScroll(), 30.0f);
    EXPECT_EQ(Field(0).y, kFirstLine - 80 + kTop);
}

TEST_F(MainMenuCreditsTest, TheBackgroundAndTheDecorationsStopWhileTheCreditsAreShown)
{
    Open();
    const std::vector<std::string> stopped = {"background off"};
    EXPECT_EQ(Calls(), stopped);
    for (const char* clip : {"mc_lines", "mc_eagle", "mc_circle"})
        EXPECT_FALSE(manager->FindElement(clip)->get_visible()) << clip;
    manager->GetEvManager()->AddEvent(442, 2);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    const std::vector<std::string> restarted = {"background off", "background on"};
    EXPECT_EQ(Calls(), restarted);
    for (const char* clip : {"mc_lines", "mc_eagle", "mc_circle"})
        EXPECT_TRUE(manager->FindElement(clip)->get_visible()) << clip;
    EXPECT_FLOAT_EQ(credits->GetScroll(), 0.0f);
}

TEST_F(MainMenuCreditsTest, TheGoreRunOnTheCodeButtonSwitchesTheGoreModeOnOnce)
{
    Open();
    // Code button 3 of the builder's movie: (944, 100), 80 × 80.
    for (int i = 0; i < 6; ++i)
    {
        Tap(984, 140);
        Frames(4);
    }
    EXPECT_FALSE(m_settings.m_bGoreMode);
    Tap(984, 140);
    EXPECT_TRUE(m_settings.m_bGoreMode);
    for (int i = 0; i < 20; ++i)
    {
        Tap(984, 140);
        Frames(4);
    }
    EXPECT_EQ(credits->GetTapHistory().size(), 20u);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_start_game"), 1);
}

TEST_F(MainMenuCreditsTest, AnOverlongLineIsCutAtACharacterBoundary)
{
    // 700 two-byte characters: 1400 bytes, more than the 1023 a line buffer holds.
    std::string longLine;
    for (int i = 0; i < 700; ++i)
        longLine += "\xC3\xA9";
    LoadPack(extras_test::PackTexts({{459, longLine}, {461, longLine}}));
    Open();
    EXPECT_EQ(credits->GetTexts()[0], longLine.substr(0, 1022));
    EXPECT_EQ(credits->GetTexts()[2], longLine.substr(0, 1022) + " 1.0.4");
}

class MainMenuCreditsHostileTest : public ExtrasScreenFixture
{
};

TEST_F(MainMenuCreditsHostileTest, AMovieWithoutTheCreditsAreaShowsNoLines)
{
    testsupport::MainMenuMovieOptions options;
    options.omit = {"text_fields_credits", "txt_field1"};
    OpenMovie(options);
    MainMenuCredits* credits = Get<MainMenuCredits>("MainMenuCredits");
    ASSERT_NE(credits, nullptr);
    manager->PushMenu("MainMenuCredits");
    Frames(300, 1000);
    // Without the area the window is empty and every line is a gap of 40 px: 98 × 40.
    EXPECT_EQ(credits->GetWindow(), 0);
    EXPECT_EQ(credits->GetTotalLength(), 98 * 40);
}

} // namespace
