#pragma once

#include "game/objects/SLevelUpAwards.h"

#include <memory>

class CArmorManager;
class CBulletsManager;
class CMemoryStream;

/// The economy: the player's money, the won-level rewards, the owned armour and special
/// ammunition, and the bought flags of items 24 to 68. A member of the progress record, reached
/// through `CGameProgress::Singleton`. Purchases are checked against the multiplayer levels that
/// unlock weapons and skills, paid from the money and saved at once. Main thread only.
class CUpgradesManager
{
public:
    /// Items 24 to 68 have a bought flag.
    static constexpr int FIRST_UNLOCK_ITEM = 24;
    static constexpr int BOUGHT_FLAGS = 45;
    static constexpr int ACHIEVEMENT_REWARD = 20;
    /// Economy item ids are 0 to 68.
    static constexpr int ITEM_COUNT = 69;
    /// Multiplayer levels 1 to 72.
    static constexpr int MAX_PLAYER_LEVEL = 72;

    /// Creates the armour and bullets managers and resets.
    CUpgradesManager();
    ~CUpgradesManager();
    CUpgradesManager(const CUpgradesManager&) = delete;
    CUpgradesManager& operator=(const CUpgradesManager&) = delete;

    /// Once at start-up, after the string pack is loaded: builds the level-up award table and
    /// reads each item's cost from its decimal text in the current string pack (at most 31 bytes
    /// of it). A text that does not start with a number from 0 to 2147483647 leaves that cost as
    /// it was, 0 at start; every cost still 0 afterwards is logged with its string id.
    static void Init();

    /// Money 0, no level won, no armour or ammunition, nothing bought.
    void Reset();
    /// The block of "progress.dat": money and won levels as big-endian int32, the armour counts
    /// (12 bytes) and the bullet stocks (56 bytes) little-endian, the 45 bought flags.
    bool Save(CMemoryStream& stream) const;
    /// Reads the block written by `Save`; false when the stream is short. Negative money, armour
    /// counts or stocks (an edited file) are read as 0 with a log line.
    bool Load(CMemoryStream& stream);

    /// money += n (n may be negative); the result is kept within 0 to INT32_MAX.
    void GiveMoney(int n);

    // Rewards: each is first told to the achievements (`CTrophyManager::OnMoneyReceived`, which
    // counts it as money earned in the level and shows it), then added to the money. They are
    // saved with the next progress save.

    /// A kill: 1 coin (2 in multiplayer), 2 more when `special` (the kill earned the death camera).
    void GiveRewardKill(bool special, bool multiplayer);
    /// 20 coins the first time single-player level `levelIndex` (0 to 31) is won; nothing again
    /// or outside that range.
    void GiveRewardLevelWin(int levelIndex);
    /// The coins of reaching multiplayer `level` (1 to 72; nothing outside).
    void GiveRewardLevelUp(int level);
    /// Pays the reward of a newly unlocked achievement.
    void GiveRewardAchievement();
    int GetAchievementReward() const { return ACHIEVEMENT_REWARD; }
    /// Reconciles with the online copy of the progress; the economy keeps no online copy, so
    /// nothing changes and the answer is 0.
    int SyncValues(bool merge, bool force, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7,
                   int& v8, int& v9, int& v10, int& v11, int& v12, int& v13, int& v14, int& v15, int& v16);

    int GetMoney() const { return m_iMoney; }
    /// The cost of `item` read by `Init`; 0 outside 0 to 68.
    static int GetItemCost(int item);
    /// Money covers the cost of `item`; false outside 0 to 68.
    bool CanAffordItem(int item) const;
    /// Not bought, and not already usable at the lower of the profile level and (online) the
    /// leaderboard level (1 outside online mode); false outside 0 to 68.
    bool IsItemAvailableForPurchase(int item) const;
    /// A second or third skill tier whose previous tier is neither bought nor usable at the profile
    /// level (online: the leaderboard level).
    bool IsItemLockedForPurchase(int item) const;

    /// Buys `item` (0 to 68): when available, affordable and not a locked skill tier, gives it,
    /// records the usage event, takes the cost and saves the progress record. False, nothing
    /// changed, otherwise.
    bool BuyItem(int item);
    /// Adds `n` to the owned count of armour `type`; outside a multiplayer game it is put on.
    void BuyArmor(int type, int n);
    /// Premium-bullet pack `item` (6 to 15; others ignored) of `n` rounds: when the player holds a
    /// weapon of the pack's category its ordinary loaded rounds turn premium first (they go back
    /// to the reserve and are taken from `n`), the rest goes to the category's stock.
    void BuyWeaponBullets(int item, int n);
    /// `n` explosive rounds of explosive category `explosiveCategory` (0 to 3); when the stock was
    /// empty the player's weapons of that category are reloaded with them first.
    void BuyExplosiveBullets(int explosiveCategory, int n);
    /// Sets bought flag `index` (item - 24); ignored outside 0 to 44.
    void BuyUnlock(int index);
    /// Gives `amount` of `item` without money: armour 0 to 5 and explosive rounds 16 to 23 as
    /// bought packs of that size, items 24 to 68 their bought flag (the amount is not read); other
    /// items 0 to 68 give nothing. True, except for an item outside 0 to 68 (logged).
    bool AwardItem(int item, int amount);
    /// Hands out the award of a level-up and records the usage events of the weapon and skill
    /// that the level makes usable (they need no flag: the level itself unlocks them).
    void GiveAwardsAndUnlocks(const SLevelUpAwards& awards);
    /// Multiplayer `level` was reached: its awards and unlock events, then its coins. Called once
    /// for every level gained, in increasing order.
    void LevelUp(int level);
    /// What reaching multiplayer `level` gives; all -1 outside 1 to 72. `online` is not read.
    static SLevelUpAwards GetAwardsForLevel(int level, bool online = false);
    /// The bought flag of `item` (24 to 68); false for any other item.
    bool HasBoughtItem(int item) const;
    /// Items 30 to 68 become usable at the multiplayer level of `LEVEL_REQUIREMENTS_ONLINE`; false
    /// for items below 30 (the bool is not read).
    static bool IsUnlockAvailable(int item, int level, bool unused = false);
    /// May the player use `item` now: armour items 0 to 5 while that armour is owned; otherwise
    /// bought, or reached by `level` (≤ 0: the level of the match's local experience, else the
    /// profile's).
    bool IsItemUnlocked(int item, int level) const;
    /// The extended magazine of bullet category `category` is bought: 1 and 2 item 24, 3 and 4 item
    /// 25, 5 and 6 item 27, 7 item 26, 8 item 28, 9 item 29; false for any other category.
    bool IsXMagUnlocked(int category) const;

    /// Multiplayer level needed by items 24 to 68 (index item − 24); 99 is never reached.
    static const int LEVEL_REQUIREMENTS_ONLINE[BOUGHT_FLAGS];
    /// The string ids of the items' cost texts, in item order.
    static const int ITEM_COST_ID[ITEM_COUNT];
    /// The award item and amount of each level (index level - 1); -1 means none.
    static const int LEVEL_UP_ITEMS_ONLINE[MAX_PLAYER_LEVEL];
    static const int LEVEL_UP_AMOUNTS_ONLINE[MAX_PLAYER_LEVEL];
    CArmorManager* GetArmorManager() const { return m_pArmorManager.get(); }
    CBulletsManager* GetBulletsManager() const { return m_pBulletsManager.get(); }

    int m_iMoney = 0;
    /// Bit n set: single-player level n has paid its first-win reward.
    unsigned int m_uWonLevels = 0;
    /// One per item 24..68 (index item - 24); 1 = bought or awarded.
    unsigned char m_bought[BOUGHT_FLAGS];

private:
    /// The level of the profile's experience.
    static int ProfileLevel();
    /// The level of the leaderboard's experience when the match manager is in online mode, else
    /// `orElse`.
    static int OnlineLevel(int orElse);
    /// The usage event of a purchase of `item` for `cost`.
    static void RecordPurchase(int item, int cost);
    /// Tells the achievements about `n` coins earned, then adds them to the money.
    void PayReward(int n);

    std::unique_ptr<CArmorManager> m_pArmorManager;
    std::unique_ptr<CBulletsManager> m_pBulletsManager;
};
