/*
 * Holds the owned armour counts and the state of the one being worn. Activation fills the
 * protection from the resistance table, DecreaseArmor drains it, and reaching zero spends one
 * armour of the worn type. Only the counts are saved, so Load leaves the worn type and its
 * protection as they were.
 */
#include "game/combat/CArmorManager.h"

#include "engine/io/CMemoryStream.h"
#include "game/objects/IHudServices.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "saves store these counts as they lie in memory, which must be little-endian");

const float CArmorManager::s_fArmorResistance[ARMOR_TYPES] = {15.0f, 30.0f, 45.0f};

namespace
{

bool isArmorType(int type)
{
    // Guards the array indexing below; ARMOR_NONE is 4 and therefore fails it too.
    return type >= 0 && type < CArmorManager::ARMOR_TYPES;
}

void tellHud(int type)
{
    if (IHudServices* hud = IHudServices::Get())
        hud->OnArmorEquipped(type);
}

} // namespace

CArmorManager::CArmorManager()
{
    Reset();
}

bool CArmorManager::ActivateArmor(bool wear)
{
    armorDestroyed = false;
    armorAmount = 0.0f;
    activeArmorType = ARMOR_NONE;
    if (!wear)
        return false;
    // Runs from the strongest type down: with counts 1, 1, 0 type 2 is refused and type 1 is worn
    // with 30 protection.
    for (int type = ARMOR_TYPES - 1; type >= 0; --type)
        if (ActivateSpecificArmor(type, true))
            return true;
    return false;
}

bool CArmorManager::ActivateSpecificArmor(int type, bool checkOwned)
{
    armorDestroyed = false;
    tellHud(ARMOR_NONE);
    if (!isArmorType(type))
        return false;
    if (checkOwned && armorCounts[type] <= 0)
        return false;
    activeArmorType = type;
    armorAmount = s_fArmorResistance[type];
    if (checkOwned)
        tellHud(type);
    return true;
}

float CArmorManager::DecreaseArmor(float damage)
{
    armorAmount -= damage;
    // Read before destroying, which empties it.
    const float left = armorAmount;
    // Damage beyond the protection shows in the result: 30 less 40 returns -10, while the stored
    // amount ends at 0. Damage exactly equal to it also destroys the armour.
    if (left <= 0.0f)
        DestroyArmor();
    return left;
}

void CArmorManager::DestroyArmor()
{
    armorDestroyed = true;
    // Only a worn armour is used up: with none worn there is no count to take from.
    if (isArmorType(activeArmorType))
        --armorCounts[activeArmorType];
    // Has to come after the count is reduced, because it resets the type used as the index.
    DeactivateArmor();
}

void CArmorManager::DeactivateArmor()
{
    armorAmount = 0.0f;
    activeArmorType = ARMOR_NONE;
}

int CArmorManager::GetArmorCount(int type) const
{
    return isArmorType(type) ? armorCounts[type] : 0;
}

float CArmorManager::GetArmorResistance(int type)
{
    return isArmorType(type) ? s_fArmorResistance[type] : 0.0f;
}

void CArmorManager::SetArmorCount(int type, int count)
{
    if (isArmorType(type))
        armorCounts[type] = count;
}

void CArmorManager::SetActiveArmorType(int type)
{
    activeArmorType = isArmorType(type) ? type : ARMOR_NONE;
}

void CArmorManager::Reset()
{
    armorDestroyed = false;
    armorAmount = 0.0f;
    activeArmorType = ARMOR_NONE;
    std::memset(armorCounts, 0, sizeof armorCounts);
}

bool CArmorManager::Save(CMemoryStream& stream) const
{
    return stream.WriteData(armorCounts, sizeof armorCounts);
}

bool CArmorManager::Load(CMemoryStream& stream)
{
    int counts[ARMOR_TYPES];
    // Read into a local array first, so a failed read cannot leave the counts half overwritten.
    if (!stream.ReadData(counts, sizeof counts))
        return false;
    std::memcpy(armorCounts, counts, sizeof counts);
    return true;
}
