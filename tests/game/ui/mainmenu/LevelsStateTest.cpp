#include "ExtrasScreenFixture.h"

#include "engine/core/rect.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/mainmenu/LevelsState.h"

#include <algorithm>

namespace
{

using extras_test::ExtrasScreenFixture;
using Menus::LevelsState;

// On the 1024 × 600 screen: slots are 1024 × 3 / 7 = 438 pixels apart and the middle is x 512.
// The movie's level buttons are 160 × 100 boxes drawn from their origin, which the row puts at
// (x, 300), so the settled middle button covers (512, 300)-(672, 400). Swipes run along y 500,
// where only the drag surface lies.
const int kSpacing = 438;
const int kSwipeY = 500;

class LevelsStateTest : public ExtrasScreenFixture
{
protected:
    void SetUp() override
    {
        ExtrasScreenFixture::SetUp();
        OpenMovie();
        levels = Get<LevelsState>("LevelsMenu");
        ASSERT_NE(levels, nullptr);
        manager->PushMenu("LevelsMenu");
        Frame();
    }

    void Swipe(int fromX, int toX)
    {
        Press(fromX, kSwipeY);
        Frame();
        MoveTo(toX, kSwipeY);
        Frame();
        Release(toX, kSwipeY);
        Frame();
    }

    /// Frames until the row stands still.
    void Settle()
    {
        for (int i = 0; i < 200; ++i)
        {
            const int before = levels->GetScroll();
            Frame();
            if (levels->GetScroll() == before)
                return;
        }
    }

    vitrel::core::rect<int> Bounds(const char* clip)
    {
        vitrel::core::rect<int> r;
        EXPECT_TRUE(manager->GetBounds(r, clip)) << clip;
        return r;
    }

    bool Visible(const char* clip)
    {
        flashrt::character* c = manager->FindElement(clip);
        return c && c->get_visible();
    }

    LevelsState* levels = nullptr;
};

TEST_F(LevelsStateTest, SwipesMoveTheTargetSlotFromThePreviousTarget)
{
    EXPECT_EQ(levels->GetSpacing(), kSpacing);
    struct SCase
    {
        const char* what;
        std::vector<std::pair<int, int>> before; // swipes that set the starting target
        int fromX;
        int toX;
        int target;
    };
    const SCase cases[] = {
        {"4 px is a tap", {}, 300, 296, 0},
        {"5 px to the left", {}, 300, 295, 1},
        // 900 px is 2.05 spacings: 900 / 438 + 1 = 3 slots.
        {"two spacings and more from 3", {{1000, 100}}, 1000, 100, 6},
        {"to the right from 0", {}, 100, 1000, 0},
        {"to the left from 11", {{1000, 100}, {1000, 100}, {1000, 100}, {1000, 100}}, 1000, 100, 11},
        // 500 px to the right: 500 / 438 + 1 = 2 slots back from 6.
        {"to the right from 6", {{1000, 100}, {1000, 100}}, 100, 600, 4},
    };
    for (const SCase& c : cases)
    {
        manager->PopMenu();
        manager->PushMenu("LevelsMenu");
        Frame();
        for (const auto& swipe : c.before)
            Swipe(swipe.first, swipe.second);
        Swipe(c.fromX, c.toX);
        EXPECT_EQ(levels->GetTargetSlot(), c.target) << c.what;
    }
}

TEST_F(LevelsStateTest, TheRowFollowsTheFingerThenSettlesFasterWhenFarther)
{
    // A drag of 338 px to the left scrolls the row by 338 and aims at slot 1 (338 / 438 + 1).
    Press(700, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetScroll(), 0) << "the first press only anchors the finger";
    MoveTo(362, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetScroll(), 338);
    Release(362, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetTargetSlot(), 1);
    // 100 px from the slot at 33 ms: int(4.5 × 100 × 33 / 1000 + 1) = 15; then 85 px: 13.
    EXPECT_EQ(levels->GetScroll(), 353);
    Frame();
    EXPECT_EQ(levels->GetScroll(), 366);
    Settle();
    EXPECT_EQ(levels->GetScroll(), kSpacing);
}

TEST_F(LevelsStateTest, WithoutABulletTimeObjectTheRowSettlesOnTheFrameStep)
{
    // No main-menu level behind the menus: no bullet-time object.
    struct SNoBulletTime
    {
        CBulletTime* saved = CBulletTime::Singleton;
        SNoBulletTime() { CBulletTime::Singleton = nullptr; }
        ~SNoBulletTime() { CBulletTime::Singleton = saved; }
    } noBulletTime;
    // A 10 px drag to the left aims at slot 1 and leaves the row 428 px from it. At 33 ms a frame
    // the release frame already steps int(4.5 × 428 × 33 / 1000 + 1) = 64 px; worked on by hand,
    // the steps reach the slot on the 29th frame (about a second), not after 428 frames of a pixel
    // each.
    Press(700, kSwipeY);
    Frame();
    MoveTo(690, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetScroll(), 10);
    Release(690, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetTargetSlot(), 1);
    EXPECT_EQ(levels->GetScroll(), 74);
    Frames(27);
    EXPECT_EQ(levels->GetScroll(), kSpacing - 1);
    Frame();
    EXPECT_EQ(levels->GetScroll(), kSpacing);
}

TEST_F(LevelsStateTest, ButtonsShrinkWithTheirDistanceFromTheMiddle)
{
    // Settled on slot 0: the middle button at full size, the next one 438 px away at
    // (512 - 438 + 219) / 512. The movie's cards (160 x 100) are drawn around their positions, so
    // the middle one stands centred on the screen's centre (512, 300).
    vitrel::core::rect<int> middle = Bounds("btn_level01");
    EXPECT_EQ(middle.UpperLeftCorner.X, 432);
    EXPECT_EQ(middle.UpperLeftCorner.Y, 250);
    EXPECT_EQ(middle.LowerRightCorner.X, 592);
    EXPECT_EQ(middle.LowerRightCorner.Y, 350);

    struct SCase
    {
        int x;
        int width;
    };
    // A quarter screen width away: 0.75; half a screen width or more: the minimum 0.5.
    const SCase cases[] = {{512, 160}, {768, 120}, {256, 120}, {1024, 80}, {0, 80}, {1400, 80}};
    for (const SCase& c : cases)
    {
        levels->SetButtonPosition(2, c.x);
        const vitrel::core::rect<int> r = Bounds("btn_level03");
        // A corner left of the screen's edge is rounded towards it by a pixel.
        EXPECT_NEAR(r.UpperLeftCorner.X, c.x - c.width / 2, 1) << c.x;
        EXPECT_NEAR(r.LowerRightCorner.X - r.UpperLeftCorner.X, c.width, 1) << c.x;
    }
}

TEST_F(LevelsStateTest, LocksFollowTheProgressAndALockedLevelAnswersWithTheDialog)
{
    const char* const locks[] = {"btn_level01_lock", "btn_level02_lock", "btn_level03_lock",
                                 "btn_level12_lock"};
    EXPECT_FALSE(Visible(locks[0]));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(Visible(locks[i])) << locks[i];

    Swipe(300, 295);
    Settle();
    ASSERT_EQ(levels->GetScroll(), kSpacing);
    Tap(560, 350);
    Frames(20);
    EXPECT_FALSE(levels->IsHighlightPlaying());
    EXPECT_FALSE(Visible("levels_highilght"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_confirm_level"), 0);
    // The tap is answered: the dialog of the locked level opens.
    EXPECT_EQ(manager->GetCurrentMenuName(), "MainMenuConfirm");
    manager->PopMenu();

    // Unlocked meanwhile, the lock goes on the next visit.
    m_progress.m_levelUnlocked[1] = 1;
    manager->PopMenu();
    manager->PushMenu("LevelsMenu");
    EXPECT_FALSE(Visible(locks[1]));
}

TEST_F(LevelsStateTest, TappingTheFirstLevelPlaysTheHighlightThenStartsItFromItsBeginning)
{
    Tap(560, 350);
    EXPECT_TRUE(levels->IsHighlightPlaying());
    EXPECT_EQ(levels->GetChosenLevel(), 0);
    EXPECT_TRUE(Visible("levels_highilght"));
    int x = 0, y = 0;
    ASSERT_TRUE(manager->GetPosition("levels_highilght", x, y));
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 300);
    EXPECT_TRUE(Calls().empty()) << "nothing starts while the highlight plays";

    Frames(10);
    EXPECT_FALSE(levels->IsHighlightPlaying());
    const std::vector<std::string> expected = {"delete save", "start 0 fpp_mission_01.lvc"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_confirm_level"), 1);
    EXPECT_EQ(manager->GetEvManager()->GetHandler(), nullptr);
}

TEST_F(LevelsStateTest, ATapOnAButtonThatIsNotSettledInTheMiddleIsIgnored)
{
    m_progress.m_levelUnlocked[1] = 1;
    // Level 1's button stands right of the middle, at x 950.
    Tap(960, 320);
    Frames(10);
    EXPECT_FALSE(levels->IsHighlightPlaying());
    // A finger on the middle button creeps 3 px a frame (never a drag) to 15 px off its slot.
    Press(560, 350);
    Frame();
    for (int x = 557; x >= 545; x -= 3)
    {
        MoveTo(x, 350);
        Frame();
    }
    ASSERT_FALSE(levels->IsDragged());
    ASSERT_EQ(levels->GetScroll(), 15);
    Release(545, 350);
    Frame();
    EXPECT_FALSE(levels->IsHighlightPlaying());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LevelsStateTest, BackPopsOnlyForAPressThatBeganOnItAndTheDeviceKeyAlways)
{
    // A finger presses back, a second one then presses the row: back's release no longer counts.
    Press(60, 560);
    Frame();
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 300.0f / 1024.0f;
    finger.tfinger.y = 0.5f;
    platform::TouchReport report{};
    ASSERT_TRUE(platform::translateTouchEvent(finger, 1024, 600, report));
    const EvTouchScreenPress second(static_cast<std::int16_t>(report.x), static_cast<std::int16_t>(report.y),
                                    report.touchId, true);
    manager->GetEvManager()->ProcessEventSync(&second, nullptr);
    Frame();
    Release(60, 560);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "LevelsMenu");

    manager->PopMenu();
    manager->PushMenu("LevelsMenu");
    Frame();
    Tap(60, 560);
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfx_menu_back"), 1);

    manager->PushMenu("LevelsMenu");
    manager->GetEvManager()->AddEvent(442, 2);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    // The menu key is ignored altogether.
    manager->PushMenu("LevelsMenu");
    manager->GetEvManager()->AddEvent(443, 2);
    Frame();
    EXPECT_EQ(manager->GetCurrentMenuName(), "LevelsMenu");
}

TEST_F(LevelsStateTest, TheFirstPressOfAVisitNeitherMovesTheRowNorDrags)
{
    Swipe(600, 100);
    manager->GetEvManager()->AddEvent(442, 2);
    Frame();
    manager->PushMenu("LevelsMenu");
    Frame();
    Press(900, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetScroll(), 0);
    EXPECT_FALSE(levels->IsDragged());
    Release(900, kSwipeY);
    Frame();
    EXPECT_EQ(levels->GetTargetSlot(), 0);
}

TEST_F(LevelsStateTest, ASuspensionDuringADragSettlesTheRowAndTheSecondTapCounts)
{
    Press(600, kSwipeY);
    Frame();
    MoveTo(400, kSwipeY);
    Frame();
    ASSERT_EQ(levels->GetScroll(), 200);
    ASSERT_TRUE(levels->IsDragged());
    manager->SetInterrupted(true);
    Frames(3);
    EXPECT_EQ(levels->GetScroll(), 200) << "a cut drag waits for the resume";
    manager->SetInterrupted(false);
    Settle();
    EXPECT_EQ(levels->GetScroll(), 0);
    // The drag is still on record: the first release only ends it.
    EXPECT_TRUE(levels->IsDragged());
    Tap(560, 350);
    EXPECT_FALSE(levels->IsHighlightPlaying());
    EXPECT_FALSE(levels->IsDragged());
    Tap(560, 350);
    EXPECT_TRUE(levels->IsHighlightPlaying());
}

TEST_F(LevelsStateTest, LevelNamesComeFromThePackAndTheUnlockButtonStaysHidden)
{
    manager->PopMenu();
    LoadPack(extras_test::PackTexts({{25, "Dog Day"}, {36, "Finale"}}));
    manager->PushMenu("LevelsMenu");
    flashrt::edit_text_character* first =
        static_cast<flashrt::edit_text_character*>(manager->FindEditTextChar("txt_level01"));
    flashrt::edit_text_character* last =
        static_cast<flashrt::edit_text_character*>(manager->FindEditTextChar("txt_level12"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(first->get_text().c_str(), "Dog Day");
    EXPECT_STREQ(last->get_text().c_str(), "Finale");
    EXPECT_FALSE(Visible("btn_unlock"));
    EXPECT_FALSE(Visible("mc_logo"));
    EXPECT_FALSE(m_settings.m_bMainMenuClipVisible);
}

TEST_F(LevelsStateTest, LevelsOutsideTheTableStartNothing)
{
    for (int level : {-1, 12, 1000})
        levels->StartLevel(level);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(manager->GetCurrentMenuName(), "LevelsMenu");
}

} // namespace
