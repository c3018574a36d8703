// The look control and the weapon carousel driven by touches through the whole HUD: SDL finger
// events reach the Flash manager's router and the HUD's routing, and the look events and weapon
// requests come out the other end. The builder's movie puts the carousel's box ("btn_beretta") at
// (420, 520), 120 × 60: w = 120, the strip centre x = 480.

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

using Looks = std::vector<std::pair<float, float>>;

/// Records the look events (10) the HUD's look control raises.
class LookRecorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager* /*manager*/) override
    {
        const auto* move = static_cast<const EvStickMove*>(event);
        moves.emplace_back(move->m_x, move->m_y);
    }
    Looks moves;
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

    /// The weapon the carousel asked the weapon manager to switch to, 0 for none.
    int Requested() const
    {
        const CWeaponComponent* next = m_weapons->GetNextWeaponComponent();
        return next != nullptr ? next->GetWeaponID() : 0;
    }

    LookRecorder m_look;
};

// A look event is queued in the frame that routes the finger and reaches the recorder with the
// next frame's flush. A finger that rests after a move is handed to the HUD every frame and turns
// by nothing: a zero look event each frame, which lets the view's smoothing ease off.
TEST_F(GameplayWidgetsTouchTest, AFingerOnTheOpenScreenTurnsTheViewByTwiceItsMovement)
{
    Press(300, 200, 4);
    Frames(3);
    EXPECT_TRUE(m_look.moves.empty()) << "the first contact only anchors the finger";

    // The move's frame queues (2, 0); each of the next four frames delivers what the one before
    // queued and queues a zero: the last zero is still queued.
    Move(301, 200, 4);
    Frames(4);
    EXPECT_EQ(m_look.moves, (Looks{{2.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}}));

    Move(298, 203, 4);
    Frames(4);
    EXPECT_EQ(m_look.moves, (Looks{{2.f, 0.f},
                                   {0.f, 0.f},
                                   {0.f, 0.f},
                                   {0.f, 0.f},
                                   {0.f, 0.f},
                                   {-6.f, 6.f},
                                   {0.f, 0.f},
                                   {0.f, 0.f},
                                   {0.f, 0.f}}));

    // The lift's frame delivers the last queued zero and queues nothing.
    Lift(298, 203, 4);
    Frames(2);
    EXPECT_TRUE(Hud()->GetLookControl()->GetMoveEvents().empty());
    EXPECT_EQ(m_look.moves.size(), 10u) << "lifting raises nothing";
}

// The release is handled in the frame that routes it, before the widgets' updates: that frame's
// carousel update is the first 33 ms step of the settle. Four steps make 132 ms; the fifth, 165 ms,
// passes 150 and asks for the switch.
TEST_F(GameplayWidgetsTouchTest, ASwipeOnTheCarouselSwitchesWeapon150MsOfGameTimeLater)
{
    CBulletTime bulletTime;
    bulletTime.timeDelta = kFrameMs;
    Menus::WeaponSwitcher* carousel = Carousel();
    ASSERT_EQ(carousel->GetWeapons().size(), 2u);
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    Hud()->EnableSniperMode(true);

    Press(480, 550);
    Move(460, 550);
    Lift(460, 550);
    EXPECT_EQ(carousel->GetSelectedIndex(), 1) << "20 px left: the next weapon";
    EXPECT_TRUE(Hud()->IsSniperMode()) << "the sniper rifle keeps sniper mode";
    Frames(3);
    EXPECT_EQ(Requested(), 0) << "132 ms after the release";
    Frame();
    EXPECT_EQ(Requested(), kSniperId) << "165 ms after the release";

    // Back to the pistol: sniper mode ends.
    Press(480, 550);
    Move(500, 550);
    Lift(500, 550);
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    EXPECT_FALSE(Hud()->IsSniperMode());
}

TEST_F(GameplayWidgetsTouchTest, ATapOnTheCarouselReloadsAndKeepsTheWeapon)
{
    Menus::WeaponSwitcher* carousel = Carousel();
    Tap(480, 550);
    Frame();
    EXPECT_TRUE(m_weapons->IsReloading());
    EXPECT_EQ(carousel->GetSelectedIndex(), 0);
    Frames(6);
    EXPECT_EQ(Requested(), 0);
}

} // namespace
} // namespace hudtest
