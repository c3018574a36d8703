/*
 * Feeds the HUD events and elapsed milliseconds by hand, then reads back the text, visibility and
 * frames of its clips and the sounds recorded. Because the tests pass the elapsed time themselves,
 * they can stop 1 ms before a read-out expires and then step onto the exact moment. Some tests
 * enter through the free functions in Menus and others call the HUD state directly; both end in
 * the same clips. String packs are installed before the event that shows their text.
 */
#include "game/ui/Menus.h"
#include "game/ui/hud/AchievementsData.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace readouts_test
{
namespace
{

// Loads the movie at the default 1024 × 600 before the test body runs, so a body may still change
// the language or strings but no longer the size the movie was built for.
class ReadoutsTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: LoadHud needs its folder and manager, and hud() has nothing
        // to return until the movie is loaded.
        ReadoutsFixture::SetUp();
        LoadHud();
        // The weapon carousel shows: the armour and ammunition read-outs hide with it.
        if (FlashEventableObject* carousel = hud()->GetButton(3))
            carousel->SetState(FlashEventableObject::STATE_NORMAL);
    }

    /// The achievement whose icon shows, -1 for none, -2 for several.
    static int AchievementIconShown()
    {
        // The first visible icon replaces -1 with its id; a second turns that into -2, which no
        // later icon can change back.
        int shown = -1;
        for (int id = 0; id < ACHIEVEMENT_COUNT; ++id)
            if (Visible(achievementsData[id].icon))
                shown = shown == -1 ? id : -2;
        return shown;
    }
};

// Two earnings within 3 s add up in one pop-up, which hides 3 s after the last one; the next
// earning starts a new total.
TEST_F(ReadoutsTest, CoinsEarnedWithinThreeSecondsAddUpInOnePopUp)
{
    Menus::OnCoinsEarned(50);
    hud()->UpdateCoinsEarnedIndicator(1000);
    // Arrives with 2000 ms left: the total becomes 50 + 70 = 120 and the full 3000 ms start again,
    // so 2999 leaves 1 ms.
    Menus::OnCoinsEarned(70);
    EXPECT_EQ(Text("txt_coins_earned"), "120");
    EXPECT_TRUE(Visible("widgetCoinsearned"));
    hud()->UpdateCoinsEarnedIndicator(2999);
    EXPECT_TRUE(Visible("widgetCoinsearned"));
    hud()->UpdateCoinsEarnedIndicator(1);
    EXPECT_FALSE(Visible("widgetCoinsearned"));
    // Reads 5 and not 125, because hiding the pop-up ended the old total.
    Menus::OnCoinsEarned(5);
    EXPECT_EQ(Text("txt_coins_earned"), "5");
}

TEST_F(ReadoutsTest, LargeCoinTotalsAreGroupedByLanguage)
{
    // Set after the movie has loaded, so the grouping must follow the language current when the
    // total is written: 1200 + 34 gives "1.234" in German.
    shell().language = ELANG_DE;
    hud()->OnCoinsEarned(1200);
    hud()->OnCoinsEarned(34);
    EXPECT_EQ(Text("txt_coins_earned"), "1.234");
}

// Three achievements at once: the first shows 5 s, the next two 4 s each, each announced by the
// earned sound; the close sound plays once after the last.
TEST_F(ReadoutsTest, QueuedAchievementsShowFiveThenFourSecondsEach)
{
    // The highest string needed is the description of achievement 37, 1070 + 2 × 37 = 1144, hence
    // 1145 strings.
    StringsWith(1145, {});
    // Pairs of achievement id and the millisecond at which it should appear: 0, then 5000, then
    // 5000 + 4000.
    const std::vector<std::pair<int, int>> timeline = {{2, 0}, {7, 5000}, {37, 9000}};
    hud()->OnAchievementEarned(2);
    hud()->OnAchievementEarned(7);
    hud()->OnAchievementEarned(37);
    // Three were earned but one sound was played: the sound belongs to showing an achievement, not
    // to queueing it.
    EXPECT_EQ(m_sounds.Count(Menus::HudState::ACHIEVEMENT_EARNED_SOUND), 1);
    EXPECT_EQ(AchievementIconShown(), 2);
    EXPECT_EQ(Text("txt_achievement_name"), "s1073");
    EXPECT_EQ(Text("txt_achievement_description"), "s1074");

    int now = 0;
    for (std::size_t i = 1; i < timeline.size(); ++i)
    {
        const int due = timeline[i].second;
        // Stops one 500 ms step short, at 4500 for a due time of 5000, so the previous icon can be
        // checked before the last step lands exactly on the change.
        while (now + 500 < due)
        {
            hud()->UpdateAchievementsIndicator(500);
            now += 500;
        }
        EXPECT_EQ(AchievementIconShown(), timeline[i - 1].first) << "just before " << due;
        hud()->UpdateAchievementsIndicator(due - now);
        now = due;
        const int id = timeline[i].first;
        EXPECT_EQ(AchievementIconShown(), id) << due;
        // Names and descriptions alternate in the pack: id 7 uses strings 1083 and 1084.
        EXPECT_EQ(Text("txt_achievement_name"), "s" + std::to_string(1069 + 2 * id));
        EXPECT_EQ(Text("txt_achievement_description"), "s" + std::to_string(1070 + 2 * id));
        EXPECT_EQ(m_sounds.Count(Menus::HudState::ACHIEVEMENT_EARNED_SOUND), static_cast<int>(i + 1));
    }
    // The last achievement appeared at 9000 with 4000 ms to run, so 1 ms remains here.
    hud()->UpdateAchievementsIndicator(3999);
    EXPECT_EQ(m_sounds.Count(Menus::HudState::ACHIEVEMENT_CLOSE_SOUND), 0);
    hud()->UpdateAchievementsIndicator(1);
    EXPECT_EQ(m_sounds.Count(Menus::HudState::ACHIEVEMENT_CLOSE_SOUND), 1);
    EXPECT_EQ(m_sounds.Count(Menus::HudState::ACHIEVEMENT_EARNED_SOUND), 3);
    // With the queue empty, more time must add nothing: three earned sounds and one close sound
    // make 4.
    hud()->UpdateAchievementsIndicator(10000);
    EXPECT_EQ(m_sounds.played.size(), 4u);
    EXPECT_TRUE(m_sounds.atOrigin);
}

TEST_F(ReadoutsTest, AchievementIdsOutsideTheTableAreIgnored)
{
    // Valid ids run from 0 to 37, so 38 and -1 lie just outside either end.
    Menus::OnAchievementEarned(38);
    Menus::OnAchievementEarned(-1);
    // Lets time pass, so that an id wrongly put in the queue would have a chance to show or sound.
    hud()->UpdateAchievementsIndicator(100);
    EXPECT_TRUE(m_sounds.played.empty());
    // The lowest valid id still shows at once, so the ignored ones left nothing in its way.
    Menus::OnAchievementEarned(0);
    EXPECT_EQ(AchievementIconShown(), 0);
    EXPECT_EQ(m_sounds.played.size(), 1u);
}

// One language and the exact percentage text expected in it; French alone of the four puts a space
// before the sign.
struct ArmourCase
{
    int language;
    const char* percentage;
};

// Runs the whole ReadoutsTest set-up again for each language, so no armour state passes between
// cases.
class ArmourReadoutTest : public ReadoutsTest, public testing::WithParamInterface<ArmourCase>
{
};

// 23 points left of the medium vest's 30: 23 × 100 ÷ 30 = 76 (integer division).
TEST_P(ArmourReadoutTest, ShowsTheVestItsCountAndThePercentLeft)
{
    shell().language = GetParam().language;
    CArmorManager& armour = m_shop.armour;
    // Armour types count from 0 and the clips from 1: type 1 is drawn as vest2.
    armour.SetArmorCount(1, 3);
    armour.SetActiveArmorType(1);
    armour.SetArmorAmount(23.0f);
    hud()->DrawArmors();
    EXPECT_FALSE(Visible("vest1"));
    EXPECT_TRUE(Visible("vest2"));
    EXPECT_FALSE(Visible("vest3"));
    EXPECT_EQ(Text("vest_num"), "3");
    EXPECT_TRUE(Visible("vest_percentage"));
    EXPECT_EQ(Text("vest_percentage"), GetParam().percentage);
    EXPECT_FALSE(Visible("no_vest"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ArmourReadoutTest,
                         testing::Values(ArmourCase{ELANG_EN, "76%"}, ArmourCase{ELANG_FR, "76 %"},
                                         ArmourCase{ELANG_DE, "76%"}, ArmourCase{ELANG_KR, "76%"}));

// A destroyed vest keeps the type last shown with its (now smaller) count and the "no vest" mark;
// no armour at all shows nothing; a hidden carousel hides the read-out.
TEST_F(ReadoutsTest, DestroyedAndMissingArmour)
{
    CArmorManager& armour = m_shop.armour;
    armour.SetArmorCount(2, 2);
    armour.SetActiveArmorType(2);
    armour.SetArmorAmount(10.0f);
    hud()->DrawArmors();
    EXPECT_EQ(Text("vest_percentage"), "22%");
    // Uses up one of the two vests of type 2, so the next drawing shows a count of 1 and the
    // percentage gives way to the mark.
    armour.DestroyArmor();
    hud()->DrawArmors();
    EXPECT_TRUE(Visible("vest3"));
    EXPECT_EQ(Text("vest_num"), "1");
    EXPECT_TRUE(Visible("no_vest"));
    EXPECT_FALSE(Visible("vest_percentage"));

    // The armour manager is unchanged since the last drawing; this notice, with a value outside
    // types 0 to 2, is what makes the HUD let go of the vest it last showed.
    Menus::OnArmorEquipped(4);
    hud()->DrawArmors();
    for (const char* clip : {"vest1", "vest2", "vest3", "vest_num", "vest_percentage", "no_vest"})
        EXPECT_FALSE(Visible(clip)) << clip;
}

TEST_F(ReadoutsTest, AHiddenCarouselHidesArmourAndAmmunition)
{
    CArmorManager& armour = m_shop.armour;
    armour.SetArmorCount(0, 1);
    armour.SetActiveArmorType(0);
    // 15 points are a full vest of type 0, hence 100%.
    armour.SetArmorAmount(15.0f);
    hud()->DrawArmors();
    hud()->DrawBulletsAndGrenades();
    EXPECT_TRUE(Visible("vest1"));
    EXPECT_EQ(Text("vest_percentage"), "100%");
    EXPECT_TRUE(Visible("ammo_txt"));
    EXPECT_FALSE(Visible("explosive_ammo_txt"));

    // Only the carousel's state changes; armour and ammunition stay as they were, so the next
    // drawing must hide the read-outs on that ground alone.
    hud()->GetButton(3)->SetState(FlashEventableObject::STATE_HIDDEN);
    hud()->DrawArmors();
    hud()->DrawBulletsAndGrenades();
    for (const char* clip : {"vest1", "vest_num", "vest_percentage", "ammo_txt", "explosive_ammo_txt"})
        EXPECT_FALSE(Visible(clip)) << clip;
}

TEST_F(ReadoutsTest, TheBannersHideWhenTheirTimeIsUp)
{
    // The pack must reach id 614, the checkpoint text; 168 is the countdown's default text.
    StringsWith(615, {{168, "Get ready"}, {169, "Waiting for players"}, {614, "Checkpoint"}});
    hud()->ShowCheckpoint();
    EXPECT_EQ(Text("txt_checkpoint_anim"), "Checkpoint");
    EXPECT_TRUE(Visible("widgetCheckpoint"));
    // The banner lasts 4000 ms, so 1000 remain after this step.
    hud()->UpdateHideCheckpoint(3000);
    EXPECT_TRUE(Visible("widgetCheckpoint"));
    hud()->UpdateHideCheckpoint(1000); // exactly 0 left
    for (const char* clip : {"widgetCheckpoint", "text_checkpoint_animation", "txt_checkpoint_anim"})
        EXPECT_FALSE(Visible(clip)) << clip;

    // A null text selects the default string 168; a given text such as "3" replaces it.
    hud()->Show321(true, nullptr);
    EXPECT_EQ(Text("txt_startcount"), "Get ready");
    EXPECT_TRUE(Visible("text_countdown_animation"));
    hud()->Show321(true, "3");
    EXPECT_EQ(Text("txt_startcount"), "3");
    // Hiding leaves the text alone: null does not bring the default back while the flag is false.
    hud()->Show321(false, nullptr);
    EXPECT_FALSE(Visible("widgetMessagestart"));
    EXPECT_EQ(Text("txt_startcount"), "3");

    hud()->ShowConnectivityProblem(true);
    EXPECT_TRUE(Visible("noconnection_anim"));
    hud()->ShowConnectivityProblem(false);
    EXPECT_FALSE(Visible("noconnection_anim"));
}

// The countdown's default text is converted into 64 bytes: a longer one is cut before the
// character that does not fit whole.
TEST_F(ReadoutsTest, TheDefaultCountdownTextIsCutAtACharacterBoundary)
{
    // 62 bytes plus a three-byte character make 65, and 64 bytes hold 63 and the terminator. Only
    // one byte is free, so the whole character is dropped and 62 remain.
    std::string text(62, 'x');
    text += "\xE3\x81\x82"; // a three-byte character over the 63-byte limit
    StringsWith(170, {{168, text}});
    hud()->Show321(true, nullptr);
    EXPECT_EQ(Text("txt_startcount"), std::string(62, 'x'));
}

TEST_F(ReadoutsTest, TheWaitingBannerOpensOnceAndClosesByAnimationOrAtOnce)
{
    StringsWith(170, {{169, "Waiting"}});
    // Hiding a banner that was never opened must not start the closing animation, so the clip
    // stays at frame 0.
    hud()->ShowWaitingText(false, false);
    EXPECT_EQ(Frame("widgetMessagewait"), 0);

    hud()->ShowWaitingText(true, false);
    EXPECT_EQ(Text("txt_waiting"), "Waiting");
    EXPECT_EQ(Frame("widgetMessagewait"), 1);
    // Part-way through its opening, a second show does not restart it.
    FlashManager::GetInstance()->GotoFrame("widgetMessagewait", 5, true);
    hud()->ShowWaitingText(true, false);
    // A restart would have put the clip back at frame 1.
    EXPECT_EQ(Frame("widgetMessagewait"), 5);

    // Without the second flag, closing jumps to frame 32 and plays from there, so the clip is
    // still visible; with it, all three clips hide at once.
    hud()->ShowWaitingText(false, false);
    EXPECT_EQ(Frame("widgetMessagewait"), 32);
    EXPECT_TRUE(Visible("widgetMessagewait"));
    hud()->ShowWaitingText(false, true);
    for (const char* clip : {"widgetMessagewait", "txt_waiting", "widget_waiting"})
        EXPECT_FALSE(Visible(clip)) << clip;
}

TEST_F(ReadoutsTest, FreeFunctionsDoNothingWithoutTheHud)
{
    // Removes the HUD while the sound recorder stays installed, so a sound from any of the calls
    // below would still be noticed. TearDown sets state 2 a second time after this test.
    FlashManager::GetInstance()->SetInternalState(2);
    ASSERT_EQ(hud(), nullptr);
    Menus::OnCoinsEarned(10);
    Menus::OnAchievementEarned(3);
    Menus::OnArmorEquipped(1);
    Menus::OnArmorHit();
    EXPECT_TRUE(m_sounds.played.empty());
}

} // namespace
} // namespace readouts_test
