/*
 * Checks animation sets, and the animators that play them, by the tracks they compile to and the
 * numbers they write into plain float arrays. Small libraries are written to files, opened as
 * databases and compiled into sets; where playback matters, a set is wrapped in an animator, which
 * may in turn be the child of a blending or adding one. Compiling has to come before targets are
 * set, because it decides how many there are and in what order. A timeline starts at the first
 * computeAnimationValues call, so a case that needs a moment inside moving keys calls once for the
 * start and again for that moment.
 */
#include "AnimationPlaybackFixture.h"

#include "engine/collada/CAnimationSet.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CSceneNodeAnimatorBlender.h"
#include "engine/collada/CSceneNodeAnimatorSet.h"
#include "engine/collada/SAnimation.h"
#include "engine/scene/ITimelineController.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace
{

using collada::CAnimationSet;
using collada::CColladaDatabase;
using collada::CSceneNodeAnimatorBlender;
using collada::CSceneNodeAnimatorDelta;
using collada::CSceneNodeAnimatorSet;
using testsupport::VdaeAnimation;
using testsupport::VdaeAnimationLibrary;
using testsupport::VdaeNode;

// A nonzero `x` gives the node a rest position that can be told from zero when a library has no
// position keys for it.
VdaeNode bone(const std::string& id, float x = 0)
{
    VdaeNode n;
    n.id = id;
    n.position[0] = x;
    return n;
}

// Both keys hold 0, 0, 0, 1, so the sampled rotation is the same at any time and a test can check
// the last component without working out an interpolation.
VdaeAnimation quaternionKeys(const std::string& target)
{
    VdaeAnimation a;
    a.id = target + "-rotation";
    a.target = target;
    a.type = 5;
    a.components = 4;
    a.msKeys({0, 1000}).values(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1});
    return a;
}

// Channel type and component count both differ from those of quaternionKeys, so the two together
// show whether differently stored rotations of one node end up in one channel.
VdaeAnimation angleKeys(const std::string& target)
{
    VdaeAnimation a;
    a.id = target + "-angle";
    a.target = target;
    a.type = 9;
    a.components = 1;
    a.msKeys({0, 1000}).values(std::vector<float>{0, 1});
    a.defaults({0, 0, 1});
    return a;
}

class AnimationSets : public test::AnimationPlaybackFixture
{
protected:
    // Writes the file and opens it again by the same path, so libraries used side by side need
    // different paths. The clip's `end` is independent of the key times: keys up to 1000 with an
    // end of 2000 give an animation of length 2000.
    CColladaDatabase library(const std::string& path, const std::vector<VdaeNode>& nodes,
                             const std::vector<VdaeAnimation>& animations, int end = 1000)
    {
        VdaeAnimationLibrary lib;
        lib.defaultClip = {"", 0, end};
        lib.animations = animations;
        writeFile(path, nodes, lib);
        return CColladaDatabase(path.c_str(), nullptr);
    }

    // The order of `libraries` becomes the animation index that getBinding and setCurrentAnimation
    // work with. The mismatch behaviour is set before compile, which settles the tracks: 0 removes
    // a track that some library cannot supply, 1 keeps it.
    boost::intrusive_ptr<CAnimationSet> makeSet(std::initializer_list<CColladaDatabase> libraries,
                                                int mismatch = 0)
    {
        // The false makes the pointer take over the reference that comes with new instead of
        // adding a second one, which nobody would drop.
        boost::intrusive_ptr<CAnimationSet> set(new CAnimationSet(), false);
        for (const CColladaDatabase& l : libraries)
            set->addAnimationLibrary(l);
        set->setMismatchBehavior(static_cast<CAnimationSet::E_MISMATCH_BEHAVIOR>(mismatch));
        set->compile();
        return set;
    }
};

// One bone's rotation is stored as type 5 in one library and type 9 in the other. They must meet
// in a single track of type 5, while the second library's binding still leads to its own type 9
// channel.
TEST_F(AnimationSets, CompatibleRotationsShareAChannelAndCompilingTwiceAddsNothing)
{
    CColladaDatabase walk = library("walk.vdae", {bone("B")}, {quaternionKeys("B")});
    CColladaDatabase run = library("run.vdae", {bone("B")}, {angleKeys("B")});
    boost::intrusive_ptr<CAnimationSet> set = makeSet({walk, run});
    ASSERT_EQ(set->getAnimatedTrackCount(), 1);
    EXPECT_EQ(set->getChannel(0u)->ChannelType, 5u);
    // With a single track, binding 0 belongs to the first library and binding 1 to the second.
    // Kind 2 stands for a library that has keys of its own for the track.
    EXPECT_EQ(set->getBinding(0).Kind, 2);
    EXPECT_EQ(set->getBinding(1).Kind, 2);
    EXPECT_EQ(set->getBinding(1).Animation->Channels[0].ChannelType, 9u);
    // Compiling again must not append to the tracks already found, or the count would grow to 2.
    set->compile();
    EXPECT_EQ(set->getAnimatedTrackCount(), 1);
    EXPECT_EQ(set->getAnimationLength(0), 1000);
    // The set has animations 0 and 1 only; an index outside them gives length 0.
    EXPECT_EQ(set->getAnimationLength(7), 0);
}

// The libraries name three tracks between them: A's position, X's position and A's rotation.
// Library two has no node X, so it has neither keys nor a rest value for it. Behaviour 0 therefore
// leaves two tracks, and behaviour 1 keeps all three.
TEST_F(AnimationSets, MismatchPassKeepsWhatEveryLibraryCanDrive)
{
    // "A" is animated by the first library only but stands in both scenes (a rest value); "X" is
    // animated by the first only and stands nowhere else.
    CColladaDatabase one = library("one.vdae", {bone("A"), bone("X")},
                                   {test::positionKeys("A", {0, 1000}, {0, 0, 0, 1, 1, 1}),
                                    test::positionKeys("X", {0, 1000}, {0, 0, 0, 1, 1, 1})});
    CColladaDatabase two = library("two.vdae", {bone("A", 7)}, {quaternionKeys("A")});
    boost::intrusive_ptr<CAnimationSet> removing = makeSet({one, two});
    ASSERT_EQ(removing->getAnimatedTrackCount(), 2); // A's position and A's rotation
    // Bindings lie library by library, each run as long as the track count, so `count + 0` is
    // library two's binding for track 0. Here that is index 2.
    const int count = removing->getAnimatedTrackCount();
    // Library two holds A's position at its rest value.
    EXPECT_EQ(removing->getBinding(count + 0).Kind, 1);
    ASSERT_NE(removing->getBinding(count + 0).DefaultValue, nullptr);
    EXPECT_EQ(static_cast<const float*>(removing->getBinding(count + 0).DefaultValue)[0], 7.0f);

    boost::intrusive_ptr<CAnimationSet> keeping = makeSet({one, two}, 1);
    EXPECT_EQ(keeping->getAnimatedTrackCount(), 3);
}

// Both libraries write to the same two targets, so a switch changes where the values come from and
// not which arrays receive them.
TEST_F(AnimationSets, SetAnimatorPlaysOneLibraryAtATime)
{
    CColladaDatabase one =
        library("one.vdae", {bone("A")}, {test::positionKeys("A", {0, 1000}, {0, 0, 0, 10, 0, 0})});
    CColladaDatabase two = library("two.vdae", {bone("A", 3)}, {quaternionKeys("A")}, 2000);
    boost::intrusive_ptr<CAnimationSet> set = makeSet({one, two});
    boost::intrusive_ptr<CSceneNodeAnimatorSet> animator(new CSceneNodeAnimatorSet(set), false);
    ASSERT_EQ(animator->getTargetCount(), 2);
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    animator->setTarget(0, position, nullptr);
    animator->setTarget(1, rotation, nullptr);
    // This call starts the timeline at 0, so the next one is 500 ms in, half way from 0 to 10.
    // Without it the timeline would start at 500 and the position would still be 0.
    animator->computeAnimationValues(0);
    animator->computeAnimationValues(500);
    EXPECT_EQ(position[0], 5.0f);

    // The second library holds the position at its rest value and drives the rotation.
    animator->setCurrentAnimation(1);
    // The length comes from the clip's end, not from the last key at 1000, and the timeline
    // controller must take on the new clip in the same switch.
    EXPECT_EQ(animator->getLength(), 2000);
    EXPECT_EQ(animator->getTimelineCtrl()->getCurrentClipEnd(), 2000);
    animator->computeAnimationValues(600);
    EXPECT_EQ(position[0], 3.0f);
    EXPECT_EQ(rotation[3], 1.0f);

    // The capture begins after the valid switch, so an entry in it can only come from the refused
    // index 2. A refused index leaves the current animation as it was.
    test::LogCapture log;
    animator->setCurrentAnimation(2);
    EXPECT_EQ(animator->getCurrentAnimation(), 1);
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(AnimationSets, DeltaGivesTheChangeFromTheReferenceTime)
{
    CColladaDatabase one = library("one.vdae", {bone("A")},
                                   {test::positionKeys("A", {0, 500, 1000}, {0, 0, 0, 5, 0, 0, 10, 0, 0})});
    boost::intrusive_ptr<CAnimationSet> set = makeSet({one});
    // The reference is the key at or before the reference time: key 1 (5) for 600.
    boost::intrusive_ptr<CSceneNodeAnimatorDelta> delta(new CSceneNodeAnimatorDelta(set), false);
    // The nonzero start shows that unchanged components are written as 0 too, not left alone.
    float change[3] = {9, 9, 9};
    delta->setTarget(0, change, nullptr);
    delta->setReferenceTime(600);
    delta->computeAnimationValues(0);   // the timeline starts at 0
    delta->computeAnimationValues(750); // 750 ms in: 7.5 − 5
    EXPECT_EQ(change[0], 2.5f);
    EXPECT_EQ(change[1], 0.0f);

    // Reference time and current time equal: no change.
    boost::intrusive_ptr<CSceneNodeAnimatorDelta> still(new CSceneNodeAnimatorDelta(set), false);
    // `change` still holds 2.5 from the first animator, so a 0 afterwards must have been written
    // by this one. 500 falls exactly on key 1, which makes both reference and current value 5.
    still->setTarget(0, change, nullptr);
    still->setReferenceTime(500);
    still->computeAnimationValues(0);
    still->computeAnimationValues(500);
    EXPECT_EQ(change[0], 0.0f);
}

// Targets follow child 0: A is slot 0 and C is slot 1, although library two lists C first. Were
// children matched by position in their lists, `a` would be mixed with 8 and `c` with 20.
TEST_F(AnimationSets, BlenderNormalisesWeightsAndMeetsChildrenAtCompatibleSlots)
{
    // Two libraries animating "A" and "C" in different orders.
    CColladaDatabase one = library("one.vdae", {bone("A"), bone("C")},
                                   {test::positionKeys("A", {0, 1000}, {0, 0, 0, 10, 0, 0}),
                                    test::positionKeys("C", {0, 1000}, {4, 4, 4, 4, 4, 4})});
    CColladaDatabase two = library("two.vdae", {bone("A"), bone("C")},
                                   {test::positionKeys("C", {0, 1000}, {8, 8, 8, 8, 8, 8}),
                                    test::positionKeys("A", {0, 1000}, {20, 0, 0, 20, 0, 0})});
    boost::intrusive_ptr<CAnimationSet> setOne = makeSet({one});
    boost::intrusive_ptr<CAnimationSet> setTwo = makeSet({two});
    CSceneNodeAnimatorSet* first = new CSceneNodeAnimatorSet(setOne);
    CSceneNodeAnimatorSet* second = new CSceneNodeAnimatorSet(setTwo);
    boost::intrusive_ptr<CSceneNodeAnimatorBlender> blender(new CSceneNodeAnimatorBlender(), false);
    {
        // A blender without children has nothing to compile and says so in the log.
        test::LogCapture log;
        blender->compile();
        EXPECT_FALSE(log.entries.empty());
    }
    blender->addAnimator(first);
    blender->addAnimator(second);
    // The blender keeps its own reference to each child, so dropping the creator's leaves the
    // blender as owner.
    first->drop();
    second->drop();
    EXPECT_TRUE(blender->needsCompile());
    // Deliberately too small: compile resizes the buffer to what the children need. Two tracks of
    // three 4-byte floats make 24 bytes for each child, 48 in all.
    std::vector<unsigned char> small(4);
    blender->compile(&small);
    ASSERT_EQ(small.size(), 2u * 24u);
    ASSERT_EQ(blender->getTargetCount(), 2);
    float a[3] = {1, 1, 1};
    float c[3] = {1, 1, 1};
    blender->setTarget(0, a, nullptr);
    blender->setTarget(1, c, nullptr);

    // Right after compiling: no child runs, weight 0 becomes 1 and child 0's zeroed slots mix.
    blender->computeAnimationValues(0);
    EXPECT_EQ(blender->getWeights()[0], 1.0f);
    EXPECT_EQ(a[0], 0.0f);
    // The weights sum to 4, so each becomes 2 / 4 = 0.5. The call at 0 is also the first that runs
    // the children, and so starts their timelines.
    blender->getWeights() = {2.0f, 2.0f};
    blender->computeAnimationValues(0);
    EXPECT_EQ(blender->getWeights()[0], 0.5f);
    EXPECT_EQ(blender->getWeights()[1], 0.5f);
    blender->computeAnimationValues(500);
    EXPECT_EQ(a[0], 0.5f * 5.0f + 0.5f * 20.0f);
    EXPECT_EQ(c[0], 0.5f * 4.0f + 0.5f * 8.0f);

    // A zero-weight child is not evaluated: its slot keeps its last value.
    blender->getWeights() = {1.0f, 0.0f};
    // Child 0 has reached 9 at 900 ms and has the whole weight; the 20 left in child 1's slot must
    // not show in the result.
    blender->computeAnimationValues(900);
    EXPECT_EQ(a[0], 9.0f);
}

// A blender whose child 0 drives nothing still runs its weighted children, so that their
// timelines go on, and still normalises the weights; there is nothing to mix.
TEST_F(AnimationSets, ABlenderWhoseFirstChildHasNoTargetsStillRunsItsChildren)
{
    // The node is there but nothing animates it, so the set has no tracks and the blender, which
    // takes its targets from child 0, has none either.
    CColladaDatabase none = library("none.vdae", {bone("A")}, {});
    CColladaDatabase one =
        library("one.vdae", {bone("A")}, {test::positionKeys("A", {0, 1000}, {0, 0, 0, 10, 0, 0})});
    boost::intrusive_ptr<CAnimationSet> empty = makeSet({none});
    boost::intrusive_ptr<CAnimationSet> setOne = makeSet({one});
    CSceneNodeAnimatorSet* first = new CSceneNodeAnimatorSet(empty);
    CSceneNodeAnimatorSet* second = new CSceneNodeAnimatorSet(setOne);
    boost::intrusive_ptr<CSceneNodeAnimatorBlender> blender(new CSceneNodeAnimatorBlender(), false);
    blender->addAnimator(first);
    blender->addAnimator(second);
    first->drop();
    second->drop();
    blender->compile();
    ASSERT_EQ(blender->getTargetCount(), 0);
    ASSERT_NE(second->getTimelineCtrl(), nullptr);
    // The sum is 4, giving 0.25 and 0.75. `second` can still be used after its drop because the
    // blender holds it.
    blender->getWeights() = {1.0f, 3.0f};
    // The child's timeline starts at its first run and has gone on by 300 ms at the second.
    blender->computeAnimationValues(400);
    EXPECT_EQ(blender->getWeights()[0], 0.25f);
    EXPECT_EQ(blender->getWeights()[1], 0.75f);
    // Applying must run the children just as computing does, even without targets: 700 − 400 = 300
    // on the child's timeline.
    blender->applyAnimationValues(700);
    EXPECT_EQ(second->getTimelineCtrl()->getCurrentTime(), 300) << "the weighted child ran both times";
}

// A blender that is another blender's child has no node of its own: its targets are the slots
// its parent's compile gave it, and compiling it again keeps them.
TEST_F(AnimationSets, RecompilingAChildBlenderKeepsItsParentsSlots)
{
    CColladaDatabase one =
        library("one.vdae", {bone("A")}, {test::positionKeys("A", {0, 1000}, {0, 0, 0, 10, 0, 0})});
    boost::intrusive_ptr<CAnimationSet> setOne = makeSet({one});
    CSceneNodeAnimatorSet* child = new CSceneNodeAnimatorSet(setOne);
    CSceneNodeAnimatorBlender* inner = new CSceneNodeAnimatorBlender();
    inner->addAnimator(child);
    child->drop();
    inner->compile();
    boost::intrusive_ptr<CSceneNodeAnimatorBlender> outer(new CSceneNodeAnimatorBlender(), false);
    outer->addAnimator(inner);
    inner->drop();
    outer->compile();
    // By now the outer blender has given the inner one its slots. If this compile cleared or
    // replaced them, the child's values would not reach the outer mix and `a` could not become 5.
    inner->compile();
    float a[3] = {1, 1, 1};
    outer->setTarget(0, a, nullptr);
    outer->getWeights() = {1.0f};
    inner->getWeights() = {1.0f};
    // The child's timeline starts at its first run: 0 ms, then 500 ms later half way to 10.
    outer->computeAnimationValues(0);
    outer->computeAnimationValues(500);
    EXPECT_EQ(a[0], 5.0f);
}

// The weights are not divided by their sum here: 1 + 2 = 3, where a normalising blender would give
// 1.5.
TEST_F(AnimationSets, AdditiveAddsChildrenInFull)
{
    CColladaDatabase one =
        library("one.vdae", {bone("A")}, {test::positionKeys("A", {0, 1000}, {1, 0, 0, 1, 0, 0})});
    CColladaDatabase two =
        library("two.vdae", {bone("A")}, {test::positionKeys("A", {0, 1000}, {2, 0, 0, 2, 0, 0})});
    boost::intrusive_ptr<CAnimationSet> setOne = makeSet({one});
    boost::intrusive_ptr<CAnimationSet> setTwo = makeSet({two});
    boost::intrusive_ptr<collada::CSceneNodeAnimatorAdditive> additive(
        new collada::CSceneNodeAnimatorAdditive(), false);
    CSceneNodeAnimatorSet* first = new CSceneNodeAnimatorSet(setOne);
    CSceneNodeAnimatorSet* second = new CSceneNodeAnimatorSet(setTwo);
    additive->addAnimator(first);
    additive->addAnimator(second);
    first->drop();
    second->drop();
    additive->compile();
    float a[3] = {0, 0, 0};
    additive->setTarget(0, a, nullptr);
    additive->getWeights() = {1.0f, 1.0f};
    // One call is enough because each library's two keys are equal, so it does not matter where
    // the timeline starts.
    additive->computeAnimationValues(100);
    EXPECT_EQ(a[0], 3.0f);
}

} // namespace
} // namespace vitrel
