// The ammunition read-out over the HUD's level: a shot of the current weapon takes a round from
// its clip and the HUD shows the new count on its next frame.

#include "flashrt/character.h"
#include "game/actors/PlayerComponent.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/ui/menus/FlashManager.h"

#include "tests/game/ui/hud/HudStateFixture.h"

#include <string>

namespace hudtest
{
namespace
{

class AmmunitionShotTest : public HudFixture
{
protected:
    std::string AmmoText() const
    {
        flashrt::character* clip = m_flash->FindElement("ammo_txt");
        if (clip == nullptr || !clip->is(flashrt::AS_EDIT_TEXT))
            return "<no field>";
        return static_cast<flashrt::edit_text_character*>(clip)->get_text().c_str();
    }

    /// The game's part of a frame, as the level runs it: the arsenal's timers, then the player.
    void GameFrame()
    {
        m_weapons->Update(kFrameMs);
        m_playerComponent->Update(kFrameMs);
    }
};

// The fire button's press and release reach the player's controller as events 22 and 23; the
// controller is not part of this fixture, so the shot it makes is the weapon's own.
TEST_F(AmmunitionShotTest, AShotTakesARoundFromTheReadOut)
{
    m_weaponSettings[0]->m_clipSize = 12;
    m_weaponSettings[0]->m_upgradeItem = 1;
    m_weapons->SetNotLoadedAmmo(1, 24);
    CWeaponComponent* pistol = m_weapons->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    ASSERT_EQ(pistol->GetWeaponID(), kPistolId);
    pistol->SetAmmo(12);
    Frame();
    EXPECT_EQ(AmmoText(), "12/24");

    Tap(940, 540);
    Frame();
    EXPECT_EQ(Raised(22).size(), 1u);
    EXPECT_EQ(Raised(23).size(), 1u);
    pistol->Shoot();
    EXPECT_EQ(AmmoText(), "12/24") << "the read-out changes with the HUD's frame";
    Frame();
    EXPECT_EQ(AmmoText(), "11/24");
}

// The same press goes on to the player: its controller takes the fire press, and the player's
// frame shoots the pistol through the arsenal (no fire rate: the first frame's timer allows it);
// the HUD's next frame shows the round gone.
TEST_F(AmmunitionShotTest, AFireTouchMakesThePlayerShoot)
{
    m_weaponSettings[0]->m_clipSize = 12;
    m_weaponSettings[0]->m_upgradeItem = 1;
    m_weapons->SetNotLoadedAmmo(1, 24);
    CWeaponComponent* pistol = m_weapons->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    pistol->SetAmmo(12);
    m_playerComponent->EnablePlayerControl(true);
    Frame();
    EXPECT_EQ(AmmoText(), "12/24");

    // The press raised on one frame reaches the controller with the next frame's flush.
    Press(940, 540);
    Frame();
    ASSERT_EQ(Raised(22).size(), 1u);
    GameFrame();
    EXPECT_EQ(pistol->GetAmmo(), 11);
    Frame();
    EXPECT_EQ(AmmoText(), "11/24");

    Lift(940, 540);
    Frame();
    ASSERT_EQ(Raised(23).size(), 1u);
    GameFrame();
    Frame();
    EXPECT_EQ(AmmoText(), "11/24") << "no shot once the finger is up";
    m_playerComponent->EnablePlayerControl(false);
}

} // namespace
} // namespace hudtest
