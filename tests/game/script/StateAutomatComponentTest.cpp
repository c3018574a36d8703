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
#include "game/script/CStateAutomatComponent.h"
#include "game/script/StateAutomat.h"
#include "tests/support/graphml/GraphmlWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    int SA_CheckCondition(const StateAutomat::State& state, int condition) override
    {
        if (condition == 300)
        {
            seen.push_back(GetPendingEventIds());
            return 0;
        }
        return CStateAutomatComponent::SA_CheckCondition(state, condition);
    }
    void SA_ProcessScriptInstruction(int instruction, int parameter) override
    {
        instructions.emplace_back(instruction, parameter);
        CStateAutomatComponent::SA_ProcessScriptInstruction(instruction, parameter);
    }
    std::vector<std::vector<int>> seen;
    std::vector<std::pair<int, int>> instructions;
};

struct Vitality : IComponent, IHealthListeners, IDamageReceiver
{
    Vitality(CGameObject* owner, float health) : IComponent(owner), health(health) {}
    int GetType() const override { return 17; }
    void Update(int) override {}
    CComponentListenerArray& GetDeathListeners() override { return death; }
    CComponentListenerArray& GetHurtListeners() override { return hurt; }
    float GetHealth() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float GetMaxHealth() const override { return 50.0f; }
    void ReceiveDamage(const CDamage&) override {}
    bool IsDead() const override { return health <= 0.0f; }
    CComponentListenerArray death;
    CComponentListenerArray hurt;
    float health;
};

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

class StateAutomatComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = testing::TempDir() + "automat_component_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_EQ(std::system(("mkdir -p '" + m_folder + "'").c_str()), 0);
        m_fileSystem = vitrel::io::createFileSystem();
        m_fileSystem->grab();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder.c_str()));
        StateAutomat::SetFileSystem(m_fileSystem);
    }
    void TearDown() override
    {
        m_objects.clear();
        StateAutomat::SetFileSystem(nullptr);
        m_fileSystem->drop();
        EXPECT_TRUE(StateAutomat::s_datas.empty()) << "every automaton released its data";
    }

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

    static int Current(const Probe& probe)
    {
        const StateAutomat* automat = probe.GetAutomat();
        return automat != nullptr ? automat->GetStateId(automat->GetCurrentState()) : -2;
    }

    std::string m_folder;
    vitrel::io::IFileSystem* m_fileSystem = nullptr;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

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
    probe->OnEvent(10, nullptr);
    probe->Update(33);
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_EQ(probe->seen.back(), std::vector<int>({7, 10}));
    EXPECT_TRUE(probe->GetPendingEventIds().empty());
    probe->seen.clear();
    probe->Update(33);
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_TRUE(probe->seen.back().empty()) << "gone after the step that saw them";

    probe->EnableAutomat(false);
    probe->seen.clear();
    const int time = probe->GetAutomat()->GetTime();
    probe->OnEvent(4, nullptr);
    probe->Update(33);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_EQ(probe->GetAutomat()->GetTime(), time);
    EXPECT_TRUE(probe->GetPendingEventIds().empty()) << "emptied even while disabled";

    Probe* idle = Make("events");
    idle->EnableAutomat(false);
    idle->Update(33);
    EXPECT_FALSE(idle->GetAutomat()->IsEntered()) << "a disabled component never enters";
    idle->ResetComponent();
    EXPECT_TRUE(idle->IsAutomatEnabled());
}

TEST_F(StateAutomatComponentTest, AStatesEntryInstructionRunsThroughTheDerivedComponent)
{
    // State 0 goes to state 1 at once; state 1 disables its owner on entry.
    Write("entry", {ObjectState({GraphmlTransition{{kTrue}, 1}}), ObjectState({}, 1, 5)});
    Probe* probe = Make("entry");
    CGameObject* owner = probe->GetOwner();
    owner->Enable(true);
    probe->Update(33);
    EXPECT_EQ(Current(*probe), 1);
    ASSERT_FALSE(probe->instructions.empty());
    EXPECT_EQ(probe->instructions.back(), std::make_pair(1, 5));
    EXPECT_FALSE(owner->IsEnabled());
}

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
    for (const Case& c : {Case{37.5f, 75, 38}, Case{50.0f, 100, 51}, Case{0.0f, 0, 0}, Case{-3.0f, -6, 0}})
    {
        SCOPED_TRACE(c.health);
        vitality->health = c.health;
        EXPECT_EQ(probe->SA_CheckCondition(state, 115), c.percent);
        EXPECT_EQ(probe->SA_CheckCondition(state, 135), c.plusOne);
    }
    EXPECT_EQ(probe->SA_CheckCondition(state, -1), 1);
    EXPECT_EQ(probe->SA_CheckCondition(state, 19), 1) << "no NPC animation counts as finished";
    EXPECT_EQ(probe->SA_CheckCondition(state, 31), 0) << "no awareness";
}

TEST_F(StateAutomatComponentTest, ACheckpointGivesBackTheStateTheTimeAndTheDrawBags)
{
    // State 0 draws from a bag of 4 and moves on after 100 ms; state 1 waits.
    Write("saved", {ObjectState({GraphmlTransition{{6, 12, 425}, 1}}, -1, 0, 4), ObjectState({}, -1, 0, 3)});
    Probe* saved = Make("saved");
    for (int frame = 0; frame < 6; ++frame)
        saved->Update(33);
    ASSERT_EQ(Current(*saved), 1) << "past 100 ms in state 0";
    saved->EnableAutomat(false);
    CMemoryStream stream(1024);
    saved->SaveSave(&stream);
    const int state = Current(*saved);
    const int time = saved->GetAutomat()->GetTime();
    const std::vector<int> bag = saved->GetAutomat()->GetState(0)->draw_bag;

    Probe* loaded = Make("saved");
    stream.SetPos(0);
    loaded->SaveLoad(&stream);
    EXPECT_FALSE(stream.HasError());
    EXPECT_EQ(stream.GetPos(), stream.GetSize()) << "the enabled byte ends the block";
    EXPECT_EQ(Current(*loaded), state);
    EXPECT_EQ(loaded->GetAutomat()->GetTime(), time);
    EXPECT_EQ(loaded->GetAutomat()->GetState(0)->draw_bag, bag);
    EXPECT_FALSE(loaded->IsAutomatEnabled());
}

} // namespace
