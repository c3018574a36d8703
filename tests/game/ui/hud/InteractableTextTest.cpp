#include "game/ui/hud/InteractableText.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <string>

namespace readouts_test
{
namespace
{

class InteractableTextTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
    }

    static bool PanelShown()
    {
        return Visible("txt_bgspot") && Visible("txt_hint") && Visible("txt_warning") &&
               Visible("txt_hint_title");
    }
    static bool PanelHidden()
    {
        return !Visible("txt_bgspot") && !Visible("txt_hint") && !Visible("txt_warning") &&
               !Visible("txt_hint_title");
    }
};

TEST_F(InteractableTextTest, SetBoundsCentresTheRectangleWithTruncatedHalves)
{
    InteractableText panel("txt_bgspot", "txt_hint", "txt_warning", 14);
    panel.SetBounds(100, 50, 31, 21, false);
    const vitrel::core::rect<int>& r = panel.GetTouchRect();
    EXPECT_EQ(r.UpperLeftCorner.X, 85);
    EXPECT_EQ(r.UpperLeftCorner.Y, 40);
    EXPECT_EQ(r.LowerRightCorner.X, 115);
    EXPECT_EQ(r.LowerRightCorner.Y, 60);
    // Without `move` the clips stay; with it the three clips go to the centre.
    EXPECT_EQ(Position("txt_bgspot"), vitrel::core::position2d<int>(312, 100));
    panel.SetBounds(200, 300, 10, 10, true);
    for (const char* clip : {"txt_bgspot", "txt_hint", "txt_warning"})
        EXPECT_EQ(Position(clip), vitrel::core::position2d<int>(200, 300)) << clip;
}

// The touch rectangle starts as the background's bounds (the builder's 400 × 80 panel at (312,
// 100)); points on every edge are inside.
TEST_F(InteractableTextTest, EdgesOfTheBackgroundCountAsInside)
{
    InteractableText panel("txt_bgspot", "txt_hint", "txt_warning", 14);
    EXPECT_EQ(panel.GetState(), -1);
    EXPECT_EQ(panel.GetEventId(), 14);
    struct Case
    {
        int x;
        int y;
        bool inside;
    };
    const Case cases[] = {{312, 100, true},  {712, 180, true},  {500, 180, true},  {712, 140, true},
                          {713, 140, false}, {500, 181, false}, {311, 140, false}, {500, 99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(panel.IsPointIn(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// State 0 shows the four clips on the next update, states 1 and 4 hide them; the other states
// leave them as they are.
TEST_F(InteractableTextTest, TheClipsFollowTheStateOnTheNextUpdate)
{
    InteractableText panel("txt_bgspot", "txt_hint", "txt_warning", 14);
    panel.Hide();
    ASSERT_TRUE(PanelHidden());
    struct Step
    {
        int state;
        bool shownAfter;
    };
    const Step steps[] = {{0, true}, {2, true}, {1, false}, {3, false}, {0, true}, {4, false}, {5, false}};
    bool shown = false;
    for (const Step& s : steps)
    {
        panel.SetState(s.state);
        EXPECT_EQ(shown ? PanelShown() : PanelHidden(), true) << "before the update to state " << s.state;
        panel.Update();
        EXPECT_EQ(panel.IsShown(), s.shownAfter) << s.state;
        EXPECT_EQ(s.shownAfter ? PanelShown() : PanelHidden(), true) << s.state;
        shown = s.shownAfter;
    }
}

TEST_F(InteractableTextTest, WarningsAndHintsGoToTheirOwnFieldUnderTheTitle)
{
    StringsWith(744, {{743, "Hint"}});
    InteractableText panel("txt_bgspot", "txt_hint", "txt_warning", 14);
    panel.SetText("Take cover", false, false);
    EXPECT_EQ(Text("txt_hint_title"), "Hint");
    EXPECT_EQ(Text("txt_hint"), "Take cover");
    EXPECT_EQ(Text("txt_warning"), "");
    panel.SetText("Low health", true, true);
    EXPECT_EQ(Text("txt_hint"), "");
    EXPECT_EQ(Text("txt_warning"), "Low health");
}

// The title goes through a fixed buffer: an over-long title is cut at a character boundary.
TEST_F(InteractableTextTest, AnOverlongTitleIsCutAtACharacterBoundary)
{
    std::string title(254, 'a');
    title += "\xC3\xA9\xC3\xA9"; // two two-byte characters straddling the 255-byte limit
    StringsWith(744, {{743, title}});
    InteractableText panel("txt_bgspot", "txt_hint", "txt_warning", 14);
    panel.SetText("x", false, false);
    EXPECT_EQ(Text("txt_hint_title"), std::string(254, 'a'));
}

} // namespace
} // namespace readouts_test
