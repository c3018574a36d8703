// The player's touch control answered by the installed services: the user's look settings, the
// aim assist's lock and manual-look flag, the HUD's move stick and the crane minigame.

#include "app/PlayerControlServices.h"
#include "game/actors/CPlayerControl.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/shop/CGameSettings.h"
#include "tests/game/actors/PlayerTestServices.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Answers the lock question with a value set by the test and counts the manual-look calls instead
// of acting on them.
class Weapons : public playertest::RecordingWeapons
{
public:
    bool IsTargetLocked() override { return locked; }
    void SetManualLook() override { ++manualLooks; }
    bool locked = false;
    int manualLooks = 0;
};

class Hud : public playertest::RecordingHud
{
public:
    // Only element 0, the move stick, has a state the test can set; every other id is answered
    // with -1.
    int HudGetButtonState(int id) override { return id == 0 ? stickState : -1; }
    int stickState = 0;
};

class Minigame : public playertest::RecordingMinigame
{
public:
    int GetKind() override { return kindNumber; }
    // Keeps each call, so a test can tell a missing call from a repeated one as well as check the
    // values.
    void MoveCrane(float x, float y) override { moves.emplace_back(x, y); }
    int kindNumber = -1;
    std::vector<std::pair<float, float>> moves;
};

class PlayerControlServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services are global: the earlier ones are kept here and put back in TearDown, so
        // that other tests are not affected.
        m_saved = IPlayerControlServices::Get();
        APP_InstallPlayerControlServices();
    }
    void TearDown() override { IPlayerControlServices::Set(m_saved); }

    void Move(CPlayerControl& control, float x, float y)
    {
        // The event goes straight to the control, without an event manager, and has been handled
        // when the call returns.
        const EvStickMove e(EvStickMove::ID_MOVE, x, y);
        control.onEvent(&e, nullptr);
    }

    IPlayerControlServices* m_saved = nullptr;
    Weapons m_weapons;
    Hud m_hud;
    Minigame m_minigame;
};

TEST_F(PlayerControlServicesTest, LookSensitivityFollowsTheSettingAndTheAimLock)
{
    struct Case
    {
        bool settings;
        float sensitivity;
        bool locked;
        float expectedX; // base 0.7 × setting × zoom 1 × 0.35 with a lock
    };
    // Without settings the factor is 1 and the sensitivity in the row is not used. With setting
    // and lock: 0.7 x 0.5 x 0.35 = 0.1225, and 0.7 x 1 x 0.35 = 0.245.
    const Case cases[] = {
        {false, 0.0f, false, 0.7f},
        {true, 0.5f, false, 0.35f},
        {true, 0.5f, true, 0.1225f},
        {true, 1.0f, true, 0.245f},
    };
    for (const Case& c : cases)
    {
        // Whether the settings object exists is itself part of the case, so it is made on the heap
        // only when wanted.
        CGameSettings* settings = c.settings ? new CGameSettings() : nullptr;
        if (settings)
            settings->m_fSensitivity = c.sensitivity;
        m_weapons.locked = c.locked;
        CGameObject owner(1);
        CPlayerControl control(&owner);
        EXPECT_FLOAT_EQ(control.GetSensitivityX(), c.expectedX) << c.sensitivity << " " << c.locked;
        // Deleted before the next round, so that two settings objects never exist together.
        // Deleting null in the first round does nothing.
        delete settings;
    }
}

TEST_F(PlayerControlServicesTest, InvertedLookAndOrientationComeFromTheSettings)
{
    CGameSettings settings;
    IPlayerControlServices* services = IPlayerControlServices::Get();
    ASSERT_NE(services, nullptr);
    // The settings change after the services were fetched and the answers must follow, so the
    // services may not keep copies from an earlier call.
    settings.m_bInvertLook = true;
    settings.m_iOrientation = 1;
    EXPECT_TRUE(services->IsInvertLook());
    EXPECT_EQ(services->GetOrientationSetting(), 1);
    settings.m_bInvertLook = false;
    settings.m_iOrientation = 0;
    EXPECT_FALSE(services->IsInvertLook());
    EXPECT_EQ(services->GetOrientationSetting(), 0);
    // The auto-level setting switches the view's levelling on and off.
    settings.m_bAutoLevel = false;
    EXPECT_FALSE(services->IsAutoLevelOn());
    settings.m_bAutoLevel = true;
    EXPECT_TRUE(services->IsAutoLevelOn());
    // A look drag beyond its dead zone reaches the aim assist as manual look.
    CGameObject owner(1);
    CPlayerControl control(&owner);
    const EvStickMove look(EvStickMove::ID_LOOK, 40.0f, 0.0f);
    control.onEvent(&look, nullptr);
    // A single drag event must be reported exactly once.
    EXPECT_EQ(m_weapons.manualLooks, 1);
}

TEST_F(PlayerControlServicesTest, TheMoveStickIsIgnoredInItsStateFourAndDrivesTheCraneInItsMinigame)
{
    struct Case
    {
        const char* name;
        int stickState;
        bool started;
        int kind;
        bool moves;
        bool crane;
    };
    // The crane takes the stick only if a minigame is started and its kind is 1; the player then
    // stays still. Kind 1 alone is not enough: once the game is over, the stick moves the player
    // again. In state 4 the input reaches neither of them.
    const Case cases[] = {
        {"normal stick", 0, false, -1, true, false},       {"stick in state 4", 4, false, -1, false, false},
        {"crane minigame", 0, true, 1, false, true},       {"other minigame", 0, true, 0, true, false},
        {"crane minigame over", 0, false, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_hud.stickState = c.stickState;
        m_minigame.started = c.started;
        m_minigame.kindNumber = c.kind;
        // The minigame double is shared by all rounds, so moves of an earlier round have to go.
        // The control is new in each round and needs no reset.
        m_minigame.moves.clear();
        CGameObject owner(1);
        CPlayerControl control(&owner);
        Move(control, 1.0f, 0.0f);
        EXPECT_EQ(control.moveX != 0.0f, c.moves);
        using Moves = std::vector<std::pair<float, float>>;
        // The crane gets the stick's values unchanged and in one call; in the other cases it must
        // get no call at all, not even one with zeros.
        const Moves expected = c.crane ? Moves{{1.0f, 0.0f}} : Moves{};
        EXPECT_EQ(m_minigame.moves, expected);
    }
}

} // namespace
