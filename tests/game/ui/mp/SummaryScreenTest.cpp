#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/screens/SummaryScreen.h"
#include "game/ui/ingame/SummaryKind.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "tests/game/ui/ingame/MpMenuFixture.h"

#include <algorithm>
#include <array>
#include <set>
#include "tests/support/services/CNullShopServices.h"

namespace
{

using mpmenu_test::calls;
using Names = std::vector<std::string>;

// Indexes into Stats, and so the numbers the screen passes to GetLevelStatistic. Reordering them
// would feed a value to the wrong row, and a new entry needs a longer Stats array and a wider
// range check in SummaryShop.
enum
{
    KILLS,
    HITS,
    SHOTS,
    PELLETS,
    EXPERIENCE,
    HEADSHOTS,
    BULLET_TIME,
    MONEY
};
using Stats = std::array<int, 8>;

/// Milliseconds of the application's last frame.
int& frameStep()
{
    // Static, so a change outlives the test that made it; SetUp puts it back to 100. The screen's
    // services and RunTo read this same value, which keeps the test's clock and the application's
    // in step.
    static int s_step = 100;
    return s_step;
}

/// The level's statistics and achievements, and the ambient-sound pause flag.
class SummaryShop : public CNullShopServices
{
public:
    // An index outside 0 to 7 reads as zero instead of reaching past the array.
    int GetLevelStatistic(int index) override { return index >= 0 && index < 8 ? stats[index] : 0; }
    std::vector<int> GetAchievementsThisLevel() override { return achievements; }
    int GetCurrentLevel() override { return 4; }
    void SetAmbientSoundsPaused(bool paused) override { ambientPaused = paused; }

    Stats stats{};
    std::vector<int> achievements;
    bool ambientPaused = false;
};

/// Records plays and stops and knows which sounds play.
class SummarySounds : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        calls().push_back(std::string("play ") + label);
        // No sound runs out by itself here: a label counts as playing until Stop or StopAllSounds
        // removes it. Playing it twice still leaves one entry.
        playing.insert(label);
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        calls().push_back(std::string("stop ") + label + " " + std::to_string(fadeOutMs));
        playing.erase(label);
    }
    bool IsPlaying(const char* label) override { return playing.count(label) != 0; }
    void StopAllSounds(int fadeOutMs) override
    {
        calls().push_back("stop all " + std::to_string(fadeOutMs));
        playing.clear();
    }
    std::set<std::string> playing;
};

class SummaryScreenTest : public mpmenu_test::MpMenuFixture
{
protected:
    void RegisterScreens() override
    {
        UI_RegisterMenuStateMaker("IgmSummaryScreen",
                                  []() -> MenuState* { return new Menus::SummaryScreen(); });
    }

    void SetUp() override
    {
        // The fixture's set-up runs first, so that nothing it installs can replace the services
        // set below.
        MpMenuFixture::SetUp();
        frameStep() = 100;
        SUiShellServices ui = UI_GetShellServices();
        ui.getFrameStep = []() { return frameStep(); };
        UI_InstallShellServices(ui);
        ISoundServices::Set(&m_sounds);
        IShopServices::Set(&m_summaryShop);
        m_previousLevelShell = LEVEL_GetShellServices();
        SLevelShellServices level;
        // Only records the request, with the reset flag as 1 or 0. The summary stays open after a
        // quit, so a test can go on running frames and close it itself.
        level.quitToMainMenu = [](bool reset)
        { calls().push_back(std::string("quit to menu ") + (reset ? "1" : "0")); };
        LEVEL_InstallShellServices(level);
        m_level = std::make_unique<CLevel>(false);
    }

    void TearDown() override
    {
        // The level goes while the services it was created under are still installed; only then do
        // the previous ones return.
        m_level.reset();
        LEVEL_InstallShellServices(m_previousLevelShell);
        MpMenuFixture::TearDown();
    }

    /// Pushes the single-player summary (or a match's on `map`) with `stats`.
    void OpenSummary(const Stats& stats, bool single = true, int map = 0, bool online = false)
    {
        // The statistics and the kind of summary are in place before the push, so the screen finds
        // them however early it reads them.
        m_summaryShop.stats = stats;
        if (single)
            Menus::MakeSingleplayerSummary();
        else
            Menus::MakeMultiplayerSummary(map, online);
        manager->PushMenu("IgmSummaryScreen");
        // Drops the sounds of the opening, so later counts hold only what follows.
        calls().clear();
    }
    void CloseSummary()
    {
        manager->PopMenu();
        Frame();
    }
    /// Runs frames until the screen has run `ms` since it opened.
    void RunTo(int ms)
    {
        // The target is a time since opening, not a duration: after RunTo(3000), RunTo(3500) runs
        // five frames of 100 ms. A target already reached runs none, and one between two frames
        // stops at the earlier.
        while (m_elapsed + frameStep() <= ms)
        {
            m_elapsed += frameStep();
            Frame(frameStep());
        }
    }
    Menus::SummaryScreen* Summary() const
    {
        return static_cast<Menus::SummaryScreen*>(manager->GetMenuFX()->GetState("IgmSummaryScreen"));
    }
    static int Count(const std::string& call)
    {
        // Matches the whole recorded string, so a stop has to be asked for with its fade time, as
        // in "stop sfx_debrief_counter_up 0".
        return static_cast<int>(std::count(calls().begin(), calls().end(), call));
    }
    /// The texts of the six value clips, kills to money.
    std::vector<std::string> Values() const
    {
        std::vector<std::string> out;
        // The clips stand in the order the rows count, so Values()[1] is the accuracy, the second
        // row.
        for (const char* clip :
             {"txt_summary_kills_num", "txt_summary_accuracy_num", "txt_summary_bullets_num",
              "txt_summary_headshots_num", "txt_summary_bullettime_num", "txt_summary_coinsearned_num"})
            out.push_back(Text(clip));
        return out;
    }
    std::pair<int, int> Position(const char* clip) const
    {
        int x = 0;
        int y = 0;
        manager->GetPosition(clip, x, y);
        return {x, y};
    }

    SummaryShop m_summaryShop;
    SummarySounds m_sounds;
    std::unique_ptr<CLevel> m_level;
    SLevelShellServices m_previousLevelShell;
    // Advanced only by RunTo. Frames run by Tap are not added, and opening another summary does
    // not reset it, so tests that need either set it by hand.
    int m_elapsed = 0;
};

// Pushes the screen itself because OpenSummary would clear the opening sounds checked here.
// Counting starts at 3000 ms and each row takes 1000: kills until 4000, accuracy until 5000, and
// so on to money, which ends at 9000.
TEST_F(SummaryScreenTest, ASinglePlayerSummaryDarkensFadesInAndCountsEachRowInASecond)
{
    Stats stats{};
    stats[KILLS] = 12;
    stats[HITS] = 30;
    stats[SHOTS] = 40;
    stats[PELLETS] = 40;
    stats[HEADSHOTS] = 3;
    stats[BULLET_TIME] = 65000;
    stats[MONEY] = 250;
    m_summaryShop.stats = stats;
    Menus::MakeSingleplayerSummary();
    calls().clear();
    manager->PushMenu("IgmSummaryScreen");
    // The order matters: stopping everything after starting the music would silence the music too.
    EXPECT_EQ(calls(), (Names{"stop all 100", "play m_debriefing"}));
    EXPECT_TRUE(m_summaryShop.ambientPaused);
    EXPECT_EQ(m_level->GetFadeTime(), 1000);
    EXPECT_EQ(m_level->GetFadeColour().a, 1.0f);
    EXPECT_EQ(Text("txt_levelcompleted"), "s1145");
    EXPECT_EQ(Text("txt_summary_levelname"), "s29");
    EXPECT_EQ(Text("txt_summary_bullettime"), "s1150");
    // Accuracy opens at 100% because it counts down to its result, while the other rows count up
    // from zero.
    EXPECT_EQ(Values(), (Names{"0", "100%", "0", "0", "0:00", "0"}));
    EXPECT_FALSE(Visible("widgetIGM"));
    EXPECT_TRUE(Visible("loadings_bgs"));
    calls().clear();

    RunTo(1000);
    EXPECT_FALSE(Visible("widgetIGM"));
    RunTo(2000);
    EXPECT_FLOAT_EQ(manager->GetAlpha("loadings_bgs"), 0.5f);
    RunTo(3000);
    EXPECT_EQ(Values()[0], "0");
    EXPECT_TRUE(calls().empty());

    RunTo(3500); // half of the kills row
    EXPECT_EQ(Values()[0], "6");
    // Five frames of counting have passed, yet the log holds a single play: the counter sound is
    // started once, not on each frame.
    EXPECT_EQ(calls(), Names{"play sfx_debrief_counter_up"});
    RunTo(4000);
    EXPECT_EQ(Values()[0], "12");
    EXPECT_EQ(Count("play sfx_debrief_stat_confirm"), 1);
    RunTo(4500); // accuracy 75 %: from 100 down by half of 25, truncated
    EXPECT_EQ(Values()[1], "88%");
    RunTo(9000);
    // Accuracy is 30 hits of 40 pellets, 75%, and 65000 ms of bullet time is 65 seconds, 1:05.
    EXPECT_EQ(Values(), (Names{"12", "75%", "40", "3", "1:05", "250"}));
    EXPECT_EQ(Count("play sfx_debrief_stat_confirm"), 6);
    EXPECT_EQ(Count("stop sfx_debrief_counter_up 0"), 1);
    // Rows are numbered from 0, so 6 means that the last one, money, is done.
    EXPECT_EQ(Summary()->GetCurrentRow(), 6);

    // The coin icon stands after the money, at its own height.
    const int width = manager->GetTextWidth("txt_summary_coinsearned_num");
    // Integer arithmetic: a text width of 50 would give 520 + 102 + 26 = 648.
    EXPECT_EQ(Position("coins_summary"), std::make_pair(520 + width * 1024 / 500 + 26, 290));
    CloseSummary();
    EXPECT_FALSE(m_summaryShop.ambientPaused);
    EXPECT_FALSE(Visible("loadings_bgs"));
}

TEST_F(SummaryScreenTest, BulletTimeShowsMinutesAndTwoDigitSeconds)
{
    // Milliseconds are cut to whole seconds, so 999 shows 0:00. Ten minutes checks that the
    // minutes may take two digits.
    const std::pair<int, const char*> cases[] = {
        {65000, "1:05"}, {600000, "10:00"}, {9000, "0:09"}, {999, "0:00"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        Stats stats{};
        stats[BULLET_TIME] = c.first;
        OpenSummary(stats);
        m_elapsed = 0;
        // Only accuracy and bullet time count here, from 3000 and 4000 ms, so both have ended by
        // 6000.
        RunTo(6000);
        EXPECT_EQ(Text("txt_summary_bullettime_num"), c.second);
        CloseSummary();
    }
}

TEST_F(SummaryScreenTest, RowsWithNothingToCountPassAtOnce)
{
    // Only money: accuracy (no pellets: 100 % down to 0 %) then money, one second each.
    Stats stats{};
    stats[MONEY] = 100;
    OpenSummary(stats);
    // At 4000 ms accuracy has just ended and money is still 0. The empty kills row took no time
    // before it, nor did the three empty rows after it.
    RunTo(4000);
    EXPECT_EQ(Values(), (Names{"0", "0%", "0", "0", "0:00", "0"}));
    RunTo(5000);
    EXPECT_EQ(Values(), (Names{"0", "0%", "0", "0", "0:00", "100"}));
    EXPECT_EQ(Count("play sfx_debrief_stat_confirm"), 2);
    EXPECT_EQ(Summary()->GetCurrentRow(), 6);
}

TEST_F(SummaryScreenTest, WithEveryStatisticAtZeroTheCounterNeverSoundsAndOnlyAccuracyCounts)
{
    OpenSummary(Stats{});
    EXPECT_FALSE(Summary()->HasValues());
    RunTo(3500);
    // Even without pellets the accuracy row runs its full second, from 100 to 0, and so passes 50
    // halfway.
    EXPECT_EQ(Values()[1], "50%");
    RunTo(8000);
    EXPECT_EQ(Values(), (Names{"0", "0%", "0", "0", "0:00", "0"}));
    EXPECT_EQ(Count("play sfx_debrief_counter_up"), 0);
    EXPECT_EQ(Count("play sfx_debrief_stat_confirm"), 1);
}

TEST_F(SummaryScreenTest, FrenchPutsASpaceBeforeThePercentSign)
{
    mpmenu_test::MpMenuFixture::language() = ELANG_FR;
    Stats stats{};
    stats[HITS] = 1;
    // The shots stay at zero, so the result, 1 of 3 cut to 33, shows that accuracy is measured
    // against pellets.
    stats[PELLETS] = 3;
    OpenSummary(stats);
    EXPECT_EQ(Text("txt_summary_accuracy_num"), "100 %");
    RunTo(5000);
    EXPECT_EQ(Text("txt_summary_accuracy_num"), "33 %");
}

TEST_F(SummaryScreenTest, AMatchSummaryNamesItsMapAndCountsExperience)
{
    // Map 4 shares the title text of map 0. Numbers outside 0 to 4, on either side, give text 0.
    const std::pair<int, const char*> maps[] = {{0, "s22"}, {1, "s21"}, {2, "s23"}, {3, "s24"},
                                                {4, "s22"}, {5, "s0"},  {-1, "s0"}};
    for (const auto& m : maps)
    {
        SCOPED_TRACE(m.first);
        Stats stats{};
        stats[EXPERIENCE] = 140;
        stats[BULLET_TIME] = 5000; // not shown in a match
        OpenSummary(stats, false, m.first, false);
        EXPECT_EQ(Text("txt_summary_levelname"), m.second);
        EXPECT_EQ(Text("txt_levelcompleted"), "s559");
        EXPECT_EQ(Text("txt_summary_bullettime"), "s1288");
        // A match shows experience in the bullet-time row, so it starts as a plain "0" and not as
        // "0:00".
        EXPECT_EQ(Text("txt_summary_bullettime_num"), "0");
        EXPECT_EQ(m_level->GetFadeTime(), 0);
        m_elapsed = 0;
        RunTo(3000); // accuracy from 1 s, experience from 2 s
        EXPECT_EQ(Text("txt_summary_bullettime_num"), "140");
        CloseSummary();
    }
}

TEST_F(SummaryScreenTest, OnlyAnOnlineMatchSummaryReturnsToTheMainMenuByItselfAfterTenSeconds)
{
    struct Case
    {
        bool single;
        bool online;
        int quits;
    };
    // OpenSummary passes the online flag on only for a match, so the last case is an ordinary
    // single-player summary.
    for (const Case& c : {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 0}})
    {
        SCOPED_TRACE(std::to_string(c.single) + std::to_string(c.online));
        OpenSummary(Stats{}, c.single, 1, c.online);
        m_elapsed = 0;
        RunTo(10000);
        EXPECT_EQ(Count("quit to menu 0"), 0);
        RunTo(12000);
        // An exact count: two seconds past the limit the request has been made once and is not
        // repeated on later frames.
        EXPECT_EQ(Count("quit to menu 0"), c.quits);
        CloseSummary();
    }
}

TEST_F(SummaryScreenTest, ContinueWorksFromOneSecondInASinglePlayerSummary)
{
    const int kContinue[2] = {910, 565};
    OpenSummary(Stats{});
    Tap(kContinue[0], kContinue[1]);
    // A tap straight after opening fades the music and lets the ambient sound resume, but it
    // neither confirms nor leaves.
    EXPECT_EQ(calls(), Names{"stop m_debriefing 3500"});
    EXPECT_FALSE(m_summaryShop.ambientPaused);

    // Set again by hand, so that the check at the end shows the second tap clearing it too.
    m_summaryShop.ambientPaused = true;
    calls().clear();
    m_elapsed = 1100; // the tap's frames
    RunTo(3400);
    // With every statistic at zero the counter would not sound by itself, so it is marked as
    // playing to give the screen something to stop.
    m_sounds.playing.insert("sfx_debrief_counter_up");
    PushMouse(SDL_MOUSEBUTTONDOWN, kContinue[0], kContinue[1]);
    PushMouse(SDL_MOUSEBUTTONUP, kContinue[0], kContinue[1]);
    Frame(frameStep()); // the press
    Frame(frameStep()); // the release
    // The level has no campaign file, so the next level is the main menu.
    EXPECT_EQ(calls(), (Names{"stop m_debriefing 3500", "stop sfx_debrief_counter_up 0",
                              "play sfx_menu_confirm", "quit to menu 0"}));
    EXPECT_FALSE(m_summaryShop.ambientPaused);
}

TEST_F(SummaryScreenTest, AchievementsComeFourToAPageAndTheArrowsWrapRound)
{
    const char* names[] = {"achievement_lead_sum", "achievement_usehead_sum", "achievement_marksman_sum",
                           "achievement_tough_sum", "achievement_devil_sum"};
    // The names above follow this order, which the pages keep: the first four fill page 1, and 20,
    // the fifth, goes to page 2.
    m_summaryShop.achievements = {3, 0, 37, 10, 20};
    OpenSummary(Stats{});
    EXPECT_EQ(Summary()->GetPageCount(), 2);
    EXPECT_TRUE(Visible("btn_arrow_summary_l"));
    EXPECT_TRUE(Visible("btn_arrow_summary_r"));
    EXPECT_EQ(Text("txt_achievement_description_summary"), "s1304");
    const int anchorX[] = {150, 350, 550, 750};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(Visible(names[k])) << names[k];
        EXPECT_EQ(Position(names[k]), std::make_pair(anchorX[k], 390)) << names[k];
    }
    // The others are disabled and parked off screen.
    EXPECT_LT(Position(names[4]).first, -900);
    EXPECT_EQ(manager->GetEvManager()->GetObject(295 + 20)->GetState(), FlashEventableObject::STATE_DISABLED);

    const int kNext[2] = {950, 420};
    const int kPrev[2] = {70, 420};
    // Pages count from 1. The three arrow taps go from 1 to 2, wrap forward to 1, then wrap back
    // to 2, with one sound each.
    Tap(kNext[0], kNext[1]);
    EXPECT_EQ(Summary()->GetPage(), 2);
    EXPECT_TRUE(Visible(names[4]));
    EXPECT_EQ(Position(names[4]), std::make_pair(150, 390));
    EXPECT_LT(Position(names[0]).first, -900);
    Tap(kNext[0], kNext[1]);
    EXPECT_EQ(Summary()->GetPage(), 1);
    Tap(kPrev[0], kPrev[1]);
    EXPECT_EQ(Summary()->GetPage(), 2);
    EXPECT_EQ(Count("play sfx_dealer_int_wrong_answer"), 3);

    // Tapping an achievement names it; the tap sound plays only for a new one.
    calls().clear();
    // Page 2 is showing, so the tile at the first anchor is the fifth achievement. The second tap
    // selects the same one and stays silent.
    Tap(190, 430);
    Tap(190, 430);
    EXPECT_EQ(Text("txt_achievement_name_summary"), "s1109");
    EXPECT_EQ(Text("txt_achievement_description_summary"), "s1110");
    EXPECT_EQ(Count("play sfx_tap_continue"), 1);
    CloseSummary();

    // The limits of a single page: four achievements still fit without arrows, and an empty list
    // also counts as one page but leaves the description blank.
    for (std::size_t n : {0u, 4u})
    {
        SCOPED_TRACE(n);
        m_summaryShop.achievements.assign(n, 5);
        OpenSummary(Stats{});
        EXPECT_EQ(Summary()->GetPageCount(), 1);
        EXPECT_FALSE(Visible("btn_arrow_summary_l"));
        EXPECT_FALSE(Visible("btn_arrow_summary_r"));
        EXPECT_EQ(Text("txt_achievement_description_summary"), n ? "s1304" : "");
        CloseSummary();
    }
}

} // namespace
