// Ammunition bought during a level: a premium pack turns the ordinary rounds loaded in the held
// weapon of its category into premium ones, and the first explosive rounds of a category reload
// the player's weapons of that category, over an arsenal built from a written object library.

#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/shop/CUpgradesManager.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kPistol = 9053;  // bullet category 1, clip 12, not premium
constexpr int kShotgun = 5026; // bullet category 3, clip 8
constexpr int kRifle = 9090;   // bullet category 6, clip 30, premium category 6
constexpr int kSniper = 9120;  // bullet category 9, clip 5, premium category 9

class CUpgradesManagerAmmoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        COMBAT_RegisterComponents();
        struct Entry
        {
            int id;
            int type;
            int clip;
            int category;
        };
        const Entry entries[] = {
            {kPistol, 1, 12, 1}, {kShotgun, 2, 8, 3}, {kRifle, 4, 30, 6}, {kSniper, 5, 5, 9}};
        testsupport::GolLibraryWriter writer;
        for (const Entry& e : entries)
        {
            testsupport::WeaponRecord record;
            record.weaponType = e.type;
            record.animationGroup = e.type;
            record.clipSize = e.clip;
            record.bulletCategory = e.category;
            testsupport::GolTemplate weapon;
            weapon.id = e.id;
            weapon.name = "weapon" + std::to_string(e.id);
            weapon.components = {testsupport::GolComponent{30, true, record.Write()}};
            writer.Add(weapon);
        }
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        ASSERT_TRUE(m_level.GetGameObjectManager()->Load(&stream));
        m_level.SetPoolObjectManager(m_level.GetGameObjectManager());
        m_level.SetWeaponManager(&m_arsenal);
        ASSERT_EQ(CLevel::GetLevel(), &m_level);

        m_playerObject.reset(new CGameObject(1));
        m_playerObject->AddComponent(new PlayerComponent(m_playerObject.get()));
        m_arsenal.SetPlayerObject(m_playerObject.get());
        for (int id : {kPistol, kShotgun, kRifle, kSniper})
            ASSERT_TRUE(m_arsenal.PickUpWeapon(id)) << id;
        for (int c = 0; c < CWeaponManager::BULLET_CATEGORIES; ++c)
            m_arsenal.SetNotLoadedAmmo(c, 0);
    }
    void TearDown() override
    {
        m_arsenal.ClearAllWeapons();
        m_level.SetWeaponManager(nullptr);
    }

    CWeaponComponent* Weapon(int id) const
    {
        CGameObject* object = m_arsenal.GetWeaponObjectFromID(id);
        return object ? static_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType))
                      : nullptr;
    }
    /// Makes `id` the held weapon with `loaded` rounds, `premium` of them premium.
    void Hold(int id, int loaded, int premium)
    {
        CWeaponComponent* weapon = Weapon(id);
        ASSERT_NE(weapon, nullptr);
        m_arsenal.SetCurrentWeaponComponent(weapon);
        weapon->SetAmmo(loaded);
        weapon->SetPremiumAmmo(premium);
    }

    CUpgradesManager m_economy;
    CLevel m_level;
    CWeaponManager m_arsenal;
    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<CGameObject> m_playerObject;
};

TEST_F(CUpgradesManagerAmmoTest, APremiumPackConvertsTheHeldWeaponsOrdinaryRounds)
{
    struct Case
    {
        const char* what;
        int held;
        int loaded;
        int premiumLoaded;
        int item;
        int packSize;
        int stockBefore;  // the pack's category's premium stock before the purchase
        int premiumAfter; // premium rounds in the held weapon's clip
        int reserveAfter; // the held weapon's category's reserve
        int stockAfter;   // the pack's category's premium stock
    };
    const Case cases[] = {
        {"rifle pack while holding the rifle", kRifle, 30, 10, 10, 100, 0, 30, 20, 80},
        {"a full premium clip converts nothing", kRifle, 30, 30, 10, 100, 0, 30, 0, 100},
        // The whole clip turns premium and the stock pays the rest: 50 + 12 - 30.
        {"a smaller pack turns the whole clip", kRifle, 30, 0, 10, 12, 50, 30, 30, 32},
        // 0 + 12 - 30 would be below nothing: the stock stays at 0.
        {"a smaller pack with no stock", kRifle, 30, 0, 10, 12, 0, 30, 30, 0},
        {"sniper pack while holding the rifle", kRifle, 30, 10, 12, 100, 0, 10, 0, 100},
        {"rifle pack while holding the plain pistol", kPistol, 12, 0, 10, 100, 0, 0, 0, 100},
    };
    for (const Case& c : cases)
    {
        m_economy.Reset();
        for (int cat = 0; cat < CWeaponManager::BULLET_CATEGORIES; ++cat)
            m_arsenal.SetNotLoadedAmmo(cat, 0);
        Hold(c.held, c.loaded, c.premiumLoaded);
        const int packCategory = c.item < 12 ? 6 : 9;
        m_economy.GetBulletsManager()->SetRegularBullets(packCategory, c.stockBefore);
        m_economy.BuyWeaponBullets(c.item, c.packSize);

        CWeaponComponent* held = Weapon(c.held);
        EXPECT_EQ(held->GetAmmo(), c.loaded) << c.what;
        EXPECT_EQ(held->GetPremiumAmmo(), c.premiumAfter) << c.what;
        EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(held->GetBulletCategory()), c.reserveAfter) << c.what;
        EXPECT_EQ(m_economy.GetBulletsManager()->GetPremiumAmmoCount(packCategory), c.stockAfter) << c.what;
    }
    m_economy.BuyWeaponBullets(16, 50);
    EXPECT_EQ(m_economy.GetBulletsManager()->GetPremiumAmmoCount(2), 0) << "not a premium pack";
}

TEST_F(CUpgradesManagerAmmoTest, TheFirstExplosiveRoundsReloadTheCategorysWeapons)
{
    Weapon(kPistol)->SetAmmo(12);
    Weapon(kShotgun)->SetAmmo(8);
    Weapon(kRifle)->SetAmmo(30);
    Weapon(kSniper)->SetAmmo(5);

    // Explosive category 2 serves shotguns and rifles: their loaded rounds go back to the reserve
    // and the clips, now explosive, keep at most what was bought.
    m_economy.BuyExplosiveBullets(2, 20);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(3), 8);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(6), 30);
    EXPECT_EQ(Weapon(kShotgun)->GetAmmo(), 8);
    EXPECT_EQ(Weapon(kRifle)->GetAmmo(), 20);
    EXPECT_EQ(Weapon(kPistol)->GetAmmo(), 12) << "another category";
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(1), 0);
    EXPECT_EQ(m_economy.GetBulletsManager()->GetExplosiveBulletCountInternal(2), 20);

    // With rounds in stock already nothing is reloaded.
    m_economy.BuyExplosiveBullets(2, 50);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(6), 30);
    EXPECT_EQ(Weapon(kRifle)->GetAmmo(), 20);
    EXPECT_EQ(m_economy.GetBulletsManager()->GetExplosiveBulletCountInternal(2), 70);

    // The sniper's category, with a pack larger than the clip.
    m_economy.BuyExplosiveBullets(3, 150);
    EXPECT_EQ(m_arsenal.GetNotLoadedAmmo(9), 5);
    EXPECT_EQ(Weapon(kSniper)->GetAmmo(), 5);
    EXPECT_EQ(m_economy.GetBulletsManager()->GetExplosiveBulletCountInternal(3), 150);
}

} // namespace
