// The look control and the weapon carousel driven by touches through the HUD: touch events on the
// global event manager reach the Flash manager's router and the HUD's routing, and the game events
// and weapon requests come out the other end. The builder's movie puts the carousel's box
// ("btn_beretta") at (420, 520), 120 × 60: w = 120, the strip centre x = 480.

#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/hud/WeaponSwitcher.h"

#include "tests/game/ui/hud/HudStateFixture.h"

#include <utility>
#include <vector>

namespace hudtest
{
namespace
{

/// Records the look events (10) the HUD's look control raises.
class LookRecorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager* /*manager*/) override
    {
        const auto* move = static_cast<const EvStickMove*>(event);
        moves.emplace_back(move->m_x, move->m_y);
    }
    std::vector<std::pair<float, float>> moves;
};

class GameplayWidgetsTouchTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        m_events->attach(EvStickMove::ID_LOOK, &m_look);
    }
    void TearDown() override
    {
        m_events->detach(EvStickMove::ID_LOOK, &m_look);
        HudFixture::TearDown();
    }

    /// The fixture's pistol and sniper rifle get the builder's icons; the pistol a 12-round clip,
    /// empty, with 24 rounds to load. The HUD's carousel is built over them (the pistol current).
    Menus::WeaponSwitcher* Carousel()
    {
        m_weaponSettings[0]->m_name = "icon_pistol";
        m_weaponSettings[0]->m_clipSize = 12;
        m_weaponSettings[0]->m_upgradeItem = 1;
        m_weaponSettings[1]->m_name = "icon_sniper";
        m_weapons->SetNotLoadedAmmo(1, 24);
        Menus::WeaponSwitcher* carousel = Hud()->GetWeaponSwitcher();
        carousel->Init(m_weapons.get());
        carousel->UpdateInstantly();
        return carousel;
    }

    int Requested() const
    {
        const CWeaponComponent* next = m_weapons->GetNextWeaponComponent();
        return next != nullptr ? next->GetWeaponID() : 0;
    }

    LookRecorder m_look;
};

TEST_F(GameplayWidgetsTouchTest, AFingerOnTheOpenScreenLooksAroundFromItsSecondPosition)
{
    Press(300, 200, 4);
    Frame();
    Frame();
    EXPECT_TRUE(m_look.moves.empty()) << "the first contact raises nothing";
    Move(301, 200, 4);
    Frame();
    Frame();
    EXPECT_EQ(m_look.moves, (std::vector<std::pair<float, float>>{{2.f, 0.f}}));
    Lift(301, 200, 4);
    Frame();
    EXPECT_TRUE(Hud()->GetLookControl()->GetMoveEvents().empty());
}

TEST_F(GameplayWidgetsTouchTest, ASwipeOnTheCarouselSwitchesWeapon150MsOfGameTimeLater)
{
    CBulletTime bulletTime;
    bulletTime.timeDelta = kFrameMs;
    Menus::WeaponSwitcher* carousel = Carousel();
    ASSERT_EQ(carousel->GetWeapons().size(), 2u);
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    Hud()->EnableSniperMode(true);

    Press(480, 550);
    Frame();
    Move(460, 550);
    Frame();
    Lift(460, 550);
    Frame();
    EXPECT_EQ(carousel->GetSelectedIndex(), 1) << "20 px left: the next weapon";
    EXPECT_TRUE(Hud()->IsSniperMode()) << "the sniper rifle keeps sniper mode";
    // At most four 33 ms steps (132 ms) have run by now: no request yet; five make 165 ms.
    Frames(3);
    EXPECT_EQ(Requested(), 0);
    Frames(2);
    EXPECT_EQ(Requested(), kSniperId);

    // Back to the pistol: sniper mode ends.
    Press(480, 550);
    Frame();
    Move(500, 550);
    Frame();
    Lift(500, 550);
    Frame();
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    EXPECT_FALSE(Hud()->IsSniperMode());
}

TEST_F(GameplayWidgetsTouchTest, ATapOnTheCarouselReloads)
{
    Menus::WeaponSwitcher* carousel = Carousel();
    Tap(480, 550);
    Frame();
    EXPECT_TRUE(m_weapons->IsReloading());
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
}

} // namespace
} // namespace hudtest
