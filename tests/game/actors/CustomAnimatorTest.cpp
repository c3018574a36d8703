// The game's animator set, blender and mixer on writer-made libraries: name matching and target
// filters, clip ids across libraries, root-motion extraction over a wrap, synchronisation and
// copying of playing state, weight rules of the blender and the mixer's masks on real bones.

#include "AnimatorFixture.h"

#include "engine/collada/CTimelineController.h"
#include "engine/scene/ISceneNode.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using animtest::AnimatorFixture;
using animtest::Buffers;
using vitrel::collada::CTimelineController;
using vector3df = vitrel::core::vector3d<float>;

// Takes over the reference that `new` returns and drops it at the end of the scope, also when an
// ASSERT leaves the test early. Each Ref drops once, so a set gets exactly one Ref.
struct Ref
{
    explicit Ref(CustomSceneNodeAnimatorSet* s) : set(s) {}
    ~Ref() { set->drop(); }
    CustomSceneNodeAnimatorSet* set;
};

// The suffix is optional in one direction only: a target may carry "-node" where the filter name
// lacks it, but a filter name that has the suffix needs a target that has it too. Apart from that
// the comparison is exact and case-sensitive, and a null on either side matches nothing.
TEST(AnimatorNames, TargetNamesMatchFilterNodesWithOrWithoutTheNodeSuffix)
{
    struct Case
    {
        const char* target;
        const char* node;
        bool equal;
    };
    // The near misses each guard one shortcut: "-node2" and "-nodes" fail a mere prefix test,
    // "-nodx" fails a test of the suffix length alone, and "Bip01_Hea-node" fails a comparison
    // that stops at the end of the shorter name.
    const Case cases[] = {
        {"Bip01_Head-node", "Bip01_Head", true},
        {"Bip01_Head-node", "Bip01_Head-node", true},
        {"Bip01_Head-node2", "Bip01_Head", false},
        {"Bip01_Head-nodes", "Bip01_Head-node", false},
        {"Bip01_Head", "Bip01_Head-node", false},
        {"Bip01_Head-nodx", "Bip01_Head", false},
        {"bip01_head-node", "Bip01_Head", false},
        {"Bip01_Hea-node", "Bip01_Head", false},
        {nullptr, "Bip01_Head", false},
        {"Bip01_Head-node", nullptr, false},
    };
    // The message replaces null names, because streaming a null `char*` is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(AreNodesNameEqual(c.target, c.node), c.equal)
            << (c.target ? c.target : "null") << " / " << (c.node ? c.node : "null");
}

// Compiling a filter turns node names into a bounded list of target indices. The count it returns
// is the length of that list, not the number of different targets.
TEST_F(AnimatorFixture, FilterListsMatchingTargetsOncePerNodeAndNeverPastItsBound)
{
    Ref a(new CustomSceneNodeAnimatorSet(makeSet()));
    const int spine = track(a.set, "Bip01_Spine-node");
    const int head = track(a.set, "Bip01_Head-node");
    // Both indices are compared with list entries below, so a bone that was not found has to end
    // the test here.
    ASSERT_GE(spine, 0);
    ASSERT_GE(head, 0);
    CContainerFilterNode n1;
    n1.nodeName = "Bip01_Head";
    CContainerFilterNode n2;
    n2.nodeName = "Bip01_Spine-node";
    CContainerFilterNode n3;
    n3.nodeName = "Bip01_Head-node"; // names the head a second time
    // The head is matched by n1 and n3 and the spine by n2, which makes 1 + 1 + 1 = 3 entries for
    // only two targets.
    EXPECT_EQ(a.set->CompileFilter({n1, n2, n3}, a.set), 3);
    // Compiling leaves the filter switched off; EnableFilter is a separate step.
    EXPECT_FALSE(a.set->IsFilterEnabled());
    ASSERT_EQ(a.set->GetFilterTargetCount(), 3);
    // Targets in target order, each once per matching node.
    EXPECT_EQ(a.set->GetFilterTarget(0), std::min(spine, head));
    // Compiling replaces the earlier list, so an empty node list brings the count from 3 back to
    // 0.
    EXPECT_EQ(a.set->CompileFilter({}, a.set), 0);

    // 200 nodes all naming the head: the list stops at 128 and says so.
    std::vector<CContainerFilterNode> many(200, n1);
    // Created only now, so that the entries it holds come from the overflowing call and not from
    // the earlier ones.
    vitrel::test::LogCapture log;
    EXPECT_EQ(a.set->CompileFilter(many, a.set), CustomSceneNodeAnimatorFilter::kMaxTargets);
    EXPECT_FALSE(log.entries.empty());
    // The entries that were kept must still be valid after the cut: 200 matches were offered, and
    // all 128 that stay have to name the head.
    for (int k = 0; k < a.set->GetFilterTargetCount(); ++k)
        EXPECT_EQ(a.set->GetFilterTarget(k), head);
}

// The clip moves both bones to x 20, so the filter alone decides which of the two slots is
// written.
TEST_F(AnimatorFixture, FilteredSetWritesOnlyTheListedTargets)
{
    Ref a(new CustomSceneNodeAnimatorSet(makeSet()));
    Buffers b(a.set);
    CContainerFilterNode head;
    head.nodeName = "Bip01_Head";
    a.set->CompileFilter({head}, a.set);
    // Without this call the compiled list has no effect and the spine would read 20 as well.
    a.set->EnableFilter(true);
    a.set->setAnimation("high", true, 1.0f);
    a.set->computeAnimationValues(0);
    EXPECT_EQ(b.values[static_cast<std::size_t>(track(a.set, "Bip01_Head-node"))][0], 20.0f);
    // Zero is what the slot holds when nothing has written to it.
    EXPECT_EQ(b.values[static_cast<std::size_t>(track(a.set, "Bip01_Spine-node"))][0], 0.0f);
}

// A clip id counts through the libraries in order, and the set splits it into a library index and
// a clip index inside that library. Names are case-sensitive, and an unknown one gives -1, which
// the start and end queries answer with -1 too.
TEST_F(AnimatorFixture, ClipIdsRunAcrossLibrariesAndUnknownIdsAreRefused)
{
    Ref a(new CustomSceneNodeAnimatorSet(makeSet(true)));
    struct Case
    {
        const char* name;
        int id;
        int start;
        int end;
    };
    // Body clips 0–4, run library clips 5–6; "walk" is found in the body library first.
    const Case cases[] = {{"walk", 0, 0, 1000}, {"high", 3, 3001, 4000}, {"still", 4, 500, 500},
                          {"run", 5, 0, 500},   {"Walk", -1, -1, -1},    {"", -1, -1, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.set->getAnimationId(c.name), c.id) << c.name;
        EXPECT_EQ(a.set->getClipStart(c.id), c.start) << c.name;
        EXPECT_EQ(a.set->getClipEnd(c.id), c.end) << c.name;
    }
    EXPECT_EQ(a.set->getAnimationId(nullptr), -1);
    // The two libraries hold seven clips, ids 0 to 6, so 7 is the first id past the end.
    EXPECT_EQ(a.set->getClipStart(7), -1);

    // Id 5 lies behind the five body clips: 5 - 5 = 0, hence library 1 and clip 0 within it.
    a.set->setAnimation(5, false, 2.0f);
    EXPECT_EQ(a.set->getCurrentAnimation(), 1);
    EXPECT_EQ(a.set->getTimeline()->getCurrentClipIndex(), 0);
    EXPECT_EQ(a.set->getTimeline()->getScale(), 2.0f);
    EXPECT_FALSE(a.set->getTimeline()->getLoop());

    // One past the end, far past the end and negative: each must leave clip 5 of library 1 playing
    // and log a message. The capture sits inside the loop, so one id's message cannot stand in for
    // another's.
    for (int bad : {7, 1000000, -1})
    {
        vitrel::test::LogCapture log;
        a.set->setAnimation(bad, true, 1.0f);
        EXPECT_EQ(a.set->getClipId(), 5) << bad;
        EXPECT_EQ(a.set->getCurrentAnimation(), 1) << bad;
        EXPECT_FALSE(log.entries.empty()) << bad;
    }
    // An unknown name changes nothing.
    a.set->setAnimation("nothing", true, 1.0f);
    EXPECT_EQ(a.set->getClipId(), 5);
}

// Root motion is taken out of the bone and reported as a displacement per step. An axis belongs
// either to the bone or to the displacement, never to both, and the wrap must not show up as a
// jump backwards.
TEST_F(AnimatorFixture, WalkWrappingOnceKeepsTheRootMotionContinuous)
{
    struct Case
    {
        // A bit mask of the extracted axes: 1 is x, 2 is y and 4 is z. So 3 takes x and y and
        // leaves z in the bone, while 0 extracts nothing.
        int param;
        // Root x, y, z left in the bone and the reported displacement after each step.
        float bone[3];
        float delta[3];
    };
    // Steps of 400 ms on a 1000 ms walk from (0, 0, 0) to (100, 50, 10): 40, 20, 4 per step. After
    // 1200 ms the clip has wrapped to 200 ms (20, 10, 2).
    const Case cases[] = {
        {3, {0, 0, 2}, {40, 20, 0}},
        {7, {0, 0, 0}, {40, 20, 4}},
        {0, {20, 10, 2}, {0, 0, 0}},
        {1, {0, 10, 2}, {40, 0, 0}},
    };
    // The last step is the critical one. From 800 to 1200 ms the raw x goes from 80 to 20, a
    // difference of -60; adding the 100 of one full cycle gives the expected 40. Likewise y is 10
    // - 40 + 50 = 20 and z is 2 - 8 + 10 = 4.
    for (const Case& c : cases)
    {
        Ref a(new CustomSceneNodeAnimatorSet(makeSet()));
        Buffers b(a.set);
        a.set->setMotionNode("Bip01-node");
        ASSERT_EQ(a.set->getMotionTrack(), track(a.set, "Bip01-node"));
        a.set->setMotionParam(c.param);
        a.set->setAnimation("walk", true, 1.0f);
        // A reference into the buffer, so it shows the latest evaluation without being fetched
        // again.
        const std::array<float, 4>& root = b.values[static_cast<std::size_t>(a.set->getMotionTrack())];
        // The first evaluation only sets the starting clock; without it the call at 400 would have
        // no earlier time to measure its step from.
        a.set->computeAnimationValues(0);
        for (unsigned int t : {400u, 800u, 1200u})
        {
            a.set->computeAnimationValues(t);
            const vector3df d = a.set->getMotionNodeOffset();
            EXPECT_NEAR(d.X, c.delta[0], 1e-3f) << c.param << " at " << t;
            EXPECT_NEAR(d.Y, c.delta[1], 1e-3f) << c.param << " at " << t;
            EXPECT_NEAR(d.Z, c.delta[2], 1e-3f) << c.param << " at " << t;
        }
        // Proves that the steps really crossed the end of the clip; otherwise the displacement
        // checks would say nothing about the wrap.
        EXPECT_EQ(a.set->getTimeline()->getLoopCount(), 1);
        EXPECT_NEAR(root[0], c.bone[0], 1e-3f) << c.param;
        EXPECT_NEAR(root[1], c.bone[1], 1e-3f) << c.param;
        EXPECT_NEAR(root[2], c.bone[2], 1e-3f) << c.param;
    }
}

// A delta set writes each value minus its value at the start of the clip, not at time 0 of the
// library. "stand" starts at 1000, which tells the two apart.
TEST_F(AnimatorFixture, DeltaSetPlaysRelativeToTheClipsFirstFrame)
{
    Ref a(new CustomSceneNodeAnimatorSet(makeSet()));
    Buffers b(a.set);
    a.set->setDeltaAnimator(true);
    a.set->setAnimation("stand", false, 1.0f);
    a.set->computeAnimationValues(0);
    // 500 ms after the starting clock the clip is at 1500, where the spine's x is 2; subtracting
    // the 1 of the first frame leaves 1.
    a.set->computeAnimationValues(500);
    // Spine: x 1 at 1000 → 3 at 2000; at 1500 the change from the first frame is 1.
    EXPECT_NEAR(b.values[static_cast<std::size_t>(track(a.set, "Bip01_Spine-node"))][0], 1.0f, 1e-4f);
    // The root does not move between the start of this clip and 1500, so its change is 0.
    EXPECT_NEAR(b.values[static_cast<std::size_t>(track(a.set, "Bip01-node"))][0], 0.0f, 1e-4f);
}

// Phase is the position within a clip as a fraction of its length. Syncing carries that fraction
// over, not the time, so clips with different starts and lengths line up.
TEST_F(AnimatorFixture, SyncAndSyncedPlayTakeTheOtherClipsPhase)
{
    animtest::SetPtr shared = makeSet();
    Ref walk(new CustomSceneNodeAnimatorSet(shared));
    Ref stand(new CustomSceneNodeAnimatorSet(shared));
    walk.set->setAnimation("walk", true, 1.0f);
    stand.set->setAnimation("stand", true, 1.0f);
    // Puts the walk, 0 to 1000, at phase 0.25 without running its clock.
    walk.set->getTimeline()->jumpTo(250);

    // A quarter into "stand", 1000 to 2000, is 1250. The second argument becomes the clock from
    // which the next update measures: 5100 - 5000 = 100 ms, hence 1350 below.
    stand.set->syncTo(walk.set, 5000);
    EXPECT_EQ(stand.set->getTimeline()->getCurrentTime(), 1250);
    // The next update advances from the recorded clock, without a jump.
    stand.set->getTimeline()->update(5100);
    EXPECT_NEAR(stand.set->getTimeline()->getCurrentTime(), 1350, 1);

    // With no set to follow the phase is 0, which is the start of the clip.
    stand.set->syncTo(nullptr, 6000);
    EXPECT_EQ(stand.set->getTimeline()->getCurrentTime(), 1000);

    // Synced play: a quarter into the walk becomes a quarter into "high".
    walk.set->setAnimationSynced("high", true, 1.0f);
    // The phase has to be taken from the walk before the clip is switched. "high" is 999 ms long,
    // and 999 * 0.25 = 249.75 is cut to 249, so the time is 3250.
    EXPECT_EQ(walk.set->getTimeline()->getCurrentTime(), 3001 + static_cast<int>(999 * 0.25f));

    // A clip of no length has phase 0 everywhere: nothing divides by its length.
    Ref still(new CustomSceneNodeAnimatorSet(shared));
    still.set->setAnimation("still", true, 1.0f);
    EXPECT_EQ(still.set->getPhase(), 0.0f);
    // Phase 0 from the clip without length puts "stand" at its start, 1000.
    stand.set->syncTo(still.set, 7000);
    EXPECT_EQ(stand.set->getTimeline()->getCurrentTime(), 1000);
    // The other way round, any phase times a length of 0 gives the clip's start, 500.
    still.set->syncTo(walk.set, 7000);
    EXPECT_EQ(still.set->getTimeline()->getCurrentTime(), 500);
    // The phase is read while "still" is the current clip, so the walk begins at 0.
    still.set->setAnimationSynced("walk", true, 1.0f);
    EXPECT_EQ(still.set->getTimeline()->getCurrentTime(), 0);
}

// End callback that counts its calls; `data` must point to an int that outlives the timeline's use
// of it.
void countEnd(vitrel::scene::ITimelineController*, void* data)
{
    ++*static_cast<int*>(data);
}

// A duplicate takes over library, clip, motion track, time, clock and end callback, so that from
// then on both sets give the same results for the same update times.
TEST_F(AnimatorFixture, DuplicateAcrossLibrariesPlaysExactlyWhatTheOriginalPlays)
{
    animtest::SetPtr shared = makeSet(true);
    Ref original(new CustomSceneNodeAnimatorSet(shared));
    Ref copy(new CustomSceneNodeAnimatorSet(shared));
    Buffers bo(original.set);
    Buffers bc(copy.set);
    int ends = 0;
    original.set->getTimeline()->m_endCallback = &countEnd;
    original.set->getTimeline()->m_callbackData = &ends;
    original.set->setMotionNode("Bip01-node");
    original.set->setAnimation("run", false, 1.0f); // in the second library
    // The first update, at 100, only sets the clock, so the one at 300 leaves the clip at 200 and
    // not at 300.
    original.set->computeAnimationValues(100);
    original.set->computeAnimationValues(300);
    // The copy must start on the other library; otherwise the test would not show that duplicating
    // switches it.
    ASSERT_EQ(copy.set->getCurrentAnimation(), 0);

    copy.set->duplicate(original.set);
    EXPECT_EQ(copy.set->getCurrentAnimation(), 1);
    EXPECT_EQ(copy.set->getClipId(), 5);
    EXPECT_EQ(copy.set->getMotionTrack(), original.set->getMotionTrack());
    EXPECT_EQ(copy.set->getTimeline()->getCurrentTime(), 200);
    // Both evaluate the same values from here, and the copy calls the original's end callback.
    copy.set->computeAnimationValues(450);
    original.set->computeAnimationValues(450);
    for (std::size_t i = 0; i < bo.values.size(); ++i)
        EXPECT_EQ(bo.values[i], bc.values[i]) << i;
    // Equal displacements need the same previous root position in both sets, which values read
    // from the current time alone would not reveal.
    EXPECT_EQ(copy.set->getMotionNodeOffset(), original.set->getMotionNodeOffset());
    // The copy was at 350 and moves on by 450 ms, past the end of the 500 ms clip. The original
    // stays at 350, so the single call counted comes from the copy.
    copy.set->computeAnimationValues(900);
    EXPECT_EQ(ends, 1);
}

// A set without buffers has no targets to evaluate but still serves as a clock: choosing clips,
// syncing and phase need only the libraries and the timeline.
TEST_F(AnimatorFixture, RemovedBuffersKeepTimingAndClipSelection)
{
    Ref a(new CustomSceneNodeAnimatorSet(makeSet(true)));
    a.set->setMotionNode("Bip01-node");
    a.set->removeBuffers();
    EXPECT_EQ(a.set->getTargetCount(), 0);
    a.set->setAnimation("run", true, 1.0f);
    // Puts the clip at its start with the clock at 0, so the update to 250 is a full step of 250
    // ms: 250 / 500 gives phase 0.5.
    a.set->syncTo(nullptr, 0);
    a.set->getTimeline()->update(250);
    EXPECT_EQ(a.set->getTimeline()->getCurrentTime(), 250);
    EXPECT_NEAR(a.set->getPhase(), 0.5f, 1e-6f);
}

// Adds a ready blender to the animator fixture. The caller owns the reference that makeBlender
// returns and has to drop it.
class BlenderWeights : public AnimatorFixture
{
protected:
    /// A blender over a "low" and a "high" set of the body library.
    CustomSceneNodeAnimatorBlender* makeBlender()
    {
        animtest::SetPtr shared = makeSet();
        auto* low = new CustomSceneNodeAnimatorSet(shared);
        auto* high = new CustomSceneNodeAnimatorSet(shared);
        low->setAnimation("low", true, 1.0f);
        high->setAnimation("high", true, 1.0f);
        auto* blender = new CustomSceneNodeAnimatorBlender();
        blender->addAnimator(low);
        blender->addAnimator(high);
        // The blender holds its own references to its inputs, so the creator's can go once both
        // have been added.
        low->drop();
        high->drop();
        // Compiling comes after the last input, because the blender's buffers and weights are laid
        // out for the inputs it has by then.
        blender->compile();
        return blender;
    }
};

// Evaluation writes the weights it used back into the blender. Normal weights are divided by their
// sum, or become 1 for the first input if that sum is 0; additive weights are used as they are.
TEST_F(BlenderWeights, ZeroWeightsTakeTheFirstInputAndAdditiveWeightsStay)
{
    struct Case
    {
        bool additive;
        float w0, w1;
        float after0, after1;
        float spine;
    };
    // The spine is at x 10 in "low" and 20 in "high". Weights 3 and 1 become 0.75 and 0.25: 7.5 +
    // 5 = 12.5. Additive weights 1 and 0.4 give 10 + 8 = 18.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f},
        {false, 3.0f, 1.0f, 0.75f, 0.25f, 12.5f},
        {true, 1.0f, 0.4f, 1.0f, 0.4f, 18.0f},
    };
    for (const Case& c : cases)
    {
        CustomSceneNodeAnimatorBlender* blender = makeBlender();
        blender->setAdditiveAnimator(c.additive);
        Buffers b(blender);
        // Both inputs run once, so each slot holds its clip's values.
        blender->setWeight(0, 1.0f);
        blender->setWeight(1, 1.0f);
        blender->computeAnimationValues(0);
        blender->setWeight(0, c.w0);
        blender->setWeight(1, c.w1);
        blender->computeAnimationValues(0);
        EXPECT_FLOAT_EQ(blender->getWeight(0), c.after0) << c.additive;
        EXPECT_FLOAT_EQ(blender->getWeight(1), c.after1) << c.additive;
        EXPECT_NEAR(b.values[static_cast<std::size_t>(track(blender, "Bip01_Spine-node"))][0], c.spine, 1e-4f)
            << c.additive;
        blender->drop();
    }
}

// fakeCompile gives one weight per input, all 0, but no value buffers, for a blender that is used
// only to hold weights.
TEST_F(BlenderWeights, FakeCompiledBlenderOnlyCarriesWeights)
{
    animtest::SetPtr shared = makeSet();
    auto* blender = new CustomSceneNodeAnimatorBlender();
    for (int i = 0; i < 3; ++i)
    {
        auto* set = new CustomSceneNodeAnimatorSet(shared);
        blender->addAnimator(set);
        set->drop();
    }
    blender->fakeCompile();
    EXPECT_EQ(blender->getWeights(), std::vector<float>(3, 0.0f));
    // No buffers: evaluating does nothing rather than touching memory it does not have.
    blender->setWeight(1, 1.0f);
    blender->computeAnimationValues(0);
    EXPECT_EQ(blender->getWeight(1), 1.0f);
    blender->drop();
}

// In the mixer a mask per bone scales an input's weight. Input 1 gets mask times weight of a bone,
// and input 0 keeps the rest.
TEST_F(AnimatorFixture, MixerMasksGiveEachBoneItsShareOfTheLayers)
{
    ASSERT_NE(makeScene(), nullptr);
    animtest::SetPtr shared = makeSet();
    auto* base = new CustomSceneNodeAnimatorSet(shared);
    auto* torso = new CustomSceneNodeAnimatorSet(shared);
    base->setAnimation("low", true, 1.0f);   // upper bones at x 10
    torso->setAnimation("high", true, 1.0f); // upper bones at x 20
    auto* mixer = new CustomSceneNodeAnimatorMixer();
    mixer->addAnimator(base);
    mixer->addAnimator(torso);
    base->drop();
    torso->drop();
    mixer->compile();
    const int spine = track(mixer, "Bip01_Spine-node");
    const int spine1 = track(mixer, "Bip01_Spine1-node");
    const int head = track(mixer, "Bip01_Head-node");
    // Before any filter is added the first input owns every bone checked here and the second has
    // no share.
    EXPECT_EQ(mixer->getInputMask(head, 0), 1.0f);
    EXPECT_EQ(mixer->getInputMask(head, 1), 0.0f);

    std::vector<CContainerFilterNode> mask(3);
    mask[0].nodeName = "Bip01_Spine-node";
    mask[0].weight = 0.0f;
    mask[1].nodeName = "Bip01_Spine1-node";
    mask[1].weight = 0.5f;
    mask[2].nodeName = "Bip01_Head-node";
    mask[2].weight = 1.0f;
    // Sets the masks of input 1 only. Bones that the list does not name, such as the root, stay at
    // 0 and so follow the base layer alone.
    mixer->AddFilter(1, mask);
    EXPECT_EQ(mixer->getInputMask(spine1, 1), 0.5f);
    EXPECT_EQ(mixer->getInputMask(track(mixer, "Bip01-node"), 1), 0.0f);
    mixer->onBind(m_scene);

    struct Case
    {
        float torsoWeight;
        float spine, spine1, head;
    };
    // With torso weight 0.3, Spine1 has a share of 0.5 * 0.3 = 0.15, so 10 * 0.85 + 20 * 0.15 =
    // 11.5. The head, with mask 1, gets 10 * 0.7 + 20 * 0.3 = 13, and the spine, with mask 0,
    // stays at 10.
    const Case cases[] = {
        {1.0f, 10.0f, 15.0f, 20.0f}, {0.3f, 10.0f, 11.5f, 13.0f}, {0.0f, 10.0f, 10.0f, 10.0f}};
    for (const Case& c : cases)
    {
        mixer->setWeight(0, 1.0f);
        mixer->setWeight(1, c.torsoWeight);
        // Each case evaluates the same time, so only the weights can change the positions.
        mixer->animateNode(m_scene, 100);
        EXPECT_NEAR(m_scene->getSceneNodeFromUID("Bip01_Spine-node")->getPosition().X, c.spine, 1e-4f);
        EXPECT_NEAR(m_scene->getSceneNodeFromUID("Bip01_Spine1-node")->getPosition().X, c.spine1, 1e-4f);
        EXPECT_NEAR(m_scene->getSceneNodeFromUID("Bip01_Head-node")->getPosition().X, c.head, 1e-4f);
        // The weights of a bone always sum to 1 and are not normalised.
        EXPECT_NEAR(mixer->getEffectiveWeight(head, 0) + mixer->getEffectiveWeight(head, 1), 1.0f, 1e-6f);
        // Unlike the blender, the mixer leaves the weights as the caller set them.
        EXPECT_EQ(mixer->getWeight(1), c.torsoWeight);
    }
    (void)spine;
    mixer->onUnbind(m_scene);
    mixer->drop();
}

// The mixer takes its targets from its first input, here the head alone, while the second input
// knows many more. A filter for the second input must therefore be resolved against the mixer's
// own targets and not by the input's indices.
TEST_F(AnimatorFixture, MixerFilterOfAnInputWithMoreTargetsStaysInsideTheMixersTable)
{
    // Input 1 plays a set with one more bone than the mixer has targets.
    animtest::SetPtr small(new vitrel::collada::CAnimationSet(), false);
    testsupport::VdaeAnimationLibrary one;
    one.defaultClip = {"", 0, 1000};
    // Both keys are equal, so the bone holds still; only the number of targets matters here.
    one.animations = {vitrel::test::positionKeys("Bip01_Head-node", {0, 1000}, {1, 0, 0, 1, 0, 0})};
    one.clips = {{"hold", 0, 1000}};
    small->addAnimationLibrary(writeLibrary("one.vdae", one));
    small->compile();
    auto* first = new CustomSceneNodeAnimatorSet(small);
    auto* wide = new CustomSceneNodeAnimatorSet(makeSet());
    auto* mixer = new CustomSceneNodeAnimatorMixer();
    mixer->addAnimator(first);
    mixer->addAnimator(wide);
    first->drop();
    wide->drop();
    mixer->compile();
    ASSERT_EQ(mixer->getTargetCount(), 1);
    CContainerFilterNode all;
    all.nodeName = "Bip01_Spine";
    all.weight = 1.0f;
    // The spine is a target of the wide set but not of the mixer, so there is no mask slot for it
    // to write to.
    mixer->AddFilter(1, {all});
    {
        vitrel::test::LogCapture log;
        // The inputs are 0 and 1. Index 2 is one past the last and has to be refused with a
        // message.
        mixer->AddFilter(2, {all});
        EXPECT_FALSE(log.entries.empty());
    }
    mixer->drop();
}

} // namespace
