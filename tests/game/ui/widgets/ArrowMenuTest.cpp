#include "tests/game/ui/widgets/WidgetFixture.h"

#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/widgets/FlashArrowMenu.h"

#include <iterator>

namespace widget_test
{
namespace
{

using vitrel::core::position2d;

const int kSpotX = 512;
const int kSpotY = 300;

// A horizontal strip of five 100 × 60 items resting on (512, 300) with a gap of 20 pixels (a pitch
// of 120), arrows at either side, a spare spot clip and three narrower items for new content. A
// vertical strip of its own is built by VerticalArrowMenuTest.
class ArrowMenuTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetMovieBuilder movie;
        movie.Strip(Items(), kSpotX, kSpotY, 100, 60);
        movie.Strip({"mc_new0", "mc_new1", "mc_new2"}, kSpotX, kSpotY, 80, 40);
        movie.PlainClip("mc_spot", 300, 450, 100, 60, true);
        movie.StateClip("btn_arrow_right", 900, 300, 40, 40, true);
        movie.StateClip("btn_arrow_left", 124, 300, 40, 40, true);
        Load(movie);
        Shell().frameStep = 16;
    }

    static std::vector<std::string> Items()
    {
        return {"mc_item0", "mc_item1", "mc_item2", "mc_item3", "mc_item4"};
    }

    std::unique_ptr<FlashArrowMenu> Menu(int index, bool canSlide, std::vector<std::string> items = Items())
    {
        return std::unique_ptr<FlashArrowMenu>(new FlashArrowMenu(
            "btn_arrow_right", 225, "btn_arrow_left", 226, items, 20, index, canSlide, 224, false));
    }

    /// Every item clip and stored position sits at its rest place around `index`.
    static void ExpectRestLayout(const FlashArrowMenu& menu, int index, int pitch = 120, int spotX = kSpotX,
                                 int spotY = kSpotY, const std::vector<std::string>& items = Items())
    {
        ASSERT_EQ(menu.GetContentPositions().size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const position2d<int> rest(spotX + (static_cast<int>(i) - index) * pitch, spotY);
            EXPECT_EQ(menu.GetContentPositions()[i], rest) << items[i];
            EXPECT_EQ(Position(items[i].c_str()), rest) << items[i];
        }
    }

    /// Runs frames until the glide ends; false when it has not ended after `limit` frames.
    static bool Settle(FlashArrowMenu& menu, int limit = 100)
    {
        for (int i = 0; i < limit && menu.IsInterpolating(); ++i)
            menu.Update();
        return !menu.IsInterpolating();
    }

    /// A drag along x from 600 by `distance` pixels, in samples of at most 50 pixels.
    static void Drag(FlashArrowMenu& menu, int distance)
    {
        int x = 600;
        menu.Slide(x, kSpotY);
        while (x != 600 + distance)
        {
            const int left = 600 + distance - x;
            x += left > 50 ? 50 : (left < -50 ? -50 : left);
            menu.Slide(x, kSpotY);
        }
    }
};

TEST_F(ArrowMenuTest, LaysTheStripOutAroundTheInitialItem)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(2, false);
    EXPECT_EQ(menu->GetKind(), FlashEventableObject::KIND_ARROW_MENU);
    EXPECT_EQ(menu->GetItemCount(), 5);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 2);
    EXPECT_EQ(menu->GetSpot(), position2d<int>(kSpotX, kSpotY));
    EXPECT_EQ(menu->GetPos(), position2d<int>(kSpotX, kSpotY));
    ExpectRestLayout(*menu, 2);
    for (const std::string& item : Items())
        EXPECT_TRUE(Visible(item.c_str())) << item;

    // An initial index outside the list starts at the first item, and the spot is wherever that
    // item's clip is now (x = 272, where the first menu put it).
    menu = Menu(9, false);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 0);
    EXPECT_EQ(menu->GetSpot(), position2d<int>(272, kSpotY));
    ExpectRestLayout(*menu, 0, 120, 272);
}

TEST_F(ArrowMenuTest, ArrowsFollowTheIndexTheOffsetsAndTheDirection)
{
    struct Row
    {
        int startOffset;
        int endOffset;
        bool swapped;
        int index;
        bool forwardShown;
        bool backShown;
    };
    const Row rows[] = {
        {0, 0, false, 0, true, false}, {0, 0, false, 2, true, true}, {0, 0, false, 4, false, true},
        {1, 1, false, 1, true, false}, {1, 1, false, 2, true, true}, {1, 1, false, 3, false, true},
        {0, 0, true, 0, false, true},  {0, 0, true, 4, true, false}, {2, 0, true, 2, false, true},
        {2, 0, true, 3, true, true},   {0, 1, true, 3, true, false},
    };
    for (const Row& r : rows)
    {
        std::unique_ptr<FlashArrowMenu> menu = Menu(r.index, false);
        menu->SetOffset(r.startOffset, r.endOffset);
        menu->SetDirection(r.swapped);
        menu->RefreshMenuButtons();
        const int forward = menu->GetForwardButton()->GetState();
        const int back = menu->GetBackButton()->GetState();
        EXPECT_EQ(forward,
                  r.forwardShown ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_HIDDEN)
            << r.startOffset << r.endOffset << r.swapped << r.index;
        EXPECT_EQ(back, r.backShown ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_HIDDEN)
            << r.startOffset << r.endOffset << r.swapped << r.index;
        EXPECT_EQ(Visible("btn_arrow_right"), r.forwardShown);
        EXPECT_EQ(Visible("btn_arrow_left"), r.backShown);
    }
}

TEST_F(ArrowMenuTest, ASingleItemHidesBothArrowsAndSteppingOnlyResetsTheArrow)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(0, false, {"mc_item0"});
    menu->RefreshMenuButtons();
    EXPECT_EQ(menu->GetForwardButton()->GetState(), FlashEventableObject::STATE_HIDDEN);
    EXPECT_EQ(menu->GetBackButton()->GetState(), FlashEventableObject::STATE_HIDDEN);

    menu->GetForwardButton()->SetState(FlashEventableObject::STATE_PRESSED);
    menu->GoForward(-1);
    EXPECT_EQ(menu->GetForwardButton()->GetState(), FlashEventableObject::STATE_NORMAL);
    menu->GetBackButton()->SetState(FlashEventableObject::STATE_PRESSED);
    menu->GoBackward(-1);
    EXPECT_EQ(menu->GetBackButton()->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 0);
    EXPECT_FALSE(menu->IsInterpolating());
    EXPECT_EQ(Position("mc_item0"), position2d<int>(kSpotX, kSpotY));
}

TEST_F(ArrowMenuTest, SteppingStopsAtBothEndsWithoutWrapping)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(4, false);
    menu->GetForwardButton()->SetState(FlashEventableObject::STATE_PRESSED);
    menu->GoForward(-1);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 4);
    EXPECT_FALSE(menu->IsInterpolating());
    EXPECT_EQ(menu->GetForwardButton()->GetState(), FlashEventableObject::STATE_NORMAL);
    ExpectRestLayout(*menu, 4);

    menu = Menu(0, false);
    menu->GoBackward(-1);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 0);
    EXPECT_FALSE(menu->IsInterpolating());
    // Jumps outside the list are ignored.
    menu->GoForward(5);
    menu->GoBackward(7);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 0);
    EXPECT_FALSE(menu->IsInterpolating());
}

TEST_F(ArrowMenuTest, AStepGlidesUntilTheItemRestsOnTheSpotWhateverTheFrameLength)
{
    // Long frames move the strip by more than the end window in one step; the glide must still
    // land instead of swinging across the spot.
    for (int frameStep : {16, 33, 100, 1000})
    {
        Shell().frameStep = frameStep;
        std::unique_ptr<FlashArrowMenu> menu = Menu(2, false);
        menu->GoForward(-1);
        EXPECT_EQ(menu->GetCurrentMenuIndex(), 3) << frameStep;
        EXPECT_TRUE(menu->IsInterpolating()) << frameStep;
        int last = menu->GetContentPositions()[3].X;
        for (int i = 0; i < 100 && menu->IsInterpolating(); ++i)
        {
            menu->Update();
            const int now = menu->GetContentPositions()[3].X;
            EXPECT_LE(now, last) << frameStep;
            EXPECT_GE(now, kSpotX) << frameStep;
            last = now;
        }
        EXPECT_FALSE(menu->IsInterpolating()) << frameStep;
        ExpectRestLayout(*menu, 3);

        menu->GoBackward(0);
        EXPECT_EQ(menu->GetCurrentMenuIndex(), 0) << frameStep;
        EXPECT_TRUE(Settle(*menu)) << frameStep;
        ExpectRestLayout(*menu, 0);
        // The next menu takes its spot from item 2's clip: put it back on the spot.
        menu->SetWantedContent(2);
    }
}

TEST_F(ArrowMenuTest, AGlideOfNoLengthEndsInPlace)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(2, false);
    menu->GoForward(2);
    EXPECT_TRUE(menu->IsInterpolating());
    menu->Update();
    EXPECT_FALSE(menu->IsInterpolating());
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 2);
    ExpectRestLayout(*menu, 2);
}

TEST_F(ArrowMenuTest, AReleasedDragSettlesOnTheNearestItemInItsDirection)
{
    struct Row
    {
        int drag;
        int index;
    };
    const Row rows[] = {
        {-9, 2},   // within 10 pixels of the spot: snaps back
        {9, 2},    //
        {-10, 3},  // just far enough to step
        {10, 1},   //
        {-130, 3}, // item 3 ends 10 pixels from the spot
        {-180, 3}, // items 3 and 4 both 60 pixels away: the nearer to the current item wins
        {-250, 4}, // item 4 ends 10 pixels from the spot
        {-900, 4}, // beyond the last item
        {250, 0},  // backwards: item 0 ends 10 pixels from the spot
    };
    for (const Row& r : rows)
    {
        std::unique_ptr<FlashArrowMenu> menu = Menu(2, true);
        Drag(*menu, r.drag);
        EXPECT_TRUE(menu->IsSlideingNow()) << r.drag;
        EXPECT_EQ(menu->GetContentPositions()[2].X, kSpotX + r.drag) << r.drag;
        if (kSpotX + r.drag >= 0)
        {
            EXPECT_EQ(Position("mc_item2").X, kSpotX + r.drag) << r.drag;
        }
        menu->EndSlide(false);
        EXPECT_TRUE(Settle(*menu)) << r.drag;
        EXPECT_EQ(menu->GetCurrentMenuIndex(), r.index) << r.drag;
        ExpectRestLayout(*menu, r.index);
        menu->SetWantedContent(2);
    }
}

TEST_F(ArrowMenuTest, SlidingStaysOnFor250MillisecondsAfterTheRelease)
{
    Shell().frameStep = 50;
    std::unique_ptr<FlashArrowMenu> menu = Menu(2, true);
    Drag(*menu, -100);
    menu->EndSlide(true);
    ExpectRestLayout(*menu, 2);
    for (int i = 0; i < 4; ++i)
    {
        menu->Update();
        EXPECT_TRUE(menu->IsSlideingNow()) << i;
    }
    // A drag inside the cool-down goes on from the last sample of the previous one (x = 500).
    menu->Slide(480, kSpotY);
    EXPECT_EQ(menu->GetContentPositions()[2].X, kSpotX - 20);
    menu->EndSlide(true);
    for (int i = 0; i < 4; ++i)
        menu->Update();
    EXPECT_TRUE(menu->IsSlideingNow());
    menu->Update();
    EXPECT_FALSE(menu->IsSlideingNow());

    // After the cool-down the next sample starts a new drag and moves nothing.
    menu->Slide(300, kSpotY);
    ExpectRestLayout(*menu, 2);
    EXPECT_FALSE(menu->IsSlideingNow());
}

// A tap (a press and release that never moved) starts no cool-down, so its sample stays: the next
// touch goes on from it and pulls the strip by the distance between the two.
TEST_F(ArrowMenuTest, ATapKeepsItsSampleForTheNextTouch)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(2, true);
    menu->Slide(700, kSpotY);
    menu->Slide(700, kSpotY);
    menu->EndSlide(false);
    ExpectRestLayout(*menu, 2);
    EXPECT_FALSE(menu->IsSlideingNow());
    menu->Slide(300, kSpotY);
    EXPECT_TRUE(menu->IsSlideingNow());
    EXPECT_EQ(menu->GetContentPositions()[2].X, kSpotX - 400);
}

TEST_F(ArrowMenuTest, EventIdHitTestAndRegistrationDependOnSliding)
{
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    ASSERT_NE(events, nullptr);
    events->RemoveAllObjects();

    std::unique_ptr<FlashArrowMenu> fixed = Menu(2, false);
    EXPECT_EQ(fixed->GetEventId(), -1);
    EXPECT_FALSE(fixed->CanSlideContent());
    EXPECT_TRUE(fixed->IsPointIn(0, 0));
    EXPECT_TRUE(fixed->IsPointIn(1000, 590));
    events->Add(fixed.get());
    fixed->AddMenuBtnsForEvents();
    std::vector<FlashEventableObject*> expected = {fixed->GetForwardButton(), fixed->GetBackButton(),
                                                   fixed.get()};
    EXPECT_EQ(std::vector<FlashEventableObject*>(events->GetObjects().begin(), events->GetObjects().end()),
              expected);
    events->RemoveAllObjects();

    std::unique_ptr<FlashArrowMenu> sliding = Menu(2, true);
    EXPECT_EQ(sliding->GetEventId(), 224);
    // The spot is the initial item's rectangle: (462, 270) to (562, 330).
    EXPECT_TRUE(sliding->IsPointIn(462, 270));
    EXPECT_TRUE(sliding->IsPointIn(562, 330));
    EXPECT_FALSE(sliding->IsPointIn(461, 300));
    EXPECT_FALSE(sliding->IsPointIn(512, 331));
    events->Add(sliding.get());
    sliding->AddMenuBtnsForEvents();
    expected = {sliding.get(), sliding->GetForwardButton(), sliding->GetBackButton()};
    EXPECT_EQ(std::vector<FlashEventableObject*>(events->GetObjects().begin(), events->GetObjects().end()),
              expected);
    events->RemoveAllObjects();
}

TEST_F(ArrowMenuTest, NewContentHidesTheOldItemsAndLaysOutTheNewOnes)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(1, true);
    std::vector<std::string> none;
    menu->LoadNewContent(none, 0, "mc_spot");
    EXPECT_EQ(menu->GetItemCount(), 5);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 1);
    EXPECT_EQ(menu->GetSpot(), position2d<int>(kSpotX, kSpotY));
    ExpectRestLayout(*menu, 1);

    const std::vector<std::string> fresh = {"mc_new0", "mc_new1", "mc_new2"};
    std::vector<std::string> items = fresh;
    menu->LoadNewContent(items, 2, "mc_spot");
    for (const std::string& item : Items())
        EXPECT_FALSE(Visible(item.c_str())) << item;
    for (const std::string& item : fresh)
        EXPECT_TRUE(Visible(item.c_str())) << item;
    EXPECT_EQ(menu->GetItemCount(), 3);
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 2);
    // Laid out on the old spot with the new items' pitch (80 + 20); the new spot serves the next snap.
    ExpectRestLayout(*menu, 2, 100, kSpotX, kSpotY, fresh);
    EXPECT_EQ(menu->GetSpot(), position2d<int>(300, 450));
    menu->ResetInitialContentPos();
    ExpectRestLayout(*menu, 2, 100, 300, 450, fresh);
    EXPECT_TRUE(menu->IsPointIn(250, 420));
    EXPECT_FALSE(menu->IsPointIn(512, 300));
}

TEST_F(ArrowMenuTest, AnEmptyMenuDoesNothing)
{
    std::unique_ptr<FlashArrowMenu> menu = Menu(0, true, {});
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_EQ(menu->GetPos(), position2d<int>(-1, -1));
    EXPECT_FALSE(menu->InitMenu(true, true, true));
    menu->GoForward(-1);
    menu->GoBackward(-1);
    Drag(*menu, -200);
    menu->EndSlide(false);
    menu->Update();
    EXPECT_FALSE(menu->IsInterpolating());
    EXPECT_EQ(menu->GetCurrentMenuIndex(), 0);
}

// A vertical strip of three 100 × 60 items on (512, 300), gap 10 (pitch 70), with the back arrow
// above (touch rectangle bottom at y = 120) and the forward arrow below (top at y = 480).
class VerticalArrowMenuTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetMovieBuilder movie;
        movie.Strip({"mc_row0", "mc_row1", "mc_row2"}, kSpotX, kSpotY, 100, 60);
        movie.StateClip("btn_arrow_up", 512, 100, 40, 40, true);
        movie.StateClip("btn_arrow_down", 512, 500, 40, 40, true);
        Load(movie);
        Shell().frameStep = 16;
    }
};

TEST_F(VerticalArrowMenuTest, DragSamplesCountOnlyBetweenTheArrows)
{
    std::vector<std::string> items = {"mc_row0", "mc_row1", "mc_row2"};
    FlashArrowMenu menu("btn_arrow_down", 2, "btn_arrow_up", 1, items, 10, 0, true, 5, true);
    EXPECT_EQ(Position("mc_row1"), position2d<int>(kSpotX, kSpotY + 70));

    menu.Slide(512, 119); // above the back arrow's bottom edge
    menu.Slide(512, 481); // below the forward arrow's top edge
    menu.Slide(512, 480); // first sample
    EXPECT_FALSE(menu.IsSlideingNow());
    menu.Slide(512, 119);
    EXPECT_EQ(Position("mc_row0"), position2d<int>(kSpotX, kSpotY));
    menu.Slide(700, 380); // x plays no part in a vertical strip
    EXPECT_TRUE(menu.IsSlideingNow());
    EXPECT_EQ(Position("mc_row0"), position2d<int>(kSpotX, kSpotY - 100));
    EXPECT_EQ(Position("mc_row1"), position2d<int>(kSpotX, kSpotY - 30));
    menu.Slide(512, 120);
    EXPECT_EQ(menu.GetContentPositions()[0], position2d<int>(kSpotX, kSpotY - 360));

    menu.EndSlide(false);
    for (int i = 0; i < 100 && menu.IsInterpolating(); ++i)
        menu.Update();
    EXPECT_FALSE(menu.IsInterpolating());
    EXPECT_EQ(menu.GetCurrentMenuIndex(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Position(items[static_cast<std::size_t>(i)].c_str()),
                  position2d<int>(kSpotX, kSpotY + (i - 2) * 70));
}

} // namespace
} // namespace widget_test
