#include "game/combat/CWeaponComponent.h"

#include "game/objects/CComponentWeapon.h"

const CComponentWeapon* CWeaponComponent::GetWeaponTemplate() const
{
    // A weapon component is only ever given a weapon settings record as its template.
    return static_cast<const CComponentWeapon*>(m_template);
}

int CWeaponComponent::GetWeaponType() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? weapon->m_weaponType : -1;
}
