/*
 * Checks how FlashMultiTextButton steps through a list of string ids and writes the matching text
 * to its field. SetUp loads one button clip, one text field and four strings, and the tests then
 * build their buttons on them. The field outlives a button, so what one button wrote stays there
 * until another writes over it.
 */
#include "tests/game/ui/widgets/WidgetFixture.h"

#include "game/ui/widgets/FlashMultiTextButton.h"

namespace widget_test
{
namespace
{

class MultiTextButtonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetMovieBuilder movie;
        movie.StateClip("btn_mode", 400, 300, 120, 40, true);
        movie.TextField("txt_mode", 340, 280, 120, 40, "");
        Load(movie);
        Strings({"zero", "easy", "normal", "hard"});
    }

    // Ids are positions in the string list, so index 0 gives id 1 and "easy". No entry leads to
    // "zero", which would show up if an index were used as an id.
    std::vector<int> m_ids{1, 2, 3};
};

TEST_F(MultiTextButtonTest, StepsThroughItsTextsAndWrapsAround)
{
    FlashMultiTextButton button("btn_mode", 12, "txt_mode", m_ids, 1, false);
    EXPECT_EQ(button.GetKind(), FlashEventableObject::KIND_MULTI_TEXT_BUTTON);
    EXPECT_EQ(button.GetContentIndex(), 1);
    EXPECT_EQ(Text("txt_mode"), "normal");

    // From index 1 the steps go to 2, wrap to 0, then carry on to 1 and 2.
    const int expectedIndex[] = {2, 0, 1, 2};
    const char* expectedText[] = {"hard", "easy", "normal", "hard"};
    for (int i = 0; i < 4; ++i)
    {
        button.GoForward();
        EXPECT_EQ(button.GetContentIndex(), expectedIndex[i]) << i;
        EXPECT_EQ(Text("txt_mode"), expectedText[i]) << i;
        EXPECT_EQ(button.GetLabelId(), m_ids[static_cast<std::size_t>(expectedIndex[i])]) << i;
    }
}

TEST_F(MultiTextButtonTest, DesiredIndexOutsideTheListIsIgnored)
{
    FlashMultiTextButton button("btn_mode", 12, "txt_mode", m_ids, 0, false);
    // 3 is a valid string id but one past the last index, so it is refused like -1 and 100.
    for (int index : {3, -1, 100})
    {
        button.SetDesiredIndex(index);
        EXPECT_EQ(button.GetContentIndex(), 0) << index;
        EXPECT_EQ(Text("txt_mode"), "easy") << index;
    }
    button.SetDesiredIndex(2);
    EXPECT_EQ(button.GetContentIndex(), 2);
    EXPECT_EQ(Text("txt_mode"), "hard");

    // A start index outside the list shows nothing and cannot be stepped from.
    FlashMultiTextButton outside("btn_mode", 12, "txt_mode", m_ids, 5, false);
    // "hard" is left over from the first button, since building the second wrote nothing.
    EXPECT_EQ(Text("txt_mode"), "hard");
    outside.GoForward();
    EXPECT_EQ(outside.GetContentIndex(), 5);
    EXPECT_EQ(outside.GetLabelId(), -1);

    std::vector<int> none;
    FlashMultiTextButton empty("btn_mode", 12, "txt_mode", none, 0, false);
    empty.GoForward();
    EXPECT_EQ(empty.GetContentIndex(), 0);
}

TEST_F(MultiTextButtonTest, StateChangesRewriteTheLabelWithoutShrinkingIt)
{
    // Russian shrinks the labels of ordinary buttons; the multi-text label keeps its size.
    Shell().language = ELANG_RU;
    FlashMultiTextButton button("btn_mode", 12, "txt_mode", m_ids, 0, false);
    auto* field = static_cast<flashrt::edit_text_character*>(Clip("txt_mode"));
    ASSERT_NE(field, nullptr);
    // Measured after construction with Russian set, so this is the size each state change has to
    // keep.
    const float height = field->get_text_height();
    for (int state : {FlashEventableObject::STATE_PRESSED, FlashEventableObject::STATE_NORMAL,
                      FlashEventableObject::STATE_DISABLED})
    {
        button.SetState(state);
        EXPECT_EQ(Text("txt_mode"), "easy") << state;
        EXPECT_EQ(static_cast<flashrt::edit_text_character*>(Clip("txt_mode"))->get_text_height(), height)
            << state;
    }
    EXPECT_EQ(Frame("btn_mode"), WidgetMovieBuilder::LabelFrame("disabled"));
}

} // namespace
} // namespace widget_test
