#include "game/ui/hud/WeaponSwitcher.h"

#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"

namespace Menus
{

void WeaponSwitcher::Init(CWeaponManager* weapons)
{
    m_weapons = weapons;
    UpdateInstantly();
}

void WeaponSwitcher::UpdateInstantly()
{
    m_icons.clear();
    if (m_weapons == nullptr)
        return;
    for (int i = 0; i < m_weapons->GetWeaponCount(); ++i)
    {
        const CWeaponComponent* weapon = m_weapons->GetWeaponComponent(i);
        if (weapon == nullptr)
            continue;
        const CComponentWeapon* settings = weapon->GetWeaponTemplate();
        m_icons.push_back(Icon{weapon->GetWeaponID(), settings != nullptr ? settings->m_name.c_str() : ""});
    }
}

} // namespace Menus
