#include "game/ui/hud/InteractableText.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <string>

namespace readouts_test
{
namespace
{

class ReadoutsTextsTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
    }

    /// Shows (gap 50) or hides (gap 0) the sprint button, which the subtitles keep clear of.
    static void Sprint(bool shown)
    {
        FlashEventableObject* sprint = hud()->GetButton(15);
        ASSERT_NE(sprint, nullptr);
        sprint->SetState(shown ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_HIDDEN);
    }

    static FlashEventableObject* Panel() { return hud()->GetButton(14); }
};

struct SubtitleCase
{
    int language;
    bool sprintShown;
    const char* field;
    const char* otherField;
    // Gap above the bottom edge on 1024 × 600 besides the 20-pixel letterbox line, the sprint
    // gap and the text's height: 63 for Latin fields, 110 + 5 for Asian ones.
    int offset;
    // The field's x as the movie places it.
    int x;
};

class SubtitleLayoutTest : public ReadoutsTextsTest, public testing::WithParamInterface<SubtitleCase>
{
};

TEST_P(SubtitleLayoutTest, TheLineSitsAboveTheBottomEdgeAndTheSprintButton)
{
    const SubtitleCase& c = GetParam();
    shell().language = c.language;
    Sprint(c.sprintShown);
    // As the HUD's focus leaves it.
    FlashManager::GetInstance()->SetVisible("subtitles_korean", false, false);
    hud()->ShowDialog("Move out");
    const int h = FlashManager::GetInstance()->GetTextHeight(c.field);
    const int gap = c.sprintShown ? 50 : 0;
    EXPECT_EQ(Position(c.field), vitrel::core::position2d<int>(c.x, 600 - 20 - c.offset - gap - h));
    EXPECT_EQ(Text(c.field), "Move out");
    EXPECT_TRUE(Visible(c.field));
    EXPECT_EQ(Text(c.otherField), "");
    EXPECT_FALSE(Visible(c.otherField));
    EXPECT_TRUE(Visible("txt_bgspot_down"));
    EXPECT_EQ(Visible("subtitles_korean"), c.language == ELANG_KR);

    hud()->HideDialog();
    for (const char* clip : {"txt_bgspot_down", "txt_dialogue", "txt_dialogue_asian", "subtitles_korean"})
        EXPECT_FALSE(Visible(clip)) << clip;
    EXPECT_EQ(Text(c.field), "");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SubtitleLayoutTest,
    testing::Values(SubtitleCase{ELANG_EN, false, "txt_dialogue", "txt_dialogue_asian", 63, 170},
                    SubtitleCase{ELANG_FR, true, "txt_dialogue", "txt_dialogue_asian", 63, 170},
                    SubtitleCase{ELANG_JP, false, "txt_dialogue_asian", "txt_dialogue", 115, 170},
                    SubtitleCase{ELANG_TW, true, "txt_dialogue_asian", "txt_dialogue", 115, 170},
                    SubtitleCase{ELANG_KR, false, "txt_dialogue_asian", "txt_dialogue", 115, 170}));

// The Korean backdrop is centred on the screen at the field's y + 7 % of its own 60-pixel height
// − 7: y + 4.2 − 7, truncated.
TEST_F(ReadoutsTextsTest, TheKoreanBackdropFollowsTheSubtitle)
{
    shell().language = ELANG_KR;
    Sprint(false);
    FlashManager::GetInstance()->SetVisible("subtitles_korean", false, false);
    hud()->ShowDialog("");
    EXPECT_FALSE(Visible("subtitles_korean"));
    hud()->ShowDialog("Go");
    const int h = FlashManager::GetInstance()->GetTextHeight("txt_dialogue_asian");
    const int y = 600 - 20 - 110 - 0 - h - 5;
    ASSERT_EQ(Position("txt_dialogue_asian").Y, y);
    EXPECT_EQ(Position("subtitles_korean"),
              vitrel::core::position2d<int>(512, static_cast<int>(y + 4.2 - 7)));
    EXPECT_TRUE(Visible("subtitles_korean"));
}

struct HintCase
{
    int language;
    const char* text;
    bool warning;
    const char* hint;
    const char* warningText;
};

class TextHintTest : public ReadoutsTextsTest, public testing::WithParamInterface<HintCase>
{
};

// Korean hints have every space doubled; other languages show the text as given.
TEST_P(TextHintTest, TheHintGoesIntoItsFieldAndShowsOnTheNextUpdate)
{
    const HintCase& c = GetParam();
    shell().language = c.language;
    FlashEventableObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->SetState(FlashEventableObject::STATE_DISABLED);
    hud()->ShowTextHint(c.text, c.warning, false);
    EXPECT_EQ(Text("txt_hint"), c.hint);
    EXPECT_EQ(Text("txt_warning"), c.warningText);
    EXPECT_EQ(panel->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(m_sounds.Count("sfx_hint_panel"), 1);
    panel->Update();
    EXPECT_TRUE(Visible("txt_bgspot"));
}

INSTANTIATE_TEST_SUITE_P(Languages, TextHintTest,
                         testing::Values(HintCase{ELANG_KR, "two words", false, "two  words", ""},
                                         HintCase{ELANG_KR, " a  b ", true, "", "  a    b  "},
                                         HintCase{ELANG_EN, "two words", false, "two words", ""},
                                         HintCase{ELANG_JP, "two words", true, "", "two words"}));

// While other code keeps the panel hidden (state 4) a hint only writes the texts.
TEST_F(ReadoutsTextsTest, AHiddenPanelOnlyTakesTheText)
{
    FlashEventableObject* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->SetState(FlashEventableObject::STATE_HIDDEN);
    hud()->ShowTextHint("Climb", false, false);
    EXPECT_EQ(Text("txt_hint"), "Climb");
    EXPECT_EQ(panel->GetState(), FlashEventableObject::STATE_HIDDEN);
}

// A Korean hint whose doubled spaces no longer fit the 1024-byte hint buffer is cut before the
// character that would straddle its end: "ab" and 204 units of a three-byte syllable and two
// spaces make 1022 bytes, and the next syllable would need 1025.
TEST_F(ReadoutsTextsTest, ALongKoreanHintIsCutAtACharacterBoundary)
{
    shell().language = ELANG_KR;
    const std::string syllable = "\xEA\xB0\x80";
    std::string text = "ab";
    std::string expected = "ab";
    for (int i = 0; i < 250; ++i)
    {
        text += syllable + " ";
        if (i < 204)
            expected += syllable + "  ";
    }
    hud()->ShowTextHint(text.c_str(), false, false);
    EXPECT_EQ(Text("txt_hint"), expected);
}

TEST_F(ReadoutsTextsTest, TheQuickHintShowsAndHidesTheObjective)
{
    hud()->ShowQuickHint("Find the exit");
    EXPECT_EQ(Text("txt_objective"), "Find the exit");
    EXPECT_TRUE(Visible("objective_anim"));
    hud()->HideQuickHint();
    EXPECT_EQ(Text("txt_objective"), "");
    EXPECT_FALSE(Visible("objective_anim"));
}

} // namespace
} // namespace readouts_test
