/*
 * Drives the pause menu's confirmation dialog by its kind number and checks what it writes, which
 * buttons it offers and where each answer leads. Most tests open a kind with Ask, answer by tap or
 * back key, then compare the top of the menu stack and the list of recorded calls. Loops over
 * kinds empty the menu stack and run a few frames, so that one case does not leak into the next.
 * The text helper is also tested alone, with buffers small enough to cut the message.
 */
#include "tests/game/ui/ingame/PauseMenuFixture.h"

#include "game/objects/GameText.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstring>

namespace ingametest
{
namespace
{

using Dialog = Menus::ConfrimForActionMenuState;

class ConfirmDialogTest : public PauseMenuFixture
{
protected:
    /// Which of yes, no and OK are shown.
    std::string Buttons() const
    {
        // Widgets are named by their position, so the dialog has to hold no more than three, all
        // FlashButtons, in the order yes, no, OK. A question gives "yes+no", a notice "ok".
        std::string shown;
        const char* names[] = {"yes", "no", "ok"};
        int i = 0;
        for (FlashEventableObject* widget : Dialog()->GetWidgets())
        {
            if (static_cast<FlashButton*>(widget)->IsVisible())
                shown += std::string(shown.empty() ? "" : "+") + names[i];
            ++i;
        }
        return shown;
    }
    void Key(int id)
    {
        // The event is only queued here; the frames that follow let the dialog handle it before
        // the caller looks at the result.
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(3);
    }
};

TEST_F(ConfirmDialogTest, EachKindWritesItsTextAndShowsItsButtons)
{
    struct Case
    {
        int kind;
        bool armour;
        int language;
        const char* text;
        const char* buttons;
    };
    // The armour note s1036 joins only kinds 1 to 3, before the question in English and after it
    // in Japanese. Kind 4 shows its own text alone even with armour worn.
    const Case cases[] = {
        {1, false, ELANG_EN, "s122", "yes+no"},
        {1, true, ELANG_EN, "s1036\ns122", "yes+no"},
        {2, true, ELANG_JP, "s123\ns1036", "yes+no"},
        {3, false, ELANG_JP, "s121", "yes+no"},
        {3, true, ELANG_EN, "s1036\ns121", "yes+no"},
        {4, true, ELANG_EN, "s829", "yes+no"},
        // Outside a match the purchase notice stands alone, for item 0 too.
        {9, false, ELANG_EN, "s1152", "ok"},
        {10, false, ELANG_EN, "s1153", "ok"},
        {15, false, ELANG_EN, "Not enough money.", "ok"},
        {22, false, ELANG_EN, "s1306", "ok"},
        {24, false, ELANG_EN, "s249", "ok"},
        {25, false, ELANG_EN, "s1273", "ok"},
        {26, false, ELANG_EN, "s1285", "ok"},
        {27, false, ELANG_EN, "s250", "ok"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.armour ? " armour" : "") + " language " +
                     std::to_string(c.language));
        language() = c.language;
        // Armour carries over from case to case, so a case without it has to take off what an
        // earlier one put on. There may be no armour object yet, hence the check.
        if (c.armour)
            WearArmor();
        else if (Armor())
            Armor()->DeactivateArmor();
        // A marker text, so that a kind that failed to write its message would show "(old)" and
        // not a leftover that happens to match.
        manager->SetText("txt_message", "(old)", false);
        Ask(c.kind);
        EXPECT_EQ(Dialog()->GetConfirmActionType(), c.kind);
        EXPECT_EQ(Text("txt_message"), c.text);
        EXPECT_TRUE(Visible("txt_message"));
        EXPECT_EQ(Buttons(), c.buttons);
        manager->PopAll();
        Frames(3);
    }
}

TEST_F(ConfirmDialogTest, KindWithoutARowWritesNothingCentresAndAnyAnswerCloses)
{
    // One pause serves both kinds, because the answer closes the dialog and leaves the pause menu
    // on top for the next Ask.
    Pause();
    for (int kind : {0, 28})
    {
        SCOPED_TRACE(kind);
        manager->SetText("txt_message", "(old)", false);
        Ask(kind);
        EXPECT_EQ(Text("txt_message"), "(old)");
        EXPECT_EQ(Buttons(), "yes+no");
        // The message still sits in the middle of the box (top 100, 300 high).
        int x = 0;
        int y = 0;
        ASSERT_TRUE(manager->GetPosition("txt_message", x, y));
        EXPECT_EQ(y, 100 + (320 - manager->GetTextHeight("txt_message")) / 2);
        Tap(kYesX, kDialogY);
        EXPECT_EQ(Top(), "InGameMenuState");
    }
}

TEST_F(ConfirmDialogTest, BackKeyAnswersNoOnQuestionsAndYesOnNotices)
{
    struct Case
    {
        int kind;
        const char* topAfter;
        const char* sound;
    };
    // Questions take the back key as no, with the wrong-answer sound and the dialog closed.
    // Notices take it as yes, with the confirm sound, although they show no yes button; of these,
    // kind 15 closes and 9, 10 and 16 do not.
    const Case cases[] = {
        {1, "InGameMenuState", "play sfx_dealer_int_wrong_answer"},
        {2, "InGameMenuState", "play sfx_dealer_int_wrong_answer"},
        {4, "InGameMenuState", "play sfx_dealer_int_wrong_answer"},
        // An OK-only notice answered yes stays up.
        {9, "ConfrimForActionMenuState", "play sfx_menu_confirm"},
        {10, "ConfrimForActionMenuState", "play sfx_menu_confirm"},
        {16, "ConfrimForActionMenuState", "play sfx_menu_confirm"},
        {15, "InGameMenuState", "play sfx_menu_confirm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Pause();
        Ask(c.kind);
        // Cleared after the dialog is open, so the comparison below covers the key press alone. As
        // the whole list is compared, a second sound or a request for the main menu would fail it
        // too.
        calls().clear();
        Key(442);
        EXPECT_EQ(Top(), c.topAfter);
        EXPECT_EQ(calls(), std::vector<std::string>{c.sound});
        manager->PopAll();
        Frames(3);
    }
}

TEST_F(ConfirmDialogTest, OkClosesNoticesAndConnectionNoticesLeaveForTheMainMenu)
{
    // Kinds 9, 10 and 16 stay up on the back key but close here: the OK button acts as a no, which
    // is why the wrong-answer sound is expected.
    for (int kind : {9, 10, 15, 16, 22})
    {
        SCOPED_TRACE(kind);
        Pause();
        Ask(kind);
        calls().clear();
        Tap(kOkX, kDialogY);
        EXPECT_EQ(Top(), "InGameMenuState");
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
        manager->PopAll();
        Frames(3);
    }
    for (int kind : {24, 25, 26, 27})
    {
        SCOPED_TRACE(kind);
        Pause();
        Ask(kind);
        calls().clear();
        Tap(kOkX, kDialogY);
        // Sounds are filtered out, leaving the one request for the main menu that sets these kinds
        // apart from the notices above.
        EXPECT_EQ(CallsWithout("play"), std::vector<std::string>{"main menu 0"});
        manager->PopAll();
        Frames(3);
    }
}

TEST_F(ConfirmDialogTest, LevelsGainedShowsOneNoticePerLevelThenCloses)
{
    Pause();
    // The menu is pushed by hand because the level range has to be set after the kind and before
    // the text is written.
    manager->PushMenu("ConfrimForActionMenuState", false);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->SetConfirmActionType(18);
    Dialog()->LevelsGained(5, 7, false);
    Dialog()->ShowConfirmText();
    Frames(10);
    // Both ends of the range count, so 5 to 7 gives three notices. Each tap but the last leaves
    // the dialog up with the next level's text.
    for (int level = 5; level <= 7; ++level)
    {
        SCOPED_TRACE(level);
        ASSERT_EQ(Top(), "ConfrimForActionMenuState");
        EXPECT_EQ(Buttons(), "ok");
        const std::string text = Text("txt_message");
        // Only the part before the first blank line is compared; for level 5 that is "s1290" and
        // "s758 5" on two lines. Without a blank line, find returns npos and the whole text is
        // taken.
        EXPECT_EQ(text.substr(0, text.find("\n\n")), "s1290\ns758 " + std::to_string(level));
        Tap(kOkX, kDialogY);
    }
    EXPECT_EQ(Top(), "InGameMenuState");
}

TEST_F(ConfirmDialogTest, ReleaseDuringTheButtonAnimationIsHandledLaterAndASecondIsDropped)
{
    Pause();
    Ask(3);
    calls().clear();
    // Yes, then no while yes still plays its release animation.
    Press(kYesX, kDialogY);
    Release(kYesX, kDialogY);
    // A single frame is too short for the yes animation to end, so the tap on no arrives while the
    // first answer is still waiting.
    Frame();
    Press(kNoX, kDialogY);
    Release(kNoX, kDialogY);
    Frames(12);
    // Yes was taken once: the game leaves for the main menu. A no taken as well would have closed
    // the dialog.
    EXPECT_EQ(calls(), (std::vector<std::string>{"play sfx_menu_confirm", "main menu 0"}));
    EXPECT_EQ(Top(), "ConfrimForActionMenuState");
}

TEST(ConfirmDialogTextTest, ArmourNoteJoinsInLanguageOrderAndCutsOnWholeCharacters)
{
    SetGameLanguageSource([]() { return static_cast<int>(ELANG_EN); });
    char out[64];
    Menus::ConcatenateArmorLostMessage(out, sizeof(out), "question", "note");
    EXPECT_STREQ(out, "note\nquestion");
    SetGameLanguageSource([]() { return static_cast<int>(ELANG_JP); });
    Menus::ConcatenateArmorLostMessage(out, sizeof(out), "question", "note");
    EXPECT_STREQ(out, "question\nnote");
    // "n\xc3\xa9" is 3 bytes; with the line break and 'q' an 8-byte buffer holds 7 bytes: the second
    // two-byte character does not fit whole and is left out.
    SetGameLanguageSource([]() { return static_cast<int>(ELANG_EN); });
    char small[8];
    Menus::ConcatenateArmorLostMessage(small, sizeof(small), "q\xc3\xa9\xc3\xa9", "n\xc3\xa9");
    EXPECT_STREQ(small, "n\xc3\xa9\nq\xc3\xa9");
    // The language source outlives the test, which has no fixture to restore it, so it is cleared
    // here for the tests that follow.
    SetGameLanguageSource(nullptr);
}

// Replaces the game texts so that the notice of kind 15 draws on a long entry with no full stop to
// end at.
class FullStoplessNoticeTest : public ConfirmDialogTest
{
protected:
    PackTexts Texts() const override
    {
        // 700 two-byte characters: 1400 bytes, no full stop.
        std::string text;
        for (int i = 0; i < 700; ++i)
            text += "\xc3\xa9";
        return {{1041, text}};
    }
};

TEST_F(FullStoplessNoticeTest, NoticeWithoutAFullStopShowsTheWholeBoundedText)
{
    Ask(15);
    char out[1024];
    ASSERT_TRUE(Dialog()->ComposeText(out, sizeof(out)));
    // 1023 bytes of room hold 511 whole characters.
    EXPECT_EQ(std::strlen(out), 1022u);
    // The 511th character starts at byte 510 × 2 = 1020. Finding its lead byte there, with a
    // length of 1022, shows that the cut fell between characters.
    EXPECT_EQ(static_cast<unsigned char>(out[1020]), 0xc3);
}

} // namespace
} // namespace ingametest
