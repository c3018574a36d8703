/*
 * Checks that the weapon manager decides whether its current weapon is a sniper from the weapon's
 * template at the time of the call: with no weapon, or a weapon without a template, the answer is
 * no.
 */
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"

#include <gtest/gtest.h>

namespace
{

TEST(CurrentWeapon, TheCurrentWeaponIsASniperWhenItsTemplateSaysWeaponType5)
{
    CWeaponManager manager;
    EXPECT_EQ(manager.GetCurrentWeaponComponent(), nullptr);
    EXPECT_FALSE(manager.CurrentWeaponIsSniper());

    CWeaponComponent weapon(nullptr);
    manager.SetCurrentWeaponComponent(&weapon);
    EXPECT_EQ(manager.GetCurrentWeaponComponent(), &weapon);
    // Without settings the weapon has no type.
    EXPECT_EQ(weapon.GetWeaponType(), -1);
    EXPECT_FALSE(manager.CurrentWeaponIsSniper());

    CComponentWeapon settings;
    weapon.SetTemplate(&settings);
    for (int type : {0, 1, 4, 6})
    {
        // The type changes on settings already attached, so the component has to read them through
        // its pointer; a value copied in SetTemplate would go stale here.
        settings.m_weaponType = type;
        EXPECT_FALSE(manager.CurrentWeaponIsSniper()) << type;
    }
    settings.m_weaponType = 5;
    EXPECT_TRUE(manager.CurrentWeaponIsSniper());
    EXPECT_EQ(weapon.GetType(), 30);

    manager.SetCurrentWeaponComponent(nullptr);
    EXPECT_FALSE(manager.CurrentWeaponIsSniper());
}

} // namespace
