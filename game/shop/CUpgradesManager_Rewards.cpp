// Coins earned in play, and what reaching a multiplayer level hands out.
#include "engine/os/Printer.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"

#include <cmath>

namespace
{

// Paid once per level index; `m_uWonLevels` remembers which levels have paid.
constexpr int kLevelWinReward = 20;
/// The won-level bit set has one bit per single-player level index.
constexpr int kWonLevelBits = 32;

// Awards cover only armour and explosive packs besides the flagged items, so there are no bounds
// for premium packs here.
constexpr int kFirstArmorItem = 0;
constexpr int kLastArmorItem = 5;
constexpr int kFirstExplosiveItem = 16;
constexpr int kLastExplosiveItem = 23;

/// Usage events of a level-up.
constexpr int kWeaponUnlockedEvent = 1956;
constexpr int kSkillUnlockedEvent = 1957;

/// The coins of reaching multiplayer `level`. The products are single precision: at level 27 the
/// float product 27 × 0.33333334 rounds to exactly 9, so the level pays 18, where a double product
/// would pay 19.
int LevelUpReward(int level)
{
    // The 0 returned here makes `PayReward` stop before it tells the achievements anything.
    if (level < 1 || level > CUpgradesManager::MAX_PLAYER_LEVEL)
        return 0;
    if (level <= 15)
        return level;
    // The bases keep the reward from falling where the formula changes: levels 15 and 16 both pay
    // 15, levels 30 and 31 both pay 19, and levels 45 and 46 pay 23 and 24.
    const float x = static_cast<float>(level);
    float product;
    int base;
    if (level <= 30)
    {
        product = x * 0.33333334f;
        base = 9;
    }
    else if (level <= 45)
    {
        product = x * 0.25f;
        base = 11;
    }
    else
    {
        product = x * 0.2f;
        base = 14;
    }
    // Rounding up happens before the base is added: level 31 gives 7.75, then 8, then 19.
    return static_cast<int>(std::ceil(product)) + base;
}

/// Records usage event `type` with `item` in detail `detail` (1 to 12), the others -1.
void RecordUnlock(int type, int detail, int item)
{
    if (!TrackingLog::Singleton)
        return;
    int d[13];
    for (int& value : d)
        value = -1;
    // Weapons use slot 9 and skills slot 10, the same slots `RecordPurchase` fills for them. Slot
    // 0 is never passed on, as `type` takes its place.
    d[detail] = item;
    TrackingLog::Singleton->AddEntry(type, d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11],
                                     d[12]);
}

} // namespace

void CUpgradesManager::PayReward(int n)
{
    if (n <= 0)
        return;
    // Without a progress record the achievements are skipped, but the coins are still paid.
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->GetTrophyManager()->OnMoneyReceived(n);
    GiveMoney(n);
}

void CUpgradesManager::GiveRewardKill(bool special, bool multiplayer)
{
    // The two bonuses add up: a special kill in multiplayer pays 2 + 2 = 4 coins.
    PayReward((multiplayer ? 2 : 1) + (special ? 2 : 0));
}

void CUpgradesManager::GiveRewardLevelWin(int levelIndex)
{
    // This check must come before the shift, since shifting a 32-bit value by a negative count or
    // by 32 and more is undefined.
    if (levelIndex < 0 || levelIndex >= kWonLevelBits)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CUpgradesManager::GiveRewardLevelWin: no level index %d; nothing paid",
                                  levelIndex);
        return;
    }
    // The unsigned 1 lets index 31 reach the top bit without signed overflow.
    const unsigned int bit = 1u << levelIndex;
    if (m_uWonLevels & bit)
        return;
    // The bit is set along with the payment, so a repeated win of the same level returns above.
    m_uWonLevels |= bit;
    PayReward(kLevelWinReward);
}

void CUpgradesManager::GiveRewardLevelUp(int level)
{
    PayReward(LevelUpReward(level));
}

void CUpgradesManager::GiveRewardAchievement()
{
    PayReward(ACHIEVEMENT_REWARD);
}

bool CUpgradesManager::AwardItem(int item, int amount)
{
    if (item < 0 || item >= ITEM_COUNT)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CUpgradesManager::AwardItem: no item %d", item);
        return false;
    }
    // Armour and explosive awards go through the purchase helpers, so they also put armour on or
    // reload weapons. No money is checked or taken, and no purchase event is recorded.
    if (item >= kFirstArmorItem && item <= kLastArmorItem)
        BuyArmor(item / 2, amount);
    else if (item >= kFirstExplosiveItem && item <= kLastExplosiveItem)
        BuyExplosiveBullets((item - kFirstExplosiveItem) / 2, amount);
    else if (item >= FIRST_UNLOCK_ITEM)
        BuyUnlock(item - FIRST_UNLOCK_ITEM);
    return true;
}

void CUpgradesManager::GiveAwardsAndUnlocks(const SLevelUpAwards& awards)
{
    // Item 0 is a real award, so -1 marks "none" and the test is `>= 0`.
    if (awards.awardItem >= 0 && awards.awardAmount > 0)
        AwardItem(awards.awardItem, awards.awardAmount);
    // Only an event is recorded, with no bought flag set. Level 7 records two: weapon 33 and skill
    // 63.
    if (awards.weaponUnlock >= 0)
        RecordUnlock(kWeaponUnlockedEvent, 9, awards.weaponUnlock);
    if (awards.skillUnlock >= 0)
        RecordUnlock(kSkillUnlockedEvent, 10, awards.skillUnlock);
}

void CUpgradesManager::LevelUp(int level)
{
    // The award table is filled by `Init`, which must have run before. Level 2 then adds 2 to
    // armour type 0, and the next line pays 2 coins.
    GiveAwardsAndUnlocks(GetAwardsForLevel(level));
    GiveRewardLevelUp(level);
}
