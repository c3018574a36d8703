/*
 * Checks the on/off switch, plain as FlashSwitchButton and captioned as FlashSwitchButtonCopSt, on
 * one movie. A release travels in steps: SetState records it, the next Update toggles the position
 * and returns the state to normal, and the Update after that swaps the on and off clips. The plain
 * switch plays its states on those two clips. The captioned one plays them on its background and
 * also writes a caption made from the string list and the shell's language.
 */
#include "tests/game/ui/widgets/WidgetFixture.h"

#include "game/ui/widgets/FlashSwitchButton.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace widget_test
{
namespace
{

// One switch on the stem "invert": background 100 × 40 centred on (500, 300), on and off clips
// centred there too, caption "txt_invert" beside it.
class SwitchButtonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetMovieBuilder movie;
        movie.Switch("invert", 500, 300, 100, 40);
        Load(movie);
        // Ids 89 and 90 are whole captions, while 744 and 745 are labels that get the word 627 or
        // 628 joined on. 800 entries keep all these ids in range, and the others stay empty.
        std::vector<std::string> texts(800);
        texts[89] = "on sound";
        texts[90] = "off sound";
        texts[627] = "on";
        texts[628] = "off";
        texts[744] = "inverted";
        texts[745] = "caméra";
        Strings(texts);
    }

    // The caller owns the returned object, and the tests put it straight into a unique_ptr. With
    // `word` true the state word is joined to the text; otherwise onText or offText is the whole
    // caption.
    static FlashSwitchButtonCopSt* Captioned(bool on, int onText, int offText, bool word)
    {
        return new FlashSwitchButtonCopSt(on, 31, "mc_invert_switchon", "mc_invert_switchoff",
                                          "invert_switch_bg", "txt_invert", onText, offText, word);
    }
};

TEST_F(SwitchButtonTest, AReleaseShowsTheReleasedFrameAndTogglesOnTheSameUpdate)
{
    FlashSwitchButton button(true, 30, "mc_invert_switchon", "mc_invert_switchoff");
    EXPECT_EQ(button.GetKind(), FlashEventableObject::KIND_SWITCH_BUTTON);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);

    button.SetState(FlashEventableObject::STATE_PRESSED);
    button.Update();
    EXPECT_TRUE(Visible("mc_invert_switchon"));
    EXPECT_FALSE(Visible("mc_invert_switchoff"));
    EXPECT_EQ(Frame("mc_invert_switchon"), WidgetMovieBuilder::LabelFrame("pressed"));

    // The screen handles the release before the widgets update, and still reads the old position.
    button.SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_TRUE(button.IsOn());
    button.Update();
    // The released frame is played on the on clip, which was current when Update began, so the
    // swap to the off clip waits for the next Update.
    EXPECT_EQ(Frame("mc_invert_switchon"), WidgetMovieBuilder::LabelFrame("released"));
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(button.IsOn());

    button.Update();
    EXPECT_FALSE(Visible("mc_invert_switchon"));
    EXPECT_TRUE(Visible("mc_invert_switchoff"));
    EXPECT_EQ(Frame("mc_invert_switchoff"), WidgetMovieBuilder::LabelFrame("activated"));

    // Hiding is not a release, so the position stays off.
    button.SetState(FlashEventableObject::STATE_HIDDEN);
    button.Update();
    EXPECT_FALSE(Visible("mc_invert_switchon"));
    EXPECT_FALSE(Visible("mc_invert_switchoff"));
    EXPECT_FALSE(button.IsOn());
}

TEST_F(SwitchButtonTest, TouchRectangleIsCentredAndMovesWithTheClips)
{
    FlashSwitchButton button(false, 30, "mc_invert_switchon", "mc_invert_switchoff");
    // The halves are whole numbers, 101 / 2 = 50 and 41 / 2 = 20, which gives 450 to 550 and 280
    // to 320. Points on these edges are inside.
    button.SetBounds(500, 300, 101, 41, false);
    EXPECT_EQ(button.GetTouchRect(), vitrel::core::rect<int>(450, 280, 550, 320));
    struct Row
    {
        int x;
        int y;
        bool in;
    };
    const Row rows[] = {{450, 280, true}, {550, 320, true}, {449, 300, false}, {500, 321, false}};
    for (const Row& r : rows)
        EXPECT_EQ(button.IsPointIn(r.x, r.y), r.in) << r.x << "," << r.y;
    EXPECT_EQ(button.GetPos(), vitrel::core::position2d<int>(500, 300));

    // SetPos moves the centre and keeps the half sizes: 200 ± 50 and 100 ± 20.
    button.SetPos(200, 100);
    EXPECT_EQ(button.GetTouchRect(), vitrel::core::rect<int>(150, 80, 250, 120));
    EXPECT_EQ(Position("mc_invert_switchon"), vitrel::core::position2d<int>(200, 100));
    EXPECT_EQ(Position("mc_invert_switchoff"), vitrel::core::position2d<int>(200, 100));

    button.SetBounds(300, 400, 60, 20, true);
    EXPECT_EQ(Position("mc_invert_switchoff"), vitrel::core::position2d<int>(300, 400));
    button.On(true);
    EXPECT_TRUE(button.IsOn());
    button.Toggle();
    EXPECT_FALSE(button.IsOn());
}

TEST_F(SwitchButtonTest, CaptionedSwitchTakesTheBackgroundAndPlaysStatesOnIt)
{
    std::unique_ptr<FlashSwitchButtonCopSt> button(Captioned(true, 89, 90, false));
    EXPECT_EQ(button->GetKind(), FlashEventableObject::KIND_SWITCH_BUTTON_COPST);
    // No SetBounds call is needed: the rectangle is that of the 100 × 40 background centred on
    // (500, 300).
    EXPECT_EQ(button->GetTouchRect(), vitrel::core::rect<int>(450, 280, 550, 320));

    // Here SetState itself plays the frame and writes the caption, with no Update in between.
    button->SetState(FlashEventableObject::STATE_PRESSED);
    EXPECT_EQ(Frame("invert_switch_bg"), WidgetMovieBuilder::LabelFrame("pressed"));
    EXPECT_EQ(Text("txt_invert"), "ON SOUND");
    EXPECT_TRUE(Visible("invert_switch_bg"));
    EXPECT_TRUE(Visible("txt_invert"));

    button->SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_EQ(Frame("invert_switch_bg"), WidgetMovieBuilder::LabelFrame("released"));
    const int onFrame = Frame("mc_invert_switchon");
    button->Update();
    EXPECT_EQ(button->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(button->IsOn());
    // The captioned switch shows its clips without playing frames on them.
    EXPECT_EQ(Frame("mc_invert_switchon"), onFrame);
    button->Update();
    EXPECT_TRUE(Visible("mc_invert_switchoff"));
    EXPECT_FALSE(Visible("mc_invert_switchon"));
    button->PrepSwitcher();
    EXPECT_EQ(Text("txt_invert"), "OFF SOUND");

    // The background and the caption vanish at once; the on and off clips are checked after the
    // next Update.
    button->SetVisible(false, true);
    EXPECT_EQ(button->GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Visible("invert_switch_bg"));
    EXPECT_FALSE(Visible("txt_invert"));
    button->Update();
    EXPECT_FALSE(Visible("mc_invert_switchon"));
    EXPECT_FALSE(Visible("mc_invert_switchoff"));
}

TEST_F(SwitchButtonTest, CaptionJoinsTheLabelAndTheStateWordByLanguage)
{
    struct Row
    {
        int language;
        int onText;
        int offText;
        bool word;
        bool on;
        const char* caption;
    };
    // French puts a space before the colon and drops the accent, so "caméra" becomes "CAMERA",
    // while German keeps it as "É".
    const Row rows[] = {
        {ELANG_EN, 744, 744, true, true, "INVERTED: ON"},  {ELANG_EN, 744, 744, true, false, "INVERTED: OFF"},
        {ELANG_FR, 744, 744, true, true, "INVERTED : ON"}, {ELANG_FR, 745, 745, true, false, "CAMERA : OFF"},
        {ELANG_DE, 745, 745, true, false, "CAMÉRA: OFF"},  {ELANG_EN, 89, 90, false, true, "ON SOUND"},
        {ELANG_EN, 89, 90, false, false, "OFF SOUND"},
    };
    for (const Row& r : rows)
    {
        Shell().language = r.language;
        std::unique_ptr<FlashSwitchButtonCopSt> button(Captioned(true, r.onText, r.offText, r.word));
        // The switch is built in the on position, yet the caption follows this argument, so false
        // gives the off text.
        button->SetSwitcherText(r.on);
        EXPECT_EQ(Text("txt_invert"), r.caption) << r.language << " " << r.onText << " " << r.on;
    }
}

} // namespace
} // namespace widget_test
