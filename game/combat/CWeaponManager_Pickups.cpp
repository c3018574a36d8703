/*
 * Looks up an owned weapon object by its weapon id and adds picked-up rounds to the reserve,
 * reporting the new total to the trophy service.
 */
#include "game/combat/CWeaponManager.h"

#include "game/combat/CWeaponComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ITrophyServices.h"

CGameObject* CWeaponManager::GetWeaponObjectFromID(int id) const
{
    for (CGameObject* object : m_weapons)
    {
        auto* weapon = static_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType));
        if (weapon != nullptr && weapon->GetWeaponID() == id)
            return object;
    }
    return nullptr;
}

void CWeaponManager::PickupAmmo(int category, int count)
{
    if (category < 0 || category >= BULLET_CATEGORIES)
        return;
    m_reserveAmmo[category] += count;
    // The trophy service gets the category's total, not the pickup: 20 in reserve plus 12 reports
    // 32.
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnAmmoPickup(m_reserveAmmo[category]);
}

bool CWeaponManager::PickUpWeapon(int id, bool /*dropOld*/)
{
    return PickUpWeapon(id);
}
