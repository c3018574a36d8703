// The automaton component over written automaton files: its names split at spaces, commas and
// semicolons; events wait for the next step and no longer; a disabled component steps nothing;
// a state's entry instruction runs through the derived component; the health conditions; and a
// checkpoint that gives back the same state, time and draw bags.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/actors/CMotionComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/IAwareness.h"
#include "game/script/CStateAutomatComponent.h"
#include "game/script/GameObjectState.h"
#include "game/script/StateAutomat.h"
#include "tools/graphml/GraphmlWriter.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

using testsupport::GraphmlState;
using testsupport::GraphmlTransition;
using testsupport::GraphmlWriter;

namespace
{

/// Tokens from 325 up are the constants 0, 1, …; condition 12 is the time in the state in ms.
constexpr int kTrue = 326;

/// A derived component that answers condition 300 with the events it sees pending.
class Probe : public CStateAutomatComponent
{
public:
    using CStateAutomatComponent::CStateAutomatComponent;
    // Condition 300 is answered here with 0, so a transition guarded by it is not taken and its
    // state asks again on the next step. Other conditions go on to the real component, so tests
    // can also call this method directly to read that component's answers.
    int SA_CheckCondition(const StateAutomat::State& state, int condition) override
    {
        if (condition == 300)
        {
            // This stores a copy of the list, because Update empties the pending events and a
            // reference would show nothing afterwards.
            seen.push_back(GetPendingEventIds());
            return 0;
        }
        return CStateAutomatComponent::SA_CheckCondition(state, condition);
    }
    // The pair is recorded before the real component acts on it, so a test can check both that the
    // instruction arrived and what it did to the owner.
    void SA_ProcessScriptInstruction(int instruction, int parameter) override
    {
        instructions.emplace_back(instruction, parameter);
        CStateAutomatComponent::SA_ProcessScriptInstruction(instruction, parameter);
    }
    // Gains one entry each time condition 300 is asked, which need not be once per Update, so
    // tests look at the last entry.
    std::vector<std::vector<int>> seen;
    std::vector<std::pair<int, int>> instructions;
};

// A health component whose hit points the test writes straight into `health`. The maximum starts
// at 50, which makes one hit point worth 2 percent: 37.5 points read as 75.
struct Vitality : IComponent, IHealthListeners, IDamageReceiver
{
    Vitality(CGameObject* owner, float health) : IComponent(owner), health(health) {}
    int GetType() const override { return 17; }
    void Update(int) override {}
    CComponentListenerArray& GetDeathListeners() override { return death; }
    CComponentListenerArray& GetHurtListeners() override { return hurt; }
    float GetHealth() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float GetMaxHealth() const override { return maxHealth; }
    void ReceiveDamage(CDamage&) override {}
    bool IsDead() const override { return health <= 0.0f; }
    CComponentListenerArray death;
    CComponentListenerArray hurt;
    float health;
    float maxHealth = 50.0f;
};

/// An awareness (component 21) whose perception the test sets; records the alerts it is given.
struct Perception : IComponent, IAwareness
{
    explicit Perception(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 21; }
    void Update(int) override {}
    void Alert(bool on, bool propagate) override { alerts.emplace_back(on, propagate); }
    bool IsAlerted() const override { return alerted; }
    CGameObject* GetCurrentTarget() const override { return target; }
    void SetCurrentTarget(CGameObject* t) override { target = t; }
    CGameObject* GetShootTarget() const override { return nullptr; }
    void SetShootTarget(CGameObject*) override {}
    // The flag alone is not enough: the object asked about must also be the current target and not
    // null, so a row without a target answers false even if `facing` is set.
    bool IsFacingTarget(CGameObject* object) const override { return facing && object == target && object; }
    float GetMeleeRange() const override { return 0.0f; }
    bool IsTargetVisible() const override { return visible; }
    bool IsTargetInView() const override { return inView; }
    bool IsTargetSensed() const override { return false; }
    bool IsTargetInAttackRange() const override { return inRange; }
    bool IsTargetInCloseRange() const override { return inCloseRange; }
    bool IsTargetInMeleeRange() const override { return false; }
    float GetTargetDistanceSq() const override { return 0.0f; }
    const vitrel::core::vector3d<float>& GetLastKnownPosition() const override { return lastKnown; }
    IZone* GetLastKnownZone() const override { return nullptr; }

    CGameObject* target = nullptr;
    bool alerted = false;
    bool facing = false;
    bool visible = false;
    bool inView = false;
    bool inRange = false;
    bool inCloseRange = false;
    vitrel::core::vector3d<float> lastKnown;
    std::vector<std::pair<bool, bool>> alerts;
};

// Builds a record of type 1, the type that becomes a GameObjectState. A transition is a token list
// and the index of its target state; a bag of 0 means the state draws no values.
GraphmlState ObjectState(std::vector<GraphmlTransition> transitions, int entryInstruction = -1,
                         int entryParameter = 0, int bag = 0)
{
    GraphmlState state;
    state.type = 1;
    state.objectState = true;
    state.bagSize = bag;
    state.transitions = std::move(transitions);
    state.entryInstruction = entryInstruction;
    state.entryParameter = entryParameter;
    return state;
}

// Gives each test its own folder, file system and objects. A test first writes its automaton files
// with Write, then builds components over them with Make; TearDown checks that no automaton data
// outlives the objects.
class StateAutomatComponentTest : public ::testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        // The test's name is part of the path, so files of the same name from different tests stay
        // apart. The closing slash is needed because Write appends the file name directly.
        m_folder = testing::TempDir() + "automat_component_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_EQ(std::system(("mkdir -p '" + m_folder + "'").c_str()), 0);
        m_fileSystem = vitrel::io::createFileSystem();
        // This reference is given back by the drop in TearDown.
        m_fileSystem->grab();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder.c_str()));
        // Must be set before the first Make, since automaton files are opened through this file
        // system and an automaton without one gets no states.
        StateAutomat::SetFileSystem(m_fileSystem);
    }
    void TearDown() override
    {
        // The objects go first, because their components hold the automatons and those hold the
        // shared data that the last check expects to be gone. StateAutomat then lets go of the
        // file system before it is dropped.
        m_objects.clear();
        StateAutomat::SetFileSystem(nullptr);
        m_fileSystem->drop();
        EXPECT_TRUE(StateAutomat::s_datas.empty()) << "every automaton released its data";
    }

    // Writes the states as `name`.graphml, while Make takes the name without the extension. The
    // stream closes on return, so the file is complete before a component loads it.
    void Write(const std::string& name, const std::vector<GraphmlState>& states)
    {
        const std::vector<std::uint8_t> bytes = GraphmlWriter::File(states);
        std::ofstream out(m_folder + name + ".graphml", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    /// A new object with a probe component loaded from `names`; the test owns both.
    Probe* Make(const std::string& names)
    {
        m_objects.push_back(std::make_unique<CGameObject>(100));
        CGameObject* object = m_objects.back().get();
        auto* probe = new Probe(object);
        object->AddComponent(probe);
        probe->Load(names);
        return probe;
    }

    // The index of the current state, or -2 when the component has no automaton, a value that
    // cannot be mistaken for a state's index.
    static int Current(const Probe& probe)
    {
        const StateAutomat* automat = probe.GetAutomat();
        return automat != nullptr ? automat->GetStateId(automat->GetCurrentState()) : -2;
    }

    std::string m_folder;
    vitrel::io::IFileSystem* m_fileSystem = nullptr;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

// Separators may come in runs and at both ends without giving empty names. In " ;first, second "
// the leading space and semicolon are skipped, the comma and space count as one break, and the
// trailing space adds nothing, which leaves "first" and "second".
TEST_F(StateAutomatComponentTest, NamesSplitAtSpacesCommasAndSemicolons)
{
    Write("first", {ObjectState({})});
    Write("second", {ObjectState({})});
    struct Case
    {
        const char* text;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{" ;first, second ", {"first", "second"}}, Case{"first", {"first"}},
                          Case{";;,, ;", {}}, Case{"", {}}})
    {
        SCOPED_TRACE(c.text);
        Probe* probe = Make(c.text);
        if (c.names.empty())
        {
            // Text without a name makes no automaton. The component must still accept an event and
            // an update, and must drop the event rather than keep it for later.
            EXPECT_EQ(probe->GetAutomat(), nullptr);
            probe->OnEvent(7, nullptr);
            probe->Update(33);
            EXPECT_TRUE(probe->GetPendingEventIds().empty());
            continue;
        }
        ASSERT_NE(probe->GetAutomat(), nullptr);
        EXPECT_EQ(probe->GetAutomat()->GetNames(), c.names);
    }
}

TEST_F(StateAutomatComponentTest, AnEventIsSeenByTheNextStepOnlyAndADisabledComponentStepsNothing)
{
    // State 0 asks condition 300 (never true) on every step.
    Write("events", {ObjectState({GraphmlTransition{{300}, 0}})});
    Probe* probe = Make("events");
    probe->OnEvent(7, nullptr);
    {
        // The sender's data lives only during its call; the step after it must not read it.
        auto data = std::make_unique<int>(5);
        probe->OnEvent(10, data.get());
        // The data is kept as a number holding its address. The comparison has to stand inside
        // this block, while the object at that address is still alive.
        EXPECT_EQ(probe->GetPendingEventData().back(), reinterpret_cast<std::uintptr_t>(data.get()));
    }
    probe->Update(33);
    ASSERT_FALSE(probe->seen.empty());
    // Both events reach the same step, in the order they arrived.
    EXPECT_EQ(probe->seen.back(), std::vector<int>({7, 10}));
    EXPECT_TRUE(probe->GetPendingEventData().empty());
    EXPECT_TRUE(probe->GetPendingEventIds().empty());
    // Clearing a vector normally leaves its capacity in place, so a capacity of zero shows that
    // the memory was given back and not just the elements removed.
    EXPECT_EQ(probe->GetPendingEventIds().capacity(), 0u) << "their storage is released";
    EXPECT_EQ(probe->GetPendingEventData().capacity(), 0u);
    // Without this, the last entry could still be the one from the first Update.
    probe->seen.clear();
    probe->Update(33);
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_TRUE(probe->seen.back().empty()) << "gone after the step that saw them";

    probe->EnableAutomat(false);
    probe->seen.clear();
    const int time = probe->GetAutomat()->GetTime();
    // An event sent to a disabled component must not wait for it to be enabled again. The update
    // below throws it away, asks no condition and leaves the automaton's clock where it was.
    probe->OnEvent(4, nullptr);
    probe->Update(33);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_EQ(probe->GetAutomat()->GetTime(), time);
    EXPECT_TRUE(probe->GetPendingEventIds().empty()) << "emptied even while disabled";

    // A second component is needed here, because the first one entered its automaton during its
    // first Update.
    Probe* idle = Make("events");
    idle->EnableAutomat(false);
    idle->Update(33);
    EXPECT_FALSE(idle->GetAutomat()->IsEntered()) << "a disabled component never enters";
    // A reset also turns the component back on, whatever the flag was before.
    idle->ResetComponent();
    EXPECT_TRUE(idle->IsAutomatEnabled());
}

TEST_F(StateAutomatComponentTest, AStatesEntryInstructionRunsThroughTheDerivedComponent)
{
    // State 0 goes to state 1 at once; state 1 disables its owner on entry.
    Write("entry", {ObjectState({GraphmlTransition{{kTrue}, 1}}), ObjectState({}, 1, 5)});
    // The guard is token 326, the constant 1, so a single Update enters state 0 and goes straight
    // on to state 1, whose entry instruction is 1 with parameter 5.
    Probe* probe = Make("entry");
    CGameObject* owner = probe->GetOwner();
    // The owner is enabled first, so that finding it disabled at the end can only come from the
    // entry instruction.
    owner->Enable(true);
    probe->Update(33);
    EXPECT_EQ(Current(*probe), 1);
    ASSERT_FALSE(probe->instructions.empty());
    EXPECT_EQ(probe->instructions.back(), std::make_pair(1, 5));
    EXPECT_FALSE(owner->IsEnabled());
}

// Condition 115 is the health as a whole percentage of the maximum, and condition 135 is the whole
// hit points plus one, or 0 when the owner has none left. Without a health component both are 0.
TEST_F(StateAutomatComponentTest, HealthConditionsReadTheOwnersHitPoints)
{
    Write("health", {ObjectState({})});
    Probe* probe = Make("health");
    const StateAutomat::State& state = *probe->GetAutomat()->GetState(0);
    EXPECT_EQ(probe->SA_CheckCondition(state, 115), 0) << "no health component";
    EXPECT_EQ(probe->SA_CheckCondition(state, 135), 0);
    struct Case
    {
        float health;
        int percent;
        int plusOne;
    };
    auto* vitality = new Vitality(probe->GetOwner(), 0.0f);
    probe->GetOwner()->AddComponent(vitality);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // With a maximum of 50, 37.5 points give 37.5 × 100 / 50 = 75 percent and 37 + 1 = 38. A float
    // cannot hold 2147483647 and rounds it up to 2147483648, one past the largest int, so that row
    // must be clamped just as 1e12 is. At -3 the percentage goes negative, to -6, while condition
    // 135 stays at 0.
    for (const Case& c : {Case{37.5f, 75, 38}, Case{50.0f, 100, 51}, Case{0.0f, 0, 0}, Case{-3.0f, -6, 0},
                          Case{1e12f, kMax, kMax}, Case{2147483647.0f, kMax, kMax}, Case{-1e12f, kMin, 0}})
    {
        SCOPED_TRACE(c.health);
        vitality->health = c.health;
        EXPECT_EQ(probe->SA_CheckCondition(state, 115), c.percent);
        EXPECT_EQ(probe->SA_CheckCondition(state, 135), c.plusOne);
    }
    // Converting NaN to an int is undefined in C++, so the component has to catch it before the
    // conversion; the answer it gives is 0.
    vitality->health = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(probe->SA_CheckCondition(state, 115), 0) << "NaN hit points";
    // The health goes back to an ordinary number, so that the next answer depends on the zero
    // maximum alone. Condition 135 does not use the maximum and still gives 20 + 1 = 21.
    vitality->health = 20.0f;
    vitality->maxHealth = 0.0f;
    EXPECT_EQ(probe->SA_CheckCondition(state, 115), 0) << "no maximum: no percentage";
    EXPECT_EQ(probe->SA_CheckCondition(state, 135), 21);
    EXPECT_EQ(probe->SA_CheckCondition(state, -1), 1);
    EXPECT_EQ(probe->SA_CheckCondition(state, 19), 1) << "no NPC animation counts as finished";
    EXPECT_EQ(probe->SA_CheckCondition(state, 31), 0) << "no awareness";
}

TEST_F(StateAutomatComponentTest, ACheckpointGivesBackTheStateTheTimeAndTheDrawBags)
{
    // State 0 draws from a bag of 4 and moves on after 100 ms; state 1 waits.
    Write("saved", {ObjectState({GraphmlTransition{{6, 12, 425}, 1}}, -1, 0, 4), ObjectState({}, -1, 0, 3)});
    // The guard {6, 12, 425} reads "time in state greater than 100", since 425 - 325 = 100. An
    // update judges the time before its own 33 ms are added: the fourth sees 99 and stays, the
    // fifth sees 132 and moves on. The sixth leaves the clock at 198.
    Probe* saved = Make("saved");
    for (int frame = 0; frame < 6; ++frame)
        saved->Update(33);
    ASSERT_EQ(Current(*saved), 1) << "past 100 ms in state 0";
    // A new component starts enabled, so saving a disabled one shows that the flag really came
    // from the stream.
    saved->EnableAutomat(false);
    CMemoryStream stream(1024);
    saved->SaveSave(&stream);
    const int state = Current(*saved);
    const int time = saved->GetAutomat()->GetTime();
    // State 0 drew one of its four values on entry, so three are left. Their order counts as well,
    // because values are drawn from the back.
    const std::vector<int> bag = saved->GetAutomat()->GetState(0)->draw_bag;

    // The checkpoint holds neither file names nor state counts, so the component must be loaded
    // from the same file before SaveLoad can make sense of the bytes.
    Probe* loaded = Make("saved");
    // Writing left the position at the end of the block, and reading uses that same position.
    stream.SetPos(0);
    loaded->SaveLoad(&stream);
    EXPECT_FALSE(stream.HasError());
    EXPECT_EQ(stream.GetPos(), stream.GetSize()) << "the enabled byte ends the block";
    EXPECT_EQ(Current(*loaded), state);
    EXPECT_EQ(loaded->GetAutomat()->GetTime(), time);
    EXPECT_EQ(loaded->GetAutomat()->GetState(0)->draw_bag, bag);
    EXPECT_FALSE(loaded->IsAutomatEnabled());
}

TEST_F(StateAutomatComponentTest, PerceptionConditionsFollowTheAwarenessAndThePlayersView)
{
    Write("look", {ObjectState({})});
    Probe* probe = Make("look");
    const StateAutomat::State& state = *probe->GetAutomat()->GetState(0);
    CGameObject target(7);
    auto* perception = new Perception(probe->GetOwner());
    probe->GetOwner()->AddComponent(perception);

    struct Case
    {
        const char* what;
        // The rows fill these in the order they are declared here.
        bool target, alerted, facing, inRange, inCloseRange, inView, visible;
        // Conditions 31, 32, 36, 37, 118, 147.
        std::vector<int> values;
    };
    // Condition 118 needs just a target, 36 and 37 follow the two ranges, and 147 needs the target
    // to be both in view and visible, which is why three rows set these two flags apart and
    // together. The row "close" sets the target and both ranges, so 36, 37 and 118 answer 1.
    for (const Case& c : {
             Case{"nothing perceived", false, false, false, false, false, false, false, {0, 0, 0, 0, 0, 0}},
             Case{"a target only", true, false, false, false, false, false, false, {0, 0, 0, 0, 1, 0}},
             Case{"alerted, facing it in range",
                  true,
                  true,
                  true,
                  true,
                  false,
                  false,
                  false,
                  {1, 1, 1, 0, 1, 0}},
             Case{"close", true, false, false, true, true, false, false, {0, 0, 1, 1, 1, 0}},
             Case{"seen outside the view cone",
                  true,
                  false,
                  false,
                  false,
                  false,
                  false,
                  true,
                  {0, 0, 0, 0, 1, 0}},
             Case{"in view, hidden", true, false, false, false, false, true, false, {0, 0, 0, 0, 1, 0}},
             Case{"in view and seen", true, false, false, false, false, true, true, {0, 0, 0, 0, 1, 1}},
         })
    {
        SCOPED_TRACE(c.what);
        // One component serves all the rows, so every flag is assigned each time and nothing
        // carries over from the row before.
        perception->target = c.target ? &target : nullptr;
        perception->alerted = c.alerted;
        perception->facing = c.facing;
        perception->inRange = c.inRange;
        perception->inCloseRange = c.inCloseRange;
        perception->inView = c.inView;
        perception->visible = c.visible;
        std::vector<int> values;
        for (int condition : {31, 32, 36, 37, 118, 147})
            values.push_back(probe->SA_CheckCondition(state, condition));
        EXPECT_EQ(values, c.values);
    }

    // 30: more than four active enemies.
    const int enemies = CLevel::s_iDebugInfoActiveEnemies;
    // The counter is static and outlives this test, so its old value is put back below. Four and
    // five enemies are the two sides of the limit.
    CLevel::s_iDebugInfoActiveEnemies = 4;
    EXPECT_EQ(probe->SA_CheckCondition(state, 30), 0);
    CLevel::s_iDebugInfoActiveEnemies = 5;
    EXPECT_EQ(probe->SA_CheckCondition(state, 30), 1);
    CLevel::s_iDebugInfoActiveEnemies = enemies;
    EXPECT_EQ(probe->SA_CheckCondition(state, 22), 0) << "no NPC animation";
    EXPECT_EQ(probe->SA_CheckCondition(state, 20), 1) << "no torso animation counts as finished";
    EXPECT_EQ(probe->SA_CheckCondition(state, 500), 0) << "unknown numbers";

    // 60: the owner lies in the half-space the player faces (+y); on its edge counts.
    CLevel level;
    CGameObject* player = new CGameObject(1);
    // Condition 60 gets no player as an argument, so the level has to know the player before the
    // condition is asked.
    level.SetPlayer(player);
    player->SetPosition({10.0f, 10.0f, 0.0f});
    player->SetOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    struct Place
    {
        vitrel::core::vector3d<float> position;
        int inFront;
    };
    // The answer follows the sign of the y distance from the player, as the player faces +y. At y
    // = 500 it is 490, in front; at y = 10 it is 0, which still counts however far to the side. In
    // the last row it is 9 - 10 = -1, so a single unit behind is enough for 0, and the height of
    // 50 changes nothing.
    for (const Place& p :
         {Place{{10.0f, 500.0f, 0.0f}, 1}, Place{{10.0f, -500.0f, 0.0f}, 0}, Place{{400.0f, 10.0f, 0.0f}, 1},
          Place{{10.0f, 10.0f, 0.0f}, 1}, Place{{-300.0f, 9.0f, 50.0f}, 0}})
    {
        probe->GetOwner()->SetPosition(p.position);
        EXPECT_EQ(probe->SA_CheckCondition(state, 60), p.inFront)
            << p.position.X << ", " << p.position.Y << ", " << p.position.Z;
    }
}

TEST_F(StateAutomatComponentTest, InstructionsSteerTheOwnerItsAwarenessAndItsMotion)
{
    Write("orders", {ObjectState({})});
    // This owner has no awareness and no motion component, so each instruction has to check for
    // the one it needs. Number 1000 must be passed over as well.
    Probe* bare = Make("orders");
    for (int instruction : {4, 6, 7, 8, 9, 32, 182, 3, 1000})
        bare->SA_ProcessScriptInstruction(instruction, 10); // without awareness or motion: nothing

    Probe* probe = Make("orders");
    CGameObject* owner = probe->GetOwner();
    owner->AddComponent(new Vitality(owner, 50.0f)); // a living owner: its motion can be stopped
    auto* motion = new CMotionComponent(owner);
    owner->AddComponent(motion);
    auto* perception = new Perception(owner);
    owner->AddComponent(perception);
    CGameObject target(7);
    perception->target = &target;

    // Enabled first, so that instruction 1 has something to change; instruction 2 then undoes it.
    owner->Enable(true);
    probe->SA_ProcessScriptInstruction(1, 0);
    EXPECT_FALSE(owner->IsEnabled());
    probe->SA_ProcessScriptInstruction(2, 0);
    EXPECT_TRUE(owner->IsEnabled());

    probe->SA_ProcessScriptInstruction(4, 0);
    probe->SA_ProcessScriptInstruction(6, 0);
    probe->SA_ProcessScriptInstruction(182, 0);
    // Each pair is the alert state and whether it spreads: 4 alerts this owner alone, 6 calms it,
    // and 182 alerts it and passes the alert on.
    EXPECT_EQ(perception->alerts,
              (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}, {true, true}}));

    // Instruction 7 takes the awareness's current target and locks the motion onto it; instruction
    // 8 clears both the lock and the target.
    probe->SA_ProcessScriptInstruction(7, 0);
    EXPECT_TRUE(motion->lockTarget);
    EXPECT_EQ(motion->lookTarget, &target);
    probe->SA_ProcessScriptInstruction(8, 0);
    EXPECT_FALSE(motion->lockTarget);
    EXPECT_EQ(motion->lookTarget, nullptr);

    // Instruction 8 has just cleared the look target, so finding it set again is the work of
    // instruction 9.
    probe->SA_ProcessScriptInstruction(9, 45);
    EXPECT_EQ(motion->lookTarget, &target);
    EXPECT_EQ(motion->turnRate, 45.0f) << "the parameter is the turning speed";
    EXPECT_NE(motion->rotationFlags & CMotionComponent::ROTATE_YAW_TO_TARGET, 0);

    // The motion is put into another state first, so that instruction 32 has something to bring
    // back to idle.
    motion->state = CMotionComponent::STATE_ANIMATION_DRIVEN;
    probe->SA_ProcessScriptInstruction(32, 0);
    EXPECT_EQ(motion->state, CMotionComponent::STATE_IDLE);

    // A state entered with an animation but no NPC animation component plays nothing and leaves
    // the motion alone; its entry instruction still runs.
    motion->state = CMotionComponent::STATE_ANIMATION_DRIVEN;
    // The state is built in a lambda because ObjectState takes no animation. Its entry instruction
    // is 4, an alert that does not spread.
    Write("animated", {[]
                       {
                           GraphmlState state = ObjectState({}, 4, 0);
                           state.animation = "idle_look";
                           return state;
                       }()});
    // Loading again replaces the automaton of "orders", and the next Update enters state 0 of the
    // new one.
    probe->Load("animated");
    probe->Update(33);
    EXPECT_EQ(motion->state, CMotionComponent::STATE_ANIMATION_DRIVEN);
    // The last alert before this was (true, true) from instruction 182, so the new pair shows that
    // the entry instruction ran.
    EXPECT_EQ(perception->alerts.back(), std::make_pair(true, false));
}

TEST_F(StateAutomatComponentTest, CheckpointBytesAreTheAutomatonsThenTheEnabledByte)
{
    // State 0 moves on at once to state 1, which has a bag of 2 and stays.
    Write("bytes", {ObjectState({GraphmlTransition{{kTrue}, 1}}), ObjectState({}, -1, 0, 2)});
    Probe* saved = Make("bytes");
    // The seed has to be set right before the first Update, because the entries there take their
    // numbers from the generator in a fixed order.
    std::srand(11);
    saved->Update(33); // enters state 0 then state 1 at time 0
    saved->Update(33);
    // What the C library's generator gives after the same seed: one roll per entry, then the
    // shuffle of state 1's bag (one draw for its two values).
    std::srand(11);
    // This is the roll for entering state 0. It is thrown away because entering state 1 replaces
    // it, and state 0 has no bag that would take another number.
    std::rand();
    const int percent = std::rand() % 100;
    const int swap = std::rand() % 2;
    std::vector<int> bag = {0, 1};
    // The shuffle swaps the last value with a random one, and the draw takes the back. With swap =
    // 0 the bag becomes {1, 0}, so 0 is drawn and 1 is left; with swap = 1 it is the other way
    // round.
    std::swap(bag[1], bag[static_cast<std::size_t>(swap)]);
    const int drawn = bag.back();
    const int left = bag.front();

    // Appends an int as four bytes, highest first, so 66 becomes 00 00 00 42 in hexadecimal. The
    // cast to unsigned keeps the shift well defined for negative values.
    auto be = [](std::vector<std::uint8_t>& out, int value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
    };
    std::vector<std::uint8_t> expected;
    be(expected, 1);       // current state
    be(expected, 1);       // next state
    expected.push_back(0); // no transition requested
    be(expected, percent); // rolled on entering state 1
    be(expected, 66);      // time
    be(expected, drawn);   // drawn from state 1's bag
    be(expected, 0);       // state 0: entered at 0,
    be(expected, 0);       //   not re-entered,
    be(expected, 0);       //   no bag
    be(expected, 0);       // state 1: entered at 0,
    be(expected, 0);       //   not re-entered,
    be(expected, 1);       //   one value left in its bag:
    be(expected, left);
    expected.push_back(1); // enabled

    CMemoryStream stream(256);
    saved->SaveSave(&stream);
    // Twelve ints and two single bytes make 50 bytes. A wrong length stops the test here, before
    // the contents are compared.
    ASSERT_EQ(static_cast<std::size_t>(stream.GetPos()), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetPos()), expected);

    // Without an automaton only the enabled byte is written and read.
    Probe* idle = Make(" ; ");
    idle->EnableAutomat(false);
    CMemoryStream flagOnly(16);
    idle->SaveSave(&flagOnly);
    ASSERT_EQ(flagOnly.GetPos(), 1);
    EXPECT_EQ(flagOnly.GetBuffer()[0], 0);
    // This component has no automaton either, which matches the stream: with one, SaveLoad would
    // expect the automaton's fields before the flag.
    Probe* restored = Make("");
    flagOnly.SetPos(0);
    restored->SaveLoad(&flagOnly);
    EXPECT_FALSE(restored->IsAutomatEnabled());
    EXPECT_EQ(flagOnly.GetPos(), 1);

    // A block that ends before the flag keeps the flag as it was.
    CMemoryStream empty(16);
    // The flag was just restored as false, so it is set to true here; a read that failed and gave
    // 0 would then show.
    restored->EnableAutomat(true);
    restored->SaveLoad(&empty);
    EXPECT_TRUE(restored->IsAutomatEnabled());
}

TEST_F(StateAutomatComponentTest, OnlyObjectStatesAreMadeAndAnUnknownRecordEndsTheFile)
{
    // State 0 is an object state bound to the owner; state 1 has a record of a kind this component
    // does not know, which it cannot step over, so state 2 is lost as well.
    GraphmlState plain;
    // Type 0 is an ordinary record that the plain automaton interface can read, but this component
    // makes object states and nothing else.
    plain.type = 0;
    Write("mixed", {ObjectState({GraphmlTransition{{kTrue}, 1}}), plain, ObjectState({})});
    Probe* probe = Make("mixed");
    StateAutomat* automat = probe->GetAutomat();
    // The count comes from the head of the file, so the states that could not be made keep their
    // places as null entries and the indices of transitions stay valid.
    ASSERT_EQ(automat->GetStateCount(), 3);
    auto* bound = dynamic_cast<GameObjectState*>(automat->GetState(0));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->owner, probe->GetOwner());
    EXPECT_EQ(automat->GetState(1), nullptr);
    EXPECT_EQ(automat->GetState(2), nullptr);
    // This enters state 0, whose guard is true at once, and follows it to the missing state 1.
    probe->Update(33);
    EXPECT_FALSE(automat->IsEntered()) << "a transition to a missing state leaves the automaton";
}

} // namespace
