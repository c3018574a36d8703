// The purchase rules and the effects of one purchase.
#include "engine/os/Printer.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"

#include <algorithm>
#include <climits>

namespace
{

// These bounds split the ids into consecutive ranges: armour 0 to 5, premium packs 6 to 15,
// explosive packs 16 to 23, bought flags 24 to 68 with skills from 54. The comparison chains in
// `BuyItem` and `RecordPurchase` rely on this order.
constexpr int kFirstBulletItem = 6;
constexpr int kFirstExplosiveItem = 16;
constexpr int kFirstSkillItem = 54;
constexpr int kLastItem = CUpgradesManager::ITEM_COUNT - 1;

/// Usage events of purchases.
constexpr int kBulletsBoughtEvent = 1954;
constexpr int kMagOrWeaponBoughtEvent = 1958;
constexpr int kArmorOrSkillBoughtEvent = 1959;

/// The bullet category of premium packs 6 to 15, by pair.
constexpr int kPackCategory[5] = {2, 4, 6, 9, 8};

/// `count` + `n` kept within 0 to INT32_MAX: owned counts and stocks saturate.
int AddToCount(int count, int n)
{
    // The sum is formed in 64 bits because `count` + `n` could overflow an int before it is
    // clamped.
    const long long sum = static_cast<long long>(count) + n;
    return static_cast<int>(sum < 0 ? 0 : sum > INT_MAX ? INT_MAX : sum);
}

// Null when there is no current level; the bullet purchases then change only the stocks and leave
// weapons alone.
CWeaponManager* PlayerArsenal()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetWeaponManager() : nullptr;
}

} // namespace

int CUpgradesManager::ProfileLevel()
{
    return MpManager::MP_GetPlayerLevel(MpProfile::Singleton ? MpProfile::Singleton->m_iExperience : 0);
}

// `orElse` lets each caller choose its offline rule: `IsItemAvailableForPurchase` passes 1,
// `IsItemLockedForPurchase` passes the profile level.
int CUpgradesManager::OnlineLevel(int orElse)
{
    if (!MpManager::Singleton || !MpManager::Singleton->IsOnline())
        return orElse;
    // The leaderboard's copy of the experience, 0 until it has been read.
    const ZentraLeaderBoard* board =
        ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
    return MpManager::MP_GetPlayerLevel(board ? board->getCurrentPlayerLeaderboardXP() : 0);
}

bool CUpgradesManager::IsItemAvailableForPurchase(int item) const
{
    if (item < 0 || item > kLastItem || HasBoughtItem(item))
        return false;
    // Offline the lower level is at most 1, so a weapon or skill that needs a higher level can
    // still be bought, even when the profile has reached it. Online, both levels must reach the
    // requirement before the item counts as already usable and drops out of the shop.
    return !IsUnlockAvailable(item, std::min(ProfileLevel(), OnlineLevel(1)));
}

bool CUpgradesManager::IsItemLockedForPurchase(int item) const
{
    // Skills come in groups of three from item 54, and the first of each group has no predecessor.
    // Item 54 is never locked, 55 depends on 54, and 56 on 55; 57 starts the next group.
    if (item < kFirstSkillItem || item > kLastItem || (item - kFirstSkillItem) % 3 == 0)
        return false;
    const int level = OnlineLevel(ProfileLevel());
    // A level of 0 or less makes `IsItemUnlocked` work out the level itself from the local
    // experience.
    return !HasBoughtItem(item - 1) && !IsItemUnlocked(item - 1, level);
}

void CUpgradesManager::RecordPurchase(int item, int cost)
{
    if (!TrackingLog::Singleton)
        return;
    int d[13];
    // Details that do not apply stay -1; the item's range decides which of slots 7, 9 and 10
    // carries its id.
    std::fill(d, d + 13, -1);
    if (item >= FIRST_UNLOCK_ITEM && item < kFirstSkillItem)
    {
        d[0] = kMagOrWeaponBoughtEvent;
        d[9] = item;
    }
    else if (item < kFirstBulletItem || item >= kFirstSkillItem)
    {
        d[0] = kArmorOrSkillBoughtEvent;
        d[10] = item;
    }
    else
    {
        d[0] = kBulletsBoughtEvent;
        d[7] = item;
    }
    // The cost is logged as a negative amount, the same change that `BuyItem` then makes to the
    // money.
    d[11] = -cost;
    TrackingLog::Singleton->AddEntry(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11],
                                     d[12]);
}

// Each check that can refuse comes before the first change, so a false result leaves the money,
// stocks and flags untouched. The lock test sits in the last branch because only skills can be
// locked.
bool CUpgradesManager::BuyItem(int item)
{
    if (item < 0 || item > kLastItem)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CUpgradesManager::BuyItem: no item %d", item);
        return false;
    }
    const int cost = GetItemCost(item);
    if (!IsItemAvailableForPurchase(item) || m_iMoney < cost)
        return false;

    // Even items are the small pack and odd ones the large pack of the same type: item 3 adds 50
    // to armour type 1.
    if (item < kFirstBulletItem)
        BuyArmor(item / 2, item % 2 == 0 ? 10 : 50);
    else if (item < kFirstExplosiveItem)
    {
        int amount = item % 2 == 0 ? 100 : 300;
        // Items 14 and 15 share bullet category 8 and come in smaller packs than the other premium
        // items.
        if (item == 14)
            amount = 15;
        else if (item == 15)
            amount = 45;
        BuyWeaponBullets(item, amount);
    }
    else if (item < FIRST_UNLOCK_ITEM)
        BuyExplosiveBullets((item - kFirstExplosiveItem) / 2, item % 2 == 0 ? 50 : 150);
    else
    {
        if (IsItemLockedForPurchase(item))
            return false;
        BuyUnlock(item - FIRST_UNLOCK_ITEM);
    }

    RecordPurchase(item, cost);
    // The affordability check above guarantees that this subtraction does not reach the clamp at
    // 0.
    GiveMoney(-cost);
    // Saving comes last, so the record holds both the purchase and the reduced money.
    if (CGameProgress::Singleton)
        CGameProgress::Singleton->Save();
    return true;
}

void CUpgradesManager::BuyArmor(int type, int n)
{
    // `AwardItem` also comes through here, so `n` can be an award amount as well as a pack size of
    // 10 or 50.
    m_pArmorManager->SetArmorCount(type, AddToCount(m_pArmorManager->GetArmorCount(type), n));
    if (!MpManager::InMultiplayerGame())
        m_pArmorManager->ActivateSpecificArmor(type, true);
}

void CUpgradesManager::BuyWeaponBullets(int item, int n)
{
    if (item < kFirstBulletItem || item >= kFirstExplosiveItem)
        return;
    // Pairs of items share a category: items 8 and 9 give index 1, category 4.
    const int category = kPackCategory[(item - kFirstBulletItem) / 2];
    CWeaponManager* arsenal = PlayerArsenal();
    CWeaponComponent* weapon = arsenal ? arsenal->GetCurrentWeaponComponent() : nullptr;
    if (weapon && CBulletsManager::WeaponIdToCategory(weapon->GetWeaponID()) == category)
    {
        // The whole clip turns premium: its ordinary rounds go back to the reserve and the pack
        // pays for them (a stock that would go below nothing stays at nothing).
        const int k = weapon->GetAmmo() - weapon->GetPremiumAmmo();
        weapon->SetPremiumAmmo(weapon->GetAmmo());
        const int reserveCategory = weapon->GetBulletCategory();
        arsenal->SetNotLoadedAmmo(reserveCategory, arsenal->GetNotLoadedAmmo(reserveCategory) + k);
        n -= k;
    }
    // `n` may be negative by now, when the clip took more rounds than the pack held; `AddToCount`
    // then draws on the existing stock and stops at 0.
    m_pBulletsManager->SetRegularBullets(category,
                                         AddToCount(m_pBulletsManager->GetPremiumAmmoCount(category), n));
}

void CUpgradesManager::BuyExplosiveBullets(int explosiveCategory, int n)
{
    if (explosiveCategory < 0 || explosiveCategory >= CBulletsManager::EXPLOSIVE_CATEGORIES)
        return;
    // The count is read before any weapon is touched; it decides whether clips are converted and
    // is the base for the new stock.
    const int before = m_pBulletsManager->GetExplosiveBulletCountInternal(explosiveCategory);
    CWeaponManager* arsenal = PlayerArsenal();
    if (before < 1 && arsenal)
    {
        for (int i = 0; i < arsenal->GetWeaponCount(); ++i)
        {
            CWeaponComponent* weapon = arsenal->GetWeaponComponent(i);
            if (!weapon)
                continue;
            const int bulletCategory = weapon->GetBulletCategory();
            if (CBulletsManager::ExternalToInternalBulletCategory(bulletCategory) != explosiveCategory)
                continue;
            // The loaded rounds go back to the reserve; the clip now holds explosive rounds, at
            // most as many as were bought.
            arsenal->SetNotLoadedAmmo(bulletCategory,
                                      arsenal->GetNotLoadedAmmo(bulletCategory) + weapon->GetAmmo());
            // A clip of 6 keeps 6 rounds when 50 are bought, but drops to 4 when only 4 are
            // awarded.
            if (n < weapon->GetAmmo())
                weapon->SetAmmo(n);
        }
    }
    m_pBulletsManager->SetExplosiveBulletCount(explosiveCategory, AddToCount(before, n));
}

void CUpgradesManager::BuyUnlock(int index)
{
    // Setting a flag that is already 1 changes nothing, so awarding an owned item again is
    // harmless.
    if (index >= 0 && index < BOUGHT_FLAGS)
        m_bought[index] = 1;
}
