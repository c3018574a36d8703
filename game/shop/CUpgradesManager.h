#pragma once

#include <memory>

class CArmorManager;
class CBulletsManager;
class CMemoryStream;

/// The economy: the player's money, the won-level rewards, the owned armour and special
/// ammunition, and the bought flags of items 24 to 68. A member of the progress record, reached
/// through `CGameProgress::Singleton`. This form holds the saved record and the achievement reward.
/// Main thread only.
class CUpgradesManager
{
public:
    /// Items 24 to 68 have a bought flag.
    static constexpr int FIRST_UNLOCK_ITEM = 24;
    static constexpr int BOUGHT_FLAGS = 45;
    static constexpr int ACHIEVEMENT_REWARD = 20;

    /// Creates the armour and bullets managers and resets.
    CUpgradesManager();
    ~CUpgradesManager();
    CUpgradesManager(const CUpgradesManager&) = delete;
    CUpgradesManager& operator=(const CUpgradesManager&) = delete;

    /// Money 0, no level won, no armour or ammunition, nothing bought.
    void Reset();
    /// The block of "progress.dat": money and won levels as big-endian int32, the armour counts
    /// (12 bytes) and the bullet stocks (56 bytes) little-endian, the 45 bought flags.
    bool Save(CMemoryStream& stream) const;
    /// Reads the block written by `Save`; false when the stream is short.
    bool Load(CMemoryStream& stream);

    /// money += n (n may be negative).
    void GiveMoney(int n) { m_iMoney += n; }
    /// Pays the reward of a newly unlocked achievement: the achievements count it as money earned in
    /// the level (and show it), then the money grows.
    void GiveRewardAchievement();
    int GetAchievementReward() const { return ACHIEVEMENT_REWARD; }
    /// Reconciles with the online copy of the progress; the economy keeps no online copy, so
    /// nothing changes and the answer is 0.
    int SyncValues(bool merge, bool force, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7,
                   int& v8, int& v9, int& v10, int& v11, int& v12, int& v13, int& v14, int& v15, int& v16);

    int GetMoney() const { return m_iMoney; }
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
    CArmorManager* GetArmorManager() const { return m_pArmorManager.get(); }
    CBulletsManager* GetBulletsManager() const { return m_pBulletsManager.get(); }

    int m_iMoney = 0;
    /// Bit n set: single-player level n has paid its first-win reward.
    unsigned int m_uWonLevels = 0;
    /// One per item 24..68 (index item - 24); 1 = bought or awarded.
    unsigned char m_bought[BOUGHT_FLAGS];

private:
    std::unique_ptr<CArmorManager> m_pArmorManager;
    std::unique_ptr<CBulletsManager> m_pBulletsManager;
};
