// The player on the writer-made level, driven frame by frame through the global events the HUD's
// move stick and look area raise, with the object updating its components as the level does.

#include "PlayerLevelFixture.h"

#include "game/actors/PlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/EvStickReleased.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

namespace
{

using playertest::vector3df;
using P = PlayerComponent;

class PlayerTouchTest : public playertest::PlayerLevelFixture
{
protected:
    /// Exists before the player is made, so that enabling the player subscribes its control.
    GlobalEventManager events;

    void Frames(int ms, int dt)
    {
        for (int t = 0; t < ms; t += dt)
        {
            events.UpdateEvents(dt);
            Player()->Update(dt);
        }
    }
};

TEST_F(PlayerTouchTest, TheStickRunsThePlayerAheadAndLettingGoStopsIt)
{
    const int dt = 50;
    SetStep(dt);
    Place(vector3df(0, 0, 0), 0.0f);
    // The first frame finds the floor under the reset player: it lands.
    Frames(dt, dt);
    ASSERT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);

    // Full deflection ahead (screen y up), as the HUD's stick raises it.
    events.raiseAsync(EvStickMove(EvStickMove::ID_MOVE, 0.0f, -1.0f));
    EXPECT_TRUE(Component()->ControlRunActive());
    const vector3df start = Player()->GetPosition();
    Frames(1000, dt);
    const vector3df ran = Player()->GetPosition() - start;
    // The run clip's root travels 200 units a second; its layer fades in over the first frames.
    EXPECT_GT(ran.Y, 100.0f);
    EXPECT_LE(ran.Y, 200.5f);
    EXPECT_NEAR(ran.X, 0.0f, 0.5f);
    EXPECT_EQ(Component()->state, P::PLAYER_STATE_NORMAL);

    events.raiseAsync(EvStickReleased());
    EXPECT_FALSE(Component()->ControlActive());
    Frames(500, dt);
    const vector3df stopped = Player()->GetPosition();
    Frames(500, dt);
    EXPECT_NEAR((Player()->GetPosition() - stopped).getLength(), 0.0f, 0.5f);
}

TEST_F(PlayerTouchTest, ADragOnTheLookAreaTurnsTheViewRight)
{
    const int dt = 50;
    SetStep(dt);
    Place(vector3df(0, 0, 0), 0.0f);
    Frames(dt, dt);
    const float before = Component()->GetAimYaw();
    // Moving the finger right turns clockwise seen from above: the yaw falls.
    events.raiseAsync(EvStickMove(EvStickMove::ID_LOOK, 40.0f, 0.0f));
    Frames(dt, dt);
    EXPECT_LT(Component()->GetAimYaw(), before - 1.0f);
    // With the control disabled the same drag does nothing.
    Component()->Enable(false);
    events.UpdateEvents(0);
    const float disabled = Component()->GetAimYaw();
    events.raiseAsync(EvStickMove(EvStickMove::ID_LOOK, 40.0f, 0.0f));
    EXPECT_FLOAT_EQ(Component()->lookTargetPending, 0.0f);
    EXPECT_FLOAT_EQ(Component()->GetAimYaw(), disabled);
}

} // namespace
