// Blend controllers and the animation tree of the player animation component on a small tree built
// from writer-made clips: weight transitions, sync groups, phase events over a wrap, five-slot
// flattening, root motion as event 2, animation events as sounds, and head turning.

#include "AnimatorFixture.h"

#include "engine/collada/CTimelineController.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/BlendController.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using animtest::AnimatorFixture;
using vector3df = vitrel::core::vector3d<float>;

/// Records the component events it receives.
class Listener : public IComponentEventListener
{
public:
    // The kind is only what GetType returns; the tests pass a number of their choice, and OnEvent
    // does not depend on it.
    explicit Listener(int kind) : m_kind(kind) {}
    int GetType() const override { return m_kind; }
    void OnEvent(int id, const void* data) override
    {
        ids.push_back(id);
        if (id == PlayerAnimationComponent::kEventAnimation)
            names.emplace_back(*static_cast<const char* const*>(data));
        // Motion arrives as one step per update. Adding the steps up lets a test compare the total
        // travel, whatever the step size.
        if (id == PlayerAnimationComponent::kEventMotion)
            motion += *static_cast<const vector3df*>(data);
    }
    std::vector<int> ids;
    std::vector<std::string> names;
    vector3df motion;

private:
    int m_kind;
};

/// Records the sounds asked for.
class Sounds : public CNullSoundServices
{
public:
    // This recorder leaves no service installed when it ends, rather than restoring an earlier
    // one.
    Sounds() { ISoundServices::Set(this); }
    ~Sounds() override { ISoundServices::Set(nullptr); }
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        played.push_back("play " + std::string(label));
        where = position;
        return 1;
    }
    long long PlayEvent(const char* label, const vector3df& position, int) override
    {
        played.push_back("event " + std::string(label));
        where = position;
        return 1;
    }
    std::vector<std::string> played;
    vector3df where;
};

// Fixture that assembles the component's tree by hand through its public fields instead of loading
// a record. A test makes clip sets with newSet, groups them with newLayer, and calls finish once
// to put a root above them and build the graph that is really evaluated. Tests of a single
// controller skip finish and have no scene.
class AnimationTree : public AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // The test deletes only the owner; the component added to it goes with it.
        m_owner = new CGameObject(1);
        m_component = new PlayerAnimationComponent(m_owner);
        m_owner->AddComponent(m_component);
        // All sets are made from this one animation set, so it must be in place before the first
        // newSet.
        m_component->animationSet = makeSet(true);
    }
    void TearDown() override
    {
        delete m_owner;
        AnimatorFixture::TearDown();
    }

    // Makes a set playing `clip` and lists it with the component. Its clip events go to the
    // component through the callback, and the motion node names the bone whose travel is taken out
    // as root motion. A null clip leaves the set without an animation.
    CustomSceneNodeAnimatorSet* newSet(const char* clip, bool loop = true)
    {
        auto* set = new CustomSceneNodeAnimatorSet(m_component->animationSet);
        set->setClipEventCallback(&PlayerAnimationComponent::AnimationEventCallback, m_component);
        set->setMotionNode("Bip01-node");
        if (clip)
            set->setAnimation(clip, loop, 1.0f);
        m_component->sets.push_back(set);
        return set;
    }

    /// A weight-only blender over `inputs` with its controller; input weights 1, immediate.
    BlendController* newLayer(const std::vector<vitrel::collada::ISceneNodeAnimator*>& inputs, int group = -1)
    {
        auto* blender = new CustomSceneNodeAnimatorBlender();
        for (auto* input : inputs)
            blender->addAnimator(input);
        // The inputs must be added before this. The layer only carries weights; the poses are
        // blended later by the flat blender, which is compiled for real in finish.
        blender->fakeCompile();
        auto* controller = new BlendController();
        controller->init(blender, m_component);
        // Layers with the same group number keep their clips in phase. The tests use −1 for a
        // layer that joins no group.
        controller->setSyncGroup(group);
        m_component->blenders.push_back(blender);
        m_component->controllers.push_back(controller);
        return controller;
    }

    /// Puts `layers` under a state root (weights 0, immediate), frees the tree sets' buffers, and
    /// builds the evaluated graph: a mixer over the five-slot flat blender and a torso set, bound
    /// to a scene of the skeleton.
    BlendController* finish(const std::vector<BlendController*>& layers)
    {
        std::vector<vitrel::collada::ISceneNodeAnimator*> inputs;
        for (BlendController* layer : layers)
            inputs.push_back(layer->getRootAnimator());
        // The root is an ordinary layer whose inputs are the blenders of the other layers. Its
        // weights begin at 0, so a test has to raise the layers it wants to hear or see.
        BlendController* root = newLayer(inputs);
        for (int i = 0; i < root->getChildCount(); ++i)
            root->setWeight(i, 0.0f);
        for (BlendController* layer : layers)
            layer->setParent(root);
        // The index is taken while the root is the last controller in the list. The mixer's
        // controller is appended further down, after which size − 1 would point to the wrong one.
        m_component->rootControllerIndex = static_cast<int>(m_component->controllers.size()) - 1;
        // The tree sets only supply clip, time and weight, so their buffers can go. The torso set
        // is evaluated directly by the mixer; it is created after this loop and so keeps its
        // buffers.
        for (CustomSceneNodeAnimatorSet* set : m_component->sets)
            set->removeBuffers();

        m_component->flatBlender = new CustomSceneNodeAnimatorBlender();
        for (int i = 0; i < PlayerAnimationComponent::kFlatSlots; ++i)
        {
            // Flat sets start without a clip, because they take over whichever tree sets are
            // heaviest at each update. They are kept in flatSets, apart from the tree's own sets,
            // and have the same callback so that clip events still reach the component.
            auto* flat = new CustomSceneNodeAnimatorSet(m_component->animationSet);
            flat->setClipEventCallback(&PlayerAnimationComponent::AnimationEventCallback, m_component);
            m_component->flatSets.push_back(flat);
            m_component->flatBlender->addAnimator(flat);
        }
        m_component->flatBlender->compile();
        CustomSceneNodeAnimatorSet* torso = newSet("high");
        auto* mixer = new CustomSceneNodeAnimatorMixer();
        // The order of the inputs matters: input 0 is the flattened body and input 1 the torso,
        // whose weight is set to 0 below so that it does not disturb the pose.
        mixer->addAnimator(m_component->flatBlender);
        mixer->addAnimator(torso);
        mixer->compile();
        m_component->mixers.push_back(mixer);
        m_component->rootAnimator = mixer;
        m_component->torsoSet = torso;
        auto* mixerController = new BlendController();
        mixerController->init(mixer, m_component);
        mixerController->setWeight(1, 0.0f);
        m_component->controllers.push_back(mixerController);
        // Binding needs the scene and a compiled mixer, so it comes last.
        if (makeScene())
        {
            m_component->sceneNode = m_scene;
            mixer->onBind(m_scene);
        }
        return root;
    }

    CGameObject* m_owner = nullptr;
    PlayerAnimationComponent* m_component = nullptr;
};

// A step moves the current weight by its share of the transition time and stops at the target.
// With 300 ms, a step of 250 gives 0.833, and the next 250 would give 1.667 but ends at 1. A
// transition of 0 ms reaches its target in the first update.
TEST_F(AnimationTree, TransitionsMoveWeightsAtTheirRateWithoutPassingTheTarget)
{
    struct Case
    {
        float from, to;
        int ms;
        std::vector<int> steps;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 300, {100, 100, 100, 100}, {1.0f / 3, 2.0f / 3, 1.0f, 1.0f}},
        {0.0f, 1.0f, 300, {250, 250}, {250.0f / 300, 1.0f}},
        {1.0f, 0.0f, 400, {100, 300, 50}, {0.75f, 0.0f, 0.0f}},
        {0.0f, 0.6f, 0, {16}, {0.6f}},
    };
    for (const Case& c : cases)
    {
        BlendController* layer = newLayer({newSet("walk")});
        // The blender holds the current weight and the controller the target. Setting the start on
        // the blender directly avoids running a transition to get there.
        layer->getRootAnimator()->setWeight(0, c.from);
        layer->setWeight(0, c.to);
        layer->setTransition(0, c.ms);
        for (std::size_t k = 0; k < c.steps.size(); ++k)
        {
            layer->update(c.steps[k]);
            EXPECT_NEAR(layer->GetCurrentWeight(0), c.weights[k], 1e-5f) << c.ms << " step " << k;
        }
    }
    // A weight source is followed as it changes.
    BlendController* layer = newLayer({newSet("walk")});
    float intensity = 0.25f;
    // Passing a pointer makes the variable the target. It is read anew on each use, so getWeight
    // gives 0.5 before any further update, and the variable has to outlive the link. Setting a
    // plain number, as below, ends the link.
    layer->setWeight(0, &intensity);
    layer->update(16);
    EXPECT_EQ(layer->GetCurrentWeight(0), 0.25f);
    intensity = 0.5f;
    EXPECT_EQ(layer->getWeight(0), 0.5f);
    layer->setWeight(0, 0.1f);
    intensity = 0.9f;
    EXPECT_EQ(layer->getWeight(0), 0.1f);
    // Inputs the blender does not have are ignored.
    layer->setWeight(3, 1.0f);
    layer->setTransition(-1, 10);
    EXPECT_EQ(layer->getWeight(3), 0.0f);
}

// Covers both ways a clip can enter: joining at the phase of a running clip of its group, or
// starting from its own beginning when none runs. The phase used for events has to follow the same
// choice, or events would be skipped or fired twice.
TEST_F(AnimationTree, FadingInJoinsTheRunningClipOfItsSyncGroupOrStartsAtTheClipStart)
{
    CustomSceneNodeAnimatorSet* stand = newSet("stand");
    CustomSceneNodeAnimatorSet* walk = newSet("walk");
    CustomSceneNodeAnimatorSet* run = newSet("run");
    BlendController* idle = newLayer({stand});
    BlendController* walking = newLayer({walk}, 4);
    BlendController* running = newLayer({run}, 4);
    running->addEvent("HALF", 0.5f);
    running->addEvent("START", 0.0f);
    BlendController* root = finish({idle, walking, running});

    // Walking, then the run fades in a quarter into the walk cycle: it joins at a quarter.
    root->setWeight(1, 1.0f);
    m_component->updateAnimationTree(0);
    // The walk cycle lasts 1000 ms, so 250 ms puts it at phase 0.25.
    m_component->updateAnimationTree(250);
    EXPECT_NEAR(walk->getPhase(), 0.25f, 1e-3f);
    // The run is moved to an unrelated time first, so that a phase of 0.25 can only come from the
    // join.
    run->getTimeline()->jumpTo(400);
    root->setWeight(2, 1.0f);
    root->setTransition(2, 300);
    // Called directly, without an update, so that the phase is seen before any time passes. The
    // tolerance is wider for the run because its time is set in whole milliseconds.
    root->updateSync(m_component->animTime);
    EXPECT_NEAR(run->getPhase(), 0.25f, 1e-2f);
    // The last phase also starts at 0.25, so "START" at phase 0 counts as already passed for a
    // clip that joins in mid-cycle.
    EXPECT_NEAR(running->getLastPhase(), 0.25f, 1e-3f);

    // Standing (no clip of group 4 runs): a run fading in restarts at its clip start, and its
    // events from phase 0 fire on the first check.
    root->setWeight(1, 0.0f);
    root->setWeight(2, 0.0f);
    root->setTransition(2, 0);
    root->setWeight(0, 1.0f);
    // This update lets the run fall to weight 0, so that raising it again below counts as a new
    // fade-in.
    m_component->updateAnimationTree(100);
    run->getTimeline()->jumpTo(300);
    Listener listener(60);
    m_component->GetEventListeners().AddComponent(&listener);
    root->setWeight(0, 0.0f);
    root->setWeight(2, 1.0f);
    // No time passes, yet "START" fires: a clip that starts from its beginning includes phase 0 in
    // its first check. "HALF" at 0.5 is not reached.
    m_component->Update(0);
    EXPECT_EQ(run->getTimeline()->getCurrentTime(), 0);
    EXPECT_EQ(listener.names, std::vector<std::string>({"START"}));
    m_component->GetEventListeners().RemoveComponent(&listener);
}

// Events are added out of order and kept sorted by phase, which the check on the front entry
// shows. A wrap is then handled as two ranges, the rest of the cycle first and its beginning
// after.
TEST_F(AnimationTree, PhaseEventsAfterAWrapFireInOrder)
{
    CustomSceneNodeAnimatorSet* walk = newSet("walk");
    BlendController* walking = newLayer({walk}, 4);
    walking->addEvent("c", 0.9f);
    walking->addEvent("a", 0.1f);
    walking->addEvent("b", 0.5f);
    ASSERT_EQ(walking->getEvents().front().name, "a");
    BlendController* root = finish({walking});
    root->setWeight(0, 1.0f);
    Listener listener(60);
    m_component->GetEventListeners().AddComponent(&listener);
    // The first step of 0 ms starts the clip at phase 0, so the next one covers exactly 0 to 0.7
    // and passes "a" and "b".
    m_component->Update(0);
    m_component->Update(700);
    EXPECT_EQ(listener.names, std::vector<std::string>({"a", "b"}));
    // The range 0.7 to 1 holds "c" at 0.9, and 0 to 0.3 holds "a" at 0.1. "b" at 0.5 is not due
    // again.
    m_component->Update(600); // 0.7 → 1.3: wraps once
    EXPECT_EQ(listener.names, std::vector<std::string>({"a", "b", "c", "a"}));
    EXPECT_NEAR(walking->getLastPhase(), 0.3f, 1e-3f);
    // The listener is a local and the component lives until TearDown, so it is taken off the list
    // first.
    m_component->GetEventListeners().RemoveComponent(&listener);
}

TEST_F(AnimationTree, TheFiveHeaviestSetsAreFlattenedAndATieDoesNotReplace)
{
    struct Case
    {
        std::vector<float> weights;
        // Index of the set left out.
        int left;
    };
    const Case cases[] = {{{0.3f, 0.25f, 0.2f, 0.15f, 0.06f, 0.04f}, 5},
                          {{0.04f, 0.3f, 0.25f, 0.2f, 0.15f, 0.06f}, 0},
                          {{0.3f, 0.2f, 0.2f, 0.1f, 0.1f, 0.1f}, 5}};
    for (const Case& c : cases)
    {
        // The fixture is rebuilt by hand so that each case starts with an empty tree; the
        // framework's own TearDown then closes the last one.
        TearDown();
        SetUp();
        std::vector<vitrel::collada::ISceneNodeAnimator*> inputs;
        std::vector<CustomSceneNodeAnimatorSet*> tree;
        for (int i = 0; i < 6; ++i)
        {
            tree.push_back(newSet("stand"));
            inputs.push_back(tree.back());
        }
        BlendController* layer = newLayer(inputs);
        BlendController* root = finish({layer});
        root->setWeight(0, 1.0f);
        for (int i = 0; i < 6; ++i)
            layer->setWeight(i, c.weights[static_cast<std::size_t>(i)]);
        // The first call fills the slots without passing time, the second moves the chosen sets by
        // 100 ms. The "stand" clip begins at timeline 1000, so a chosen set ends at 1100 and the
        // one left out stays at 1000.
        m_component->updateAnimationTree(0);
        m_component->updateAnimationTree(100);
        for (int i = 0; i < 6; ++i)
        {
            const auto& sources = m_component->flatSources;
            const bool flattened =
                std::find(sources.begin(), sources.end(), tree[static_cast<std::size_t>(i)]) != sources.end();
            EXPECT_EQ(flattened, i != c.left) << i;
            // The set left out does not advance.
            EXPECT_EQ(tree[static_cast<std::size_t>(i)]->getTimeline()->getCurrentTime(),
                      i == c.left ? 1000 : 1100)
                << i;
        }
    }
}

// Root motion has to continue over the loop point. 15 steps of 100 ms are 1.5 cycles, giving 1.5 ×
// (100, 50) = (150, 75); if the jump back to the clip's start were counted as travel, the full
// cycle would cancel out.
TEST_F(AnimationTree, AStraightWalkReportsItsRootTravelAsEventTwo)
{
    CustomSceneNodeAnimatorSet* walk = newSet("walk");
    BlendController* root = finish({newLayer({walk}, 4)});
    root->setWeight(0, 1.0f);
    Listener listener(61);
    m_component->GetMotionListeners().AddComponent(&listener);
    m_component->Update(0);
    for (int i = 0; i < 15; ++i)
        m_component->Update(100);
    // One and a half cycles of the walk's (100, 50) root travel; Z is not extracted.
    EXPECT_NEAR(listener.motion.X, 150.0f, 1e-2f);
    EXPECT_NEAR(listener.motion.Y, 75.0f, 1e-2f);
    EXPECT_NEAR(listener.motion.Z, 0.0f, 1e-6f);
    // One event per update: the first step of 0 ms and the 15 that follow.
    EXPECT_EQ(listener.ids.size(), 16u);
    // The root bone itself stays over the object.
    EXPECT_NEAR(m_scene->getSceneNodeFromUID("Bip01-node")->getPosition().X, 0.0f, 1e-4f);
    m_component->GetMotionListeners().RemoveComponent(&listener);
}

// A prefix counts only when it is wholly upper or wholly lower case and includes the underscore,
// so "Sfx_mixed" and "SFX" stay silent. Listeners get every name as written; only the sound label
// is lower-cased.
TEST_F(AnimationTree, AnimationEventsReachListenersAndPrefixedOnesPlayLowerCased)
{
    Sounds sounds;
    Listener listener(60);
    m_component->GetEventListeners().AddComponent(&listener);
    m_owner->SetPosition(vector3df(1, 2, 3));
    struct Case
    {
        const char* name;
        const char* sound; // null: none
    };
    const Case cases[] = {{"SFX_Step_Left", "play sfx_step_left"},
                          {"sfx_door", "play sfx_door"},
                          {"ENV_Wind", "event env_wind"},
                          {"env_rain", "event env_rain"},
                          {"MC_SND_STEP", nullptr},
                          {"Sfx_mixed", nullptr},
                          {"SFX", nullptr}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the size check means exactly one sound for this name.
        sounds.played.clear();
        m_component->HandleEvents(c.name);
        EXPECT_EQ(listener.names.back(), c.name);
        if (c.sound)
        {
            ASSERT_EQ(sounds.played.size(), 1u) << c.name;
            EXPECT_EQ(sounds.played[0], c.sound);
            EXPECT_EQ(sounds.where, vector3df(1, 2, 3));
        }
        else
            EXPECT_TRUE(sounds.played.empty()) << c.name;
    }
    // Clip events collected during an evaluation are handled by the next update, in order.
    vitrel::collada::STriggeredEvent first{0, "SFX_A"};
    vitrel::collada::STriggeredEvent second{0, "B"};
    // The callback only queues the event, because it is called in the middle of an evaluation. The
    // second argument is the component; with null there is nothing to queue to, so the third call
    // adds nothing and two names are expected below.
    PlayerAnimationComponent::AnimationEventCallback(first, m_component);
    PlayerAnimationComponent::AnimationEventCallback(second, m_component);
    PlayerAnimationComponent::AnimationEventCallback(second, nullptr);
    listener.names.clear();
    // No tree has been built in this test, so the queue is emptied even when there is nothing to
    // animate.
    m_component->Update(16);
    EXPECT_EQ(listener.names, std::vector<std::string>({"SFX_A", "B"}));
    EXPECT_TRUE(m_component->pendingEvents.empty());
    m_component->GetEventListeners().RemoveComponent(&listener);
}

// Strings are stored as a two-byte length followed by the text, and counts as four bytes,
// big-endian. The records claim 2,147,483,647 names with no bytes left, two names where the first
// has one of its three letters, and a nine-letter string with no text. Each must be logged and
// leave no template of its own behind.
TEST_F(AnimationTree, AHostileRecordIsRefusedAndTheSharedTemplateUsed)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
    };
    // A string, then a count of file names: huge, negative-free but beyond the bytes left, or cut.
    const Case cases[] = {
        {{0, 1, 'x', 0x7F, 0xFF, 0xFF, 0xFF}}, {{0, 1, 'x', 0, 0, 0, 2, 0, 3, 'a'}}, {{0, 9}}};
    for (const Case& c : cases)
    {
        CGameObject owner(5);
        auto* animation = new PlayerAnimationComponent(&owner);
        owner.AddComponent(animation);
        CMemoryStream stream(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()), false);
        vitrel::test::LogCapture log;
        animation->Load(&stream);
        EXPECT_FALSE(log.entries.empty());
        EXPECT_FALSE(animation->ownsTemplate);
        EXPECT_EQ(animation->animTemplate, nullptr);
        // An update without a template must do nothing harmful.
        animation->Update(16);
    }
}

// Each input takes eight bytes, its current weight and then its target. Neither the number of
// inputs nor the transition time is stored, so the reading controller must already have the same
// inputs.
TEST_F(AnimationTree, WeightsSerialiseAsCurrentThenTargetBigEndian)
{
    BlendController* layer = newLayer({newSet("walk"), newSet("stand")});
    layer->getRootAnimator()->setWeight(0, 0.5f);
    layer->getRootAnimator()->setWeight(1, 1.0f);
    // No update may run between setting the targets and saving: transitions are immediate by
    // default, and the current weights 0.5 and 1 would move to the targets.
    layer->setWeight(0, 1.0f);
    layer->setWeight(1, 0.0f);
    CMemoryStream out(64);
    layer->SerializeWeights(&out);
    // 0.5 = 3F000000, 1 = 3F800000, 0 = 00000000.
    const unsigned char expected[] = {0x3F, 0x00, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(out.GetSize(), 16);
    EXPECT_EQ(std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + 16),
              std::vector<unsigned char>(expected, expected + 16));

    BlendController* other = newLayer({newSet("walk"), newSet("stand")});
    CMemoryStream in(expected, 16, false);
    EXPECT_TRUE(other->DeserializeWeights(&in));
    EXPECT_EQ(other->GetCurrentWeight(0), 0.5f);
    EXPECT_EQ(other->getWeight(0), 1.0f);
    EXPECT_EQ(other->GetCurrentWeight(1), 1.0f);
    EXPECT_EQ(other->getWeight(1), 0.0f);
    // A truncated block: false, nothing read past its end.
    CMemoryStream cut(expected, 6, false);
    EXPECT_FALSE(other->DeserializeWeights(&cut));
}

// Adds to the tree fixture a bare root with a head node and a target object. No animation tree is
// built, so the head's rotation comes only from the turn and from what the tests set.
class HeadTurn : public AnimationTree
{
protected:
    void SetUp() override
    {
        AnimationTree::SetUp();
        // Following a target subscribes to an event, so the manager must exist before a test sets
        // one.
        m_events.reset(new GlobalEventManager());
        m_root = new vitrel::scene::CEmptySceneNode();
        m_head = new vitrel::scene::CEmptySceneNode();
        m_root->addChild(m_head);
        // The head is at height 10, and placeTarget uses the same height, so the angle to the
        // target is purely horizontal.
        m_head->setPosition(vector3df(0, 0, 10));
        m_component->headNode = m_head;
        m_component->sceneNode = m_root;
        m_target = new CGameObject(2);
        m_owner->SetRotation(vector3df(0, 0, 0));
    }
    void TearDown() override
    {
        delete m_target;
        // These calls give up the references the test got when it created the nodes.
        m_head->drop();
        m_root->drop();
        m_events.reset();
        AnimationTree::TearDown();
    }

    /// The target placed `degrees` from the owner's facing (+Y at yaw 0), counter-clockwise.
    void placeTarget(float degrees)
    {
        // The facing direction is +Y and left is −X, hence the minus on the sine. 30 degrees gives
        // (−50, 86.6).
        const float a = degrees * 0.017453292f;
        m_target->SetPosition(vector3df(-std::sin(a) * 100, std::cos(a) * 100, 10));
    }

    std::unique_ptr<GlobalEventManager> m_events;
    vitrel::scene::CEmptySceneNode* m_root = nullptr;
    vitrel::scene::CEmptySceneNode* m_head = nullptr;
    CGameObject* m_target = nullptr;
};

// A requested yaw is limited to 46 degrees on either side, while the speed is stored as given.
// With a target set, a request changes nothing, and clearing the target sends the head back to 0.
TEST_F(HeadTurn, RequestsAreClampedAndIgnoredWhileFollowingATarget)
{
    m_component->RotateHead(60.0f, 0.5f);
    EXPECT_EQ(m_component->headYawTarget, 46.0f);
    EXPECT_EQ(m_component->headYawSpeed, 0.5f);
    m_component->RotateHead(-90.0f, 0.5f);
    EXPECT_EQ(m_component->headYawTarget, -46.0f);
    m_component->SetHeadRotationTarget(m_target);
    m_component->RotateHead(10.0f, 2.0f);
    EXPECT_EQ(m_component->headYawTarget, -46.0f);
    m_component->SetHeadRotationTarget(nullptr);
    EXPECT_EQ(m_component->headYawTarget, 0.0f);
}

// Following limits the yaw to 50 degrees, more than the 46 of a direct request, and replaces the
// speed of 1 with 0.23 degrees per ms. In 100 ms the head moves 23 degrees at most, so a target at
// 30 gives 23, while the kept target of 12 is reached in full.
TEST_F(HeadTurn, TargetsAheadTurnTheHeadAtItsFollowSpeedAndTargetsBehindKeepTheTurn)
{
    struct Case
    {
        float degrees;
        float before; // headYawTarget before the update
        float target; // after
    };
    const Case cases[] = {
        {0.0f, 5.0f, 0.0f},      // straight ahead
        {30.0f, 0.0f, 30.0f},    // to the left: positive
        {-30.0f, 0.0f, -30.0f},  // to the right: negative
        {-70.0f, 0.0f, -50.0f},  // clamped
        {150.0f, 12.0f, 12.0f},  // behind: the previous target stays
        {-130.0f, -8.0f, -8.0f}, // behind on the right
    };
    for (const Case& c : cases)
    {
        m_component->headYaw = 0.0f;
        // Set before the target, because following an object must not overwrite the earlier yaw:
        // the two cases behind the owner depend on it.
        m_component->headYawTarget = c.before;
        m_component->headYawSpeed = 1.0f;
        placeTarget(c.degrees);
        m_component->SetHeadRotationTarget(m_target);
        m_component->Update(100);
        EXPECT_NEAR(m_component->headYawTarget, c.target, 1e-3f) << c.degrees;
        EXPECT_EQ(m_component->headYawSpeed, 0.23f) << c.degrees;
        // 100 ms at 0.23 degrees per ms, or less when the target is nearer.
        const float expected = std::max(-23.0f, std::min(23.0f, c.target));
        EXPECT_NEAR(m_component->headYaw, expected, 1e-3f) << c.degrees;
        // The turn is added to the head bone's first Euler angle; its translation stays.
        const vector3df angles = m_head->getRelativeTransformation().getRotationDegrees();
        // Both sides are brought into 0 to 360 before comparing, since the matrix may return −23
        // as 337.
        EXPECT_NEAR(std::fmod(angles.X + 360.0f, 360.0f), std::fmod(expected + 360.0f, 360.0f), 1e-2f);
        EXPECT_EQ(m_head->getRelativeTransformation().getTranslation(), vector3df(0, 0, 10));
        // The turn is added to whatever rotation the bone has, so without this reset each case
        // would start from the previous one's angle.
        m_head->setRotation(vitrel::core::quaternion());
    }
}

// The target is known by its pointer: an event 36 that carries another object leaves it alone, and
// the one that carries the target clears it and sets the yaw back to 0.
TEST_F(HeadTurn, ATargetDeletedByItsZoneIsForgotten)
{
    m_component->SetHeadRotationTarget(m_target);
    m_events->UpdateEvents(0); // applies the subscription
    CGameObject other(3);
    m_events->sendEvent(EvGenericParam(36, &other));
    EXPECT_EQ(m_component->headTarget, m_target);
    m_events->sendEvent(EvGenericParam(36, m_target));
    EXPECT_EQ(m_component->headTarget, nullptr);
    EXPECT_EQ(m_component->headYawTarget, 0.0f);
}

// The pull applies only when the owner has a player component, and only to the distance beyond 10
// units. Of 16 units 6 are too many, so the move is 6/16 of the offset, turned by the owner's yaw.
TEST_F(HeadTurn, TheLocalPlayersRootIsPulledBackBeyondTenUnits)
{
    auto* motion = new vitrel::scene::CEmptySceneNode();
    m_root->addChild(motion);
    m_component->motionNode = motion;
    m_head->setPosition(vector3df(0, 0, 10));
    motion->setPosition(vector3df(16, 0, 0)); // 16 units from the head horizontally
    // Not the local player: nothing moves.
    m_component->Update(0);
    EXPECT_EQ(motion->getPosition(), vector3df(16, 0, 0));
    m_owner->AddComponent(new PlayerComponent(m_owner));
    // A yaw of 90 degrees makes the rotation visible: without it the move would change x, while
    // here x stays at 16 and only y changes.
    m_owner->SetRotation(vector3df(0, 0, 90));
    m_root->updateAbsolutePosition(true);
    m_component->Update(0);
    // h = (16, 0), d = 16: moved by R(−90°)·h·6/16 = (0, −6).
    EXPECT_NEAR(motion->getPosition().X, 16.0f, 1e-4f);
    EXPECT_NEAR(motion->getPosition().Y, -6.0f, 1e-4f);
    // Within 10 units: untouched.
    motion->setPosition(vector3df(6, 8, 0));
    m_component->Update(0);
    EXPECT_EQ(motion->getPosition(), vector3df(6, 8, 0));
    m_root->removeChild(motion);
    motion->drop();
}

} // namespace
