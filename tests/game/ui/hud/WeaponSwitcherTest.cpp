// The HUD's weapon switcher follows the arsenal it is given: one icon per owned weapon in the
// arsenal's type order, rebuilt on request, and the weapon last switched to.

#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Icon = Menus::WeaponSwitcher::Icon;

class WeaponSwitcherTest : public ::testing::Test
{
protected:
    void TearDown() override { m_arsenal.ClearAllWeapons(); }

    void Add(int id, int type, const char* icon)
    {
        auto settings = std::make_unique<CComponentWeapon>();
        settings->m_weaponType = type;
        settings->m_name = icon;
        auto* object = new CGameObject(static_cast<short>(id));
        auto* weapon = new CWeaponComponent(object);
        weapon->SetTemplate(settings.get());
        object->AddComponent(weapon);
        m_settings.push_back(std::move(settings));
        ASSERT_TRUE(m_arsenal.AddWeapon(object));
    }

    std::vector<std::unique_ptr<CComponentWeapon>> m_settings;
    CWeaponManager m_arsenal;
};

TEST_F(WeaponSwitcherTest, IconsFollowTheArsenalInTypeOrderWhenRebuilt)
{
    Menus::WeaponSwitcher switcher;
    EXPECT_EQ(switcher.GetCurrentWeaponId(), -1);
    Add(9090, 3, "icon_mp5");
    switcher.Init(&m_arsenal);
    EXPECT_EQ(switcher.GetIcons(), (std::vector<Icon>{{9090, "icon_mp5"}}));

    Add(9053, 1, "icon_beretta");
    EXPECT_EQ(switcher.GetIcons().size(), 1u) << "only a rebuild sees the new weapon";
    switcher.UpdateInstantly();
    EXPECT_EQ(switcher.GetIcons(), (std::vector<Icon>{{9053, "icon_beretta"}, {9090, "icon_mp5"}}));

    switcher.SwitchTo(9053);
    EXPECT_EQ(switcher.GetCurrentWeaponId(), 9053);
    switcher.Init(nullptr);
    EXPECT_TRUE(switcher.GetIcons().empty());
}

TEST(HudPickNotifyTest, TheHudKeepsTheLastPickupNotice)
{
    Menus::HudState hud;
    EXPECT_EQ(hud.GetPickNotifyIcon(), -1);
    hud.PickNotify(5, 30);
    hud.PickNotify(20, 2);
    EXPECT_EQ(hud.GetPickNotifyIcon(), 20);
    EXPECT_EQ(hud.GetPickNotifyAmount(), 2);
}

} // namespace
