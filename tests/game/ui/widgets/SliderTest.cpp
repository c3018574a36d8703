/*
 * Checks FlashSliderCopSt and FlashSlider on a movie with one track, one knob and one caption
 * field. A value is a percentage of the track: SetPos turns a pixel into a value, and SetValue
 * goes the other way and moves the knob. FlashSliderCopSt has its range from the track clip once
 * it is built, whereas FlashSlider is given one through SetBounds. Outcomes are read from the
 * slider and from the clips, mostly in tables of rows that run in order on the same slider.
 */
#include "tests/game/ui/widgets/WidgetFixture.h"

#include "game/ui/widgets/FlashSlider.h"
#include "game/ui/widgets/FlashSliderCopSt.h"

namespace widget_test
{
namespace
{

// Track "slider_bg": 200 × 20 pixels with its top-left corner at (100, 200), so the knob travels
// from x = 100 to x = 300 on y = 210. Knob "mc_knob": 10 pixels wide, so the touch area reaches 5
// pixels beyond each end of the track.
class SliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetMovieBuilder movie;
        movie.Slider("mc_knob", "slider_bg", 100, 200, 200, 20, 10);
        movie.TextField("txt_volume", 100, 150, 200, 30, "");
        Load(movie);
        Strings({"music", "volume ète"});
    }
};

TEST_F(SliderTest, DraggingMapsTheKnobPixelToAValueSnappedAtBothEnds)
{
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 50, 1);
    ASSERT_EQ(slider.GetRange(), vitrel::core::rect<int>(100, 200, 300, 220));
    ASSERT_EQ(slider.IntValue(), 50);

    struct Row
    {
        int x;
        int value;
        int knobX;
    };
    // The value is (x - 100) * 100 / 200, so 112 gives 6 and 288 gives 94. Snapping changes the
    // value only: at 108 the value is 0 while the knob stays at 108.
    const Row rows[] = {
        {108, 0, 108},   // 4 %: snapped to 0
        {110, 0, 110},   // exactly 5 %
        {112, 6, 112},   // 6 %
        {200, 50, 200},  // half way
        {288, 94, 288},  // 94 %
        {290, 100, 290}, // exactly 95 %
        {292, 100, 292}, // 96 %: snapped to 100
        {40, 0, 100},    // left of the track: clamped to its left end
        {450, 100, 300}, // right of the track: clamped to its right end
    };
    for (const Row& r : rows)
    {
        // The y of 999 plays no part, as the knob stays on y = 210.
        slider.SetPos(r.x, 999);
        EXPECT_EQ(slider.IntValue(), r.value) << r.x;
        EXPECT_EQ(Position("mc_knob"), vitrel::core::position2d<int>(r.knobX, 210)) << r.x;
    }
}

TEST_F(SliderTest, SetValueClampsAndPlacesTheKnobAlongTheRange)
{
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 20, 1);
    struct Row
    {
        int asked;
        int value;
        int knobX;
    };
    // The sum now runs the other way, 100 + 200 * value / 100, so 25 puts the knob at 150. 150 and
    // -3 are first clamped to 100 and 0.
    const Row rows[] = {{150, 100, 300}, {-3, 0, 100}, {50, 50, 200}, {25, 25, 150}};
    for (const Row& r : rows)
    {
        slider.SetValue(r.asked);
        EXPECT_EQ(slider.IntValue(), r.value) << r.asked;
        EXPECT_EQ(Position("mc_knob"), vitrel::core::position2d<int>(r.knobX, 210)) << r.asked;
        EXPECT_TRUE(Visible("slider_bg"));
    }
}

TEST_F(SliderTest, ConstructionPlacesTheKnobAndALowValueBecomesZero)
{
    {
        FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 0, 1);
        // 0 is raised to 1 until the range is known; 1 % of the track then snaps to 0.
        EXPECT_EQ(slider.IntValue(), 0);
        // 1 % of 200 pixels is 2, so the knob stands at 102 although the value reads 0.
        EXPECT_EQ(Position("mc_knob"), vitrel::core::position2d<int>(102, 210));
        EXPECT_EQ(slider.GetKind(), FlashEventableObject::KIND_SLIDER_COPST);
        EXPECT_EQ(slider.GetEventId(), 7);
    }
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 70, 1);
    EXPECT_EQ(slider.IntValue(), 70);
    EXPECT_EQ(Position("mc_knob"), vitrel::core::position2d<int>(240, 210));
    EXPECT_TRUE(Visible("mc_knob"));
    // The caption is the pack's string, upper-cased, and shown.
    EXPECT_EQ(Text("txt_volume"), "VOLUME ÈTE");
    EXPECT_TRUE(Visible("txt_volume"));
}

TEST_F(SliderTest, TouchAreaIsTheTrackWidenedByHalfTheKnob)
{
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 50, 1);
    struct Row
    {
        int x;
        int y;
        bool in;
    };
    // Half the knob widens the x range only, to 100 - 5 = 95 and 300 + 5 = 305. The y range stays
    // at 200 to 220, and both ends of each range are inside.
    const Row rows[] = {{95, 210, true},  {94, 210, false}, {305, 210, true},  {306, 210, false},
                        {200, 200, true}, {200, 220, true}, {200, 199, false}, {200, 221, false}};
    for (const Row& r : rows)
        EXPECT_EQ(slider.IsPointIn(r.x, r.y), r.in) << r.x << "," << r.y;
    EXPECT_EQ(slider.GetPos(), vitrel::core::position2d<int>(200, 210));
}

TEST_F(SliderTest, UpdateDrawsTheKnobForEachStateWithFramesStopped)
{
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 50, 1);
    struct Row
    {
        int state;
        bool visible;
        const char* label;
    };
    // Released and normal share the label "activated". The hidden row has no label because only
    // visibility is checked there, and the normal row after it shows that the knob comes back.
    const Row rows[] = {{FlashEventableObject::STATE_PRESSED, true, "pressed"},
                        {FlashEventableObject::STATE_RELEASED, true, "activated"},
                        {FlashEventableObject::STATE_DISABLED, true, "disabled"},
                        {FlashEventableObject::STATE_HIDDEN, false, nullptr},
                        {FlashEventableObject::STATE_NORMAL, true, "activated"}};
    for (const Row& r : rows)
    {
        slider.SetState(r.state);
        slider.Update();
        EXPECT_EQ(Visible("mc_knob"), r.visible) << r.state;
        if (r.label != nullptr)
        {
            EXPECT_EQ(Frame("mc_knob"), WidgetMovieBuilder::LabelFrame(r.label)) << r.state;
            EXPECT_EQ(Clip("mc_knob")->get_play_state(), flashrt::character::STOP) << r.state;
        }
    }
}

TEST_F(SliderTest, ASliderWithoutValueHidesTheKnobAndShowsTheTrack)
{
    // 101 lies above the 0 to 100 scale and leaves the slider without a value: the constructor
    // does not clamp it as SetValue would.
    FlashSliderCopSt slider("mc_knob", "slider_bg", "txt_volume", 7, 101, 1);
    EXPECT_FALSE(slider.IsValueValid());
    slider.SetState(FlashEventableObject::STATE_NORMAL);
    slider.Update();
    EXPECT_FALSE(Visible("mc_knob"));
    EXPECT_TRUE(Visible("slider_bg"));
    slider.SetValue(30);
    slider.Update();
    EXPECT_TRUE(Visible("mc_knob"));
    EXPECT_EQ(slider.IntValue(), 30);
}

TEST_F(SliderTest, ARangeWithoutWidthKeepsValueAndKnob)
{
    // The track clip is missing, so the range stays empty.
    FlashSliderCopSt slider("mc_knob", "no_track", "txt_volume", 7, 40, 1);
    // With a width of 0 a pixel has no percentage, so SetPos leaves the 40 alone. SetValue still
    // stores 80, but the knob keeps its place.
    ASSERT_EQ(slider.GetRange().getWidth(), 0);
    const vitrel::core::position2d<int> knob = Position("mc_knob");
    slider.SetPos(150, 210);
    EXPECT_EQ(slider.IntValue(), 40);
    slider.SetValue(80);
    slider.UpdateSliderPosition();
    EXPECT_EQ(slider.IntValue(), 80);
    EXPECT_EQ(Position("mc_knob"), knob);
}

TEST_F(SliderTest, PlainSliderMovesOnlyStrictlyInsideItsRangeWithoutSnapping)
{
    FlashSlider slider("mc_knob", "slider_bg", 3, 50);
    EXPECT_EQ(slider.GetKind(), FlashEventableObject::KIND_SLIDER);
    slider.SetBounds(vitrel::core::rect<int>(100, 200, 300, 220));
    EXPECT_EQ(Position("mc_knob"), vitrel::core::position2d<int>(200, 210));
    struct Row
    {
        int x;
        int value;
        int knobX;
    };
    // The order of the rows matters: 100 and 300 are the ends of the range and are refused, so
    // they still show 96 and 292 from the row before. 101 is accepted, and its half percent is cut
    // to 0.
    const Row rows[] = {{108, 4, 108}, {292, 96, 292}, {100, 96, 292}, {300, 96, 292}, {101, 0, 101}};
    for (const Row& r : rows)
    {
        slider.SetPos(r.x, 0);
        EXPECT_EQ(slider.IntValue(), r.value) << r.x;
        EXPECT_EQ(Position("mc_knob").X, r.knobX) << r.x;
    }
    // A value of -1 means no value here. This class then hides the track on construction, where
    // FlashSliderCopSt keeps it shown.
    FlashSlider empty("mc_knob", "slider_bg", 3, -1);
    EXPECT_FALSE(Visible("slider_bg"));
    empty.Update();
    EXPECT_FALSE(Visible("mc_knob"));
}

} // namespace
} // namespace widget_test
