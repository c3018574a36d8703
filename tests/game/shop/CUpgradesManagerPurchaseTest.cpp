// Purchases: the item costs read from the string pack, the level-up award table, and what a
// purchase checks (availability by level, money, the skill tier order), gives, records, charges and
// saves; online the leaderboard's level takes part.

#include "engine/io/CMemoryReadFile.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/IShopServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/game/shop/SaveFolderFixture.h"
#include "tools/strpack/CStringPackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Returns a reference to the pointer itself, so the fixture can swap the pack and the shell
// services see the new one. The pointer is static and outlives each test, so whoever replaces it
// must delete the old object.
CStrings*& CurrentStrings()
{
    static CStrings* strings = nullptr;
    return strings;
}

/// The cost every test pack gives item `item`, unless a test says otherwise.
int CostOf(int item)
{
    // The costs run from 10 for item 0 to 78 for item 68. They all differ, so a cost read for the
    // wrong item shows up as a wrong number.
    return 10 + item;
}

// Gives each test a fresh string pack, economy, profile and usage log. The profile and the log are
// never handed to the economy, yet purchases read the one and write to the other, so both must be
// alive while a test buys.
class CUpgradesManagerPurchaseTest : public SaveFolderFixture
{
protected:
    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        SUiShellServices services;
        // The pointer is looked up at each call, so a pack installed later by a test is used
        // without installing the services again.
        services.getCurrentStrings = [] { return CurrentStrings(); };
        UI_InstallShellServices(services);
        // The list is indexed by string id, and 1100 entries leave room above 1032, the last cost
        // id.
        m_texts.assign(1100, "");
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
            m_texts[CUpgradesManager::ITEM_COST_ID[item]] = std::to_string(CostOf(item));
        InstallPack();
        // Init reads the costs through the services and the pack, so both must be in place first.
        // Costs are static and an unreadable text leaves the old one standing, so writing a number
        // for each item here also undoes what an earlier test loaded.
        CUpgradesManager::Init();
        m_progress.reset(new CGameProgress());
        m_profile.reset(new MpProfile());
        m_log.reset(new TrackingLog());
        m_log->Init();
    }

    void TearDown() override
    {
        // Released by hand, in reverse order of creation, because the members would otherwise live
        // on until after TearDown, when the services and the string pack are already gone.
        m_log.reset();
        m_profile.reset();
        m_progress.reset();
        UI_InstallShellServices(SUiShellServices());
        delete CurrentStrings();
        // Without the null the static pointer would dangle, and the next test's InstallPack would
        // delete the same object again.
        CurrentStrings() = nullptr;
        SaveFolderFixture::TearDown();
    }

    // Builds a pack from m_texts and makes it the current one. It does not touch the costs: a test
    // that edits m_texts must call this and then CUpgradesManager::Init.
    void InstallPack()
    {
        std::string data;
        std::string offsets;
        std::string error;
        // A failed build leaves before the old pack is deleted, so the current pointer still
        // refers to a live object.
        ASSERT_TRUE(CStringPackWriter::buildPack(m_texts, data, offsets, error)) << error;
        // Both files read straight from the local strings, so those must stay unchanged and in
        // scope until the files are dropped below.
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            const_cast<char*>(data.data()), static_cast<long>(data.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            const_cast<char*>(offsets.data()), static_cast<long>(offsets.size()), "pack.off", false);
        delete CurrentStrings();
        CurrentStrings() = new CStrings();
        ASSERT_EQ(CurrentStrings()->LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// The profile's experience is the least that reaches `level`.
    void SetProfileLevel(int level)
    {
        // The requirement table starts at level 2, so level 5 reads entry 3, and level 1 has no
        // entry and means 0 experience.
        m_profile->m_iExperience = level <= 1 ? 0 : MpManager::PLAYER_LEVEL_REQUIREMENT[level - 2];
        ASSERT_EQ(MpManager::MP_GetPlayerLevel(m_profile->m_iExperience), level);
    }

    // The economy belongs to m_progress, so this must not be called after a test has reset that
    // pointer.
    CUpgradesManager& Economy() { return *m_progress->GetUpgradesManager(); }

    std::vector<std::string> m_texts;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<TrackingLog> m_log;
};

// SetUp has already loaded CostOf for each item, and the second Init runs on top of that. A
// rejected text therefore shows as the old cost, for example 40 for item 30, and not as 0.
TEST_F(CUpgradesManagerPurchaseTest, CostsAreTheDecimalTextsOfTheirStringIds)
{
    EXPECT_EQ(CUpgradesManager::GetItemCost(0), CostOf(0));
    EXPECT_EQ(CUpgradesManager::GetItemCost(68), CostOf(68));

    struct Case
    {
        int stringId;
        std::string text;
        int item;
        int cost;
    };
    const Case cases[] = {
        {982, "8", 25, 8},                    // items 25 and 26 take their ids in swapped order
        {981, "7", 26, 7},                    //
        {990, "250", 1, 250},                 //
        {989, "75 coins", 0, 75},             // the number at the start counts
        {1026, " 300", 68, 300},              // leading blanks are skipped
        {1025, "+40", 67, 40},                //
        {1024, "2147483647", 66, 2147483647}, //
        {986, "free", 30, CostOf(30)},        // no number: the cost read before stays
        {995, "abc", 31, CostOf(31)},         //
        {987, "", 14, CostOf(14)},            //
        {988, "-5", 15, CostOf(15)},          // no price is negative
        {964, "99999999999", 6, CostOf(6)},   // nor beyond the int32 range
        {965, "2147483648", 7, CostOf(7)},    //
        // Only the first 31 bytes of a 40-byte text are read.
        {966, "12345" + std::string(26, ' ') + "678901234", 8, 12345},
        {967, std::string(40, '9'), 9, CostOf(9)},
    };
    for (const Case& c : cases)
        m_texts[c.stringId] = c.text;
    // The last cost id (1032, item 59) is not in the pack at all: its cost stays too.
    m_texts.resize(1032);
    // The order matters: the edited texts reach the costs only once a new pack is current and Init
    // has read it.
    InstallPack();
    CUpgradesManager::Init();
    for (const Case& c : cases)
        EXPECT_EQ(CUpgradesManager::GetItemCost(c.item), c.cost) << "\"" << c.text << "\"";
    EXPECT_EQ(CUpgradesManager::GetItemCost(59), CostOf(59));
}

TEST_F(CUpgradesManagerPurchaseTest, ItemsOutsideTheTableCostNothingAndAreNeverSold)
{
    // These items cost 0, so with 1000 coins a money check alone would let them through. Each
    // refusal has to come from the item range 0 to 68.
    Economy().m_iMoney = 1000;
    for (int item : {-1, 69, -1000, 1 << 30})
    {
        EXPECT_EQ(CUpgradesManager::GetItemCost(item), 0) << item;
        EXPECT_FALSE(Economy().CanAffordItem(item)) << item;
        EXPECT_FALSE(Economy().IsItemAvailableForPurchase(item)) << item;
        EXPECT_FALSE(Economy().IsItemLockedForPurchase(item)) << item;
        EXPECT_FALSE(Economy().IsItemUnlocked(item, 72)) << item;
        EXPECT_FALSE(Economy().HasBoughtItem(item)) << item;
        EXPECT_FALSE(Economy().BuyItem(item)) << item;
        EXPECT_FALSE(Economy().AwardItem(item, 10)) << item;
    }
    EXPECT_EQ(Economy().GetMoney(), 1000);
    EXPECT_EQ(m_log->GetCount(), 0);
    EXPECT_FALSE(Exists("progress.dat"));
}

TEST_F(CUpgradesManagerPurchaseTest, LevelUpAwardsNameTheUnlocksAndTheHandout)
{
    struct Case
    {
        int level;
        SLevelUpAwards awards;
    };
    // The four numbers are weapon unlock, skill unlock, item handed out and its amount, with -1
    // for none. Level 30 thus unlocks weapon 52 and hands out 12 of item 16.
    const Case cases[] = {
        {1, {50, -1, -1, -1}},  // items 31 and 50 share level 1: the higher wins
        {2, {-1, -1, 0, 2}},    //
        {5, {48, 66, -1, -1}},  // mp5sd and the first run tier
        {8, {-1, -1, 0, 4}},    //
        {12, {-1, 54, -1, -1}}, //
        {30, {52, -1, 16, 12}}, //
        {36, {45, -1, 18, 20}}, //
        {70, {30, -1, 16, 12}}, // the rocket launcher
        {72, {-1, -1, 20, 20}}, //
        {0, {-1, -1, -1, -1}},  // outside 1 to 72: nothing
        {73, {-1, -1, -1, -1}}, //
    };
    IShopServices* shop = IShopServices::Get();
    ASSERT_NE(shop, nullptr);
    for (const Case& c : cases)
    {
        // The same row is expected from the static call with true and from the shop interface with
        // false, so neither the route nor the flag may change the awards.
        for (const SLevelUpAwards& got :
             {CUpgradesManager::GetAwardsForLevel(c.level, true), shop->GetAwardsForLevel(c.level, false)})
        {
            EXPECT_EQ(got.weaponUnlock, c.awards.weaponUnlock) << "level " << c.level;
            EXPECT_EQ(got.skillUnlock, c.awards.skillUnlock) << "level " << c.level;
            EXPECT_EQ(got.awardItem, c.awards.awardItem) << "level " << c.level;
            EXPECT_EQ(got.awardAmount, c.awards.awardAmount) << "level " << c.level;
        }
    }
}

TEST_F(CUpgradesManagerPurchaseTest, APurchaseNeedsAvailabilityMoneyAndTheTierBefore)
{
    struct Case
    {
        const char* what;
        int item;
        int money;
        std::vector<int> bought;
        int profileLevel;
        bool ok;
    };
    // Item 24 costs 34, so 34 coins buy it and 33 do not. For the tiers, 55 needs 54, which opens
    // at level 12: a profile at level 12 is enough without buying it. Item 56 needs 55, so owning
    // 54 does not help.
    const Case cases[] = {
        {"an armour pack", 1, 100, {}, 1, true},
        {"exactly all the money", 24, CostOf(24), {}, 1, true},
        {"one coin short", 24, CostOf(24) - 1, {}, 1, false},
        {"an extended magazine bought already", 24, 100, {24}, 1, false},
        {"a weapon of level 1 counts as owned", 31, 100, {}, 1, false},
        {"the rocket launcher far above the level", 30, 100, {}, 1, true},
        {"outside online play only level-1 weapons count as owned", 48, 100, {}, 5, true},
        {"a weapon above the profile's level", 32, 100, {}, 16, true},
        {"a second tier without the first", 55, 100, {}, 1, false},
        {"a second tier after buying the first", 55, 100, {54}, 1, true},
        {"a second tier with the first reached by level", 55, 100, {}, 12, true},
        {"a third tier with only the first", 56, 100, {54}, 1, false},
        {"a first tier needs nothing before it", 63, 100, {}, 1, true},
        {"no such item", 69, 1000, {}, 1, false},
        {"no such item", -1, 1000, {}, 1, false},
    };
    for (const Case& c : cases)
    {
        // A file left by an earlier successful case would make a refused purchase look as if it
        // had saved.
        std::remove(SavePath("progress.dat").c_str());
        m_log->Init();
        // Reset also clears the money and the bought flags, so it has to come before both are set
        // up for the case.
        Economy().Reset();
        Economy().m_iMoney = c.money;
        // BuyUnlock takes an index counted from the first unlock item, so item 54 becomes 30. It
        // neither charges nor logs, which keeps the checks below about BuyItem alone.
        for (int item : c.bought)
            Economy().BuyUnlock(item - CUpgradesManager::FIRST_UNLOCK_ITEM);
        SetProfileLevel(c.profileLevel);

        // A purchase is all or nothing: the charge, the single log entry and the save file must
        // all be there on success and all be absent on refusal.
        EXPECT_EQ(Economy().BuyItem(c.item), c.ok) << c.what;
        EXPECT_EQ(Economy().GetMoney(), c.ok ? c.money - CostOf(c.item) : c.money) << c.what;
        EXPECT_EQ(m_log->GetCount(), c.ok ? 1 : 0) << c.what;
        EXPECT_EQ(Exists("progress.dat"), c.ok) << c.what;
        if (c.item >= CUpgradesManager::FIRST_UNLOCK_ITEM && c.item < CUpgradesManager::ITEM_COUNT)
        {
            const bool wasBought = std::find(c.bought.begin(), c.bought.end(), c.item) != c.bought.end();
            // A refusal leaves the flag as it was. Item 31 at level 1 is refused as owned, yet its
            // flag stays clear because the level, not a purchase, gave it.
            EXPECT_EQ(Economy().HasBoughtItem(c.item), c.ok || wasBought) << c.what;
        }
    }
}

TEST_F(CUpgradesManagerPurchaseTest, ConsumablesSellAsOftenAsMoneyAllows)
{
    // Item 1 costs 11, so 34 coins go to 23, 12 and 1, and the fourth purchase fails. Each pack
    // adds 50 armours, which makes the 150 below.
    Economy().m_iMoney = 3 * CostOf(1) + 1;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Economy().BuyItem(1)) << i;
    EXPECT_FALSE(Economy().BuyItem(1));
    EXPECT_EQ(Economy().GetMoney(), 1);
    EXPECT_EQ(Economy().GetArmorManager()->GetArmorCount(0), 150);

    // The saved record holds the money left.
    const std::vector<unsigned char> bytes = ReadSave("progress.dat");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(m_progress->Load(), true);
    EXPECT_EQ(Economy().GetMoney(), 1);
}

TEST_F(CUpgradesManagerPurchaseTest, EachPurchaseIsInTheSavedRecordAtOnce)
{
    Economy().m_iMoney = 1000;
    ASSERT_TRUE(Economy().BuyItem(27)); // rifle extended magazine
    ASSERT_TRUE(Economy().BuyItem(17)); // 150 explosive handgun rounds
    ASSERT_TRUE(Economy().BuyItem(3));  // 50 armours of type 1
    const std::vector<unsigned char> bytes = ReadSave("progress.dat");
    // The file must be as long as a full serialized record, otherwise the fixed offsets below
    // would mean nothing.
    ASSERT_EQ(bytes.size(), m_progress->Serialize().size());
    // The economy's block: money big-endian at 78, armour counts at 86, explosive stocks at 98 and
    // premium stocks at 114 little-endian, the bought flags of items 24..68 at 154.
    EXPECT_EQ(GetBE(bytes, 78), 1000 - CostOf(27) - CostOf(17) - CostOf(3));
    // Each armour count takes four bytes, so type 1 sits at 86 + 4.
    EXPECT_EQ(GetLE(bytes, 86 + 4), 50);
    EXPECT_EQ(GetLE(bytes, 98), 150);
    // Checks all 45 flags, so a purchase that marked a neighbour would fail. Item 27 is the byte
    // at 157.
    for (int item = 24; item <= 68; ++item)
        EXPECT_EQ(bytes[154 + item - 24], item == 27 ? 1 : 0) << item;

    // A refused purchase leaves the saved record as it was.
    EXPECT_FALSE(Economy().BuyItem(27));
    // The money left, 923, would cover the item. It is refused because it is already bought, and
    // the byte comparison shows that nothing was rewritten differently.
    EXPECT_EQ(ReadSave("progress.dat"), bytes);
}

TEST_F(CUpgradesManagerPurchaseTest, AmmunitionPacksFillTheirCategorysStock)
{
    struct Case
    {
        int item;
        bool explosive;
        int category;
        int amount;
    };
    const Case cases[] = {
        {6, false, 2, 100},  {7, false, 2, 300},  {8, false, 4, 100},  {9, false, 4, 300},
        {10, false, 6, 100}, {11, false, 6, 300}, {12, false, 9, 100}, {13, false, 9, 300},
        {14, false, 8, 15},  {15, false, 8, 45},  {16, true, 0, 50},   {17, true, 0, 150},
        {18, true, 1, 50},   {19, true, 1, 150},  {20, true, 2, 50},   {21, true, 2, 150},
        {22, true, 3, 50},   {23, true, 3, 150},
    };
    // No level is running: nothing is held, the whole pack goes to the stock.
    for (const Case& c : cases)
    {
        Economy().Reset();
        Economy().m_iMoney = 1000;
        ASSERT_TRUE(Economy().BuyItem(c.item)) << c.item;
        CBulletsManager* bullets = Economy().GetBulletsManager();
        // Explosive and premium stocks are counted apart even where the category number is the
        // same: items 6 and 20 both use category 2.
        EXPECT_EQ(c.explosive ? bullets->GetExplosiveBulletCountInternal(c.category)
                              : bullets->GetPremiumAmmoCount(c.category),
                  c.amount)
            << c.item;
        // The second pack must add to the stock and not replace it: item 6 goes from 100 to 200.
        ASSERT_TRUE(Economy().BuyItem(c.item)) << c.item;
        EXPECT_EQ(c.explosive ? bullets->GetExplosiveBulletCountInternal(c.category)
                              : bullets->GetPremiumAmmoCount(c.category),
                  2 * c.amount)
            << c.item << " again";
    }
}

TEST_F(CUpgradesManagerPurchaseTest, EachPurchaseRecordsItsUsageEvent)
{
    struct Case
    {
        int item;
        int type;
        int detail;
        int mappedItem;
    };
    // The item detail is stored as the tracking server's item name id.
    const Case cases[] = {
        {1, 1959, 10, 2109},  // armour
        {10, 1954, 7, 2095},  // premium bullets
        {16, 1954, 7, 2097},  // explosive bullets
        {24, 1958, 9, 2101},  // extended magazine
        {30, 1958, 9, 2107},  // weapon
        {54, 1959, 10, 2129}, // skill
    };
    for (const Case& c : cases)
    {
        // Emptying the log puts each purchase at entry 0. The economy is not reset, which works
        // because each item is bought only once here.
        m_log->Init();
        Economy().m_iMoney = 1000;
        ASSERT_TRUE(Economy().BuyItem(c.item)) << c.item;
        ASSERT_EQ(m_log->GetCount(), 1);
        const int* entry = m_log->GetEntry(0);
        EXPECT_EQ(entry[0], c.type) << c.item;
        for (int detail = 1; detail <= 12; ++detail)
        {
            // Detail n is stored at entry[n + 1]. Detail 11 holds the cost as a negative number,
            // and unused details hold -1: item 10 has 2095 in detail 7 and -20 in detail 11.
            const int expected = detail == c.detail ? c.mappedItem : detail == 11 ? -CostOf(c.item) : -1;
            EXPECT_EQ(entry[detail + 1], expected) << "item " << c.item << " detail " << detail;
        }
    }
}

TEST_F(CUpgradesManagerPurchaseTest, ArmourBoughtOutsideAMatchIsPutOn)
{
    Economy().m_iMoney = 1000;
    ASSERT_TRUE(Economy().BuyItem(4));
    EXPECT_EQ(Economy().GetArmorManager()->GetArmorCount(2), 10);
    EXPECT_EQ(Economy().GetArmorManager()->GetActiveArmorType(), 2);
    // Buying type 0 after type 2 shows that the order of purchase decides what is worn, not the
    // type number.
    ASSERT_TRUE(Economy().BuyItem(1));
    EXPECT_EQ(Economy().GetArmorManager()->GetArmorCount(0), 50);
    EXPECT_EQ(Economy().GetArmorManager()->GetActiveArmorType(), 0) << "the last bought is worn";
}

TEST_F(CUpgradesManagerPurchaseTest, OnlineTheLeaderboardLevelDecides)
{
    // The leaderboard's experience has not been read: level 1 online, whatever the profile says;
    // the tier before a skill counts as reached only at that level.
    MpManager manager;
    // Level 30 is past level 12, where item 54 opens, so the second tier (55) is for sale wherever
    // the profile's level counts.
    SetProfileLevel(30);
    struct Case
    {
        const char* what;
        int transportKind;
        int item;
        bool ok;
    };
    const Case cases[] = {
        {"offline the first health tier is reached, the second free to buy", 0, 55, true},
        {"online the first health tier is not reached", 1, 55, false},
        {"over Wi-Fi the profile's level counts", 2, 55, true},
    };
    for (const Case& c : cases)
    {
        // The first case buys item 55. Without a reset the Wi-Fi case would be refused as already
        // bought.
        Economy().Reset();
        Economy().m_iMoney = 1000;
        manager.m_transportKind = c.transportKind;
        EXPECT_EQ(Economy().BuyItem(c.item), c.ok) << c.what;
    }
}

TEST_F(CUpgradesManagerPurchaseTest, TheShopServicesBuyFromTheProgressEconomy)
{
    IShopServices* shop = IShopServices::Get();
    ASSERT_NE(shop, nullptr);
    // Exactly the price, 37 coins, so the first purchase leaves 0.
    Economy().m_iMoney = CostOf(27);
    EXPECT_TRUE(shop->BuyItem(27));
    EXPECT_TRUE(Economy().IsXMagUnlocked(5));
    EXPECT_FALSE(shop->BuyItem(27));
    // The shop object outlives the progress record, so a purchase must be refused when there is no
    // economy to buy from.
    m_progress.reset();
    EXPECT_FALSE(shop->BuyItem(0)) << "no progress record";
}

} // namespace
