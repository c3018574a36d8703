/*
 * Checks StateAutomat without a game object, against small automaton files and an owner that
 * answers conditions from a table and logs what it is asked and told. A test writes its states or
 * raw bytes to a .graphml file, loads an automaton from it, and drives it with Enter, Update and
 * the checkpoint calls. Files must be written before Load, and data already in use is shared by
 * name instead of being read again. Tests that predict random values seed the C library's
 * generator, work out the numbers, then seed it the same way again before the automaton runs.
 * Every automaton has to be gone before TearDown, which expects the shared data to be empty.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/script/StateAutomat.h"
#include "game/script/StateAutomatStructs.h"
#include "tools/graphml/GraphmlWriter.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::GraphmlState;
using testsupport::GraphmlTransition;
using testsupport::GraphmlWriter;
using State = StateAutomat::State;

namespace
{

/// An owner that answers conditions from a table and records what it is asked and told.
class Recorder : public StateAutomat::Interface
{
public:
    // Called for each record while a file loads. A type listed in `unknownTypes` gives null
    // without reading from the stream, type 1 is read as an object state, and the rest is left to
    // the base interface.
    Structs::SA_State* SA_CreateStateData(int type, CMemoryStream* stream) override
    {
        if (unknownTypes.count(type) != 0)
            return nullptr;
        if (type == 1)
            return Structs::GameObjectState::Read(*stream);
        return Interface::SA_CreateStateData(type, stream);
    }
    // Logs the question before answering it, which lets a test prove that a condition was not
    // asked. A condition missing from the table answers 0.
    int SA_CheckCondition(const State& state, int condition) override
    {
        asked.push_back(condition);
        auto it = conditions.find(condition);
        return it != conditions.end() ? it->second : 0;
    }
    void SA_OnFocusGain(State& state) override { gains.push_back(&state); }
    void SA_OnFocusLost(State& state) override { losses.push_back(&state); }
    void SA_OnUpdate(State& state, int elapsedMs) override { updates.push_back(elapsedMs); }

    // Tests change these between updates, and the new answer counts from the next question on.
    std::map<int, int> conditions;
    std::set<int> unknownTypes;
    std::vector<int> asked;
    // The pointers belong to the automaton; tests compare them to see the order in which states
    // were entered.
    std::vector<State*> gains;
    std::vector<State*> losses;
    std::vector<int> updates;
};

// Builds a state with no entry fields. The name selects a sub-automaton: "Secondary" and
// "SecondaryNoReenter" stand for the second name given to Load, and another name is that of a
// file.
GraphmlState Plain(std::vector<GraphmlTransition> transitions = {}, std::string name = "", int bag = 0)
{
    GraphmlState state;
    state.name = std::move(name);
    state.bagSize = bag;
    state.transitions = std::move(transitions);
    return state;
}

std::vector<std::int32_t> Ints(std::initializer_list<std::int32_t> values)
{
    return std::vector<std::int32_t>(values);
}

// Gives each test its own folder and file system, and one recorder that all its automatons report
// to. Automatons are locals of the tests, so they are destroyed before TearDown looks for leftover
// data and before the recorder goes.
class StateAutomatTest : public ::testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        // The test's name keeps files such as "main" or "shared" apart between tests, and the
        // closing slash lets WriteBytes append the file name directly.
        m_folder = testing::TempDir() + "automat_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::string command = "mkdir -p '" + m_folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_fileSystem = vitrel::io::createFileSystem();
        m_fileSystem->grab();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder.c_str()));
        StateAutomat::SetFileSystem(m_fileSystem);
    }
    void TearDown() override
    {
        // StateAutomat lets go of the file system before the reference taken in SetUp is dropped.
        StateAutomat::SetFileSystem(nullptr);
        m_fileSystem->drop();
        EXPECT_TRUE(StateAutomat::s_datas.empty()) << "every automaton released its data";
    }

    // Takes raw bytes, so that a test can also write files that are cut short, damaged or laid out
    // by hand.
    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(m_folder + name + ".graphml", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::vector<GraphmlState>& states)
    {
        WriteBytes(name, GraphmlWriter::File(states));
    }
    // The first name is the main automaton and a second one, if given, is its secondary automaton.
    // A file that is missing or bad still gives an automaton, one with no states.
    std::unique_ptr<StateAutomat> Load(std::vector<std::string> names)
    {
        auto automat = std::make_unique<StateAutomat>(recorder, nullptr);
        automat->Load(names.data(), static_cast<int>(names.size()));
        return automat;
    }
    static int Current(const StateAutomat& automat) { return automat.GetStateId(automat.GetCurrentState()); }

    std::string m_folder;
    vitrel::io::IFileSystem* m_fileSystem = nullptr;
    Recorder recorder;
};

// An operator comes before its operands: 0 is NOT, 1 AND, 2 OR, 3 XOR, and 4 to 9 are <, ≤, >, ≥,
// = and ≠. Tokens from 325 up are constants, so 332 is 7 and 1325 is 1000; the other tokens are
// conditions.
TEST_F(StateAutomatTest, ExpressionsAreLazyPrefixProgramsOverConditionsAndConstants)
{
    Write("expr", {Plain()});
    auto automat = Load({"expr"});
    State& state = *automat->GetState(0);
    recorder.conditions = {{19, 1}, {50, -3}, {51, -5}, {52, 7}};
    struct Case
    {
        std::vector<int> tokens;
        int value;
        std::vector<int> asked;
    };
    const Case cases[] = {
        {{1, 325, 19}, 0, {}},              // AND with a false left side never asks the right
        {{2, 326, 19}, 1, {}},              // OR with a true left side never asks the right
        {{1, 326, 19}, 1, {19}},            //
        {{2, 325, 19}, 1, {19}},            //
        {{0, 326}, 0, {}},                  // NOT 1
        {{0, 327}, 0, {}},                  // NOT 2
        {{0, 325}, 1, {}},                  // NOT 0
        {{0, 50}, 0, {50}},                 // NOT −3
        {{3, 326, 327}, 0, {}},             // XOR of two non-zero values
        {{3, 325, 52}, 1, {52}},            //
        {{4, 51, 325}, 1, {51}},            // −5 < 0: comparisons are signed
        {{5, 52, 332}, 1, {52}},            // 7 ≤ 7
        {{6, 52, 332}, 0, {52}},            // 7 > 7
        {{7, 50, 51}, 1, {50, 51}},         // −3 ≥ −5
        {{8, 1325, 1325}, 1, {}},           // 1000 = 1000
        {{9, 52, 332}, 0, {52}},            // 7 ≠ 7
        {{1, 0, 325, 2, 325, 19}, 1, {19}}, // (NOT 0) AND (0 OR c19)
        {{1, 325, 1, 19, 50}, 0, {}},       // a skipped right side asks nothing at any depth
        {{17}, 0, {}},                      // answered by the engine
        {{10}, 1, {}},                      // no sub-automaton: finished
        {{-1}, 0, {-1}},                    // no sub-automaton: the owner answers
        {{-7}, 0, {-7}},                    //
    };
    for (const Case& c : cases)
    {
        recorder.asked.clear();
        // `p` is moved along by the call. It must end behind the whole expression even when a part
        // was skipped: for {1, 325, 1, 19, 50} the left side is 0, so the inner AND is not
        // evaluated, yet all five tokens are passed. An operator finds its second operand where
        // the first one ended.
        const int* p = c.tokens.data();
        EXPECT_EQ(automat->CheckConditions(state, p, true), c.value) << ::testing::PrintToString(c.tokens);
        EXPECT_EQ(p, c.tokens.data() + c.tokens.size()) << ::testing::PrintToString(c.tokens);
        EXPECT_EQ(recorder.asked, c.asked) << ::testing::PrintToString(c.tokens);
    }
}

TEST_F(StateAutomatTest, TimeInStateCountsFromEntryAndSeesTheTimeBeforeTheStep)
{
    Write("timer", {Plain({{Ints({6, 12, 1325}), 1}}), Plain({{Ints({6, 13, 325}), 0}})});
    auto automat = Load({"timer"});
    automat->Enter();
    ASSERT_EQ(Current(*automat), 0);
    // 33 ms updates: the conditions of update n see 33 × (n − 1); 33 × 31 = 1023 > 1000.
    for (int n = 1; n <= 31; ++n)
    {
        // The transition needs more than 1000 ms. Update 31 still sees 33 × 30 = 990, and the one
        // after this loop sees 1023.
        automat->Update(33);
        ASSERT_EQ(Current(*automat), 0) << n;
    }
    automat->Update(33);
    EXPECT_EQ(Current(*automat), 1);
    EXPECT_EQ(automat->GetTime(), 32 * 33);
    // State 1 was entered at 1023; condition 13 is whole seconds: 1 at the update that sees 2023.
    int updates = 0;
    // The clock stands at 1056 here, so update k of this loop sees 33 × k ms in state 1. At k = 30
    // that is 990, still 0 whole seconds; at k = 31 it is 1023, which makes 1 and lets the
    // transition go. The limit of 100 turns a transition that never comes into a failure instead
    // of an endless loop.
    while (Current(*automat) == 1 && updates < 100)
    {
        automat->Update(33);
        ++updates;
    }
    EXPECT_EQ(updates, 31); // sees 1023 + 33 × 30 = 2013 ms
}

// Both transitions are true at all times, so without a stop the chain would run forever. It ends
// with the first entry into a state that was already entered at the same time. That last entry
// still happens, so state 0 gains the focus twice but loses it once.
TEST_F(StateAutomatTest, OneUpdatePassesThroughStatesUntilOneIsEnteredTwiceAtTheSameTime)
{
    Write("pingpong", {Plain({{Ints({326}), 1}}), Plain({{Ints({326}), 0}})});
    auto automat = Load({"pingpong"});
    State* s0 = automat->GetState(0);
    State* s1 = automat->GetState(1);
    automat->Enter();
    EXPECT_EQ(recorder.gains, (std::vector<State*>{s0, s1, s0}));
    EXPECT_EQ(recorder.losses, (std::vector<State*>{s0, s1}));
    automat->Update(33); // still time 0: state 1 was entered at 0 already
    EXPECT_EQ(recorder.gains, (std::vector<State*>{s0, s1, s0, s1}));
    recorder.gains.clear();
    automat->Update(33); // time 33: 0 and 1 are new, 0 again ends it
    EXPECT_EQ(recorder.gains, (std::vector<State*>{s0, s1, s0}));
    EXPECT_EQ(automat->GetTime(), 66);

    // A state leading to itself counts its re-entries.
    Write("self", {Plain({{Ints({326}), 0}})});
    auto self = Load({"self"});
    State* only = self->GetState(0);
    self->Enter();
    // The first entry counts as 0. Enter then follows the loop once more at time 0, which makes 1
    // and ends the chain.
    EXPECT_EQ(only->entry_count, 1);
    EXPECT_EQ(self->CheckCondition(*only, StateAutomat::COND_ENTRY_COUNT), 1);
    self->Update(10);
    EXPECT_EQ(only->entry_count, 2);
    self->Update(10);
    // The update before this one still ran at time 0 and allowed a single re-entry, making 2. This
    // one runs at time 10: the first re-entry is new at that time and the second ends the chain,
    // so the count goes from 2 to 4.
    EXPECT_EQ(only->entry_count, 4);
}

TEST_F(StateAutomatTest, TargetMinusOneLeavesTheAutomatonNotEntered)
{
    Write("leave", {Plain({{Ints({8, 50, 326}), -1}}), Plain()});
    auto automat = Load({"leave"});
    automat->Enter();
    EXPECT_TRUE(automat->IsEntered());
    recorder.conditions[50] = 1;
    automat->Update(10);
    EXPECT_FALSE(automat->IsEntered());
    // Enter judges transitions too, so with the answer still 1 the automaton would leave again at
    // once.
    recorder.conditions[50] = 0;
    automat->Enter();
    EXPECT_EQ(Current(*automat), 0);

    automat->Exit();
    EXPECT_FALSE(automat->IsEntered());
    automat->Resume(); // not entered: enters
    EXPECT_EQ(Current(*automat), 0);
    recorder.gains.clear();
    automat->Resume(); // entered: only the owner's hook runs
    EXPECT_EQ(recorder.gains.size(), 1u);
    EXPECT_EQ(automat->GetState(0)->enter_time, 0);
}

TEST_F(StateAutomatTest, ADrawBagGivesEachValueOncePerRound)
{
    Write("bag", {Plain({}, "", 3), Plain({}, "", 0)});
    auto automat = Load({"bag"});
    State* bagged = automat->GetState(0);
    // The rule must hold for any shuffle, so several seeds are tried on the same automaton.
    for (unsigned seed : {1u, 2u, 3u, 99u})
    {
        std::srand(seed);
        std::vector<int> draws;
        automat->Enter();
        draws.push_back(automat->GetRandomDraw());
        for (int i = 0; i < 3; ++i)
        {
            // A request is only noted here; the state changes in the next Update, so the draw has
            // to be read after that.
            automat->RequestTransitionTo(0);
            automat->Update(1);
            draws.push_back(automat->GetRandomDraw());
            EXPECT_GE(automat->GetRandomPercent(), 0);
            EXPECT_LT(automat->GetRandomPercent(), 100);
        }
        // The first three draws make up one round. Sorting them removes the order, which depends
        // on the seed, and leaves the claim that 0, 1 and 2 each came once.
        std::vector<int> round(draws.begin(), draws.begin() + 3);
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, (std::vector<int>{0, 1, 2})) << seed;
        EXPECT_GE(draws[3], 0);
        EXPECT_LE(draws[3], 2);
        EXPECT_EQ(bagged->draw_bag.size(), 2u) << "the fourth entry started a new round";
        EXPECT_EQ(automat->CheckCondition(*bagged, StateAutomat::COND_RANDOM_DRAW), draws[3]);
        // Two values of the new round are still in the bag. Left there, they would be drawn first
        // under the next seed, and its first three draws would mix two rounds.
        bagged->draw_bag.clear();
    }
    // State 1 has a bag of 0, so entering it must replace the last draw with -1 rather than keep
    // it.
    automat->RequestTransitionTo(1);
    automat->Update(1);
    EXPECT_EQ(automat->GetRandomDraw(), -1) << "a state without a bag";
}

TEST_F(StateAutomatTest, SecondaryStatesRestartOrResumeTheSecondaryAutomaton)
{
    // The secondary automaton moves to its state 1 once time has passed in its state 0.
    Write("second", {Plain({{Ints({6, 12, 325}), 1}}), Plain()});
    for (const char* name : {"Secondary", "SecondaryNoReenter"})
    {
        // Rewriting "main" on the second pass works because the automaton of the first pass is
        // gone by then. While it lived, a load would have got its shared data and not the new
        // file.
        Write("main", {Plain({{Ints({8, 50, 326}), 1}}, name), Plain({{Ints({8, 50, 325}), 0}})});
        auto automat = Load({"main", "second"});
        ASSERT_EQ(automat->GetChildAutomatCount(), 1);
        StateAutomat* sub = automat->GetChildAutomat(0);
        EXPECT_EQ(automat->GetState(0)->child_automat, sub);
        EXPECT_EQ(sub->GetNames(), (std::vector<std::string>{"second"}));
        EXPECT_EQ(sub->GetParent(), automat.get());

        automat->Enter();
        EXPECT_EQ(Current(*sub), 0);
        automat->Update(10);
        // The secondary automaton needs a time above 0 in its state. The first update sees 0 and
        // stays, and this one sees 10 and moves to state 1.
        automat->Update(10);
        EXPECT_EQ(Current(*sub), 1);
        // While the sub-automaton is entered, condition −1 of its state is "finished" (10).
        EXPECT_EQ(automat->CheckCondition(*automat->GetState(0), -1), 0);

        // Answer 1 takes the main automaton out of the state that owns the secondary one, and
        // answer 0 brings it back. The plain name then starts the secondary automaton again at
        // state 0, while the other name lets it go on in state 1.
        recorder.conditions[50] = 1;
        automat->Update(10);
        EXPECT_EQ(Current(*automat), 1);
        recorder.conditions[50] = 0;
        automat->Update(10);
        EXPECT_EQ(Current(*automat), 0);
        EXPECT_EQ(Current(*sub), std::string(name) == "SecondaryNoReenter" ? 1 : 0) << name;

        automat->Exit();
        EXPECT_FALSE(sub->IsEntered());
        EXPECT_EQ(automat->CheckCondition(*automat->GetState(0), 10), 1);
        automat->ResetAllStates();
        // The automaton was left and reset, so this update enters it from the start. Both names
        // now give state 0, since there is nothing left to resume.
        automat->Update(5);
        EXPECT_EQ(Current(*automat), 0);
        EXPECT_EQ(Current(*sub), 0);
    }
}

TEST_F(StateAutomatTest, AutomataOfOneNameShareTheirDataUntilTheLastGoes)
{
    Write("shared", {Plain({{Ints({326}), 1}}), Plain()});
    auto first = Load({"shared"});
    auto second = Load({"shared"});
    ASSERT_NE(first->GetData(), nullptr);
    EXPECT_EQ(first->GetData(), second->GetData());
    // One count for each automaton that uses the data; the entry leaves `s_datas` when the last of
    // them is destroyed.
    EXPECT_EQ(first->GetData()->ref_count, 2);
    EXPECT_NE(first->GetState(0), second->GetState(0)) << "runtime states are each automaton's own";

    // The file changes on disk: nothing reads it again while the data is in use.
    Write("shared", {Plain()});
    first.reset();
    ASSERT_EQ(StateAutomat::s_datas.count("shared"), 1u);
    second->Enter();
    // State 1 exists in the old file alone, so reaching it shows that the second automaton still
    // runs on the data loaded before the rewrite.
    EXPECT_EQ(Current(*second), 1);
    second.reset();
    EXPECT_EQ(StateAutomat::s_datas.count("shared"), 0u);
    auto third = Load({"shared"});
    EXPECT_EQ(third->GetStateCount(), 1) << "read again once every user was gone";
}

TEST_F(StateAutomatTest, SubAutomataAreSharedBoundedAndNeverCyclic)
{
    std::vector<GraphmlState> many;
    for (int i = 0; i < 33; ++i)
    {
        Write("s" + std::to_string(i), {Plain()});
        many.push_back(Plain({}, "s" + std::to_string(i)));
    }
    // A name used before shares the sub-automaton already made for it. It needs no new place, so
    // it works even though the table is full by then.
    many.push_back(Plain({}, "s0"));
    Write("many", many);
    auto automat = Load({"many"});
    EXPECT_EQ(automat->GetChildAutomatCount(), StateAutomat::kMaxChildAutomats);
    for (int i = 0; i < 32; ++i)
        EXPECT_NE(automat->GetState(i)->child_automat, nullptr) << i;
    // A refused sub-automaton leaves a null pointer, but the state itself stays usable.
    EXPECT_EQ(automat->GetState(32)->child_automat, nullptr) << "the 33rd is refused";
    EXPECT_EQ(automat->GetState(33)->child_automat, automat->GetState(0)->child_automat);
    automat->Enter();
    EXPECT_TRUE(automat->GetState(0)->child_automat->IsEntered());

    // A → B → A, a file that names itself, and a secondary automaton naming its root.
    Write("cycA", {Plain({}, "cycB")});
    Write("cycB", {Plain({}, "cycA")});
    Write("selfie", {Plain({}, "selfie")});
    Write("prim", {Plain({}, "Secondary")});
    Write("sec", {Plain({}, "prim")});
    // A state that names an automaton above it gets no sub-automaton. Here cycA makes cycB, and
    // the state of cycB that names cycA again ends the chain; otherwise loading would never
    // finish.
    auto cycle = Load({"cycA"});
    ASSERT_EQ(cycle->GetChildAutomatCount(), 1);
    StateAutomat* b = cycle->GetChildAutomat(0);
    EXPECT_EQ(b->GetNames()[0], "cycB");
    EXPECT_EQ(b->GetState(0)->child_automat, nullptr);
    auto self = Load({"selfie"});
    EXPECT_EQ(self->GetState(0)->child_automat, nullptr);
    // The root's own name is also refused further down when the link goes through the secondary
    // automaton.
    auto secondary = Load({"prim", "sec"});
    ASSERT_EQ(secondary->GetChildAutomatCount(), 1);
    EXPECT_EQ(secondary->GetChildAutomat(0)->GetState(0)->child_automat, nullptr);
    for (StateAutomat* root : {cycle.get(), self.get(), secondary.get()})
    {
        root->Enter();
        root->Update(10);
        EXPECT_TRUE(root->IsEntered());
    }
}

TEST_F(StateAutomatTest, TransitionsWithoutACompleteConditionAreNeverTaken)
{
    // An even number of NOTs gives back 1, so the transition would be taken if it were evaluated;
    // it is refused for its depth.
    std::vector<std::int32_t> deep(300, 0);
    deep.push_back(326); // NOT applied 300 times to 1: 1, if it were evaluated
    // The first three transitions lead to state 1 and the last, a plain constant 1, to state 4.
    // Ending in state 4 therefore proves that none of the others was taken: a false guard, an AND
    // without its second operand, and the deep one.
    GraphmlState first = Plain({{Ints({325}), 1}, {Ints({1, 326}), 1}, {deep, 1}, {Ints({326}), 4}});
    Write("guards", {first, Plain(), Plain(), Plain(), Plain()});
    auto automat = Load({"guards"});
    automat->Enter();
    EXPECT_EQ(Current(*automat), 4);

    // An empty transition and a bare target, written by hand.
    GraphmlWriter hand;
    // The file has two states. The first is of type 0 with no name, no bag and no comment, and has
    // three transitions. A transition's token count includes its target, so a usable one has at
    // least two tokens.
    hand.Int(2);
    hand.Int(0).Str("").Int(0).Str("").Int(3);
    hand.Int(0);        // no tokens
    hand.Int(1).Int(1); // only a target
    hand.Int(2).Int(326).Int(1);
    hand.State(Plain());
    WriteBytes("short", hand.Bytes());
    auto shortOnes = Load({"short"});
    ASSERT_EQ(shortOnes->GetStateCount(), 2);
    shortOnes->Enter();
    EXPECT_EQ(Current(*shortOnes), 1);
    // Both unusable transitions keep their places in the list as empty ones, and the third is
    // still found behind them.
    EXPECT_TRUE(shortOnes->GetState(0)->state_template->transitions[0].empty());
    EXPECT_TRUE(shortOnes->GetState(0)->state_template->transitions[1].empty());
}

TEST_F(StateAutomatTest, BadFilesGiveAutomataWithoutStates)
{
    const std::vector<std::uint8_t> good =
        GraphmlWriter::File({Plain({{Ints({326}), 1}}, "", 2), Plain({{Ints({325}), 0}})});
    // Enter and Update are called even when nothing was loaded, because an automaton without
    // states must take both calls and stay not entered.
    auto loads = [&](const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        WriteBytes(name, bytes);
        auto automat = Load({name});
        automat->Enter();
        automat->Update(10);
        const int count = automat->GetStateCount();
        if (count == 0)
        {
            EXPECT_FALSE(automat->IsEntered()) << name;
        }
        return count;
    };
    EXPECT_EQ(loads("good", good), 2);
    // Every shorter beginning of the good file is tried, from the empty file to the one that lacks
    // just its last byte. All give no states at all: a file that ends early is refused whole, not
    // kept up to the break.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(
            loads("cut" + std::to_string(cut), std::vector<std::uint8_t>(good.begin(), good.begin() + cut)),
            0)
            << cut;

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Overwrites bytes in place, so the length stays the same and one field is wrong at a time.
    // Each value claims more than the file holds or is negative. A count of 0x40000000 is chosen
    // because times 4 bytes it makes 2^32, which wraps to 0 in 32 bits and could slip past a size
    // check.
    auto patched = [&](std::size_t offset, std::vector<std::uint8_t> value)
    {
        std::vector<std::uint8_t> bytes = good;
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<long>(offset));
        return bytes;
    };
    // Offsets in the good file: count 0; type 4; name length 8; bag 10; comment length 14;
    // transition count 16; token count 20.
    const Case cases[] = {
        {"zero", {0, 0, 0, 0}},
        {"hugecount", patched(0, {0x7f, 0xff, 0xff, 0xff})},
        {"negcount", patched(0, {0xff, 0xff, 0xff, 0xfe})},
        {"hugename", patched(8, {0xff, 0xff})},
        {"hugebag", patched(10, {0x7f, 0xff, 0xff, 0xff})},
        {"hugetransitions", patched(16, {0x40, 0, 0, 0})},
        {"negtransitions", patched(16, {0xff, 0xff, 0xff, 0xff})},
        {"hugetokens", patched(20, {0x40, 0, 0, 0})},
        {"negtokens", patched(20, {0x80, 0, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loads(c.name, c.bytes), 0) << c.name;

    // Missing: no file, and no file system at all.
    EXPECT_EQ(Load({"nowhere"})->GetStateCount(), 0);
    StateAutomat::SetFileSystem(nullptr);
    EXPECT_EQ(Load({"good2"})->GetStateCount(), 0);
    StateAutomat::SetFileSystem(m_fileSystem);
}

// One file laid out by hand: big-endian ints, strings as a 16-bit length and their bytes.
TEST_F(StateAutomatTest, AFileLaidOutByHandReadsAsItsFields)
{
    // These bytes do not come from GraphmlWriter, so a mistake made alike in the writer and the
    // reader would show here.
    const std::vector<std::uint8_t> bytes = {
        0x00, 0x00, 0x00, 0x01, // one state
        0x00, 0x00, 0x00, 0x00, // type 0
        0x00, 0x00,             // no name: a plain state
        0x00, 0x00, 0x00, 0x03, // bag of 3
        0x00, 0x01, 'c',        // comment "c"
        0x00, 0x00, 0x00, 0x01, // one transition
        0x00, 0x00, 0x00, 0x02, // of two tokens:
        0x00, 0x00, 0x01, 0x46, //   constant 1 (326)
        0x00, 0x00, 0x00, 0x00, //   to state 0
    };
    WriteBytes("byhand", bytes);
    auto automat = Load({"byhand"});
    ASSERT_EQ(automat->GetStateCount(), 1);
    const Structs::SA_State* tpl = automat->GetData()->templates[0];
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->type, 0);
    EXPECT_EQ(tpl->name, "");
    EXPECT_EQ(tpl->bag_size, 3);
    EXPECT_EQ(tpl->comment, "c");
    // A transition is kept as its tokens followed by the target, without the count. The bytes 01
    // 46 are 256 + 70 = 326.
    EXPECT_EQ(tpl->transitions, (std::vector<std::vector<int>>{{326, 0}}));
}

TEST_F(StateAutomatTest, UnknownRecordTypesGiveNoTemplateAndNoState)
{
    GraphmlState odd = Plain();
    odd.type = 7;
    Write("odd", {Plain({{Ints({326}), 1}}), odd, Plain()});
    // Must be set before Load, since records are turned into templates while the file is read.
    recorder.unknownTypes = {7};
    auto automat = Load({"odd"});
    ASSERT_EQ(automat->GetStateCount(), 3);
    ASSERT_NE(automat->GetData(), nullptr);
    EXPECT_NE(automat->GetData()->templates[0], nullptr);
    // The unknown record is not consumed, so every later record reads as unknown too.
    EXPECT_EQ(automat->GetData()->templates[1], nullptr);
    EXPECT_EQ(automat->GetData()->templates[2], nullptr);
    EXPECT_EQ(automat->GetState(1), nullptr);
    automat->Enter();
    EXPECT_FALSE(automat->IsEntered()) << "the transition led to a state that does not exist";
}

TEST_F(StateAutomatTest, ObjectStateRecordsCarryTheirEntryFields)
{
    GraphmlState object = Plain({{Ints({326}), 0}}, "", 2);
    object.type = 1;
    object.objectState = true;
    object.comment = "note";
    object.animation = "Idle_Look";
    object.animationLoop = 1;
    object.animationSpeed = 150;
    object.animationBlend = 200;
    // A negative value checks that the field is read as a signed int.
    object.entryParameter = -4;
    object.entryInstruction = 32;
    object.trailer = "tail";
    Write("objects", {object, Plain()});
    auto automat = Load({"objects"});
    ASSERT_EQ(automat->GetStateCount(), 2);
    // The cast is valid because Recorder reads records of type 1 as Structs::GameObjectState.
    const auto* tpl = static_cast<const Structs::GameObjectState*>(automat->GetData()->templates[0]);
    EXPECT_EQ(tpl->type, 1);
    EXPECT_EQ(tpl->bag_size, 2);
    EXPECT_EQ(tpl->comment, "note");
    EXPECT_EQ(tpl->transitions, (std::vector<std::vector<int>>{{326, 0}}));
    EXPECT_EQ(tpl->animation, "Idle_Look");
    EXPECT_EQ(tpl->animation_loop, 1);
    EXPECT_EQ(tpl->animation_speed, 150);
    EXPECT_EQ(tpl->animation_blend, 200);
    EXPECT_EQ(tpl->entry_parameter, -4);
    EXPECT_EQ(tpl->entry_instruction, 32);
    EXPECT_EQ(tpl->trailer, "tail");
    // The plain record behind the object state is read correctly, so the longer record was
    // consumed exactly, its trailer included.
    EXPECT_EQ(automat->GetData()->templates[1]->type, 0);
}

// Copies the whole content of the stream, whatever its current position.
std::vector<std::uint8_t> StreamBytes(const CMemoryStream& stream)
{
    return std::vector<std::uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

TEST_F(StateAutomatTest, CheckpointWritesTheLayoutAndReadsItBack)
{
    Write("ck", {Plain({{Ints({8, 50, 326}), 1}}), Plain({}, "cksub")});
    Write("cksub", {Plain()});
    auto automat = Load({"ck"});
    // The rolls are worked out first, in the order in which the automaton will ask for them. The
    // first is replaced when state 1 is entered, so it does not appear in the checkpoint.
    std::srand(7);
    const int r1 = std::rand() % 100; // root entry of state 0
    const int r2 = std::rand() % 100; // root entry of state 1
    const int r3 = std::rand() % 100; // the sub-automaton's entry
    (void)r1;
    // The same seed again, so that Enter gets the first of those rolls and the update the other
    // two.
    std::srand(7);
    automat->Enter();
    recorder.conditions[50] = 1;
    // The transition is judged before the 40 ms are added, so state 1 and its sub-automaton are
    // both entered at time 0. Both clocks then stand at 40.
    automat->Update(40);

    CMemoryStream saved(64);
    automat->SaveSave(&saved);
    GraphmlWriter expected;
    // Bytes gives access to the writer's own buffer, so push_back adds the flag as a single byte
    // between the ints.
    expected.Int(1).Int(1).Bytes().push_back(0); // current, next, no transition pending
    expected.Int(r2).Int(40).Int(-1);            // random percent, time, no draw
    expected.Int(0).Int(0).Int(0);               // state 0: entered at 0, no re-entry, empty bag
    expected.Int(0).Int(0).Int(0);               // state 1
    expected.Int(0).Int(0).Bytes().push_back(0); // the sub-automaton
    expected.Int(r3).Int(40).Int(-1);
    expected.Int(0).Int(0).Int(0);
    EXPECT_EQ(StreamBytes(saved), expected.Bytes());

    // Read into a fresh automaton of the same files: it writes the same bytes.
    auto restored = Load({"ck"});
    CMemoryStream in(saved.GetBuffer(), static_cast<unsigned int>(saved.GetSize()), false);
    restored->SaveLoad(&in);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(Current(*restored), 1);
    EXPECT_EQ(restored->GetTime(), 40);
    CMemoryStream again(64);
    // Writing again also covers what is not checked one by one above, such as the next state and
    // the sub-automaton's fields.
    restored->SaveSave(&again);
    EXPECT_EQ(StreamBytes(again), expected.Bytes());
}

TEST_F(StateAutomatTest, CheckpointBagsAndStateNumbersAreBounded)
{
    Write("bags", {Plain({}, "", 3), Plain()});
    auto automat = Load({"bags"});
    GraphmlWriter bytes;
    // Current state 1, next state -1, and a transition waiting. A target of -1 means leaving,
    // which is what the update further down does.
    bytes.Int(1).Int(-1).Bytes().push_back(1);
    bytes.Int(42).Int(5000).Int(2);
    // Entered at 100, three re-entries, then two values left in the bag: 0 and 1.
    bytes.Int(100).Int(3).Int(2).Int(0).Int(1); // state 0: bag {0, 1}
    bytes.Int(4000).Int(0).Int(0);              // state 1
    {
        CMemoryStream in(bytes.Bytes().data(), static_cast<unsigned int>(bytes.Bytes().size()), false);
        automat->SaveLoad(&in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(Current(*automat), 1);
        EXPECT_EQ(automat->GetTime(), 5000);
        EXPECT_EQ(automat->GetRandomPercent(), 42);
        EXPECT_EQ(automat->GetRandomDraw(), 2);
        EXPECT_EQ(automat->GetState(0)->enter_time, 100);
        EXPECT_EQ(automat->GetState(0)->entry_count, 3);
        EXPECT_EQ(automat->GetState(0)->draw_bag, (std::vector<int>{0, 1}));
        EXPECT_EQ(automat->GetState(1)->enter_time, 4000);
        CMemoryStream out(64);
        automat->SaveSave(&out);
        EXPECT_EQ(StreamBytes(out), bytes.Bytes());
        // The transition flag was restored: the next update goes to no state.
        automat->Update(10);
        EXPECT_FALSE(automat->IsEntered());
    }

    // A bag larger than its size and a state number outside the table.
    GraphmlWriter damaged;
    // The file has two states, so a current state of 9 is outside the table and must end as no
    // state at all.
    damaged.Int(9).Int(0).Bytes().push_back(0);
    damaged.Int(1).Int(2).Int(3);
    // State 0 claims four values for a bag of three. They are refused together and not cut down to
    // three, but they must still be read past, or state 1 would start in the middle of them.
    damaged.Int(7).Int(0).Int(4).Int(0).Int(1).Int(2).Int(0);
    damaged.Int(8).Int(1).Int(0);
    CMemoryStream in(damaged.Bytes().data(), static_cast<unsigned int>(damaged.Bytes().size()), false);
    automat->SaveLoad(&in);
    EXPECT_EQ(automat->GetCurrentState(), nullptr);
    // The bag still held {0, 1} from the first checkpoint, so finding it empty shows that a
    // refused bag also clears the old one.
    EXPECT_TRUE(automat->GetState(0)->draw_bag.empty());
    EXPECT_EQ(automat->GetState(0)->enter_time, 7);
    EXPECT_EQ(automat->GetState(1)->enter_time, 8) << "reading went on after the bag";
    EXPECT_EQ(automat->GetState(1)->entry_count, 1);
}

} // namespace
