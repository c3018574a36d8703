// The player's and non-player characters' body animation on writer-made libraries and a real
// skeleton: the trees they build, the torso mask, the clip tables, the layer operations, the phase
// events and root motion of a run cycle, hurt kinds, move sets and the NPC checkpoint block.

#include "AnimatorFixture.h"
#include "LivingHealth.h"

#include "engine/collada/CTimelineController.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/BlendController.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponentEventListener.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/AnimationRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// A library of named clips, each 1000 ms unless given; the root travels (0, 0, 0) → `travel` over
/// each clip, the other bones hold x 1.
struct ClipLayout
{
    // The clip's name, which the component matches against its name tables.
    std::string name;
    // Clip length in ms.
    int length;
    // How far the root bone moves between the clip's first and last key.
    vector3df travel;
};

// Lays the clips end to end with a 1 ms gap: two clips of 1000 ms take 0–1000 and 1001–2001. The
// tests count on the order given here, since a clip's id is its position in the list, from 0.
testsupport::VdaeAnimationLibrary ClipLibrary(const std::vector<ClipLayout>& clips)
{
    return animtest::clipLibrary(clips);
}

// Records what a component sends out while it is updated, so that a test can count event names and
// add up root motion over a chosen span of time.
struct Events : IComponentEventListener
{
    void OnEvent(int id, const void* data) override
    {
        // An animation event passes the address of a name pointer, hence the single dereference.
        // The text is copied into a string, so it stays valid after the call.
        if (id == PlayerAnimationComponent::kEventAnimation)
            names.emplace_back(*static_cast<const char* const*>(data));
        else if (id == PlayerAnimationComponent::kEventMotion)
            motion += *static_cast<const vector3df*>(data);
    }
    int GetType() const override { return 19; }
    std::vector<std::string> names;
    // Sum of the root steps received since it was last reset.
    vector3df motion;
};

// Puts an animation component on a game object that stands on the fixture's skeleton scene. The
// helpers go through the real load path, from a library file and a record to a stream and Load, so
// a test chooses only the clips.
class BodyAnimationTest : public animtest::AnimatorFixture
{
protected:
    // The base class must come first, because makeScene needs the device and the file area it
    // prepares. If the scene can't be built, the fatal assertion keeps the test body from running
    // without an object.
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        ASSERT_NE(makeScene(), nullptr);
        m_object.reset(new CGameObject(400));
        // The base TearDown drops one reference to the scene; this adds another before the node is
        // handed to the object.
        m_scene->grab();
        m_object->SetSceneNode(m_scene);
    }
    void TearDown() override
    {
        // The object goes while its scene node still exists, because the base TearDown removes and
        // drops the scene.
        m_object.reset();
        AnimatorFixture::TearDown();
    }

    // Builds a player whose body library holds just these clips. Table names without a clip here
    // are simply not found, so each test lists the few clips it checks. No test deletes the
    // returned component.
    PlayerAnimationComponent* MakePlayer(const std::vector<ClipLayout>& clips)
    {
        writeFile("player.vdae", animtest::skeleton(), ClipLibrary(clips));
        testsupport::PlayerAnimationRecord record{"body", {"player.vdae", ""}};
        // Declared before the stream that reads from it, so the bytes outlive both the stream and
        // the Load call.
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* player = new PlayerAnimationComponent(m_object.get());
        player->Load(&stream);
        m_object->AddComponent(player);
        return player;
    }

    // The NPC counterpart of MakePlayer: same path through file, record and stream, but with a
    // single library and with health added to the object.
    NPCAnimationComponent* MakeNpc(const std::vector<ClipLayout>& clips)
    {
        writeFile("npc.vdae", animtest::skeleton(), ClipLibrary(clips));
        testsupport::NpcAnimatedRecord record{{"npc.vdae"}};
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* npc = new NPCAnimationComponent(m_object.get());
        npc->Load(&stream);
        m_object->AddComponent(npc);
        // A living character: the body of the dead keeps its last pose once its clip ends.
        testsupport::AddLivingHealth(m_object.get());
        return npc;
    }

    // The id of the clip a set now plays, to compare with positions in the clip list. NPC
    // components are passed here too, as they convert to the player type.
    static int ClipOf(const PlayerAnimationComponent* c, int set) { return c->sets[set]->getClipId(); }

    std::unique_ptr<CGameObject> m_object;
};

// ---- Clip tables ----

TEST(BodyClipTables, TellingEntriesOfTheTables)
{
    // One expected table entry. A null name means the entry itself must be a null pointer, which
    // differs from an entry holding an empty string.
    struct Case
    {
        const char* const* table;
        int index;
        const char* name;
    };
    // The tables are flat, so an index is written as row length × row + column. For
    // STATE_ANIM_NAMES the row is the weapon group and the column the state set: 72 * 2 + 8 = 152
    // is set 8 of group 2.
    const Case cases[] = {
        {STATE_ANIM_NAMES, 72 * 1 + 0, "mc_pistol_idle_all"},
        {STATE_ANIM_NAMES, 72 * 0 + 0, "mc_money_bag_idle"},
        {STATE_ANIM_NAMES, 72 * 3 + 2, "pistol_idle"},
        {STATE_ANIM_NAMES, 72 * 2 + 8, "mc_mp5_run"},
        {STATE_ANIM_NAMES, 72 * 8 + 20, "mc_pistol_akimbo_aim_run"},
        {STATE_ANIM_NAMES, 72 * 0 + 34, "mc_pistol_kneel_run_bckwds"},
        {STATE_ANIM_NAMES, 72 * 1 + 34, "mc_pistol_kneel_run_left_bckwds"},
        {STATE_ANIM_NAMES, 72 * 13 + 60, "mc_sprint"},
        {STATE_ANIM_NAMES, 72 * 7 + 64, "mc_money_bag_walk_back"},
        {STATE_ANIM_NAMES, 72 * 12 + 66, "mc_noweapon_walk"},
        {STATE_ANIM_NAMES, 72 * 11 + 70, "jump_fwd_roll_m4a1"},
        {STATE_ANIM_NAMES, 72 * 9 + 71, "jump_pistol_akimbo_bck_roll"},
        {STATE_ANIM_NAMES, 72 * 10 + 68, "jump_lft_roll"},
        {SHOOT_ANIM_NAMES, 6 * 4, "mc_remington_aim_shoot_recoil"},
        {SHOOT_ANIM_NAMES, 6 * 13 + 2, "mc_striker_aim_reload"},
        {SHOOT_ANIM_NAMES, 6 * 0, ""},
        {SHOOT_ANIM_NAMES, 6 * 0 + 2, nullptr},
        {SHOOT_ANIM_NAMES, 6 * 5 + 4, nullptr},
        {HURT_ANIM_NAMES, 2 * 7 + 1, nullptr},
        {HURT_ANIM_NAMES, 2 * 11 + 1, "mc_m4a1_hurt2"},
        {SHOTGUN_RELOAD_ANIM_NAMES, 1, "mc_remington_aim_shoot_reload"},
        {MOVE_ANIM_NAMES, 76 * 6 + 0, "dog_idle"},
        {MOVE_ANIM_NAMES, 76 * 5 + 8, "run_fast"},
        {MOVE_ANIM_NAMES, 76 * 4 + 14, "gang_remington_aim_run"},
        {MOVE_ANIM_NAMES, 76 * 7 + 40, "gang_remington_walking_aim_left"},
        {MOVE_ANIM_NAMES, 76 * 7 + 52, "gang_remington_walking_aim_left"},
        {MOVE_ANIM_NAMES, 76 * 9 + 62, "sec_noweapon_walk"},
        {MOVE_ANIM_NAMES, 76 * 7 + 64, "jump_lft_roll_m4a1"},
        {MOVE_ANIM_NAMES, 76 * 12 + 70, nullptr},
        {NPC_HURT_ANIM_NAMES, 2 * 4 + 1, "mc_remington_hurt2"},
        {NPC_HURT_ANIM_NAMES, 2 * 13, "mc_pistol_hurt"},
        {NPC_SHOOT_ANIM_NAMES, 3 * 12 + 2, "mc_pistol_akimbo_aim_reload"},
    };
    for (const Case& c : cases)
    {
        const char* actual = c.table[c.index];
        if (c.name == nullptr)
        {
            EXPECT_EQ(actual, nullptr) << c.index;
        }
        else
        {
            EXPECT_STREQ(actual, c.name) << c.index;
        }
    }
    // The first 68 columns must be filled in each move set. Later columns may be null, as entry 76
    // * 12 + 70 above shows.
    for (int s = 0; s < kMoveAnimSetCount; ++s)
        for (int i = 0; i < 68; ++i)
            EXPECT_NE(MOVE_ANIM_NAMES[76 * s + i], nullptr) << s << " " << i;
}

// ---- Player ----

TEST_F(BodyAnimationTest, PlayerTreeHasItsLayersTorsoMaskAndIdlePose)
{
    // With the idle as the only clip, its id is 0, and set 0 of the starting weapon group 1 must
    // find it.
    PlayerAnimationComponent* player = MakePlayer({{"mc_pistol_idle_all", 1000, {}}});
    ASSERT_EQ(player->controllers.size(), 26u);
    ASSERT_EQ(player->sets.size(), 82u);
    EXPECT_EQ(player->rootControllerIndex, 22);
    EXPECT_EQ(player->stateSetCount, 72);
    EXPECT_EQ(player->weaponAnimGroup, 1);
    // The named pointers are aliases into `sets`. The 72 state sets take 0–71, so the common sets
    // begin at 72.
    EXPECT_EQ(player->commonSetA, player->sets[72]);
    EXPECT_EQ(player->shootSet, player->sets[79]);
    EXPECT_EQ(player->torsoSet, player->sets[81]);
    EXPECT_EQ(ClipOf(player, 0), 0);
    const BlendController* root = player->controllers[22];
    // No Update has run yet, so a current weight of 1 can't be the result of a fade.
    EXPECT_FLOAT_EQ(root->GetCurrentWeight(0), 1.0f) << "reset stands idle at once";
    EXPECT_FLOAT_EQ(root->getTargetWeight(4), 0.0f);
    // Rates are in weight per millisecond: 1/250 takes an input from 0 to 1 in 250 ms. In the rows
    // that have a sync group, it is the controller's own index.
    struct Rate
    {
        int controller;
        float rate;
        int syncGroup;
    };
    for (const Rate& r : {Rate{4, 1 / 250.0f, 4}, Rate{12, 1 / 500.0f, 12}, Rate{18, 1 / 100.0f, 18},
                          Rate{21, 1 / 20.0f, 21}, Rate{19, 1 / 50.0f, -1}, Rate{0, -1.0f, -1}})
    {
        EXPECT_FLOAT_EQ(player->controllers[r.controller]->getTransitionRate(0), r.rate) << r.controller;
        EXPECT_EQ(player->controllers[r.controller]->getSyncGroup(), r.syncGroup) << r.controller;
    }
    EXPECT_FLOAT_EQ(player->controllers[21]->getTargetWeight(1), 1.0f);
    EXPECT_FLOAT_EQ(player->controllers[21]->getTargetWeight(0), 0.0f);
    EXPECT_EQ(player->sets[74]->getMotionParam(), 7);
    EXPECT_EQ(player->sets[0]->getMotionParam(), 0);
    // A shot is added on top of the body's pose instead of replacing it, so its set has to be a
    // delta animator.
    EXPECT_TRUE(player->sets[79]->isDeltaAnimator());

    CustomSceneNodeAnimatorMixer* mixer = player->rootAnimator;
    ASSERT_NE(mixer, nullptr);
    struct Mask
    {
        const char* bone;
        float torso;
    };
    // The torso's share grows up the bone chain: none at the root and first spine bone, half at
    // the second, all at the head. The half step softens the seam between legs and torso.
    for (const Mask& m : {Mask{"Bip01-node", 0.0f}, Mask{"Bip01_Spine-node", 0.0f},
                          Mask{"Bip01_Spine1-node", 0.5f}, Mask{"Bip01_Head-node", 1.0f}})
    {
        const int target = track(mixer, m.bone);
        // track gives −1 for a bone the mixer lacks, so the test stops before using that as an
        // index.
        ASSERT_GE(target, 0) << m.bone;
        EXPECT_FLOAT_EQ(mixer->getInputMask(target, 1), m.torso) << m.bone;
    }
}

TEST_F(BodyAnimationTest, WeaponGroupsChooseClipsAndTheMoneyBagWalksSlower)
{
    PlayerAnimationComponent* player = MakePlayer(
        {{"mc_noweapon_walk", 1000, {}}, {"mc_money_bag_walk", 800, {}}, {"jump_fwd_roll", 400, {}}});
    EXPECT_EQ(ClipOf(player, 66), 0);
    EXPECT_TRUE(player->sets[66]->getTimeline()->getLoop());
    EXPECT_FALSE(player->sets[70]->getTimeline()->getLoop()) << "rolls stop at their last frame";
    EXPECT_EQ(ClipOf(player, 70), 2);

    // Group 7 has its own walk, clip 1, and slows sets 62–67. At scale 0.7 the 800 ms clip takes
    // about 1143 ms.
    player->SetCurrentWeaponAnimationGroup(7);
    EXPECT_EQ(ClipOf(player, 66), 1);
    for (int set = 62; set < 68; ++set)
        EXPECT_FLOAT_EQ(player->sets[set]->getTimeline()->getScale(), 0.7f) << set;
    // Leaving the group must restore the scale as well as the clip, or the next weapon would keep
    // the slow walk.
    player->SetCurrentWeaponAnimationGroup(1);
    EXPECT_EQ(ClipOf(player, 66), 0);
    EXPECT_FLOAT_EQ(player->sets[66]->getTimeline()->getScale(), 1.0f);

    // Created after the valid changes, so the two entries counted below come from the two refused
    // groups, one each. A refused group leaves the current one in force.
    vitrel::test::LogCapture log;
    player->SetCurrentWeaponAnimationGroup(14);
    player->SetCurrentWeaponAnimationGroup(-1);
    EXPECT_EQ(player->weaponAnimGroup, 1);
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(BodyAnimationTest, FullBodyClipsAlternateTheirPlayersAndFadeOutAtTheirEnd)
{
    PlayerAnimationComponent* player = MakePlayer({{"mc_pistol_idle_all", 1000, {}}, {"wave", 300, {}}});
    const BlendController* root = player->controllers[22];
    {
        // The capture lives only in this block, so the log of the valid starts below is not part
        // of the count.
        vitrel::test::LogCapture log;
        player->CommonAnimStart("no such clip", false, 1.0f, 100);
        EXPECT_FLOAT_EQ(root->getTargetWeight(0), 1.0f) << "an unknown clip changes nothing";
        EXPECT_EQ(player->commonClipId, -1);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, vitrel::ELL_ERROR);
    }

    // Root inputs 19 and 20 take turns, so the same clip started again gets the other input. Three
    // starts give 19, 20, 19 or 20, 19, 20. A −1 means neither input was raised, and two in a row
    // fail the first comparison below.
    std::vector<int> layers;
    for (int i = 0; i < 3; ++i)
    {
        player->CommonAnimStart("wave", false, 1.0f, 100);
        layers.push_back(root->getTargetWeight(19) == 1.0f ? 19
                                                           : (root->getTargetWeight(20) == 1.0f ? 20 : -1));
        EXPECT_FLOAT_EQ(root->getTargetWeight(0), 0.0f);
    }
    EXPECT_NE(layers[0], layers[1]);
    EXPECT_EQ(layers[0], layers[2]);
    EXPECT_EQ(player->commonClipId, 1);
    EXPECT_FALSE(player->CommonAnimFinished());

    // Eight updates make 400 ms, enough for the 300 ms clip to end.
    for (int t = 0; t < 400; t += 50)
        player->Update(50);
    EXPECT_TRUE(player->CommonAnimFinished());
    EXPECT_FLOAT_EQ(root->getTargetWeight(layers[2]), 0.0f);
    // The fade at the clip's end has its own length of 400 ms, not the 100 passed to
    // CommonAnimStart.
    EXPECT_FLOAT_EQ(root->getTransitionRate(layers[2]), 1 / 400.0f);
}

TEST_F(BodyAnimationTest, AShotPlaysAddedAtItsWeightAndFadesOutAtItsEnd)
{
    PlayerAnimationComponent* player =
        MakePlayer({{"mc_pistol_idle_all", 1000, {}}, {"mc_pistol_aim_shoot", 200, {}}});
    const BlendController* shooting = player->controllers[23];
    player->ShootAnimStart("mc_pistol_aim_shoot", false, 1.0f, 0.5f);
    EXPECT_TRUE(player->ShootAnimRunning());
    EXPECT_FLOAT_EQ(shooting->getTargetWeight(1), 0.5f);
    // A zero step refreshes the weights without passing time, so a current weight of 0.5 shows
    // that the shot does not fade in.
    player->Update(0);
    EXPECT_FLOAT_EQ(shooting->GetCurrentWeight(1), 0.5f) << "immediate";
    EXPECT_EQ(player->GetShootingAnimDuration(), 200);
    // The end is collected over the whole loop, so the check also holds if the finished flag is up
    // for a single update.
    bool sawEnd = false;
    for (int t = 0; t < 300; t += 50)
    {
        player->Update(50);
        sawEnd = sawEnd || player->ShootAnimFinished();
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_FALSE(player->ShootAnimRunning());
    EXPECT_FLOAT_EQ(shooting->getTransitionRate(1), 1 / 300.0f);

    player->TorsoAnimStart(nullptr, false, 1.0f, 0);
    EXPECT_TRUE(player->TorsoAnimFinished()) << "a null name plays nothing and leaves the torso idle";
}

// A torso clip plays to its end and leaves the torso finished; a name the set lacks would never
// end, so it leaves the torso as it stands, whether idle or still playing, and logs an error.
TEST_F(BodyAnimationTest, TorsoClipsEndAndUnknownOnesLeaveTheTorsoAsItStands)
{
    PlayerAnimationComponent* player =
        MakePlayer({{"mc_pistol_idle_all", 1000, {}}, {"mc_weapon_change", 300, {}}});
    const BlendController* torso = player->controllers[25];
    // The cast gives both list elements the same type, without which the loop's list would not
    // compile.
    for (const char* unknown : {static_cast<const char*>(nullptr), "mc_no_such_clip"})
    {
        SCOPED_TRACE(unknown ? unknown : "null");
        // A fresh capture for each name, so exactly one error is expected per pass.
        vitrel::test::LogCapture log;
        player->TorsoAnimStart(unknown, false, 1.0f, 300);
        EXPECT_TRUE(player->TorsoAnimFinished());
        EXPECT_FLOAT_EQ(torso->getTargetWeight(1), 0.0f);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, vitrel::ELL_ERROR);
    }

    player->TorsoAnimStart("mc_weapon_change", false, 1.0f, 0);
    EXPECT_FALSE(player->TorsoAnimFinished());
    EXPECT_FLOAT_EQ(torso->getTargetWeight(1), 1.0f);
    player->Update(100);
    // An unknown clip mid-way: the running one goes on and still ends.
    player->TorsoAnimStart("mc_no_such_clip", false, 1.0f, 0);
    EXPECT_FALSE(player->TorsoAnimFinished());
    // Clip 1 is still the weapon change, so the refused name did not replace it.
    EXPECT_EQ(player->torsoSet->getClipId(), 1);
    // The clip's time starts at the frame after its start, so it has ended by 500 ms.
    for (int t = 100; t < 500; t += 50)
        player->Update(50);
    EXPECT_TRUE(player->TorsoAnimFinished());
}

TEST_F(BodyAnimationTest, ARunCycleStepsTwiceAndMovesTheBodyByTheClipsTravel)
{
    PlayerAnimationComponent* player =
        MakePlayer({{"mc_pistol_idle_all", 1000, {}}, {"mc_pistol_run", 1000, {0.0f, 200.0f, 0.0f}}});
    // Called twice on purpose: controller 4 must still hold two events, not four, or steps would
    // sound double.
    player->SetupCustomEvents();
    player->SetupCustomEvents();
    EXPECT_EQ(player->controllers[4]->getEvents().size(), 2u) << "events are added once";
    EXPECT_TRUE(player->controllers[6]->getEvents().empty());
    EXPECT_EQ(player->controllers[17]->getEvents().size(), 4u);

    float zero = 0.0f;
    float one = 1.0f;
    // The intensities are passed by address. Only the fifth is 1, so a single direction carries
    // the whole run and the travel measured below is that of one clip.
    player->SetMoveIntensities(&zero, &zero, &zero, &zero, &one, &zero);
    // The idle is stopped first, so the run is not blended with a body that stands still.
    player->StateAnimStop(0);
    player->StateAnimStart(4, 1.0f, 0);
    Events events;
    // One object listens on both lists, and OnEvent tells steps from motion by the event id.
    player->GetEventListeners().AddComponent(&events);
    player->GetMotionListeners().AddComponent(&events);
    // The run's inputs fade in over 250 ms, during which the root moves at that weight; measure one
    // whole cycle after that.
    player->Update(0);
    for (int t = 0; t < 300; t += 50)
        player->Update(50);
    // Forgets what came in during the fade, when the root moved by less than the clip's full
    // travel.
    events.names.clear();
    events.motion = vector3df();
    // Twenty updates of 50 ms make one cycle of 1000 ms, each worth about 10 of the 200 units. The
    // span starts part-way through the clip and so crosses its loop point, where the root jumps
    // back to its start; that jump must not count as motion.
    for (int t = 0; t < 1000; t += 50)
        player->Update(50);
    int steps = 0;
    for (const std::string& name : events.names)
        steps += name == "MC_SND_STEP" ? 1 : 0;
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(events.motion.X, 0.0f, 1e-3f);
    EXPECT_NEAR(events.motion.Y, 200.0f, 0.5f);
}

// ---- NPC ----

const std::vector<ClipLayout> kNpcClips = {
    {"gang_pistol_idle", 1000, {}}, {"mc_mp5_hurt", 300, {}},     {"mc_mp5_hurt2", 300, {}},
    {"mc_pistol_hurt", 300, {}},    {"mc_pistol_hurt2", 300, {}}, {"walk150", 1000, {0.0f, 150.0f, 0.0f}},
    {"mc_mp5_run", 600, {}},        {"mc_pistol_run", 600, {}},
};

TEST_F(BodyAnimationTest, NpcTreeMoveSetsAndTheSlowUnarmedWalk)
{
    // Clip ids follow kNpcClips: 0 is the idle, 1–2 the mp5 hurts, 3–4 the pistol hurts, 5
    // walk150, 6 and 7 the runs.
    NPCAnimationComponent* npc = MakeNpc(kNpcClips);
    ASSERT_EQ(npc->controllers.size(), 21u);
    ASSERT_EQ(npc->sets.size(), 73u);
    EXPECT_EQ(npc->blenderCount, 21);
    EXPECT_EQ(npc->setCount, 73);
    EXPECT_EQ(npc->rootControllerIndex, 17);
    EXPECT_FLOAT_EQ(npc->controllers[17]->GetCurrentWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(npc->controllers[5]->getTransitionRate(0), 1 / 300.0f);
    EXPECT_FLOAT_EQ(npc->controllers[13]->getTransitionRate(0), 1 / 200.0f);

    // Move set 9 slows input 3 of controller 13 from a 200 ms fade to 850 ms and leaves controller
    // 4 as it was.
    npc->SetMoveAnimations(9);
    EXPECT_FLOAT_EQ(npc->controllers[13]->getTransitionRate(3), 1 / 850.0f);
    EXPECT_FLOAT_EQ(npc->controllers[4]->getTransitionRate(3), 1 / 200.0f);
    EXPECT_EQ(ClipOf(npc, 0), 0) << "move set 9 idles on gang_pistol_idle";
    // Unlike the player's money bag scale, the slow fade is not undone by the next move set, while
    // the clips do change.
    npc->SetMoveAnimations(2);
    EXPECT_FLOAT_EQ(npc->controllers[13]->getTransitionRate(3), 1 / 850.0f) << "the slow walk stays";
    EXPECT_EQ(ClipOf(npc, 8), 6);
    EXPECT_EQ(npc->weaponAnimGroup, 2);
    EXPECT_STREQ(npc->GetLeftJumpAnim(), "gang_pistol_jump_lft_roll");

    vitrel::test::LogCapture log;
    // A move set out of range is logged and leaves set 2 in force.
    npc->SetMoveAnimations(13);
    EXPECT_EQ(npc->weaponAnimGroup, 2);
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(BodyAnimationTest, NpcHurtClipsByKindHoldTheirLayer)
{
    NPCAnimationComponent* npc = MakeNpc(kNpcClips);
    const BlendController* hurt = npc->controllers[19];
    npc->StartHurtAnim(2);
    // Each kind has a pair of clips and either may be played, so both ids of the mp5 pair are
    // accepted.
    EXPECT_TRUE(ClipOf(npc, 71) == 1 || ClipOf(npc, 71) == 2) << ClipOf(npc, 71);
    EXPECT_FLOAT_EQ(hurt->getTargetWeight(1), 1.0f);
    // 600 ms is twice the clip's length. The layer keeps its weight after the end, where the
    // player's full-body layer fades out.
    for (int t = 0; t < 600; t += 100)
        npc->Update(100);
    EXPECT_FLOAT_EQ(hurt->getTargetWeight(1), 1.0f) << "the hurt layer holds the clip's last frame";

    vitrel::test::LogCapture log;
    npc->StartHurtAnim(14);
    EXPECT_TRUE(ClipOf(npc, 71) == 3 || ClipOf(npc, 71) == 4) << "an unknown kind plays the common pair";
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(BodyAnimationTest, NpcMotionVectorIsTheClipsWholeRootTravel)
{
    NPCAnimationComponent* npc = MakeNpc(kNpcClips);
    // Another clip is playing while walk150 is measured, to show that the query gives the travel
    // from first to last key, (0, 150, 0), without disturbing playback.
    npc->PlayAnimation("mc_mp5_run", 0, true);
    vector3df travel;
    npc->GetMotionVector(npc->GetAnimnationIdFromName("walk150"), travel);
    EXPECT_NEAR(travel.Y, 150.0f, 1e-3f);
    EXPECT_NEAR(travel.X, 0.0f, 1e-3f);
    EXPECT_EQ(npc->commonClipId, 6) << "the playing clip is left alone";
}

TEST_F(BodyAnimationTest, NpcCheckpointHoldsWeightsAndClipsAndRefusesDamage)
{
    NPCAnimationComponent* npc = MakeNpc(kNpcClips);
    // Gives the block values that differ from a fresh component: the clips of move set 2 and a
    // root weight of 0.75.
    npc->SetMoveAnimations(2);
    npc->StateAnimStart(4, 0.75f, 0);
    npc->Update(30);
    CMemoryStream saved(4096);
    npc->SaveSave(&saved);
    // 93 controller inputs × 8 bytes, then 73 sets × 13 bytes.
    ASSERT_EQ(saved.GetSize(), 93 * 8 + 73 * 13);
    const unsigned char* b = saved.GetBuffer();
    // Numbers are stored high byte first: 3F 80 00 00 is the float 1. Each input stores its
    // current weight, then its target.
    const unsigned char idle[] = {0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(b, idle, 8), 0) << "controller 0: current 1, target 1";
    // Set 8 (run forward): clip 6, looping, speed 1, motion bits 3.
    const unsigned char run[] = {0, 0, 0, 6, 1, 0x3F, 0x80, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(std::memcmp(b + 744 + 8 * 13, run, 13), 0);
    // Root controller input 4: current and target 0.75.
    const int rootOffset = (4 + 60 + 4 + 2) * 8 + 4 * 8;
    // 3F 40 00 00 is 0.75. Seventy inputs come before the root controller's, so its input 4 lies
    // at 560 + 32 = 592.
    const unsigned char half[] = {0x3F, 0x40, 0, 0, 0x3F, 0x40, 0, 0};
    EXPECT_EQ(std::memcmp(b + rootOffset, half, 8), 0);

    // Moves the component away from the saved state, so the comparison passes only if SaveLoad
    // really puts it back.
    npc->SetMoveAnimations(0);
    npc->StateAnimStop(0);
    npc->Update(30);
    CMemoryStream in(saved.GetBuffer(), static_cast<unsigned int>(saved.GetSize()), false);
    npc->SaveLoad(&in);
    CMemoryStream again(4096);
    // Saved again with no Update in between, since a step could move the weights and the two
    // blocks would differ.
    npc->SaveSave(&again);
    // Checked before the comparison, which reads that many bytes from both buffers.
    ASSERT_EQ(again.GetSize(), saved.GetSize());
    EXPECT_EQ(std::memcmp(again.GetBuffer(), saved.GetBuffer(), static_cast<std::size_t>(saved.GetSize())),
              0);

    std::vector<unsigned char> foreign(saved.GetBuffer(), saved.GetBuffer() + saved.GetSize());
    // The id is stored high byte first: 00 0F 42 40 is 1,000,000, far beyond the eight clips.
    foreign[744 + 0] = 0x00;
    foreign[744 + 1] = 0x0F;
    foreign[744 + 2] = 0x42;
    foreign[744 + 3] = 0x40; // set 0 names clip 10^6
    // The lengths end inside the weights (12 whole inputs and 4 bytes), inside the second set's
    // record (744 + 13 + 7), and at the full size, where only the clip id is wrong.
    for (std::size_t cut : {std::size_t{100}, std::size_t{744 + 20}, foreign.size()})
    {
        vitrel::test::LogCapture log;
        CMemoryStream hostile(foreign.data(), static_cast<unsigned int>(cut), false);
        npc->SaveLoad(&hostile);
        EXPECT_FALSE(log.entries.empty()) << cut;
        // In each case something is logged and set 0 still plays the idle, clip 0.
        EXPECT_EQ(ClipOf(npc, 0), 0) << cut;
    }
}

} // namespace
