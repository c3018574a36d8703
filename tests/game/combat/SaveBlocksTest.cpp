/*
 * Checks the saved byte layout of the armour, bullet and weapon counts, and what a failed load
 * leaves behind. Each round trip saves into a memory stream, compares the bytes with a list built
 * by hand, then rewinds and loads into a fresh object. Armour and bullet counts go low byte first,
 * weapon data high byte first. A failed load leaves the managers' checked counts as they were,
 * while a weapons state falls back to its default value.
 */
#include "engine/io/CMemoryStream.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Copies from the start of the buffer up to GetSize(), whatever the stream's position, so a
// comparison catches extra trailing bytes as well as wrong ones.
std::vector<unsigned char> Bytes(const CMemoryStream& s)
{
    return std::vector<unsigned char>(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

TEST(SaveBlocksTest, ArmourAndBulletCountsAreRawLittleEndian)
{
    CArmorManager armour;
    armour.SetArmorCount(0, 1);
    armour.SetArmorCount(2, 0x0102);
    armour.SetArmorCount(3, 99); // no such type
    CBulletsManager bullets;
    bullets.SetExplosiveBulletCount(3, 7);
    bullets.SetRegularBullets(0, 0x010203);
    bullets.SetRegularBullets(9, -1);
    CMemoryStream stream(16);
    ASSERT_TRUE(armour.Save(stream));
    ASSERT_TRUE(bullets.Save(stream));
    // Three armour counts of four bytes each: 0x0102 becomes 2, 1, 0, 0, and the 99 set at index 3
    // leaves no trace.
    std::vector<unsigned char> expected = {1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0};
    for (int e = 0; e < 4; ++e)
        expected.insert(expected.end(), {static_cast<unsigned char>(e == 3 ? 7 : 0), 0, 0, 0});
    expected.insert(expected.end(), {3, 2, 1, 0});
    for (int c = 1; c < 9; ++c)
        expected.insert(expected.end(), {0, 0, 0, 0});
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Bytes(stream), expected);

    CArmorManager armourBack;
    CBulletsManager bulletsBack;
    // The blocks carry no tag or length, so they must be loaded in the order they were saved: 12
    // bytes of armour, then 56 of bullets (4 explosive and 10 regular counts).
    stream.SetPos(0);
    ASSERT_TRUE(armourBack.Load(stream));
    ASSERT_TRUE(bulletsBack.Load(stream));
    EXPECT_EQ(armourBack.GetArmorCount(2), 0x0102);
    EXPECT_EQ(bulletsBack.GetExplosiveBulletCountInternal(3), 7);
    EXPECT_EQ(bulletsBack.GetPremiumAmmoCount(9), -1);
    EXPECT_EQ(armourBack.GetActiveArmorType(), CArmorManager::ARMOR_NONE);
}

TEST(SaveBlocksTest, ShortBlocksLeaveTheCountsAlone)
{
    // The first count would read as 5 and the rest as 0, values that differ from those checked
    // below, so a partly applied load would show.
    const unsigned char bytes[50] = {5};
    CMemoryStream armourStream(bytes, 11, false);
    CArmorManager armour;
    armour.SetArmorCount(0, 3);
    EXPECT_FALSE(armour.Load(armourStream));
    EXPECT_EQ(armour.GetArmorCount(0), 3);
    // Six bytes short of the 56 needed, though both counts checked below lie wholly inside the 50.
    CMemoryStream bulletStream(bytes, 50, false);
    CBulletsManager bullets;
    bullets.SetRegularBullets(0, 4);
    EXPECT_FALSE(bullets.Load(bulletStream));
    EXPECT_EQ(bullets.GetPremiumAmmoCount(0), 4);
    EXPECT_EQ(bullets.GetExplosiveBulletCountInternal(0), 0);
}

TEST(SaveBlocksTest, AWeaponsStateIsBigEndianAndRefusesImpossibleCounts)
{
    CWeaponManager::WeaponsState state;
    // In hex the ids are 0x23A1 and 0x13A1, so their two low bytes differ and a swapped byte order
    // cannot pass.
    state.m_weaponIds = {9121, 5025};
    for (int c = 0; c < 10; ++c)
        state.m_ammo[c] = c == 1 ? 0x0100 : c;
    CMemoryStream stream(16);
    ASSERT_TRUE(state.Save(stream));
    std::vector<unsigned char> expected = {0, 0, 0, 2, 0, 0, 0x23, 0xA1, 0, 0, 0x13, 0xA1};
    for (int c = 0; c < 10; ++c)
        expected.insert(expected.end(), {0, 0, static_cast<unsigned char>(c == 1 ? 1 : 0),
                                         static_cast<unsigned char>(c == 1 ? 0 : c)});
    EXPECT_EQ(Bytes(stream), expected);

    CWeaponManager::WeaponsState back;
    // Three old ids, so a load that appended to the list instead of replacing it would fail the
    // comparison.
    back.m_weaponIds = {1, 2, 3};
    stream.SetPos(0);
    ASSERT_TRUE(back.Load(stream));
    EXPECT_TRUE(back == state);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> cut = expected;
    cut.pop_back();
    const Case cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count beyond the data", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}},
        {"last count cut", cut},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemoryStream bad(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()), false);
        // Starts from a filled state, so the comparison with a default one proves that a failed
        // load clears the old ids and ammo.
        CWeaponManager::WeaponsState loaded = state;
        EXPECT_FALSE(loaded.Load(bad));
        EXPECT_TRUE(loaded == CWeaponManager::WeaponsState());
    }
}

TEST(SaveBlocksTest, TheArsenalsCheckpointBlockKeepsTheReserveAndRefusesDamage)
{
    CWeaponManager weapons;
    for (int c = 0; c < CWeaponManager::BULLET_CATEGORIES; ++c)
        weapons.m_reserveAmmo[c] = c == 2 ? 0x0203 : c;
    CMemoryStream stream(16);
    weapons.SaveSave(stream);
    // No weapon list, no current weapon (type -1), the ten reserve counts.
    std::vector<unsigned char> expected = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int c = 0; c < 10; ++c)
        expected.insert(expected.end(), {0, 0, static_cast<unsigned char>(c == 2 ? 2 : 0),
                                         static_cast<unsigned char>(c == 2 ? 3 : c)});
    EXPECT_EQ(Bytes(stream), expected);

    // A block with two weapons: they are read past and the reserve that follows is taken.
    std::vector<unsigned char> withWeapons = {0, 0, 0,    2,    0, 0, 0x23, 0xA1, 0, 0, 0, 5,
                                              0, 0, 0x13, 0xA1, 0, 0, 0,    0,    0, 0, 0, 3};
    for (int c = 0; c < 10; ++c)
        withWeapons.insert(withWeapons.end(), {0, 0, 0, static_cast<unsigned char>(10 + c)});
    CWeaponManager loaded;
    CMemoryStream full(withWeapons.data(), static_cast<unsigned int>(withWeapons.size()), false);
    ASSERT_TRUE(loaded.SaveLoad(full));
    // Ending exactly at the end shows the field widths are right: 4 bytes of count, two weapons of
    // 8, 4 for the current weapon and 40 of reserve make 64.
    EXPECT_EQ(full.GetPos(), full.GetSize());
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(loaded.m_reserveAmmo[c], 10 + c);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> cut = expected;
    cut.pop_back();
    const Case cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count beyond the data", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}},
        {"last reserve count cut", cut},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemoryStream bad(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()), false);
        CWeaponManager damaged;
        // The cut block holds 0 for this count, so a load that stored counts before finding the
        // end missing would turn the 7 into 0.
        damaged.m_reserveAmmo[0] = 7;
        EXPECT_FALSE(damaged.SaveLoad(bad));
        EXPECT_EQ(damaged.m_reserveAmmo[0], 7);
    }
}

} // namespace
