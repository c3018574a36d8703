/*
 * Keeps two sets of ammunition counters and turns a weapon's bullet category or id into an index
 * into them. A bullet category is mapped to one of four explosive stocks, or to none, while a
 * weapon id is mapped straight to one of ten premium stocks. Save and Load copy both arrays whole
 * and in the same order, so that order and the array sizes are the save format.
 */
#include "game/combat/CBulletsManager.h"

#include "engine/io/CMemoryStream.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "saves store these counts as they lie in memory, which must be little-endian");

namespace
{

// `EXPLOSIVE_NONE` is 4, one past the last index, so a weapon without explosive rounds fails this
// test and never reaches the array.
bool isExplosive(int internal)
{
    return internal >= 0 && internal < CBulletsManager::EXPLOSIVE_CATEGORIES;
}

bool isCategory(int category)
{
    return category >= 0 && category < CBulletsManager::BULLET_CATEGORIES;
}

} // namespace

CBulletsManager::CBulletsManager()
{
    Reset();
}

int CBulletsManager::ExternalToInternalBulletCategory(int bulletCategory)
{
    // Several weapon classes draw on one stock: rifles (5, 6) and shotguns (3, 4) all give 2, so a
    // round used by one is gone for the other.
    switch (bulletCategory)
    {
    case 1: // HandgunMinor
    case 2: // HandguMajor
        return 0;
    case 7: // SMG
        return 1;
    case 3: // ShotgunMinor
    case 4: // ShotgunMajor
    case 5: // RifleMinor
    case 6: // RifleMajor
        return 2;
    case 9: // Sniper
        return 3;
    default: // None, Grenades and anything else
        return EXPLOSIVE_NONE;
    }
}

int CBulletsManager::WeaponIdToCategory(int weaponId)
{
    // Each result lies within 0 to 9, which lets the methods that take a weapon id index without a
    // range check. Ids 9090 and 9153 both give 6 and share that stock; unlisted ids share stock 0.
    switch (weaponId)
    {
    case 5025:
    case 9103:
    case 9155:
    case 9156:
        return 2;
    case 9090:
    case 9153:
        return 6;
    case 9147:
    case 9149:
        return 4;
    case 9121:
        return 8;
    case 9120:
        return 9;
    default:
        return 0;
    }
}

bool CBulletsManager::HasExplosiveBullets(int bulletCategory) const
{
    return GetExplosiveBulletCount(bulletCategory) > 0;
}

int CBulletsManager::GetExplosiveBulletCount(int bulletCategory) const
{
    return GetExplosiveBulletCountInternal(ExternalToInternalBulletCategory(bulletCategory));
}

void CBulletsManager::UseExplosiveBullet(int bulletCategory)
{
    const int internal = ExternalToInternalBulletCategory(bulletCategory);
    if (isExplosive(internal))
        --explosiveCounts[internal];
}

float CBulletsManager::GetExplosiveDamageMultiplier(int)
{
    return 3.0f;
}

int CBulletsManager::GetExplosiveBulletCountInternal(int internal) const
{
    return isExplosive(internal) ? explosiveCounts[internal] : 0;
}

void CBulletsManager::SetExplosiveBulletCount(int internal, int count)
{
    if (isExplosive(internal))
        explosiveCounts[internal] = count;
}

int CBulletsManager::GetPremiumAmmoCountForWeapon(int weaponId) const
{
    return premiumCounts[WeaponIdToCategory(weaponId)];
}

void CBulletsManager::SetPremiumAmmoCountForWeapon(int weaponId, int count)
{
    premiumCounts[WeaponIdToCategory(weaponId)] = count;
}

void CBulletsManager::UsePremiumAmmoForWeapon(int weaponId, int count)
{
    premiumCounts[WeaponIdToCategory(weaponId)] -= count;
}

int CBulletsManager::GetPremiumAmmoCount(int category) const
{
    return isCategory(category) ? premiumCounts[category] : 0;
}

void CBulletsManager::SetRegularBullets(int category, int count)
{
    // Writes the same premium stock that `GetPremiumAmmoCount` reads.
    if (isCategory(category))
        premiumCounts[category] = count;
}

bool CBulletsManager::HasPremiumAmmo(int category) const
{
    return GetPremiumAmmoCount(category) > 0;
}

void CBulletsManager::UsePremiumBullet(int category)
{
    if (isCategory(category))
        --premiumCounts[category];
}

void CBulletsManager::Reset()
{
    std::memset(explosiveCounts, 0, sizeof explosiveCounts);
    std::memset(premiumCounts, 0, sizeof premiumCounts);
}

bool CBulletsManager::Save(CMemoryStream& stream) const
{
    return stream.WriteData(explosiveCounts, sizeof explosiveCounts) &&
           stream.WriteData(premiumCounts, sizeof premiumCounts);
}

bool CBulletsManager::Load(CMemoryStream& stream)
{
    // Both blocks go to locals first: with only 20 bytes left the first 16 are read, the second
    // read fails, and the members still hold their old counts.
    int explosive[EXPLOSIVE_CATEGORIES];
    int premium[BULLET_CATEGORIES];
    if (!stream.ReadData(explosive, sizeof explosive) || !stream.ReadData(premium, sizeof premium))
        return false;
    std::memcpy(explosiveCounts, explosive, sizeof explosive);
    std::memcpy(premiumCounts, premium, sizeof premium);
    return true;
}
