// The melee fight between a non-player character and the player on the writer-made level: both
// bodies play real clips from writer-made libraries, and the quick-time results are injected.

#include "tests/support/services/CNullMinigameServices.h"
#include "NpcLevelFixture.h"
#include "PlayerTestServices.h"

#include "game/actors/CMeleeCombatComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CComponentMeleeCombat.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IMinigameServices.h"
#include "tests/support/services/CNullSoundServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace npctest
{
namespace
{

/// Every clip of both sides lasts this long.
constexpr int kClipMs = 200;
// At this step a 200 ms clip takes 10 frames, so each attack or outcome spans several updates.
constexpr int kFrameMs = 20;

/// The quick-time button: records what it was asked to show; its result is the test's.
class QuickTime : public CNullMinigameServices
{
public:
    // The service in force is read in the initialiser, before Set replaces it, and the destructor
    // puts it back. Reversing the two would make the object restore itself and leave a dangling
    // pointer for later tests.
    QuickTime() : m_previous(Get()) { Set(this); }
    ~QuickTime() override { Set(m_previous); }
    void StartButton(int x, int y, int durationMs) override { buttons.push_back({x, y, durationMs}); }
    // Returns the same answer however often it is asked, so a test decides every attack of a fight
    // by setting hit once beforehand.
    bool Success() override { return hit; }
    void Reset() override { ++resets; }

    struct Button
    {
        int x, y, ms;
    };
    std::vector<Button> buttons;
    bool hit = false;
    int resets = 0;

private:
    IMinigameServices* m_previous;
};

/// Bullet time as the fight drives it, with the fixture's fixed step.
class SlowMotion : public playertest::FixedStep
{
public:
    float GetSlowMotionFactor() override { return factor; }
    // Keeps the latest value for GetSlowMotionFactor and also the whole history, since the tests
    // check the order of the changes and not just the last one.
    void SetSlowMotionFactor(float f) override
    {
        factor = f;
        factors.push_back(f);
    }
    void Activate(bool drain) override { calls.push_back(drain ? "activate+drain" : "activate"); }
    void Deactivate() override { calls.push_back("deactivate"); }

    // Starting at 0.5, a value the fight never sets for its own phases, makes the restored factor
    // recognisable at the end of the history.
    float factor = 0.5f;
    std::vector<float> factors;
    std::vector<std::string> calls;
};

/// Sounds by label, in the order asked.
class Sounds : public CNullSoundServices
{
public:
    Sounds() : m_previous(Get()) { Set(this); }
    ~Sounds() override { Set(m_previous); }
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        calls.push_back(std::string("play ") + label);
        // Only Play adds a position while Stop adds to calls alone, so an index into positions
        // does not match the same index in calls.
        positions.push_back(position);
        return 1;
    }
    void Stop(const char* label, int) override { calls.push_back(std::string("stop ") + label); }

    std::vector<std::string> calls;
    std::vector<vector3df> positions;

private:
    ISoundServices* m_previous;
};

// Takes the names from the fight's own animation table, so the library follows when the table
// changes. A name that appears in several places is added once.
std::vector<NpcClip> EnemyClips()
{
    std::vector<NpcClip> clips;
    for (const auto& row : CMeleeCombatComponent::ENEMY_ANIMS)
        for (const char* name : row)
        {
            bool seen = false;
            for (const NpcClip& clip : clips)
                seen = seen || clip.name == name;
            if (!seen)
                clips.push_back({name, kClipMs, {}});
        }
    return clips;
}

class MeleeCombatTest : public NpcLevelFixture
{
protected:
    // The default player clips come first and the fight's clips are added to them. A fight clip
    // whose name is already among the defaults is skipped and keeps the default's length, not
    // kClipMs.
    std::vector<playertest::Clip> Clips() const override
    {
        std::vector<playertest::Clip> clips = playertest::DefaultClips();
        for (const auto& row : CMeleeCombatComponent::PLAYER_ANIMS)
            for (const char* name : row)
            {
                bool seen = false;
                for (const playertest::Clip& clip : clips)
                    seen = seen || clip.name == name;
                if (!seen)
                    clips.push_back({name, kClipMs, {}});
            }
        return clips;
    }

    void SetUp() override
    {
        // The base set-up has to run first, because Place and Component below need the level and
        // its player.
        NpcLevelFixture::SetUp();
        events.UpdateEvents(0);
        // SlowMotion does not install itself as QuickTime and Sounds do, so it is set here, after
        // the base set-up.
        IBulletTimeServices::Set(&slowMotion);
        Place(vector3df(0.0f, 0.0f, 0.0f), 0.0f);
        Component()->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
    }

    /// An enemy at `position` with a body playing the fight's clips and a melee component.
    Npc& AddEnemy(const vector3df& position, bool finalBoss = false, int objectId = 500)
    {
        // Static because AddNpc gets a pointer to the list: it stays valid after this call and is
        // built only once for all tests.
        static const std::vector<NpcClip> clips = EnemyClips();
        Npc& npc = AddNpc(position, 0.0f, objectId, &clips);
        record.m_bossSound = finalBoss;
        // The fixture's melee pointer is moved to the newest enemy. Frame and Fight drive that
        // fight whichever Npc they are given, so pass them the enemy added last.
        melee = new CMeleeCombatComponent(npc.object);
        melee->SetTemplate(&record);
        npc.object->AddComponent(melee);
        melee->Load(nullptr);
        melee->Init();
        return npc;
    }

    /// One frame: the enemy's body advances, then the fight.
    void Frame(Npc& npc, int ms = kFrameMs)
    {
        // The body goes first so that the fight sees the clip's progress for this same frame. In
        // the other order it would notice a finished clip one frame late.
        npc.animation->Update(ms);
        melee->Update(ms);
    }

    /// Runs frames until the fight ends (at most 400), listing each state entered.
    std::vector<int> Fight(Npc& npc)
    {
        // Only changes are listed. The state held when Fight is called is left out, so a caller
        // that has already run the starting frame will not find that first attack in the list.
        std::vector<int> states;
        int last = melee->state;
        // 400 frames of 20 ms are 8 seconds of play. A fight that never ends then fails the
        // comparison of states instead of hanging the test run.
        for (int i = 0; i < 400; ++i)
        {
            Frame(npc);
            if (melee->state != last)
                states.push_back(last = melee->state);
            if (melee->state == CMeleeCombatComponent::STATE_NONE)
                break;
        }
        return states;
    }

    static bool Plays(const PlayerAnimationComponent* body, const char* name)
    {
        // A negative commonClipId counts as playing nothing. Without that check it could equal a
        // negative id returned for a name the library lacks.
        return body->commonClipId >= 0 && body->commonClipId == body->GetAnimnationIdFromName(name);
    }

    GlobalEventManager events;
    playertest::RecordingWeapons weapons;
    QuickTime quickTime;
    SlowMotion slowMotion;
    Sounds sounds;
    CComponentMeleeCombat record;
    CMeleeCombatComponent* melee = nullptr;
};

TEST_F(MeleeCombatTest, AFightStartsWithinReachOnceTheCoolDownIsOver)
{
    struct Case
    {
        float distance;
        bool playerNormal;
        bool starts;
    };
    // The reach is inclusive: 130 starts a fight and 131 does not. At 100 the distance is fine, so
    // the refusal comes from the player's state alone.
    const Case cases[] = {{130.0f, true, true}, {131.0f, true, false}, {100.0f, false, false}};
    int objectId = 600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        Component()->SetState(c.playerNormal ? PlayerComponent::PLAYER_STATE_NORMAL
                                             : PlayerComponent::PLAYER_STATE_DIVE);
        Npc& npc = AddNpc({0.0f, c.distance, 0.0f}, 0.0f, objectId++);
        // This fight is a local that is never added to the object, so it lives for one pass of the
        // loop and is driven by direct calls.
        CMeleeCombatComponent fight(npc.object);
        fight.SetTemplate(&record);
        fight.Load(nullptr);
        fight.Init();
        EXPECT_TRUE(fight.MayStartCombat() == c.starts);
        fight.Update(kFrameMs);
        EXPECT_EQ(fight.state, c.starts ? 1 : 0);
        // A started fight is ended by hand before its component goes out of scope at the end of
        // the pass.
        if (c.starts)
            fight.SetState(CMeleeCombatComponent::STATE_NONE);
    }
}

TEST_F(MeleeCombatTest, TheFightPlacesBothFaceToFace)
{
    // u from the player to the enemy, h its heading: the enemy goes to 97.38 u, the player turns to
    // h − 90 + 14.2 and the enemy to that + 180 (kept within [−180, 180)).
    struct Case
    {
        vector3df enemy;
        float playerYawBefore;
        vector3df placed;
        float playerYaw;
        float enemyYaw;
    };
    // In the first case the enemy is at heading 45, so it goes to 97.38 × 0.7071 = 68.858 on both
    // axes, the player turns to 45 − 90 + 14.2 = −30.8 and the enemy to 149.2. In the second the
    // heading is 180, the player gets 104.2, and the enemy's 284.2 wraps to −75.8.
    const Case cases[] = {
        {{100.0f, 100.0f, 0.0f}, 0.0f, {68.858086f, 68.858086f, 0.0f}, -30.8f, 149.2f},
        {{-50.0f, 0.0f, 0.0f}, 120.0f, {-97.38f, 0.0f, 0.0f}, 104.2f, -75.8f},
        {{0.0f, -20.0f, 0.0f}, -45.0f, {0.0f, -97.38f, 0.0f}, -165.8f, 14.2f},
    };
    int objectId = 600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.playerYaw);
        // Each case places the player again, since the case before turned it. The starting yaw
        // differs from the expected one, so a player left unturned would fail.
        Place(vector3df(0.0f, 0.0f, 0.0f), c.playerYawBefore);
        Npc& npc = AddNpc(c.enemy, 33.0f, objectId++);
        CMeleeCombatComponent fight(npc.object);
        fight.AdjustPositions();
        const vector3df& at = npc.object->GetPosition();
        EXPECT_NEAR(at.X, c.placed.X, 1e-3f);
        EXPECT_NEAR(at.Y, c.placed.Y, 1e-3f);
        EXPECT_NEAR(at.Z, c.placed.Z, 1e-3f);
        EXPECT_NEAR(Player()->GetRotation().Z, c.playerYaw, 1e-3f);
        EXPECT_NEAR(npc.object->GetRotation().Z, c.enemyYaw, 1e-3f);
        EXPECT_EQ(Animation()->headTarget, npc.object);
    }
}

TEST_F(MeleeCombatTest, AMissIsAHitThenAFatalityAndTheCoolDownFollows)
{
    Npc& npc = AddEnemy({0.0f, 120.0f, 0.0f});
    ASSERT_NE(npc.animation, nullptr);
    quickTime.hit = false;
    // Drops what the set-up recorded, so the list checked below holds only the calls made by the
    // start of the fight.
    weapons.calls.clear();

    // The enemy stands at 120, within the reach of 130, so this one frame starts the fight.
    Frame(npc);
    ASSERT_EQ(melee->state, CMeleeCombatComponent::STATE_ATTACK);
    // The fight's start: AI off, player in its minigame, bullet time restarted at 0.2.
    EXPECT_FALSE(npc.soldier->automat);
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_MINIGAME);
    EXPECT_EQ(slowMotion.calls, (std::vector<std::string>{"deactivate", "activate"}));
    EXPECT_EQ(weapons.calls, (std::vector<std::string>{"stopShooting", "weapon-"}));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop m_urban_radio1"}));
    EXPECT_TRUE(Plays(Animation(), "def_ph01_part1"));
    ASSERT_EQ(quickTime.buttons.size(), 1u);
    EXPECT_EQ(quickTime.buttons[0].ms, kClipMs) << "shown for the enemy's clip";
    // The position is checked as a range, at least 100 from every edge of a 1024 by 600 area, and
    // not as a fixed point.
    EXPECT_GE(quickTime.buttons[0].x, 100);
    EXPECT_LT(quickTime.buttons[0].x, 1024 - 100);
    EXPECT_GE(quickTime.buttons[0].y, 100);
    EXPECT_LT(quickTime.buttons[0].y, 600 - 100);

    std::vector<int> states = Fight(npc);
    // 3 is the hit, 1 the next attack, 4 the fatality and 0 the end. The opening attack was
    // entered by the frame above and so is absent.
    EXPECT_EQ(states, (std::vector<int>{3, 1, 4, 0}));
    EXPECT_EQ(melee->phase, 1);
    EXPECT_EQ(melee->playerHits, 2);
    // 10 for the hit and 10 for the fatality, of which the player takes 0.9 on the easy level.
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 82.0f);
    EXPECT_EQ(quickTime.buttons.size(), 2u);
    EXPECT_EQ(quickTime.resets, 2);
    // 0.2 at the start and at each attack, 0.6 for each outcome, the saved 0.5 at the end.
    EXPECT_EQ(slowMotion.factors, (std::vector<float>{0.2f, 0.2f, 0.6f, 0.2f, 0.6f, 0.5f}));
    EXPECT_EQ(slowMotion.calls.back(), "deactivate");
    EXPECT_TRUE(npc.soldier->automat) << "the enemy lives: its AI runs again";
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_EQ(weapons.calls.back(), "weapon+");
    EXPECT_EQ(Animation()->headTarget, nullptr);

    // The next fight waits 3000 ms from the end of this one.
    const int waited = melee->stateTime;
    // stateTime may already hold part of the wait, so only the rest is added. That brings it to
    // exactly 3000, which is still too early, and the next 20 ms let the fight start.
    melee->Update(3000 - waited);
    EXPECT_EQ(melee->state, CMeleeCombatComponent::STATE_NONE);
    melee->Update(kFrameMs);
    EXPECT_EQ(melee->state, CMeleeCombatComponent::STATE_ATTACK);
}

TEST_F(MeleeCombatTest, TheFirstOutcomeDependsOnTheButtonAndThePlayersHealth)
{
    struct Case
    {
        bool hit;
        float health;
        int outcome;
        const char* playerClip;
    };
    // With a missed button, 11 health gives the ordinary hit and 10 the fatality. The choice does
    // not allow for the easy level's reduction, since 10 × 0.9 = 9 would have left the player 1
    // point.
    const Case cases[] = {{true, 100.0f, 2, "def_ph01_part2-win"},
                          {false, 11.0f, 3, "def_ph01_part2-fail_hit"},
                          {false, 10.0f, 4, "def_ph01_part2-fail_fatality"}};
    int objectId = 600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.outcome);
        Player()->SetHealth(c.health);
        Npc& enemy = AddEnemy({0.0f, 100.0f, 0.0f}, false, objectId++);
        quickTime.hit = c.hit;
        Frame(enemy);
        ASSERT_EQ(melee->state, CMeleeCombatComponent::STATE_ATTACK);
        // Runs until the attack gives way to its outcome. The limit of 100 frames is far more than
        // a 200 ms clip needs and only guards against an endless loop.
        for (int i = 0; i < 100 && melee->state == CMeleeCombatComponent::STATE_ATTACK; ++i)
            Frame(enemy);
        EXPECT_EQ(melee->state, c.outcome);
        EXPECT_TRUE(Plays(Animation(), c.playerClip));
        // Both sides are put back by hand, because the next enemy can start a fight only while the
        // player is in its normal state.
        melee->SetState(CMeleeCombatComponent::STATE_NONE);
        Component()->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
    }
}

TEST_F(MeleeCombatTest, FourWinsKillTheEnemyAndLeaveItsAIOff)
{
    Npc& npc = AddEnemy({0.0f, 120.0f, 0.0f});
    auto* health = dynamic_cast<CHealthComponent*>(npc.object->m_healthComponent);
    ASSERT_NE(health, nullptr);
    // Made immortal on purpose: the enemy can die only if the last win lifts this before it deals
    // its damage.
    health->SetImmortal(true);
    npc.object->SetHealth(30.0f);
    quickTime.hit = true;

    Frame(npc);
    std::vector<int> states = Fight(npc);
    // Four wins with an attack before each. The first attack is already under way, so the list
    // opens with the win, and the fourth win leads to 0 instead of another attack.
    EXPECT_EQ(states, (std::vector<int>{2, 1, 2, 1, 2, 1, 2, 0}));
    EXPECT_TRUE(npc.object->IsDead()) << "30 damage with the immortality lifted";
    EXPECT_FALSE(npc.soldier->automat);
    EXPECT_EQ(melee->playerHits, 0);
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 100.0f);
    EXPECT_EQ(quickTime.buttons.size(), 4u);
}

TEST_F(MeleeCombatTest, ALostFatalityAgainstTheFinalBossKillsThePlayer)
{
    Npc& npc = AddEnemy({0.0f, 120.0f, 0.0f}, true);
    quickTime.hit = false;
    Frame(npc);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop m_urban_radio1", "play m_urban_final_boss"}));
    ASSERT_EQ(sounds.positions.size(), 1u);
    // The music is played at the origin, where the player was placed, and not at the enemy's
    // starting point 120 units away.
    EXPECT_EQ(sounds.positions[0], vector3df(0.0f, 0.0f, 0.0f));

    EXPECT_EQ(Fight(npc), (std::vector<int>{3, 1, 4, 0}));
    // The states are the same as against an ordinary enemy, where the player was left with 82.
    // Only the finalBoss flag makes this fatality deadly.
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 0.0f);
    EXPECT_EQ(sounds.calls.back(), "stop m_urban_final_boss");
}

TEST_F(MeleeCombatTest, AnEnemyFallingWhileDyingEndsItsOutcomeEarly)
{
    Npc& npc = AddEnemy({0.0f, 120.0f, 0.0f});
    quickTime.hit = true;
    Frame(npc);
    for (int i = 0; i < 100 && melee->state == CMeleeCombatComponent::STATE_ATTACK; ++i)
        Frame(npc);
    ASSERT_EQ(melee->state, CMeleeCombatComponent::STATE_PLAYER_WINS);
    // Set once the win has begun, with most of its 200 ms clip still to play. A single frame must
    // then end the outcome, so the clip's own end cannot be the reason.
    npc.motion->dyingPhase = CMotionComponent::DYING_FALLING;
    Frame(npc);
    EXPECT_EQ(melee->state, CMeleeCombatComponent::STATE_ATTACK) << "the win pair is cut short";
    // The shortened win still counts as a finished exchange, and the fight goes on to its next
    // phase.
    EXPECT_EQ(melee->phase, 1);
}

} // namespace
} // namespace npctest
