/*
 * Checks by which rules CTrophyManager turns game events into unlocked achievements, and what an
 * unlock brings with it: a payment of 20, an event in the usage log and an entry in
 * "achievements.dat". The tests call the manager's event methods in sequence and then compare the
 * unlocked indices, the balance, the logged details and the saved bytes. Later tests cover
 * checkpoints, which are restored from a stream together with that file, and the exchange of flags
 * with an online record packed into two ints. The order of calls matters: OnSpLevelStart opens a
 * new attempt, and a restart or failure spoils it until the next start.
 */
#include "game/shop/CTrophyManager.h"

#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletTime.h"
#include "game/mp/MpManager.h"
#include "game/mp/COnline.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"

#include "SaveFolderFixture.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <functional>

namespace
{

class CTrophyManagerTest : public SaveFolderFixture
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    // Asks m_progress on each call instead of keeping a pointer, so the helpers stay right after a
    // test has called m_progress.Reset().
    CTrophyManager& Trophies() { return *m_progress.GetTrophyManager(); }
    // The player's balance. The money earned in a level is a separate number, kept in the level
    // statistics under STAT_MONEY, and several tests compare the two.
    int Money() { return m_progress.GetUpgradesManager()->GetMoney(); }
    // Goes through the indices in ascending order, so the expected lists in the tests must be
    // sorted too.
    std::vector<int> Unlocked()
    {
        std::vector<int> list;
        for (int i = 0; i < CTrophyManager::TROPHY_COUNT; ++i)
            if (Trophies().IsTrophyUnlocked(i))
                list.push_back(i);
        return list;
    }
    // The last usage event of `type`, or null.
    const int* LastEvent(int type)
    {
        // Searches from the newest entry back, so a test that raises the same event several times
        // sees the latest one. Slot 0 of an entry holds the type, and detail n stands at index 2 +
        // (n - 1); the tests write 2 + 7 for detail 8.
        for (int i = m_log.GetCount() - 1; i >= 0; --i)
            if (m_log.GetEntry(i)[0] == type)
                return m_log.GetEntry(i);
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the log and the profile exist
    // for as long as the progress object does.
    TrackingLog m_log;
    MpProfile m_profile;
    CGameProgress m_progress;
};

TEST_F(CTrophyManagerTest, TheTenthTypeSixKillUnlocksOncePaysOnceAndWritesTheList)
{
    Trophies().OnSpLevelStart();
    for (int i = 0; i < 9; ++i)
        Trophies().OnSpKill(false, true, 9151);
    EXPECT_FALSE(Trophies().IsTrophyUnlocked(0));
    EXPECT_EQ(Money(), 0);
    // Nine kills and a level start have not created the file, so it is the unlock that writes it.
    EXPECT_FALSE(Exists("achievements.dat"));

    Trophies().OnSpKill(false, true, 9151);
    EXPECT_EQ(Unlocked(), std::vector<int>{0});
    EXPECT_EQ(Money(), 20);
    // The reward counts as money earned in this level too, not only towards the balance.
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_MONEY], 20);
    EXPECT_EQ(Trophies().GetAchievementsThisLevel(), std::vector<int>{0});
    EXPECT_EQ(ReadSave("achievements.dat"), (std::vector<unsigned char>{0, 0, 0, 1, 0, 0, 0, 0}));
    const int* event = LastEvent(1955);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event[2 + 7], 1978); // detail 8: the achievement's name id
    EXPECT_EQ(event[2 + 10], 20);  // detail 11: the reward
    // Detail 1 carries no value in this event and holds -1.
    EXPECT_EQ(event[2 + 0], -1);

    Trophies().OnSpKill(false, true, 9151);
    EXPECT_EQ(Money(), 20);
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_KILLS], 11);
    EXPECT_EQ(Trophies().m_iType6Kills, 10); // counting stopped with the unlock
}

int s_notified;

TEST_F(CTrophyManagerTest, AnUnlockTellsThePlatformItsOnlineId)
{
    s_notified = -1;
    SShopShellServices services;
    services.fileSystem = m_fileSystem.get();
    services.notifyTrophy = [](int id) { s_notified = id; };
    SHOP_InstallShellServices(services);
    Trophies().UnlockTrophy(9);
    // Achievement 9 is announced under the id 36: the platform has its own numbering, and the
    // index must not be passed on as it is.
    EXPECT_EQ(s_notified, 36);
    // The valid indices run from 0 to 37, so 38 is the first one past the end. Neither it nor -1
    // may change a flag.
    Trophies().UnlockTrophy(38); // no such achievement
    Trophies().UnlockTrophy(-1);
    EXPECT_EQ(Unlocked(), std::vector<int>{9});
}

// The time that the fake game clock returns. It is at file scope because the clock callback
// captures nothing, and it moves only when a test sets it.
int s_clock;

// Event sequences and the achievements they must (and must not) unlock.
TEST_F(CTrophyManagerTest, EventSequencesUnlockByTheirRules)
{
    SShopShellServices services;
    services.fileSystem = m_fileSystem.get();
    services.getGameClock = [] { return s_clock; };
    SHOP_InstallShellServices(services);
    struct Case
    {
        const char* name;
        std::function<void(CTrophyManager&)> play;
        std::vector<int> unlocked;
        int preset = 0; // achievements the case flags itself, which pay nothing
    };
    // Reports n kills that differ only in headshot and weapon. The second argument of OnSpKill
    // stays false, so these kills never count towards achievement 0.
    auto kills = [](CTrophyManager& t, int n, bool headshot, int weapon)
    {
        for (int i = 0; i < n; ++i)
            t.OnSpKill(headshot, false, weapon);
    };
    const Case cases[] = {
        {"three bullet-time kills",
         [&](CTrophyManager& t)
         {
             // bt is not handed to the manager, yet its state decides whether a kill counts. It
             // must therefore be alive while the kills are reported, and each case has its own.
             CBulletTime bt;
             bt.state = CBulletTime::BT_ACTIVE;
             t.OnBulletTimeStart();
             kills(t, 3, false, 9151);
         },
         {4}},
        {"five bullet-time kills",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             // Kills count while bullet time is still being entered, not only once it is active.
             // The third kill gives 4 and the fifth gives 5.
             bt.state = CBulletTime::BT_ENTERING;
             t.OnBulletTimeStart();
             kills(t, 5, false, 9151);
         },
         {4, 5}},
        {"kills spread over two bullet times",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             bt.state = CBulletTime::BT_ACTIVE;
             t.OnBulletTimeStart();
             kills(t, 2, false, 9151);
             // A new bullet time starts the count again: 2 + 2 kills are four in total, but
             // neither run reaches the three needed for 4.
             t.OnBulletTimeStart();
             kills(t, 2, false, 9151);
         },
         {}},
        {"kills outside bullet time",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             kills(t, 5, false, 9151);
         },
         {}},
        {"bullet time disabled",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             bt.state = CBulletTime::BT_ACTIVE;
             // The active state alone is not enough; with enabled off, five kills give nothing.
             bt.enabled = false;
             kills(t, 5, false, 9151);
         },
         {}},
        {"ten dodges",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             bt.state = CBulletTime::BT_ACTIVE;
             t.OnBulletTimeStart();
             for (int i = 0; i < 10; ++i)
                 t.OnDodgeBullet();
         },
         {3}},
        {"a hit breaks the dodge run",
         [&](CTrophyManager& t)
         {
             CBulletTime bt;
             bt.state = CBulletTime::BT_ACTIVE;
             t.OnBulletTimeStart();
             for (int i = 0; i < 9; ++i)
                 t.OnDodgeBullet();
             // Nine dodges and one more after the hit make ten in total, but the hit sets the run
             // back to zero, so it ends at 1.
             t.OnBulletDamage();
             t.OnDodgeBullet();
         },
         {}},
        {"fifty headshots", [&](CTrophyManager& t) { kills(t, 50, true, 9151); }, {1}},
        {"21 objects",
         [](CTrophyManager& t)
         {
             t.OnSpLevelStart();
             // The limit must be exceeded, not just reached: 21 objects unlock 6, while the next
             // case shows that 20 do not.
             for (int i = 0; i < 21; ++i)
                 t.OnObjectDestroyed();
         },
         {6}},
        {"20 objects",
         [](CTrophyManager& t)
         {
             t.OnSpLevelStart();
             for (int i = 0; i < 20; ++i)
                 t.OnObjectDestroyed();
         },
         {}},
        {"1001 bullets",
         [](CTrophyManager& t)
         {
             t.OnAmmoPickup(1000);
             t.OnAmmoPickup(1001);
         },
         {12}},
        {"a listed weapon",
         [](CTrophyManager& t)
         {
             t.OnWeaponPickup(9151);
             t.OnWeaponPickup(9183);
         },
         {13}},
        {"a clean interrogation",
         [](CTrophyManager& t)
         {
             t.OnInterrogationStart();
             t.OnInterrogationEnd();
         },
         {11}},
        {"an interrogation mistake",
         [](CTrophyManager& t)
         {
             t.OnInterrogationStart();
             t.OnInterrogationMistake();
             t.OnInterrogationEnd();
         },
         {}},
        {"story steps 0 and 5",
         [](CTrophyManager& t)
         {
             t.UnlockStoryAchievement(0);
             // Step 0 gives 14 but step 5 gives 20, not 19, so a story step does not turn into an
             // index by adding 14.
             t.UnlockStoryAchievement(5);
         },
         {14, 20}},
        {"story step 6",
         [](CTrophyManager& t)
         {
             // Step 5 is the last one that has an achievement. Step 6 and a negative step are
             // ignored.
             t.UnlockStoryAchievement(6);
             t.UnlockStoryAchievement(-1);
         },
         {}},
        {"a level won cleanly with headshots and pistols",
         [&](CTrophyManager& t)
         {
             t.OnSpLevelStart();
             t.OnFire();
             // Both kills are headshots with weapon 9102, which earns 2 and 7 on top of the 8 for
             // winning. The next case breaks both conditions with a single body shot from another
             // weapon.
             kills(t, 2, true, 9102);
             t.OnSpLevelSuccess();
         },
         {2, 7, 8}},
        {"a level won with one body shot and a rifle",
         [&](CTrophyManager& t)
         {
             t.OnSpLevelStart();
             t.OnFire();
             kills(t, 1, true, 9151);
             kills(t, 1, false, 9053);
             t.OnSpLevelSuccess();
         },
         {8}},
        {"a level won without firing or killing",
         [](CTrophyManager& t)
         {
             // Winning still gives 8, but without a shot or a kill the achievements 2 and 7 stay
             // locked: having nothing to count does not pass as a perfect record.
             t.OnSpLevelStart();
             t.OnSpLevelSuccess();
         },
         {8}},
        {"a level won after a restart",
         [](CTrophyManager& t)
         {
             t.m_iWinStreak = 3;
             // The win comes straight after the restart, with no OnSpLevelStart between, so it
             // does not even earn 8.
             t.OnSpLevelRestart();
             t.OnSpLevelSuccess();
         },
         {}},
        {"a level won after a failure",
         [](CTrophyManager& t)
         {
             t.OnSpLevelStart();
             // A failure spoils the attempt in the same way: the success that follows without a
             // new start unlocks nothing.
             t.OnSpLevelFail();
             t.OnSpLevelSuccess();
         },
         {}},
        {"the fifth level won in a row",
         [](CTrophyManager& t)
         {
             // The first win gives 8 and the fifth in a row gives 9. The two cases after this one
             // fix the next limit: twelve wins give 10, eleven do not.
             for (int i = 0; i < 5; ++i)
             {
                 t.OnSpLevelStart();
                 t.OnSpLevelSuccess();
             }
         },
         {8, 9}},
        {"the twelfth level won in a row",
         [](CTrophyManager& t)
         {
             for (int i = 0; i < 12; ++i)
             {
                 t.OnSpLevelStart();
                 t.OnSpLevelSuccess();
             }
         },
         {8, 9, 10}},
        {"the eleventh level won in a row",
         [](CTrophyManager& t)
         {
             for (int i = 0; i < 11; ++i)
             {
                 t.OnSpLevelStart();
                 t.OnSpLevelSuccess();
             }
         },
         {8, 9}},
        {"ten matches played",
         [](CTrophyManager& t)
         {
             for (int i = 0; i < 10; ++i)
                 t.OnMpMatchEnded(false, 1);
         },
         {29}},
        {"both game types won",
         [](CTrophyManager& t)
         {
             t.OnMpMatchEnded(true, 1);
             t.OnMpMatchEnded(true, 1);
             t.OnMpMatchEnded(true, 2);
         },
         {33}},
        {"ten matches won",
         [](CTrophyManager& t)
         {
             // Ten wins are also ten matches played, hence 29 along with 34. All are of one game
             // type, so 33, which needs both, stays locked.
             for (int i = 0; i < 10; ++i)
                 t.OnMpMatchEnded(true, 1);
         },
         {29, 34}},
        {"ten kills in one match",
         [](CTrophyManager& t)
         {
             // The first multiplayer kill already gives 21; the tenth in the same match adds 27.
             t.OnMpMatchStarted();
             for (int i = 0; i < 10; ++i)
                 t.OnMpKill(false);
         },
         {21, 27}},
        {"ten kills over two matches",
         [](CTrophyManager& t)
         {
             // Starts with 100 kills on record and sets 21 to 23 by hand, so that the achievements
             // for the total number of kills add nothing. The case then shows only that
             // OnMpMatchStarted clears the count for one match: 5 and 5 do not make the ten for
             // 27.
             t.LoadMp(0, 0, 0, 0, 100);
             t.m_unlocked[21] = t.m_unlocked[22] = t.m_unlocked[23] = 1;
             t.OnMpMatchStarted();
             for (int i = 0; i < 5; ++i)
                 t.OnMpKill(false);
             t.OnMpMatchStarted();
             for (int i = 0; i < 5; ++i)
                 t.OnMpKill(false);
         },
         {21, 22, 23},
         3},
        {"a hundred multiplayer headshots",
         [](CTrophyManager& t)
         {
             // The second argument is the number of headshots so far, so the kill below is the
             // hundredth. 21 is set by hand because that kill would otherwise unlock it as well.
             t.LoadMp(0, 99, 0, 0, 10);
             t.m_unlocked[21] = 1;
             t.OnMpKill(true);
         },
         {21, 37},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Flags, counters and balance go back to nothing, so the cases do not depend on their
        // order.
        m_progress.Reset();
        s_clock = 0;
        c.play(Trophies());
        EXPECT_EQ(Unlocked(), c.unlocked);
        // An unlock by the manager pays 20, a flag written straight into m_unlocked pays nothing.
        // The headshot case ends with 21 and 37 unlocked and a preset of 1, so 20 * (2 - 1) = 20
        // is expected.
        EXPECT_EQ(Money(), 20 * (static_cast<int>(c.unlocked.size()) - c.preset));
    }
}

TEST_F(CTrophyManagerTest, TheMultiplayerKillChainGivesOneAchievementPerKill)
{
    Trophies().LoadMp(0, 0, 0, 0, 49);
    Trophies().OnMpKill(false); // the 50th kill: 21, still locked, comes first
    EXPECT_EQ(Unlocked(), std::vector<int>{21});
    Trophies().OnMpKill(false); // 22 follows with the next kill
    EXPECT_EQ(Unlocked(), (std::vector<int>{21, 22}));
    EXPECT_EQ(Trophies().m_iMpKills, 51);
    // Two unlocks at 20 each. The kills themselves add nothing to the balance here.
    EXPECT_EQ(Money(), 40);
}

TEST_F(CTrophyManagerTest, ARestartBreaksTheWinStreak)
{
    Trophies().m_iWinStreak = 3;
    Trophies().OnSpLevelRestart();
    Trophies().OnSpLevelSuccess();
    // The win after the restart neither continues the streak of 3 nor starts a new one. Only the
    // win after a proper OnSpLevelStart counts as the first.
    EXPECT_EQ(Trophies().m_iWinStreak, 0);
    EXPECT_FALSE(Trophies().IsTrophyUnlocked(8));
    Trophies().OnSpLevelStart();
    Trophies().OnSpLevelSuccess();
    EXPECT_EQ(Trophies().m_iWinStreak, 1);
    EXPECT_TRUE(Trophies().IsTrophyUnlocked(8));
}

// An achievement earned in a level, then the level restarted from its beginning, a checkpoint of
// the replay written, the player killed and the game quit: the achievement is still unlocked in
// "progress.dat" and still listed in "achievements.dat" (count 1 big-endian, index 0 little-endian),
// so a checkpoint loaded after the next start lists it for the summary.
TEST_F(CTrophyManagerTest, AnAchievementEarnedStaysListedThroughARestartADeathAndAQuit)
{
    Trophies().OnSpLevelStart();
    for (int i = 0; i < 10; ++i)
        Trophies().OnSpKill(false, true, 9151);
    ASSERT_TRUE(Trophies().IsTrophyUnlocked(0));
    const std::vector<unsigned char> kListed{0, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(ReadSave("achievements.dat"), kListed);

    // The restart from the beginning: the statistics start over, the earned list stays.
    Trophies().OnSpLevelRestart();
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_KILLS], 0);
    EXPECT_EQ(Trophies().GetAchievementsThisLevel(), std::vector<int>{0});
    // The replay reaches a checkpoint, which rewrites the file; then the player dies.
    CMemoryStream checkpoint(256);
    ASSERT_TRUE(Trophies().SaveCheckpoint(checkpoint));
    Trophies().OnSpLevelFail();
    EXPECT_EQ(ReadSave("achievements.dat"), kListed);
    // The quit saves the progress.
    ASSERT_TRUE(m_progress.Save());

    // The next start: a blank record, loaded from the files.
    m_progress.Reset();
    // Makes sure that the record is really blank, so that the unlocked flag found later can only
    // come from the loaded file.
    ASSERT_FALSE(Trophies().IsTrophyUnlocked(0));
    ASSERT_TRUE(m_progress.Load());
    CTrophyManager& again = Trophies();
    // The level must be started before the checkpoint is loaded: the start clears the values of
    // the level, and LoadCheckpoint then fills them in again.
    again.OnSpLevelStart();
    EXPECT_TRUE(again.IsTrophyUnlocked(0));
    CMemoryStream stored(checkpoint.GetBuffer(), static_cast<unsigned int>(checkpoint.GetSize()), false);
    ASSERT_TRUE(again.LoadCheckpoint(stored));
    EXPECT_EQ(again.GetAchievementsThisLevel(), std::vector<int>{0});
    EXPECT_EQ(ReadSave("achievements.dat"), kListed);
}

// Money paid stays in the balance when the player goes back to a checkpoint or restarts the level,
// so the level's money earned keeps it too: a kill worth 1 coin after the checkpoint, the
// checkpoint loaded, the level restarted, another kill and the level's win of 20 coins make 22
// coins earned, exactly what the balance gained.
TEST_F(CTrophyManagerTest, MoneyEarnedMatchesTheBalanceThroughACheckpointAndARestart)
{
    CUpgradesManager* upgrades = m_progress.GetUpgradesManager();
    Trophies().OnSpLevelStart();
    const int before = Money();
    CMemoryStream checkpoint(256);
    // The checkpoint is written before any money is earned, so it holds 0 for STAT_MONEY.
    ASSERT_TRUE(Trophies().SaveCheckpoint(checkpoint));

    upgrades->GiveRewardKill(false, false);
    Trophies().OnSpLevelFail();
    CMemoryStream stored(checkpoint.GetBuffer(), static_cast<unsigned int>(checkpoint.GetSize()), false);
    ASSERT_TRUE(Trophies().LoadCheckpoint(stored));
    // Loading does not put back the stored 0, because the coin paid after the checkpoint is still
    // in the balance.
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_MONEY], 1);

    Trophies().OnSpLevelRestart();
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_KILLS], 0);
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_MONEY], 1);

    upgrades->GiveRewardKill(false, false);
    upgrades->GiveRewardLevelWin(0);
    // Two kills at 1 coin each and the win at 20 make 22. The balance is compared as a difference
    // from the start of the level.
    EXPECT_EQ(Money() - before, 22);
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_MONEY], 22);
}

TEST_F(CTrophyManagerTest, AKillStreakOfTenAndTheKillEventUseTheLocalMatchPlayer)
{
    MpManager manager;
    MpPlayer local(1, 0);
    // The stored streak is 9 and the kill reported below is the tenth. With 8, further down, it
    // would be only the ninth.
    local.m_killStreak = 9;
    local.m_experience = 80; // level 2
    MpPlayer other(0, 0);
    // The local player stands second in the list, so the test fails if the first player is taken
    // instead of the one at m_localPlayerIndex.
    manager.m_players = {&other, &local};
    manager.m_localPlayerIndex = 1;
    manager.m_map = 1;
    Trophies().OnMpKill(true);
    EXPECT_TRUE(Trophies().IsTrophyUnlocked(28));
    const int* event = LastEvent(1952);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event[2 + 1], 1973);     // detail 2: map 1's name id
    EXPECT_EQ(event[2 + 4], 2015 + 2); // detail 5: the level of the match player's experience
    local.m_killStreak = 8;
    // Takes the unlock back by hand; otherwise the flag from the first kill would still be set and
    // the last check would say nothing about the streak.
    m_progress.GetTrophyManager()->m_unlocked[28] = 0;
    Trophies().OnMpKill(false);
    EXPECT_FALSE(Trophies().IsTrophyUnlocked(28));
}

TEST_F(CTrophyManagerTest, TheLevelWonEventCarriesLevelKillsPlayerLevelAndMoney)
{
    m_profile.m_iExperience = 200; // level 3
    m_progress.m_iCurrentLevel = 2;
    Trophies().OnSpLevelStart();
    Trophies().OnSpKill(false, false, 9151);
    Trophies().OnMoneyReceived(5);
    Trophies().OnSpLevelSuccess(); // also unlocks 8, paying 20
    const int* event = LastEvent(1949);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event[2 + 0], 1961 + 2);
    EXPECT_EQ(event[2 + 3], 1);
    EXPECT_EQ(event[2 + 4], 2015 + 3);
    // 5 received plus the 20 paid for achievement 8. The event must therefore be logged after the
    // unlocks of the same win, or it would carry 5.
    EXPECT_EQ(event[2 + 10], 25);
    const int* kill = LastEvent(1951);
    ASSERT_NE(kill, nullptr);
    // The kill event names the level in the same way as the win event: 1961 plus level 2 is 1963.
    EXPECT_EQ(kill[2 + 0], 1963);
    EXPECT_EQ(kill[2 + 4], 2018);
}

TEST_F(CTrophyManagerTest, OnlineTheCampaignEventsCarryTheLeaderboardsLevel)
{
    m_profile.m_iExperience = 200; // level 3
    m_progress.m_iCurrentLevel = 2;
    MpManager match;
    match.m_transportKind = 1; // online
    ZentraManager online;
    online.m_online = new COnline("uid", 0);
    struct Case
    {
        const char* what;
        int transport;
        int leaderboardXp;
        int level;
    } const cases[] = {
        {"online, leaderboard read", 1, 4000, 15},
        {"online, leaderboard not read yet", 1, ZentraLeaderBoard::NOT_RECEIVED, 1},
        {"local match: the profile", 2, 4000, 3},
    };
    for (const Case& c : cases)
    {
        match.m_transportKind = c.transport;
        online.m_online->m_leaderBoard->m_record[ZentraLeaderBoard::RECORD_XP] = c.leaderboardXp;
        Trophies().OnSpLevelStart();
        Trophies().OnSpKill(false, false, 9151);
        Trophies().OnSpLevelSuccess();
        ASSERT_NE(LastEvent(1951), nullptr);
        ASSERT_NE(LastEvent(1949), nullptr);
        // The cases run without a reset and log the same types again; LastEvent returns the newest
        // entry, so each case reads its own events.
        EXPECT_EQ(LastEvent(1951)[2 + 4], 2015 + c.level) << c.what;
        EXPECT_EQ(LastEvent(1949)[2 + 4], 2015 + c.level) << c.what;
    }
}

TEST_F(CTrophyManagerTest, TheInterrogationLevelHasItsOwnRules)
{
    m_progress.m_iCurrentLevel = 3;
    Trophies().OnSpLevelStart();
    Trophies().OnFire();
    // On another level this shot and headshot with 9102 would also earn 2 and 7. On level 3 they
    // do not; a win without an interrogation mistake gives 16 instead.
    Trophies().OnSpKill(true, false, 9102);
    Trophies().OnSpLevelSuccess();
    EXPECT_EQ(Unlocked(), (std::vector<int>{8, 16}));

    m_progress.Reset();
    m_progress.m_iCurrentLevel = 3;
    Trophies().OnSpLevelStart();
    Trophies().OnInterrogationStart();
    // A mistake costs 16 but does not count as a failure of the level, so the win still gives 8.
    Trophies().OnInterrogationMistake();
    Trophies().OnSpLevelSuccess();
    EXPECT_EQ(Unlocked(), std::vector<int>{8});
}

TEST_F(CTrophyManagerTest, BulletTimeAddsItsDurationToTheStatistics)
{
    SShopShellServices services;
    services.getGameClock = [] { return s_clock; };
    SHOP_InstallShellServices(services);
    s_clock = 1000;
    Trophies().OnBulletTimeStart();
    s_clock = 3500;
    Trophies().OnBulletTimeEnd();
    // The time from start to end goes into the statistics: 3500 - 1000 = 2500 ms.
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_BULLET_TIME_MS], 2500);
}

// The checkpoint keeps what happened after it: a failure or an interrogation mistake made later is
// not undone by loading it, and one stored in it is restored.
TEST_F(CTrophyManagerTest, CheckpointFlagsOnlyAddFailures)
{
    struct Case
    {
        const char* name;
        bool failedBefore, cleanBefore; // when the checkpoint is written
        bool failedAfter, cleanAfter;   // when it is loaded
        bool failedLoaded, cleanLoaded;
    };
    // The loaded failure flag is the stored one or the current one, and the loaded clean flag
    // needs both. In the second case a failed checkpoint is loaded into a clean state and still
    // ends up failed and not clean.
    const Case cases[] = {
        {"clean checkpoint, later failure", false, true, true, false, true, false},
        {"failed checkpoint, clean state", true, false, false, true, true, false},
        {"clean checkpoint, clean state", false, true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTrophyManager& t = Trophies();
        t.OnSpLevelStart();
        t.m_bLevelFailed = c.failedBefore;
        t.m_bLevel3Clean = c.cleanBefore;
        t.OnObjectDestroyed();
        t.OnFire();
        CMemoryStream stream(64);
        ASSERT_TRUE(t.SaveCheckpoint(stream));
        // One int for the objects destroyed, three flags of one byte and eight ints of statistics:
        // 39 bytes. The statistics therefore start at byte 7.
        ASSERT_EQ(stream.GetSize(), 4 + 3 + 32);
        EXPECT_EQ(stream.GetBuffer()[3], 1);                                  // objects destroyed, big-endian
        EXPECT_EQ(stream.GetBuffer()[7 + 4 * CTrophyManager::STAT_SHOTS], 1); // statistics, little-endian

        // Sets the object and shot counts back to zero, so the 1 found in each after the load must
        // come from the checkpoint. The two flags are set after this call, as it opens a new
        // attempt.
        t.OnSpLevelStart();
        t.m_bLevelFailed = c.failedAfter;
        t.m_bLevel3Clean = c.cleanAfter;
        // The stream stands at its end after the save and must go back to the start before it is
        // read.
        stream.SetPos(0);
        ASSERT_TRUE(t.LoadCheckpoint(stream));
        EXPECT_EQ(t.m_bLevelFailed, c.failedLoaded);
        EXPECT_EQ(t.m_bLevel3Clean, c.cleanLoaded);
        EXPECT_EQ(t.m_iObjectsDestroyed, 1);
        EXPECT_EQ(t.GetLevelStatistics()[CTrophyManager::STAT_SHOTS], 1);
    }
}

// The this-level list comes back from "achievements.dat" when its count fits the file; an index
// that names no achievement is left out, the others stay.
TEST_F(CTrophyManagerTest, CheckpointLoadTakesTheAchievementListItsFileHolds)
{
    // Takes the count apart from the indices, so that a case can write a count that does not fit
    // the entries behind it.
    auto file = [](int count, std::vector<int> indices)
    {
        std::vector<unsigned char> b;
        PutBE(b, count);
        for (int i : indices)
            PutLE(b, i);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        std::vector<int> expected;
    };
    // The list that the manager holds before the load. A case that expects it back is one where
    // the file is refused as a whole.
    const std::vector<int> kept = {4};
    // There are 38 achievements, so a count of 39 is refused although all 39 entries are present
    // and name a valid index. A bad index is milder: from 2, 38 and 5 only the 38 is dropped. An
    // accepted file replaces the old list even when nothing in it is usable, as with the single
    // index 38.
    const Case cases[] = {
        {"two entries", file(2, {0, 37}), {0, 37}},
        {"empty list", file(0, {}), {}},
        {"1000 entries", file(1000, {1, 2}), kept},
        {"39 entries", file(39, std::vector<int>(39, 1)), kept},
        {"negative count", file(-1, {1}), kept},
        {"count beyond the bytes", file(2, {1}), kept},
        {"index 38", file(1, {38}), {}},
        {"index -1", file(1, {-1}), {}},
        {"one bad index among good ones", file(3, {2, 38, 5}), {2, 5}},
        {"cut count", {0, 0}, kept},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTrophyManager& t = Trophies();
        t.OnSpLevelStart();
        CMemoryStream stream(64);
        ASSERT_TRUE(t.SaveCheckpoint(stream));
        t.m_achievementsThisLevel = kept;
        // This must come after SaveCheckpoint, which writes "achievements.dat" itself and would
        // overwrite the bytes of the case.
        WriteSave("achievements.dat", c.bytes);
        stream.SetPos(0);
        // The load reports success in each case, also when the list file is refused: only the
        // checkpoint stream decides the result.
        ASSERT_TRUE(t.LoadCheckpoint(stream));
        EXPECT_EQ(t.GetAchievementsThisLevel(), c.expected);
    }
}

TEST_F(CTrophyManagerTest, AShortCheckpointChangesNothing)
{
    CTrophyManager& t = Trophies();
    t.OnSpLevelStart();
    t.OnObjectDestroyed();
    CMemoryStream stream(64);
    ASSERT_TRUE(t.SaveCheckpoint(stream));
    // 20 of the 39 bytes hold the object count and the flags in full but only part of the
    // statistics. The object count must still not be taken over, so nothing is applied before the
    // whole block has been read.
    CMemoryStream cut(stream.GetBuffer(), 20, false);
    t.OnSpLevelStart();
    EXPECT_FALSE(t.LoadCheckpoint(cut));
    EXPECT_EQ(t.m_iObjectsDestroyed, 0);
}

TEST_F(CTrophyManagerTest, MultiplayerCountersGoToAndFromTheProfile)
{
    // The order is matches won, headshots, game types won, matches played and kills. SaveMp hands
    // back only the headshots and the game types through its arguments; the other three are read
    // from the members.
    Trophies().LoadMp(10, 20, 2, 30, 40);
    EXPECT_EQ(Trophies().m_iMatchesWon, 10);
    EXPECT_EQ(Trophies().m_iMatchesPlayed, 30);
    EXPECT_EQ(Trophies().m_iMpKills, 40);
    int headshots = 0, wonTypes = 0;
    Trophies().SaveMp(headshots, wonTypes);
    EXPECT_EQ(headshots, 20);
    EXPECT_EQ(wonTypes, 2);
}

// Achievement i < 30 is bit i of the low int, i >= 30 bit i - 14 of the high int.
TEST_F(CTrophyManagerTest, ReconciliationPacksTheFlagsByTheirRules)
{
    struct Case
    {
        const char* name;
        bool loaded, merge, force;
        int high, low;
        std::vector<int> localBefore, localAfter;
        int highAfter, lowAfter;
        bool result;
    };
    // Bit 16 of the high int is achievement 30 and bit 23 is 37. Merging joins both sides. A fresh
    // record or a forced sync drops the local flags and takes the online ones, and the result is
    // false. A loaded record adds its flags to the ints without taking any over: 4 stays set
    // online but is not unlocked locally, and the foreign bits 0xF in the high int are kept.
    const Case cases[] = {
        {"merge",
         true,
         true,
         false,
         1 << 16,
         1 << 29,
         {0, 37},
         {0, 29, 30, 37},
         (1 << 16) | (1 << 23),
         (1 << 29) | 1,
         true},
        {"fresh record takes the online flags",
         false,
         false,
         false,
         1 << 23,
         1 << 3,
         {0},
         {3, 37},
         1 << 23,
         1 << 3,
         false},
        {"forced", true, false, true, 0, 1 << 4, {0, 30}, {4}, 0, 1 << 4, false},
        {"loaded record pushes its flags",
         true,
         false,
         false,
         0xF,
         1 << 4,
         {0, 30},
         {0, 30},
         0xF | (1 << 16),
         (1 << 4) | 1,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTrophyManager t;
        // Loading a saved block is what turns a new manager into a loaded record. The local flags
        // are set only afterwards, so that the blank block does not overwrite them.
        if (c.loaded)
        {
            CMemoryStream block(128);
            t.Save(block);
            block.SetPos(0);
            ASSERT_TRUE(t.Load(block));
        }
        for (int i : c.localBefore)
            t.m_unlocked[i] = 1;
        // Copies, because SyncValues takes both ints as input and writes the new online values
        // back into them.
        int high = c.high, low = c.low;
        EXPECT_EQ(t.SyncValues(c.merge, c.force, high, low), c.result);
        std::vector<int> after;
        for (int i = 0; i < CTrophyManager::TROPHY_COUNT; ++i)
            if (t.IsTrophyUnlocked(i))
                after.push_back(i);
        EXPECT_EQ(after, c.localAfter);
        EXPECT_EQ(high, c.highAfter);
        EXPECT_EQ(low, c.lowAfter);
        // After a sync the record no longer counts as fresh, even if it was never loaded.
        EXPECT_FALSE(t.m_bFresh);
    }
}

} // namespace
