// Coins earned in play (kills, first wins, multiplayer level-ups, achievements) as they reach the
// money and the level's money statistic; items handed out without money; the level-ups that an
// experience gain crosses; and the bounds that keep money and stocks from wrapping.

#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{

class CUpgradesManagerRewardsTest : public testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        // The level-up award table is built by Init; no string pack is needed for it.
        CUpgradesManager::Init();
        m_log.Init();
    }

    CUpgradesManager& Economy() { return *m_progress.GetUpgradesManager(); }
    CTrophyManager& Trophies() { return *m_progress.GetTrophyManager(); }
    int MoneyStatistic() { return Trophies().GetLevelStatistics()[CTrophyManager::STAT_MONEY]; }

    /// Every amount the economy owns, in one list: armour counts 0..2, explosive stocks 0..3,
    /// premium stocks 0..9, then the 45 bought flags.
    std::vector<int> Holdings()
    {
        std::vector<int> all;
        for (int type = 0; type < 3; ++type)
            all.push_back(Economy().GetArmorManager()->GetArmorCount(type));
        for (int e = 0; e < 4; ++e)
            all.push_back(Economy().GetBulletsManager()->GetExplosiveBulletCountInternal(e));
        for (int c = 0; c < 10; ++c)
            all.push_back(Economy().GetBulletsManager()->GetPremiumAmmoCount(c));
        for (unsigned char flag : Economy().m_bought)
            all.push_back(flag);
        return all;
    }
    static constexpr int kArmorSlot = 0;
    static constexpr int kExplosiveSlot = 3;
    static constexpr int kBoughtSlot = 17;

    TrackingLog m_log;
    MpProfile m_profile;
    CGameProgress m_progress;
};

TEST_F(CUpgradesManagerRewardsTest, ALevelUpPaysByItsBandInSinglePrecision)
{
    struct Case
    {
        int level;
        int coins;
    };
    // Worked by hand: 16..30 ceil(L x 0.33333334f) + 9, 31..45 ceil(L x 0.25) + 11, 46..72
    // ceil(L x 0.2f) + 14. The float products of 27 and 60 round to whole numbers (9, 12), which a
    // double product would not.
    const Case cases[] = {
        {0, 0},   {1, 1},   {15, 15}, {16, 15}, {27, 18}, {30, 19}, {31, 19},
        {45, 23}, {46, 24}, {60, 26}, {72, 29}, {73, 0},  {-4, 0},
    };
    for (const Case& c : cases)
    {
        Economy().Reset();
        Trophies().Reset();
        Economy().GiveRewardLevelUp(c.level);
        EXPECT_EQ(Economy().GetMoney(), c.coins) << "level " << c.level;
        EXPECT_EQ(MoneyStatistic(), c.coins) << "level " << c.level;
    }
}

TEST_F(CUpgradesManagerRewardsTest, KillsAndAchievementsPayTheirCoins)
{
    struct Case
    {
        bool special;
        bool multiplayer;
        int coins;
    };
    const Case cases[] = {{false, false, 1}, {true, false, 3}, {false, true, 2}, {true, true, 4}};
    for (const Case& c : cases)
    {
        Economy().Reset();
        Trophies().Reset();
        Economy().GiveRewardKill(c.special, c.multiplayer);
        EXPECT_EQ(Economy().GetMoney(), c.coins) << c.special << c.multiplayer;
        EXPECT_EQ(MoneyStatistic(), c.coins) << c.special << c.multiplayer;
    }
    Economy().Reset();
    Trophies().Reset();
    Economy().GiveRewardAchievement();
    EXPECT_EQ(Economy().GetMoney(), 20);
    EXPECT_EQ(MoneyStatistic(), 20);
}

TEST_F(CUpgradesManagerRewardsTest, EachLevelPaysItsFirstWinOnce)
{
    Economy().GiveRewardLevelWin(2);
    Economy().GiveRewardLevelWin(2);
    EXPECT_EQ(Economy().GetMoney(), 20);
    Economy().GiveRewardLevelWin(0);
    Economy().GiveRewardLevelWin(31);
    EXPECT_EQ(Economy().GetMoney(), 60);
    EXPECT_EQ(Economy().m_uWonLevels, (1u << 31) | (1u << 2) | 1u);

    // No bit stands for these indexes: nothing is paid or marked.
    for (int index : {-1, 32, INT_MIN})
        Economy().GiveRewardLevelWin(index);
    EXPECT_EQ(Economy().GetMoney(), 60);
    EXPECT_EQ(MoneyStatistic(), 60);
    EXPECT_EQ(Economy().m_uWonLevels, (1u << 31) | (1u << 2) | 1u);
}

TEST_F(CUpgradesManagerRewardsTest, AnAwardGivesItsItemWithoutMoney)
{
    struct Case
    {
        int item;
        int amount;
        bool ok;
        int slot; // the one holding that changes, -1 none
        int value;
    };
    const Case cases[] = {
        {0, 4, true, kArmorSlot + 0, 4},
        {3, 7, true, kArmorSlot + 1, 7},
        {5, 20, true, kArmorSlot + 2, 20},
        {16, 12, true, kExplosiveSlot + 0, 12},
        {21, 20, true, kExplosiveSlot + 2, 20},
        {23, 3, true, kExplosiveSlot + 3, 3},
        {24, 1, true, kBoughtSlot + 0, 1},
        {68, 0, true, kBoughtSlot + 44, 1}, // the amount of an unlock is not read
        {10, 100, true, -1, 0},             // premium rounds are never handed out
        {-1, 5, false, -1, 0},
        {69, 5, false, -1, 0},
    };
    for (const Case& c : cases)
    {
        Economy().Reset();
        Economy().m_iMoney = 50;
        std::vector<int> expected = Holdings();
        if (c.slot >= 0)
            expected[c.slot] = c.value;
        EXPECT_EQ(Economy().AwardItem(c.item, c.amount), c.ok) << c.item;
        EXPECT_EQ(Holdings(), expected) << c.item;
        EXPECT_EQ(Economy().GetMoney(), 50) << c.item;
    }
}

TEST_F(CUpgradesManagerRewardsTest, MoneyAndStocksSaturateInsteadOfWrapping)
{
    Economy().m_iMoney = INT_MAX - 1;
    Economy().GiveRewardKill(true, true);
    EXPECT_EQ(Economy().GetMoney(), INT_MAX);
    EXPECT_EQ(MoneyStatistic(), 4) << "the statistic counts what was earned";
    Economy().GiveRewardLevelWin(0);
    EXPECT_EQ(Economy().GetMoney(), INT_MAX);

    Economy().m_iMoney = 3;
    Economy().GiveMoney(-5);
    EXPECT_EQ(Economy().GetMoney(), 0);
    Economy().GiveMoney(INT_MAX);
    Economy().GiveMoney(INT_MAX);
    EXPECT_EQ(Economy().GetMoney(), INT_MAX);

    Economy().AwardItem(1, 10);
    Economy().AwardItem(1, INT_MAX);
    EXPECT_EQ(Economy().GetArmorManager()->GetArmorCount(0), INT_MAX);
    Economy().AwardItem(19, INT_MAX - 2);
    Economy().AwardItem(19, 150);
    EXPECT_EQ(Economy().GetBulletsManager()->GetExplosiveBulletCountInternal(1), INT_MAX);
    Economy().GetBulletsManager()->SetRegularBullets(9, INT_MAX - 10);
    Economy().BuyWeaponBullets(13, 300);
    EXPECT_EQ(Economy().GetBulletsManager()->GetPremiumAmmoCount(9), INT_MAX);
}

TEST_F(CUpgradesManagerRewardsTest, AnExperienceGainRunsEveryLevelItCrossesInOrder)
{
    struct Event
    {
        int type;
        int detail;
        int itemName; // the tracking server's name id of the item
    };
    struct Case
    {
        const char* what;
        int fromLevel;
        int toLevel;
        std::vector<Event> events;
        int armour0;
        int explosive0;
        int coins;
    };
    const Case cases[] = {
        // 12: skill 54; 13: weapon 35 and two light armours; 14: skill 57. Coins 12 + 13 + 14.
        {"three levels at once", 11, 14, {{1957, 10, 2129}, {1956, 9, 2114}, {1957, 10, 2132}}, 2, 0, 39},
        // 30: weapon 52 and twelve explosive handgun rounds; 19 coins.
        {"one level", 29, 30, {{1956, 9, 2147}}, 0, 12, 19},
        {"a gain within the level", 5, 5, {}, 0, 0, 0},
    };
    MpManager manager;
    MpPlayer local(0, 0);
    manager.m_players.push_back(&local);
    manager.m_localPlayerIndex = 0;
    auto experienceOf = [](int level)
    { return level <= 1 ? 0 : MpManager::PLAYER_LEVEL_REQUIREMENT[level - 2]; };
    for (const Case& c : cases)
    {
        Economy().Reset();
        Trophies().Reset();
        m_log.Init();
        const int before = experienceOf(c.fromLevel);
        const int after = c.toLevel == c.fromLevel ? before + 1 : experienceOf(c.toLevel);
        ASSERT_EQ(MpManager::MP_GetPlayerLevel(after), c.toLevel) << c.what;
        // The match player holds the points already when the achievements hear of them.
        local.m_experience = after;
        Trophies().OnXpGained(after - before);

        EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_EXPERIENCE], after - before) << c.what;
        ASSERT_EQ(m_log.GetCount(), static_cast<int>(c.events.size())) << c.what;
        for (std::size_t i = 0; i < c.events.size(); ++i)
        {
            const int* entry = m_log.GetEntry(static_cast<int>(i));
            EXPECT_EQ(entry[0], c.events[i].type) << c.what << " event " << i;
            for (int detail = 1; detail <= 12; ++detail)
                EXPECT_EQ(entry[detail + 1], detail == c.events[i].detail ? c.events[i].itemName : -1)
                    << c.what << " event " << i << " detail " << detail;
        }
        EXPECT_EQ(Economy().GetArmorManager()->GetArmorCount(0), c.armour0) << c.what;
        EXPECT_EQ(Economy().GetBulletsManager()->GetExplosiveBulletCountInternal(0), c.explosive0) << c.what;
        EXPECT_EQ(Economy().GetMoney(), c.coins) << c.what;
        EXPECT_EQ(MoneyStatistic(), c.coins) << c.what;
    }
    manager.m_players.clear();

    // Without a match player there is no level to cross: only the statistic grows.
    Economy().Reset();
    Trophies().Reset();
    Trophies().OnXpGained(100000);
    EXPECT_EQ(Trophies().GetLevelStatistics()[CTrophyManager::STAT_EXPERIENCE], 100000);
    EXPECT_EQ(Economy().GetMoney(), 0);
}

TEST_F(CUpgradesManagerRewardsTest, InAMatchTheMatchPlayersLevelCounts)
{
    // The profile is at level 1 and the match player at 70: the rocket launcher (item 30, level
    // 70) and the third health tier (56, level 35) are usable only while the match runs.
    MpManager manager;
    MpPlayer local(0, 0);
    local.m_experience = MpManager::PLAYER_LEVEL_REQUIREMENT[70 - 2];
    manager.m_players.push_back(&local);
    manager.m_localPlayerIndex = 0;
    struct Case
    {
        int item;
        bool outside;
        bool inMatch;
    };
    const Case cases[] = {
        {30, false, true}, {56, false, true}, {50, true, true}, {24, false, false}, {10, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Economy().IsItemUnlocked(c.item, 0), c.outside) << "item " << c.item << " outside a match";
    manager.MP_BeginCommunication();
    ASSERT_TRUE(manager.IsMultiplayerGame());
    for (const Case& c : cases)
        EXPECT_EQ(Economy().IsItemUnlocked(c.item, 0), c.inMatch) << "item " << c.item << " in a match";
    manager.MP_EndCommunication();
    manager.m_players.clear();
}

} // namespace
