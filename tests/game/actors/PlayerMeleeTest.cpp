// The player's head-butt and interaction searches in the writer-made player level: who may be
// head-butted (reach, heading, cops, families, busy soldiers), the head-butt's hit, the interaction
// target among several objects, and targets forgotten when their objects are deleted.

#include "tests/support/services/CNullTargetable.h"
#include "LivingHealth.h"
#include "PlayerLevelFixture.h"
#include "PlayerTestServices.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CZone.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ITargetable.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"

namespace
{

using playertest::vector3df;
using testsupport::GolBytes;

// Kept in double so AtHeading does its trigonometry in double and rounds to float only once, at
// the end. That matters for the cases placed exactly on the 30 degree limit.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

/// A soldier's AI as the melee search sees it.
class FakeSoldier : public IComponent, public CNullSoldierAI
{
public:
    // Mood and idle type are fixed per soldier because the melee search reads them to refuse
    // certain soldiers. The case tables pick them through Soldier.
    FakeSoldier(CGameObject* owner, int mood, int idleType)
        : IComponent(owner), mood(mood), idleType(idleType)
    {
    }
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    int GetMood() const override { return mood; }
    int GetIdleType() const override { return idleType; }
    // Only records the request, so the head-butt test can tell whether a hit asked for a bloodless
    // death.
    void SetNoBleeding(bool on) override { noBleeding = on; }

    int mood;
    int idleType;
    bool noBleeding = false;
};

// A target that is targetable and visible at all times and that no ray hits. Only forPlayer
// varies, so a refusal through this component can come from that flag alone.
class FakeTargetable : public IComponent, public CNullTargetable
{
public:
    explicit FakeTargetable(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 18; }
    void Update(int) override {}
    bool IsTargetable() const override { return true; }
    bool IsTargetVisible() const override { return true; }
    bool CheckCollisionWithRay(const Capsule&, TTarget&, bool, bool) override { return false; }
    bool IsTargetableForPlayer() const override { return forPlayer; }
    bool forPlayer = true;
};

/// Icon scenes: any file makes an empty node, so kind-3 objects keep their icon.
vitrel::scene::ISceneNode* BuildIcon(const char*)
{
    // The path is ignored, so the "icon.vdae" named by AddInteractive needs no file behind it.
    return new vitrel::scene::CEmptySceneNode();
}

// The defaults describe a soldier the melee search accepts once its position is in reach, so a
// test spells out only what should disqualify it. Tests fill this struct by position:
// {AtHeading(100, 0), 0, 0, 100, true, false} is a hidden soldier. A member inserted in the middle
// would silently shift the meaning of those lists.
struct Soldier
{
    vector3df position;
    int mood = 0;
    int idleType = 0;
    float health = 100.0f;
    bool aiEnabled = true;
    bool visible = true;
    bool forPlayer = true;
};

class PlayerMeleeTest : public playertest::PlayerLevelFixture
{
protected:
    std::vector<playertest::Clip> Clips() const override
    {
        std::vector<playertest::Clip> clips = playertest::DefaultClips();
        // The head-butt state ends with this clip, so its length sets how many frames the tests
        // must run: at 16 ms a frame, 19 frames reach 304 ms.
        clips.push_back({"mc_head_butt", 300, {}});
        return clips;
    }

    void SetUp() override
    {
        // Runs first because the lines below already use the zone, the player and its component.
        PlayerLevelFixture::SetUp();
        CGameObject::SetSceneConstructor(&BuildIcon);
        events.UpdateEvents(0); // the player's subscriptions take effect
        // The melee search gives no target while the fire button is hidden, so without this line
        // every positive case would fail.
        hud.visibleWidgets[PlayerComponent::HUD_FIRE] = true;
        // Yaw 0 faces +y, the direction AtHeading(distance, 0) points to.
        Place(vector3df(0.0f, 0.0f, 0.0f), 0.0f);
        // A frame looks for targets only in the normal state, so tests that call Update depend on
        // starting here.
        Component()->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
    }
    void TearDown() override
    {
        PlayerLevelFixture::TearDown();
        // The constructor hook is static and outlives the fixture, so it is cleared to keep
        // BuildIcon out of later tests.
        CGameObject::SetSceneConstructor(nullptr);
    }

    /// A soldier in the player's zone (the zone owns it), with soldier AI, targetable, health
    /// and an idle NPC body.
    CGameObject* AddSoldier(const Soldier& s)
    {
        auto* object = new CGameObject(1);
        auto* soldier = new FakeSoldier(object, s.mood, s.idleType);
        // Switching the AI off leaves the component attached, so that case tests the enabled flag
        // and not a missing AI.
        soldier->Enable(s.aiEnabled);
        object->AddComponent(soldier);
        auto* targetable = new FakeTargetable(object);
        targetable->forPlayer = s.forPlayer;
        object->AddComponent(targetable);
        auto* health = new CHealthComponent(object);
        GolBytes record;
        // Load reads these values as a plain sequence, so their order and types must match what
        // the health component expects. The record stays in scope until Load has finished with the
        // stream built on its buffer.
        record.Float(100.0f).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
        CMemoryStream stream(record.Data().data(), static_cast<unsigned int>(record.Size()), false);
        health->Load(&stream);
        object->AddComponent(health);
        // Set after Load so that the case's value replaces the one from the record. A health of 0
        // makes the soldier count as dead.
        health->SetHealth(s.health);
        // No record is loaded and no clip is started, so this body does not count as busy and
        // never holds back the melee search.
        object->AddComponent(new NPCAnimationComponent(object));
        object->SetPosition(s.position);
        object->SetVisible(s.visible);
        object->SetZone(Zone());
        // Zone changes are queued. Applying them here lets the very next search find the soldier,
        // without a level update in between.
        Zone()->UpdateAddRemoveLists();
        return object;
    }

    /// A living soldier whose NPC body plays a 200 ms clip from now.
    CGameObject* AddBusySoldier(const vector3df& position, NPCAnimationComponent*& body)
    {
        testsupport::VdaeAnimationLibrary lib;
        // The clip covers 0 to 200 ms, the time for which the soldier stays busy.
        lib.clips.push_back({"salute", 0, 200});
        lib.defaultClip = {"", 0, 200};
        // Both keys are zero, so the root stays where it is and the salute cannot carry the
        // soldier out of reach.
        lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", {0, 200}, {0, 0, 0, 0, 0, 0}));
        for (const char* bone : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
            lib.animations.push_back(vitrel::test::positionKeys(bone, {0, 200}, {1, 0, 0, 1, 0, 0}));
        // Must be written before the body loads its record, which refers to the file by this name.
        writeFile("npc.vdae", animtest::skeleton(), lib);

        auto* object = new CGameObject(1);
        vitrel::collada::CRootSceneNode* scene =
            animtest::CColladaDatabase::constructScene(m_device->getVideoDriver(), "skeleton.vdae", nullptr);
        // An EXPECT with an if, since the ASSERT macros return without a value and cannot be used
        // in a function that returns a pointer.
        EXPECT_NE(scene, nullptr);
        if (scene)
        {
            scene->removeAnimators();
            object->SetSceneNode(scene); // the object holds the one reference
        }
        object->AddComponent(new FakeSoldier(object, 0, 0));
        object->AddComponent(new FakeTargetable(object));
        testsupport::AddLivingHealth(object);
        testsupport::NpcAnimatedRecord record{{"npc.vdae"}};
        const GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        // Handed out so that the test can advance the animation itself. The object keeps the
        // component, so the pointer is good only as long as the object lives.
        body = new NPCAnimationComponent(object);
        body->Load(&stream);
        object->AddComponent(body);
        // Nothing in this helper advances the clip. It stays unfinished until the test has passed
        // 200 ms or more to body->Update.
        body->PlayAnimation("salute", 0, false);
        object->SetPosition(position);
        object->SetZone(Zone());
        Zone()->UpdateAddRemoveLists();
        return object;
    }

    /// An interactive object of kind 3 (icon) at `position` with an area of the given half-width
    /// and height, any facing accepted.
    CInteractiveComponent* AddInteractive(const vector3df& position, float halfWidth, int id)
    {
        auto* object = new CGameObject(1);
        auto* base = new CComponentBase();
        base->m_id = id;
        base->m_visible = true;
        object->InitComponentBase(base, true);
        object->SetPosition(position);
        // The area is measured in the object's own space, so at scale 1 its sizes are world units.
        // The scale test changes this afterwards.
        object->SetScale(vector3df(1.0f, 1.0f, 1.0f));
        lvc::InteractiveRecord record;
        record.areaHeight = 180.0f;
        // The reach along an axis is this half-width plus the player's capsule radius: 40 + 30 =
        // 70 units.
        record.areaHalfWidth = halfWidth;
        record.promptDistance = 500.0f;
        record.kind = CInteractiveComponent::kKindIcon;
        record.iconScene = "icon.vdae";
        const GolBytes bytes = lvc::InteractiveRecordBytes(record);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* interactive = new CInteractiveComponent(object);
        interactive->Load(&stream);
        object->AddComponent(interactive);
        interactive->Init();
        object->SetZone(Zone());
        Zone()->UpdateAddRemoveLists();
        return interactive;
    }

    // A point at a heading seen from the origin, in the player's own yaw convention: 0 is +y and
    // positive angles turn left, toward -x. AtHeading(100, 30) gives about (-50, 86.6, 0) and
    // AtHeading(100, 90) gives (-100, 0, 0), straight ahead of a player at yaw 90.
    static vector3df AtHeading(float distance, double degrees)
    {
        return vector3df(static_cast<float>(-distance * std::sin(degrees * kDegToRad)),
                         static_cast<float>(distance * std::cos(degrees * kDegToRad)), 0.0f);
    }

    bool MeleeShown() { return hud.visibleWidgets[PlayerComponent::HUD_MELEE]; }

    /// Made before the player, which subscribes to it.
    GlobalEventManager events;
    playertest::RecordingHud hud;
};

// Each case puts one soldier around a player at the origin, searches, then switches the search off
// and removes the soldier, so no case sees the target of another.
TEST_F(PlayerMeleeTest, OnlyAReachableSoldierAheadLightsTheMeleeButton)
{
    struct Case
    {
        const char* what;
        float playerYaw;
        Soldier soldier;
        bool target;
    };
    // The reach limit is exclusive (119 is taken, 120 is not) while the angle limit is inclusive
    // (30 is taken, 31 is not). The wrap case needs a normalised difference: 170 and -170 are 340
    // apart by subtraction but only 20 degrees on the circle. Mood 5 marks the cop and idle type
    // 14 the family soldier; the case with 3 and 13 shows that other values do not disqualify.
    const Case cases[] = {
        {"100 units straight ahead", 0.0f, {AtHeading(100.0f, 0.0)}, true},
        {"exactly 120 units ahead", 0.0f, {vector3df(0.0f, 120.0f, 0.0f)}, false},
        {"119 units ahead", 0.0f, {vector3df(0.0f, 119.0f, 0.0f)}, true},
        {"exactly 30 degrees to the left", 0.0f, {AtHeading(100.0f, 30.0)}, true},
        {"exactly 30 degrees to the right", 0.0f, {AtHeading(100.0f, -30.0)}, true},
        {"31 degrees to the right", 0.0f, {AtHeading(100.0f, -31.0)}, false},
        {"behind", 0.0f, {AtHeading(100.0f, 180.0)}, false},
        {"ahead of a player facing 90, 25 degrees off", 90.0f, {AtHeading(100.0f, 115.0)}, true},
        {"ahead of a player facing 170, across the wrap", 170.0f, {AtHeading(100.0f, -170.0)}, true},
        {"beside a player facing 90", 90.0f, {AtHeading(100.0f, 0.0)}, false},
        {"a cop", 0.0f, {AtHeading(100.0f, 0.0), 5}, false},
        {"a family soldier", 0.0f, {AtHeading(100.0f, 0.0), 0, 14}, false},
        {"another mood and idle type", 0.0f, {AtHeading(100.0f, 0.0), 3, 13}, true},
        {"dead", 0.0f, {AtHeading(100.0f, 0.0), 0, 0, 0.0f}, false},
        {"AI switched off", 0.0f, {AtHeading(100.0f, 0.0), 0, 0, 100.0f, false}, false},
        {"hidden", 0.0f, {AtHeading(100.0f, 0.0), 0, 0, 100.0f, true, false}, false},
        {"not targetable by the player",
         0.0f,
         {AtHeading(100.0f, 0.0), 0, 0, 100.0f, true, true, false},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(vector3df(0.0f, 0.0f, 0.0f), c.playerYaw);
        CGameObject* soldier = AddSoldier(c.soldier);
        Component()->CheckHitMelee(true);
        // Comparing the match with the expected flag lets one line check both outcomes: the
        // soldier became the target, or it did not.
        EXPECT_EQ(Component()->meleeTarget == soldier, c.target);
        EXPECT_EQ(MeleeShown(), c.target);
        // Switched off, the search drops the target and the button.
        Component()->CheckHitMelee(false);
        EXPECT_EQ(Component()->meleeTarget, nullptr);
        EXPECT_FALSE(MeleeShown());
        // The zone owns its objects, so the soldier has to leave it and the queued removal has to
        // be applied before the delete. Otherwise the zone would keep a pointer to freed memory.
        // The player's own pointer was already dropped by the search with false.
        soldier->SetZone(nullptr);
        Zone()->UpdateAddRemoveLists();
        delete soldier;
    }
}

TEST_F(PlayerMeleeTest, ForcedWalkHiddenFireButtonAndTheMeleeFreeLevelPutTheButtonOut)
{
    CGameObject* soldier = AddSoldier({AtHeading(100.0f, 0.0)});
    Component()->CheckHitMelee(true);
    // Shows that the soldier is a valid target, so the loss below can only come from the forced
    // walk.
    ASSERT_EQ(Component()->meleeTarget, soldier);

    Component()->forcedWalk = true;
    Component()->CheckHitMelee(true);
    EXPECT_EQ(Component()->meleeTarget, nullptr);
    EXPECT_FALSE(MeleeShown());
    Component()->forcedWalk = false;

    // The soldier is found again once the walk is over, which gives the fire button check a lit
    // button to put out.
    Component()->CheckHitMelee(true);
    ASSERT_TRUE(MeleeShown());
    hud.visibleWidgets[PlayerComponent::HUD_FIRE] = false;
    Component()->CheckHitMelee(true);
    EXPECT_EQ(Component()->meleeTarget, nullptr);
    EXPECT_FALSE(MeleeShown());
}

TEST_F(PlayerMeleeTest, ABusySoldierReplacesNoTargetUntilItsAnimationEnds)
{
    // Hidden at first, which leaves the busy soldier as the only candidate.
    CGameObject* first = AddSoldier({AtHeading(100.0f, 0.0), 0, 0, 100.0f, true, false});
    // Not the first in the zone's order, so the visible one is found once the first shows.
    NPCAnimationComponent* body = nullptr;
    // At 80 units and 10 degrees he is well inside both limits, so only his running animation can
    // hold the search back.
    CGameObject* busy = AddBusySoldier(AtHeading(80.0f, 10.0), body);
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->IsCurrentAnimFinished());

    Component()->CheckHitMelee(true);
    EXPECT_EQ(Component()->meleeTarget, nullptr) << "busy: nothing changes";
    EXPECT_FALSE(MeleeShown());

    // An earlier target stays while the busy soldier is the candidate.
    first->SetVisible(true);
    // With both soldiers visible, the first one added is chosen although the busy one is nearer:
    // the zone's order decides, not the distance.
    Component()->CheckHitMelee(true);
    ASSERT_EQ(Component()->meleeTarget, first);
    first->SetVisible(false);
    // The first soldier is hidden again and would not be chosen afresh. He remains the target
    // because a busy candidate makes the search leave everything as it was.
    Component()->CheckHitMelee(true);
    EXPECT_EQ(Component()->meleeTarget, first);
    EXPECT_TRUE(MeleeShown());

    // Six steps of 50 ms make 300 ms, safely past the end of the 200 ms clip.
    for (int t = 0; t < 300; t += 50)
        body->Update(50);
    ASSERT_TRUE(body->IsCurrentAnimFinished());
    Component()->CheckHitMelee(true);
    EXPECT_EQ(Component()->meleeTarget, busy);
    EXPECT_TRUE(MeleeShown());
}

TEST_F(PlayerMeleeTest, TheHeadButtHitsForTwoAndKillsTheWeakWithoutBlood)
{
    struct Case
    {
        float health;
        bool dies;
        bool bloodless;
        float left;
    };
    // Two limits meet at the hit's 2 points. Health of 2 or less dies, but only health strictly
    // below 2 dies without blood, so exactly 2.0 kills with bleeding left on. From 10 the victim
    // keeps 8.
    const Case cases[] = {
        {1.5f, true, true, 0.0f},
        {1.99f, true, true, 0.0f},
        {2.0f, true, false, 0.0f},
        {10.0f, false, false, 8.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.health);
        playertest::RecordingSound sound;
        CGameObject* victim = AddSoldier({AtHeading(100.0f, 20.0), 0, 0, c.health});
        // The AI pointer registered on the object is cast back to the fake, whose noBleeding flag
        // the interface does not offer.
        auto* ai = dynamic_cast<FakeSoldier*>(victim->m_soldierAIComponent);
        Component()->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
        Component()->CheckHitMelee(true);
        ASSERT_EQ(Component()->meleeTarget, victim);

        // The hit lands inside this call and not at some later frame of the clip, which is why
        // health and death are checked before any update.
        Component()->MeleeAttack();
        EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_HEAD_BUTT);
        EXPECT_TRUE(Component()->IsHeadButtTarget(victim));
        EXPECT_FALSE(Component()->IsHeadButtTarget(Player()));
        EXPECT_EQ(victim->IsDead(), c.dies);
        EXPECT_EQ(ai->noBleeding, c.bloodless);
        if (!c.dies)
        {
            EXPECT_FLOAT_EQ(victim->GetHealth(), c.left);
        }

        // A second press while it runs hits no more.
        Component()->MeleeAttack();
        if (!c.dies)
        {
            EXPECT_FLOAT_EQ(victim->GetHealth(), c.left);
        }

        // The 300 ms clip ends the state; leaving it forgets the victim.
        for (int frame = 0; frame < 40 && Component()->state == PlayerComponent::PLAYER_STATE_HEAD_BUTT;
             ++frame)
        {
            // The animation advances before the component, so the component sees the end of the
            // clip in the same frame. The limit of 40 frames, or 640 ms, keeps a state that never
            // ends from hanging the test.
            Animation()->Update(16);
            Component()->Update(16);
        }
        EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
        EXPECT_FALSE(Component()->IsHeadButtTarget(victim));
        EXPECT_TRUE(hud.Called("hide hurtanim1"));

        // Drops the player's target before the victim is deleted, so no pointer to it is carried
        // into the next case.
        Component()->CheckHitMelee(false);
        victim->SetZone(nullptr);
        Zone()->UpdateAddRemoveLists();
        delete victim;
    }
}

TEST_F(PlayerMeleeTest, WithoutATargetTheMeleeButtonStartsNothing)
{
    // No search has run in this test, so there is no melee target and the press must leave the
    // state alone.
    Component()->MeleeAttack();
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
}

TEST_F(PlayerMeleeTest, TheHitEventFlashesTheThreeClipsFromTheirFirstFrame)
{
    const char* name = "HEAD_BUTT_HIT";
    // The event carries the address of the name pointer, not the text itself, so passing name
    // directly would be misread.
    Component()->OnEvent(PlayerAnimationComponent::kEventAnimation, &name);
    for (const char* clip : {"hurtanim1", "hurtanim2", "hurtanim3"})
        EXPECT_TRUE(hud.Called(std::string("show ") + clip)) << clip;
}

TEST_F(PlayerMeleeTest, TheLaterOfTwoInteractiveObjectsInReachWinsAndBothShowTheirInterface)
{
    // The player's capsule (radius 30) at the origin; areas of half-width 40 reach 70 units.
    CInteractiveComponent* near = AddInteractive(vector3df(50.0f, 0.0f, 0.0f), 40.0f, 61);
    // At 60 units this one is farther away than the first at 50, so its win shows that the order
    // in the zone decides and not the nearest distance.
    CInteractiveComponent* later = AddInteractive(vector3df(-60.0f, 0.0f, 0.0f), 40.0f, 62);
    // One unit beyond the reach of 70, so this object must stay in the far state.
    CInteractiveComponent* far = AddInteractive(vector3df(0.0f, 71.0f, 0.0f), 40.0f, 63);

    Component()->CheckInteract(true);
    EXPECT_EQ(Component()->interactiveTarget, later->GetOwner());
    EXPECT_EQ(near->GetState(), CInteractiveComponent::EIIS_CLOSE);
    EXPECT_EQ(later->GetState(), CInteractiveComponent::EIIS_CLOSE);
    EXPECT_EQ(far->GetState(), CInteractiveComponent::EIIS_FAR);

    // The interact button goes to the target.
    Component()->Interact();
    EXPECT_EQ(later->GetState(), CInteractiveComponent::EIIS_PRESSED);
    EXPECT_EQ(near->GetState(), CInteractiveComponent::EIIS_CLOSE);

    // A switched-off later object leaves the earlier one as the target.
    later->Enable(false);
    Component()->CheckInteract(true);
    EXPECT_EQ(Component()->interactiveTarget, near->GetOwner());
    EXPECT_EQ(later->GetState(), CInteractiveComponent::EIIS_FAR) << "the old target hides";

    // Outside the normal state, or before a reload, the target goes.
    Component()->CheckInteract(false);
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    EXPECT_EQ(near->GetState(), CInteractiveComponent::EIIS_FAR);
}

TEST_F(PlayerMeleeTest, TheCapsuleIsTestedInTheObjectsScaledSpace)
{
    // 100 units away: out of reach of an area of half-width 40 at scale 1 (70 units), in reach
    // when the object is scaled 2 along x (its area then spans 80 + 30 in the world).
    CInteractiveComponent* scaled = AddInteractive(vector3df(100.0f, 0.0f, 0.0f), 40.0f, 64);
    Component()->CheckInteract(true);
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    // Seen in the object's space, the distance shrinks from 100 to 50 and the capsule radius from
    // 30 to 15. Since 40 + 15 = 55 exceeds 50, the object is now in reach.
    scaled->GetOwner()->SetScale(vector3df(2.0f, 2.0f, 2.0f));
    Component()->CheckInteract(true);
    EXPECT_EQ(Component()->interactiveTarget, scaled->GetOwner());
    // A zero scale cannot be inverted: the object is out of reach, not everywhere.
    scaled->GetOwner()->SetScale(vector3df(0.0f, 0.0f, 0.0f));
    // The object was the target a moment ago, so this also checks that a target whose scale
    // becomes unusable is dropped and hidden.
    Component()->CheckInteract(true);
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    EXPECT_EQ(scaled->GetState(), CInteractiveComponent::EIIS_FAR);
}

TEST_F(PlayerMeleeTest, AMeleeTargetKeepsTheInteractionOff)
{
    // The lever stands right on the player, so distance cannot be the reason it is refused.
    CInteractiveComponent* lever = AddInteractive(vector3df(0.0f, 0.0f, 0.0f), 40.0f, 65);
    AddSoldier({AtHeading(100.0f, 0.0)});
    // CheckInteract runs the melee search itself: the test never calls CheckHitMelee, yet a melee
    // target is set afterwards.
    Component()->CheckInteract(true);
    EXPECT_NE(Component()->meleeTarget, nullptr);
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    EXPECT_EQ(lever->GetState(), CInteractiveComponent::EIIS_FAR);
}

TEST_F(PlayerMeleeTest, TheFrameLooksForTargetsOnlyInTheNormalState)
{
    CInteractiveComponent* lever = AddInteractive(vector3df(0.0f, 0.0f, 0.0f), 40.0f, 66);
    // The frame update makes the search on its own. After the change of state, the same call has
    // to clear the target it found here.
    Component()->Update(16);
    EXPECT_EQ(Component()->interactiveTarget, lever->GetOwner());
    Component()->SetState(PlayerComponent::PLAYER_STATE_CINEMATIC);
    Component()->Update(16);
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    EXPECT_EQ(lever->GetState(), CInteractiveComponent::EIIS_FAR);
}

TEST_F(PlayerMeleeTest, DeletedObjectsAreForgottenAsTargets)
{
    CInteractiveComponent* lever = AddInteractive(vector3df(0.0f, 0.0f, 0.0f), 40.0f, 67);
    // The lever has to be taken before the soldier is added, because a melee target in reach keeps
    // the interaction off.
    Component()->CheckInteract(true);
    CGameObject* leverObject = lever->GetOwner();
    ASSERT_EQ(Component()->interactiveTarget, leverObject);
    CGameObject* soldier = AddSoldier({AtHeading(100.0f, 0.0)});
    Component()->CheckHitMelee(true);
    ASSERT_EQ(Component()->meleeTarget, soldier);
    // Makes the soldier both the melee target and the head-butt's victim, two separate pointers
    // that must each be cleared. With 100 health he survives the hit, so it is the deletion and
    // not his death that is tested.
    Component()->MeleeAttack();
    ASSERT_TRUE(Component()->IsHeadButtTarget(soldier));

    for (CGameObject* gone : {leverObject, soldier})
    {
        // Raised while the object still exists, so the player can compare the pointer with its
        // targets and drop them before the memory goes.
        events.raiseAsync(EvGenericParam(36, gone)); // delivered at once
        gone->SetZone(nullptr);
        Zone()->UpdateAddRemoveLists();
        delete gone;
    }
    EXPECT_EQ(Component()->interactiveTarget, nullptr);
    EXPECT_EQ(Component()->meleeTarget, nullptr);
    EXPECT_EQ(Component()->headButtVictim, nullptr);
    EXPECT_FALSE(MeleeShown());
    // Frames and the leave action run on without touching the deleted objects (checked by ASan).
    for (int frame = 0; frame < 30; ++frame)
    {
        // Thirty frames of 16 ms make 480 ms, longer than the 300 ms clip, so the head-butt ends
        // here and its leave action runs with no victim left.
        Animation()->Update(16);
        Component()->Update(16);
    }
    Component()->BeforeReload();
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
}

} // namespace
