// A non-player character on the writer-made level: its turns by angle and toward points and
// objects, the target lock, script pauses, and the motions of its body when it dies (dying in
// place, falling from the ledge or over a railing, landing over an edge and sliding, the explosion
// throw). Root translations are given by hand, so every position is worked out from the geometry.

#include "NpcLevelFixture.h"
#include "PlayerLevelFixture.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IAwareness.h"
#include "game/objects/ISoldierAI.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/lvc/CollisionRecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using playertest::vector3df;
using testsupport::GolBytes;

constexpr float kPi = 3.14159265358979f;
constexpr std::uint8_t kMetal = 8;
constexpr std::uint8_t kNotSet = 0;
/// The clips' root bone stands this high over the feet (a pelvis), so probes from it start in the air.
constexpr float kRootHeight = 90.0f;

using npctest::FakeAwareness;
using npctest::FakeSoldier;

/// Records the sounds played.
class Sounds : public CNullSoundServices
{
public:
    Sounds() : m_previous(ISoundServices::Get()) { ISoundServices::Set(this); }
    ~Sounds() override { ISoundServices::Set(m_previous); }
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        played.push_back({label, position});
        return 1;
    }

    struct Played
    {
        std::string label;
        vector3df position;
    };
    std::vector<Played> played;

private:
    ISoundServices* m_previous;
};

/// A clip of the character's library; its root holds still (`kRootHeight` over the feet), as the
/// motion is given to the component by hand.
struct NpcClip
{
    std::string name;
    int length;
    vector3df travel{0.0f, 0.0f, 0.0f};
};

const std::vector<NpcClip> kClips = {
    {"idle", 1000},
    {"walk", 1000},
    {"gang_fallof_front", 500},
    {"gang_fallof_front_railing", 500},
    {"gang_fallof_falling_front", 1000},
    {"gang_fallof_landed_front", 800},
    {"gang_fallof_landed_back", 800},
};

float Axis(const vector3df& v, int axis)
{
    return axis == 0 ? v.X : (axis == 1 ? v.Y : v.Z);
}

/// Yaw (degrees, 0 facing +y, counter-clockwise) of the direction (x, y).
vector3df Ahead(float yawDegrees, float distance)
{
    const float r = yawDegrees * kPi / 180.0f;
    return vector3df(-std::sin(r), std::cos(r), 0.0f) * distance;
}

/// The level's ledge (x in [−400, 400], y in [1000, 1400], top at 300) with railings along its
/// top, 20 units in from its edge: a metal one over x in [−100, 100] and one of no surface type
/// over x in [−300, −200], both from the top up to 450 and facing back onto the ledge (+y). Open
/// ledge beyond them, over x in [200, 400]. Frames are 100 ms.
class NpcBodyTest : public playertest::PlayerLevelFixture
{
protected:
    static constexpr float kRailY = 1020.0f;
    static constexpr float kLedgeTop = playertest::Layout::kLedgeTop;

    void AddGeometry(lvc::CollisionMesh& mesh) const override
    {
        mesh.Wall(100.0f, kRailY, -100.0f, kRailY, kLedgeTop, 450.0f, kMetal);
        mesh.Wall(-200.0f, kRailY, -300.0f, kRailY, kLedgeTop, 450.0f, kNotSet);
    }

    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_events = std::make_unique<GlobalEventManager>();
        MakeNpc();
    }

    void TearDown() override
    {
        if (m_headNode != nullptr)
            m_headNode->drop();
        PlayerLevelFixture::TearDown();
        m_events.reset();
    }

    void MakeNpc()
    {
        std::vector<testsupport::VdaeNode> nodes = animtest::skeleton();
        nodes.push_back(animtest::bone("shadow-node"));
        writeFile("npcbody.vdae", nodes, testsupport::VdaeAnimationLibrary());
        writeFile("npc.vdae", animtest::skeleton(),
                  animtest::clipLibrary(kClips, vector3df(0, 0, kRootHeight)));

        m_npc = new CGameObject(7000);
        vitrel::scene::ISceneNode* scene = vitrel::collada::CColladaDatabase::constructScene(
            m_device->getVideoDriver(), "npcbody.vdae", nullptr);
        ASSERT_NE(scene, nullptr);
        m_npcScene = scene;
        m_npc->SetSceneNode(scene); // the object keeps the reference made for us

        const GolBytes npcRecord = testsupport::NpcAnimatedRecord{{"npc.vdae"}}.Write();
        CMemoryStream npcStream(npcRecord.Data().data(), static_cast<unsigned int>(npcRecord.Size()), false);
        m_animation = new NPCAnimationComponent(m_npc);
        m_animation->Load(&npcStream);
        m_npc->AddComponent(m_animation);
        ASSERT_GE(m_animation->GetAnimnationIdFromName("gang_fallof_landed_back"), 0);

        GolBytes healthRecord;
        healthRecord.Float(100.0f).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str(
            "");
        CMemoryStream healthStream(healthRecord.Data().data(), static_cast<unsigned int>(healthRecord.Size()),
                                   false);
        auto* health = new CHealthComponent(m_npc);
        health->Load(&healthStream);
        m_npc->AddComponent(health);

        m_soldier = new FakeSoldier(m_npc);
        m_soldier->automat = false; // no idle update: the tests alone turn and move it
        m_npc->AddComponent(m_soldier);
        m_awareness = new FakeAwareness(m_npc);
        m_npc->AddComponent(m_awareness);
        m_motion = new CMotionComponent(m_npc);
        m_motion->Load(nullptr);
        m_npc->AddComponent(m_motion);

        m_npc->SetZone(Zone()); // the zone owns it from here on
        Zone()->UpdateAddRemoveLists();
        m_npc->Init(Zone());
        m_events->UpdateEvents(0); // subscriptions take effect at a flush
        // The root translations come from the tests, not from the clips.
        m_animation->GetMotionListeners().RemoveComponent(m_motion);
        // The head bone where each test puts it.
        m_headNode = new vitrel::scene::CEmptySceneNode();
        m_animation->headNode = m_headNode;
        PlaceNpc(vector3df(0, 0, 0), 0.0f);
    }

    void PlaceNpc(const vector3df& position, float yaw)
    {
        m_npc->SetRotation(vector3df(0.0f, 0.0f, yaw));
        m_npc->SetPosition(position);
        m_npc->ResetOldPosition();
        m_npcScene->updateAbsolutePosition(true);
    }

    void SetHead(const vector3df& position)
    {
        m_headNode->setPosition(position);
        m_headNode->updateAbsolutePosition();
    }

    /// One frame: the body animation steps, the component's update, then the root translation
    /// `local` (in the body's axes) reaches the component; the scene places its bones.
    void Frame(const vector3df& local = vector3df(0, 0, 0), int ms = 100)
    {
        m_animation->Update(ms);
        m_motion->Update(ms);
        m_motion->OnEvent(2, &local);
        m_npcScene->updateAbsolutePosition(true);
    }

    float Yaw() const { return m_npc->GetRotation().Z; }
    int MotionMask() const
    {
        CustomSceneNodeAnimatorSet* player =
            m_animation->activeCommonSet == 0 ? m_animation->commonSetA : m_animation->commonSetB;
        return player->getMotionParam();
    }
    std::string CurrentClip() const
    {
        for (const NpcClip& clip : kClips)
            if (m_animation->GetAnimnationIdFromName(clip.name.c_str()) == m_animation->commonClipId)
                return clip.name;
        return "";
    }
    bool ShadowVisible() const { return m_npcScene->getSceneNodeFromUID("shadow-node")->isVisible(); }

    std::unique_ptr<GlobalEventManager> m_events;
    CGameObject* m_npc = nullptr;
    vitrel::scene::ISceneNode* m_npcScene = nullptr;
    vitrel::scene::ISceneNode* m_headNode = nullptr;
    NPCAnimationComponent* m_animation = nullptr;
    FakeSoldier* m_soldier = nullptr;
    FakeAwareness* m_awareness = nullptr;
    CMotionComponent* m_motion = nullptr;
};

// ---- Turning ----

TEST_F(NpcBodyTest, ATurnByAngleStepsAtItsRateAndStopsAStepShort)
{
    struct Case
    {
        const char* what;
        float angle;
        int axis; // 0 pitch, 1 roll, 2 yaw
        int flag;
    };
    const Case cases[] = {
        {"yaw left", 90.0f, 2, CMotionComponent::ROTATE_YAW_BY_ANGLE},
        {"yaw right", -90.0f, 2, CMotionComponent::ROTATE_YAW_BY_ANGLE},
        {"pitch", 90.0f, 0, CMotionComponent::ROTATE_PITCH_BY_ANGLE},
        {"roll", -90.0f, 1, CMotionComponent::ROTATE_ROLL_BY_ANGLE},
    };
    for (const Case& c : cases)
    {
        PlaceNpc(vector3df(0, 0, 0), 0.0f);
        if (c.axis == 0)
            m_motion->RotatePitchByAngle(c.angle, 90.0f);
        else if (c.axis == 1)
            m_motion->RotateRollByAngle(c.angle, 90.0f);
        else
            m_motion->RotateYawByAngle(c.angle, 90.0f);
        EXPECT_EQ(m_motion->rotationFlags, c.flag) << c.what;
        const float sign = c.angle > 0.0f ? 1.0f : -1.0f;
        // 9 degrees a frame at 90 degrees per second in 100 ms frames; the tenth frame finds no
        // more than a step left and ends the turn without turning.
        for (int frame = 1; frame <= 10; ++frame)
        {
            m_motion->Update(100);
            const float expected = sign * 9.0f * static_cast<float>(frame < 10 ? frame : 9);
            EXPECT_NEAR(Axis(m_npc->GetRotation(), c.axis), expected, 1e-4f) << c.what << " frame " << frame;
            EXPECT_EQ(m_motion->IsAllRotationsFinished(), frame == 10) << c.what << " frame " << frame;
        }
        EXPECT_EQ(m_motion->rotationStatus & 1, 1) << "the last turning frame still saw the turn";
        m_motion->Update(100);
        EXPECT_EQ(m_motion->rotationStatus & 1, 0);
    }

    // Either argument 0: ignored.
    m_motion->turnRate = 0.0f;
    m_motion->RotateYawByAngle(0.0f, 90.0f);
    m_motion->RotateYawByAngle(45.0f, 0.0f);
    EXPECT_EQ(m_motion->rotationFlags, 0);
    EXPECT_EQ(m_motion->turnRate, 0.0f);
}

TEST_F(NpcBodyTest, LookInDirectionFacesAtOnceWithPitchAndRollCleared)
{
    struct Case
    {
        vector3df direction;
        float yaw;
    };
    // The yaw is the heading in [0, 360) less 90, so it lies in [-90, 270).
    const Case cases[] = {
        {{0, 1, 0}, 0.0f},   {{-1, 0, 0}, 90.0f},   {{1, 0, 0}, -90.0f}, {{0, -1, 0}, 180.0f},
        {{1, 1, 5}, -45.0f}, {{-1, -1, 0}, 135.0f}, {{0, 0, 0}, 0.0f},   {{1, -1, 0}, 225.0f},
    };
    for (const Case& c : cases)
    {
        m_npc->SetRotation(vector3df(10, 20, 30));
        m_motion->LookInDirection(c.direction);
        EXPECT_EQ(m_npc->GetRotation().X, 0.0f);
        EXPECT_EQ(m_npc->GetRotation().Y, 0.0f);
        EXPECT_NEAR(Yaw(), c.yaw, 1e-4f) << c.direction.X << " " << c.direction.Y;
    }

    // A look-at at speed 0 is the same at once.
    PlaceNpc(vector3df(100, 100, 0), 0.0f);
    m_motion->LookAtYaw(vector3df(100, 100, 0) + Ahead(60.0f, 50.0f), 0.0f);
    EXPECT_NEAR(Yaw(), 60.0f, 1e-3f);
    EXPECT_EQ(m_motion->rotationFlags, 0);
}

TEST_F(NpcBodyTest, ALookAtTurnsAtItsRateAndLandsExactlyWithinAStep)
{
    // 47 degrees at 9 degrees a frame: five full steps, then the 2 left in one.
    CGameObject* target = AddCharacter(Ahead(47.0f, 400.0f), 30.0f);
    struct Case
    {
        const char* what;
        bool object;
    };
    for (const Case& c : {Case{"point", false}, Case{"object", true}})
    {
        PlaceNpc(vector3df(0, 0, 0), 0.0f);
        if (c.object)
            m_motion->LookAtYaw(target, 90.0f);
        else
            m_motion->LookAtYaw(Ahead(47.0f, 400.0f), 90.0f);
        const float expected[] = {9, 18, 27, 36, 45, 47};
        for (int frame = 0; frame < 6; ++frame)
        {
            m_motion->Update(100);
            EXPECT_NEAR(Yaw(), expected[frame], 1e-3f) << c.what << " frame " << frame;
        }
        EXPECT_TRUE(m_motion->IsAllRotationsFinished()) << c.what;
        EXPECT_TRUE(CMotionComponent::IsRotationFinished(m_motion));
        m_motion->Update(100);
        EXPECT_NEAR(Yaw(), 47.0f, 1e-3f) << c.what;
    }
    EXPECT_TRUE(CMotionComponent::IsRotationFinished(nullptr));
    EXPECT_TRUE(CMotionComponent::IsMotionFinished(nullptr));
}

TEST_F(NpcBodyTest, ALockedTargetIsTheAwarenessTargetAndIsTrackedEveryFrame)
{
    CGameObject* first = AddCharacter(Ahead(20.0f, 400.0f), 30.0f);
    CGameObject* second = AddCharacter(Ahead(-30.0f, 400.0f), 30.0f);
    m_awareness->target = first;
    m_motion->LookAtYaw(vector3df(0, 400, 0), 90.0f); // the rate
    m_motion->LockTarget(second);
    m_motion->Update(100);
    EXPECT_EQ(m_motion->lookTarget, first) << "the lock follows the awareness target";
    EXPECT_NEAR(Yaw(), 9.0f, 1e-3f);
    m_motion->Update(100);
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 20.0f, 1e-3f);
    // Reached: the lock sets the turn again each frame, so a moving target is followed.
    m_motion->Update(100);
    EXPECT_EQ(m_motion->rotationStatus & 1, 1);
    first->SetPosition(Ahead(25.0f, 400.0f));
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 25.0f, 1e-3f);
    m_awareness->target = second;
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 16.0f, 1e-3f);

    m_motion->ReleaseTarget();
    EXPECT_EQ(m_motion->lookTarget, nullptr);
    EXPECT_FALSE(m_motion->lockTarget);
}

TEST_F(NpcBodyTest, ADeletedLookTargetIsReleased)
{
    CGameObject* target = AddCharacter(Ahead(90.0f, 400.0f), 30.0f);
    CGameObject* other = AddCharacter(Ahead(-90.0f, 400.0f), 30.0f);
    m_motion->LookAtYaw(target, 90.0f);
    m_events->raiseAsync(EvGenericParam(36, other));
    EXPECT_EQ(m_motion->lookTarget, target);
    m_events->raiseAsync(EvGenericParam(36, target));
    EXPECT_EQ(m_motion->lookTarget, nullptr);
    EXPECT_TRUE(m_motion->IsAllRotationsFinished()) << "nothing left to turn toward";
    m_motion->Update(100);
    EXPECT_EQ(Yaw(), 0.0f);
}

TEST_F(NpcBodyTest, ADeadBodyTurnsOnlyWhenThrownByAnExplosion)
{
    m_npc->SetHealth(0.0f);
    ASSERT_TRUE(m_npc->IsDead());
    m_motion->RotateYawByAngle(90.0f, 90.0f);
    m_motion->Update(100);
    EXPECT_EQ(Yaw(), 0.0f);
    m_soldier->hitByExplosive = true;
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 9.0f, 1e-4f);
}

// ---- Script pauses ----

TEST_F(NpcBodyTest, APauseLoopsIdleAndTheResumeReplaysTheRememberedClip)
{
    const int walk = m_animation->GetAnimnationIdFromName("walk");
    const int idle = m_animation->GetAnimnationIdFromName("idle");
    m_animation->PlayAnimation("walk", 0, false);

    m_motion->PauseRotation();
    EXPECT_TRUE(m_motion->rotationPaused);
    EXPECT_EQ(m_motion->rememberedClip, walk);
    EXPECT_EQ(m_animation->commonClipId, idle);
    EXPECT_TRUE(m_animation->GetCurrentAnimationLoop());
    m_motion->PauseMotion();
    EXPECT_EQ(m_motion->rememberedClip, walk) << "the second pause does not remember the idle loop";

    // A paused rotation does not turn.
    m_motion->RotateYawByAngle(90.0f, 90.0f);
    m_motion->Update(100);
    EXPECT_EQ(Yaw(), 0.0f);

    m_motion->UnpauseRotation();
    EXPECT_FALSE(m_motion->rotationPaused);
    EXPECT_EQ(m_animation->commonClipId, walk);
    EXPECT_TRUE(m_animation->GetCurrentAnimationLoop());
    EXPECT_EQ(m_motion->rememberedClip, -1);
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 9.0f, 1e-4f);

    m_motion->UnpauseMotion();
    EXPECT_FALSE(m_motion->motionPaused);
    EXPECT_EQ(m_animation->commonClipId, walk) << "nothing left to restore";
    m_motion->UnpauseMotion();
    EXPECT_FALSE(m_motion->motionPaused);
}

TEST_F(NpcBodyTest, AnObjectWithTheGenericAnimationGetsTheClipBackThere)
{
    auto* generic = new CAnimationComponent(m_npc);
    m_npc->AddComponent(generic);
    for (const NpcClip& clip : kClips)
        generic->AddClip(clip.name, clip.length);
    const int walk = m_animation->GetAnimnationIdFromName("walk");
    m_animation->PlayAnimation("walk", 0, false);

    m_motion->PauseMotion();
    m_motion->UnpauseMotion();
    ASSERT_TRUE(generic->HasCurrentAnimation());
    EXPECT_EQ(generic->GetCurrentAnimation().id, walk);
    EXPECT_TRUE(generic->GetCurrentAnimation().loop);
    EXPECT_EQ(m_motion->rememberedClip, -1);
}

// ---- Deaths ----

TEST_F(NpcBodyTest, ADyingSoldierFallsOnlyFromAnOpenLedgeOrOverARailing)
{
    struct Case
    {
        const char* what;
        const char* level;
        vector3df position;
        float yaw;
        bool canFall;
        bool falls;
        const char* clip;
    };
    const vector3df open(300, 1100, kLedgeTop);
    const vector3df metal(0, 1100, kLedgeTop);
    const vector3df untyped(-250, 1100, kLedgeTop);
    const Case cases[] = {
        {"open ledge", "level.lvc", open, 180.0f, true, true, "gang_fallof_front"},
        {"open ledge, railing level", "ld_mission.lvc", open, 180.0f, true, true,
         "gang_fallof_front_railing"},
        {"open ledge, no fall allowed", "level.lvc", open, 180.0f, false, false, nullptr},
        {"typed railing", "level.lvc", metal, 180.0f, true, false, nullptr},
        {"typed railing, final battle", "final_battle.lvc", metal, 180.0f, true, true,
         "gang_fallof_front_railing"},
        {"untyped railing", "level.lvc", untyped, 180.0f, true, true, "gang_fallof_front_railing"},
        {"back to the railing", "level.lvc", vector3df(0, 1050, kLedgeTop), 0.0f, true, false, nullptr},
        {"open floor (ground below the far end)", "level.lvc", vector3df(0, 0, 0), 0.0f, true, false,
         nullptr},
        {"typed wall 250 ahead", "level.lvc", vector3df(-350, 0, 0), 90.0f, true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        Level()->SetFileName(c.level);
        m_motion->ResetComponent();
        m_animation->PlayAnimation("idle", 0, true);
        PlaceNpc(c.position, c.yaw);
        m_soldier->canFall = c.canFall;
        m_motion->LookAtYaw(Player(), 90.0f);
        CDamage damage;
        damage.m_damageType = 15;
        m_motion->OnEvent(10, &damage);

        EXPECT_EQ(m_motion->state, CMotionComponent::STATE_DYING) << c.what;
        if (c.falls)
        {
            EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALL_STARTED) << c.what;
            EXPECT_EQ(CurrentClip(), c.clip) << c.what;
            EXPECT_FALSE(m_animation->GetCurrentAnimationLoop()) << c.what;
            EXPECT_EQ(MotionMask(), 7) << c.what;
            EXPECT_EQ(m_motion->lookTarget, nullptr) << c.what;
            EXPECT_EQ(m_motion->turnRate, 0.0f) << c.what;
        }
        else
        {
            EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_CHECK_FALL) << c.what;
            EXPECT_EQ(CurrentClip(), "idle") << c.what;
            EXPECT_EQ(MotionMask(), 3) << c.what;
            EXPECT_EQ(m_motion->lookTarget, Player()) << c.what;
        }
    }
}

TEST_F(NpcBodyTest, ABodyFallingFromTheLedgeLandsOnTheFloorWithAFallSound)
{
    Sounds sounds;
    PlaceNpc(vector3df(300, 1100, kLedgeTop), 180.0f);
    m_motion->StartDying(nullptr);
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALL_STARTED);

    // The fall-off clip carries the body 100 units a frame over the edge, its height unchanged.
    int frames = 0;
    while (m_motion->dyingPhase == CMotionComponent::DYING_FALL_STARTED && frames < 20)
    {
        Frame(vector3df(0, 100, 0));
        ++frames;
        EXPECT_EQ(m_npc->GetPosition().Z, kLedgeTop) << "not snapped while the clip plays";
    }
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALLING);
    EXPECT_GE(frames, 5) << "the 500 ms clip plays to its end";
    EXPECT_LT(m_npc->GetPosition().Y, 1000.0f);
    EXPECT_NEAR(m_motion->fallGroundZ, 0.0f, 1e-3f) << "the floor below, not the ledge";
    EXPECT_EQ(CurrentClip(), "gang_fallof_falling_front");
    EXPECT_TRUE(m_animation->GetCurrentAnimationLoop());
    EXPECT_TRUE(sounds.played.empty());

    // Falling 120 a frame: 300 → 180 → 60 → below the floor, held at it.
    const float y = m_npc->GetPosition().Y;
    Frame(vector3df(0, 0, -120));
    Frame(vector3df(0, 0, -120));
    EXPECT_NEAR(m_npc->GetPosition().Z, 60.0f, 1e-3f);
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALLING);
    Frame(vector3df(0, 0, -120));
    EXPECT_EQ(m_npc->GetPosition().Z, m_motion->fallGroundZ);
    EXPECT_EQ(m_npc->GetPosition().Y, y);
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_LANDED);
    EXPECT_EQ(CurrentClip(), "gang_fallof_landed_front");
    EXPECT_FALSE(m_animation->GetCurrentAnimationLoop());
    ASSERT_EQ(sounds.played.size(), 1u);
    bool known = false;
    for (const char* name : CMotionComponent::FALL_SOUNDS)
        known = known || sounds.played[0].label == name;
    EXPECT_TRUE(known) << sounds.played[0].label;
    EXPECT_EQ(sounds.played[0].position, m_npc->GetPosition()) << "where it landed";

    // Landed: the clip's motion moves it as it comes.
    Frame(vector3df(0, 10, 0));
    EXPECT_NEAR(m_npc->GetPosition().Y, y - 10.0f, 1e-3f);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(NpcBodyTest, ABodyFallingIntoNothingStopsAtItsOwnHeight)
{
    // Beyond the floor's end (x > 2000) nothing lies below: the fall ends where the body stands.
    PlaceNpc(vector3df(2500, 0, 300), 0.0f);
    m_motion->StartDying(nullptr);
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALL_STARTED);
    for (int frame = 0; frame < 20 && m_motion->dyingPhase == CMotionComponent::DYING_FALL_STARTED; ++frame)
        Frame();
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALLING);
    EXPECT_EQ(m_motion->fallGroundZ, 300.0f);
    Frame(vector3df(0, 0, -50));
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_LANDED);
    EXPECT_EQ(m_npc->GetPosition().Z, 300.0f);
}

TEST_F(NpcBodyTest, ABodyLandingOverAnEdgeSlidesAwayFasterUntil55UnitsFromIt)
{
    Sounds sounds;
    m_soldier->canFall = false;
    PlaceNpc(vector3df(300, 1010, kLedgeTop), 180.0f);
    m_motion->LookAtYaw(Player(), 90.0f);
    m_npc->SetHealth(0.0f); // a dead body does not turn to it
    m_motion->StartDying(nullptr);
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_CHECK_FALL);
    ASSERT_TRUE(ShadowVisible());

    // The head went down past the edge: the line from the feet to it enters the ledge's top at
    // y = 1010 − 60 × 20 / 170.
    SetHead(vector3df(300, 950, 150));
    Frame();
    const float anchorY = 1010.0f - 60.0f * 20.0f / 170.0f;
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_SLIDING);
    EXPECT_NEAR(m_motion->slideAnchor.X, 300.0f, 1e-3f);
    EXPECT_NEAR(m_motion->slideAnchor.Y, anchorY, 1e-2f);
    EXPECT_EQ(m_motion->slideAnchor.Z, 0.0f);
    EXPECT_NEAR(m_motion->slideVelocity.Y, 0.4f, 1e-6f) << "away from the head, 0.4 a ms";
    EXPECT_EQ(m_motion->slideVelocity.X, 0.0f);
    EXPECT_EQ(CurrentClip(), "gang_fallof_landed_front") << "the anchor lies ahead";
    EXPECT_EQ(MotionMask(), 3);
    EXPECT_FALSE(ShadowVisible());
    EXPECT_EQ(m_motion->lookTarget, nullptr);
    EXPECT_EQ(m_motion->turnRate, 0.0f);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(m_npc->GetPosition().Y, 1010.0f);

    // Each 20 ms frame adds 20 × 0.4 to the push: 8, 16, 24 units; at 1058 the body is 55.06
    // units from the anchor and the push stops.
    const float expected[] = {1018.0f, 1034.0f, 1058.0f, 1058.0f};
    for (float y : expected)
    {
        Frame(vector3df(0, 0, 0), 20);
        EXPECT_NEAR(m_npc->GetPosition().Y, y, 1e-3f);
        EXPECT_EQ(m_npc->GetPosition().Z, kLedgeTop);
        EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_SLIDING) << "ground under the root";
    }
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(NpcBodyTest, AThrownBodyLandingOverTheEdgeSlidesOffItAndFalls)
{
    Sounds sounds;
    m_soldier->canFall = false;
    m_soldier->hitByExplosive = true;
    m_npc->SetHealth(0.0f);
    PlaceNpc(vector3df(300, 1010, kLedgeTop), 180.0f);
    m_motion->StartDying(nullptr);
    SetHead(vector3df(300, 950, 150));
    // Thrown backward (+y in the world): it slides the other way, 1.8 a ms, over the edge.
    Frame(vector3df(0, -10, 0), 20);
    ASSERT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_SLIDING);
    EXPECT_NEAR(m_motion->slideVelocity.Y, -1.8f, 1e-5f);
    EXPECT_EQ(MotionMask(), 4);
    EXPECT_EQ(CurrentClip(), "gang_fallof_landed_front");
    EXPECT_NEAR(m_npc->GetPosition().Y, 1020.0f, 1e-3f);

    Frame(vector3df(0, 0, 0), 20);
    EXPECT_NEAR(m_npc->GetPosition().Y, 1020.0f - 36.0f, 1e-3f);
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_SLIDING) << "its root was still over the ledge";
    // Now its root is over the void: it falls to the floor.
    Frame(vector3df(0, 0, 0), 20);
    EXPECT_EQ(m_motion->dyingPhase, CMotionComponent::DYING_FALLING);
    EXPECT_NEAR(m_motion->fallGroundZ, 0.0f, 1e-3f);
    EXPECT_EQ(CurrentClip(), "gang_fallof_falling_front");
    EXPECT_EQ(MotionMask(), 7);
    EXPECT_NEAR(m_npc->GetPosition().Y, 1020.0f - 36.0f - 72.0f, 1e-3f);
    EXPECT_EQ(m_npc->GetPosition().Z, kLedgeTop);
    EXPECT_EQ(sounds.played.size(), 1u) << "the landing over the edge only";
}

TEST_F(NpcBodyTest, AFallenBodyWithItsHeadOverTheVoidFallsAndOneOnTheFloorStays)
{
    struct Case
    {
        const char* what;
        vector3df position;
        vector3df head;
        int phase;
    };
    const Case cases[] = {
        // Head level with the body beyond the edge: nothing within 200 below the middle, the floor
        // far below it.
        {"over the edge", {300, 1010, kLedgeTop}, {300, 900, 400}, CMotionComponent::DYING_FALLING},
        {"on the ledge", {300, 1200, kLedgeTop}, {300, 1100, 400}, CMotionComponent::DYING_CHECK_FALL},
        {"head 150 above", {300, 1010, kLedgeTop}, {300, 900, 450}, CMotionComponent::DYING_CHECK_FALL},
    };
    for (const Case& c : cases)
    {
        m_motion->ResetComponent();
        m_soldier->canFall = false;
        PlaceNpc(c.position, 180.0f);
        m_motion->StartDying(nullptr);
        SetHead(c.head);
        Frame(vector3df(0, 0, -5));
        EXPECT_EQ(m_motion->dyingPhase, c.phase) << c.what;
        EXPECT_EQ(m_motion->bodyPosition, c.head) << c.what;
        if (c.phase == CMotionComponent::DYING_FALLING)
        {
            EXPECT_NEAR(m_motion->fallGroundZ, 0.0f, 1e-3f) << c.what;
            EXPECT_EQ(CurrentClip(), "gang_fallof_falling_front") << c.what;
            EXPECT_TRUE(m_animation->GetCurrentAnimationLoop()) << c.what;
            EXPECT_EQ(MotionMask(), 7) << c.what;
            EXPECT_FALSE(ShadowVisible()) << c.what;
            EXPECT_NEAR(m_npc->GetPosition().Z, kLedgeTop - 5.0f, 1e-3f) << c.what;
        }
    }
}

TEST_F(NpcBodyTest, AnExplosionThrowsTheBodyFacingAwayFromTheBlast)
{
    PlaceNpc(vector3df(100, 100, 0), 0.0f);
    m_motion->LockTarget(Player());
    CDamage damage;
    damage.m_damageType = 13;
    damage.m_sourcePosition = vector3df(200, 100, 0); // to its right (−x is its left)
    m_npc->SetHealth(0.0f);
    m_motion->OnEvent(10, &damage);
    EXPECT_EQ(m_motion->state, CMotionComponent::STATE_DYING);
    EXPECT_TRUE(m_soldier->hitByExplosive);
    EXPECT_FALSE(m_motion->lockTarget);
    EXPECT_EQ(m_motion->lookTarget, nullptr);
    EXPECT_EQ(m_motion->turnRate, 2000.0f);
    EXPECT_EQ(m_motion->lookPoint, vector3df(0, 100, 0));
    // 2000 degrees a second: the 90 degrees to face −x in one 100 ms frame, though dead.
    m_motion->Update(100);
    EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);
    EXPECT_TRUE(m_motion->IsAllRotationsFinished());
}

TEST_F(NpcBodyTest, ASavedDyingPhaseOutsideItsPhasesLoadsAsTheFirst)
{
    struct Case
    {
        int saved;
        int loaded;
        bool logged;
    };
    const Case cases[] = {{4, 4, false}, {2, 2, false}, {5, 0, true}, {-1, 0, true}, {INT_MIN, 0, true}};
    m_motion->StartDying(nullptr);
    for (const Case& c : cases)
    {
        m_motion->dyingPhase = c.saved;
        CMemoryStream saved(512);
        m_motion->SaveSave(&saved);
        m_motion->dyingPhase = 3;
        saved.SetPos(0);
        vitrel::test::LogCapture log;
        m_motion->SaveLoad(&saved);
        EXPECT_EQ(m_motion->dyingPhase, c.loaded) << c.saved;
        EXPECT_EQ(!log.entries.empty(), c.logged) << c.saved;
        EXPECT_EQ(m_motion->state, CMotionComponent::STATE_DYING) << c.saved;
    }
    // A body loaded sliding goes on sliding from its saved push.
    m_motion->dyingPhase = CMotionComponent::DYING_SLIDING;
    m_motion->slideAnchor = vector3df(0, 0, 0);
    m_motion->slideVelocity = vector3df(0.5f, 0, 0);
    m_motion->slideOffset = vector3df(0, 0, 0);
    CMemoryStream saved(512);
    m_motion->SaveSave(&saved);
    m_motion->slideVelocity = vector3df(0, 0, 0);
    saved.SetPos(0);
    m_motion->SaveLoad(&saved);
    Frame(vector3df(0, 0, 0), 20);
    EXPECT_NEAR(m_npc->GetPosition().X, 10.0f, 1e-4f);
}

} // namespace
