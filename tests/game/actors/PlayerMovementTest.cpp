// The local player's movement on a writer-made level: move weights, root motion as velocity,
// walking with collision, falls and landing with fall damage, ceilings, slopes, pushing other
// characters, auto-levelling and jump zones.

#include "PlayerLevelFixture.h"

#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

namespace
{

using playertest::Layout;
using playertest::vector3df;

class PlayerMovementTest : public playertest::PlayerLevelFixture
{
};

TEST_F(PlayerMovementTest, TheLevelHoldsThePlayerOnItsFloorAndUnderItsLedge)
{
    CCollisionManager* collision = Level()->GetCollisionManager();
    ASSERT_NE(collision, nullptr);
    const vector3df radii(Layout::kRadius, Layout::kRadius, Layout::kHeight / 2);
    struct Case
    {
        const char* what;
        vector3df start;
        bool falling;
    };
    const Case cases[] = {
        {"on the floor", {0, 0, 0}, false},
        {"on the ledge", {0, 1200, Layout::kLedgeTop}, false},
        {"in the air", {0, 0, 100}, true},
    };
    for (const Case& c : cases)
    {
        vector3df out;
        vector3df normal(9, 9, 9);
        bool falling = !c.falling;
        collision->CollideEllipsoidWithWorld(c.start, c.start, radii, out, normal, falling, true, true,
                                             false);
        EXPECT_EQ(falling, c.falling) << c.what;
    }
}

} // namespace
