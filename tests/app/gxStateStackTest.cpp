/*
 * Checks the order in which a gxStateStack calls its states, and which states it deletes itself. A
 * recording state appends its name and the called method to a log that the test owns, so a whole
 * sequence of calls compares as one vector of strings. A table of operations runs on the same
 * two-state stack, and separate tests cover parent links, a change that keeps the old state, and
 * the depth limit. Each log is declared before its stack, so it outlives the stack and can still
 * take a state's last entries.
 */
#include "app/gxGameState.h"
#include "app/gxStateStack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{

/// Writes every call it receives, with its name, into a shared log.
class RecordingState : public gxGameState
{
public:
    // The default kind -1 matches none of the kinds the tests look up. A result of 0 lets the push
    // go through, while the failing case passes -1.
    RecordingState(std::vector<std::string>& log, std::string name, int kind = -1, int createResult = 0)
        : m_log(log), m_name(std::move(name)), m_kind(kind), m_createResult(createResult)
    {
    }
    // Logging the destructor separates a state that was only released from one that was also
    // deleted.
    ~RecordingState() override { m_log.push_back(m_name + ".delete"); }

    bool isKindOf(int kind) const override { return kind == m_kind; }
    int Create() override
    {
        m_log.push_back(m_name + ".Create");
        return m_createResult;
    }
    void Release() override { m_log.push_back(m_name + ".Release"); }
    void Update() override { m_log.push_back(m_name + ".Update"); }
    void Render() override { m_log.push_back(m_name + ".Render"); }
    void Pause() override { m_log.push_back(m_name + ".Pause"); }
    void Resume() override { m_log.push_back(m_name + ".Resume"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_kind;
    int m_createResult;
};

using Log = std::vector<std::string>;

// The operations are lambdas without captures, which convert to a plain function pointer, so the
// stack and the log come in as arguments.
struct StackCase
{
    const char* name;
    /// Runs operations on a stack that already holds "A" (kind 0) under "B" (kind 1).
    void (*run)(gxStateStack& stack, Log& log);
    Log expected;
    // Expected state count afterwards; 0 also requires CurrentState() to be null.
    int depth;
};

const StackCase kCases[] = {
    {"push pauses the top and creates the new state",
     [](gxStateStack& s, Log& log) { s.PushState(new RecordingState(log, "C")); },
     {"B.Pause", "C.Create"},
     3},
    {"pop releases, deletes and resumes the state below",
     [](gxStateStack& s, Log&) { s.PopState(); },
     {"B.Release", "B.delete", "A.Resume"},
     1},
    {"pushing no state clears the stack from the top down",
     [](gxStateStack& s, Log&) { s.PushState(nullptr); },
     {"B.Release", "B.delete", "A.Release", "A.delete"},
     0},
    {"a failing Create clears the whole stack",
     [](gxStateStack& s, Log& log) { s.PushState(new RecordingState(log, "C", 3, -1)); },
     {"B.Pause", "C.Create", "C.Release", "C.delete", "B.Release", "B.delete", "A.Release", "A.delete"},
     0},
    {"change with deletion keeps the depth and neither pauses nor resumes below",
     [](gxStateStack& s, Log& log) { s.ChangeState(new RecordingState(log, "C"), true); },
     {"B.Release", "B.delete", "C.Create"},
     2},
    {"change to no state clears the stack",
     [](gxStateStack& s, Log&) { s.ChangeState(nullptr, true); },
     {"B.Release", "B.delete", "A.Release", "A.delete"},
     0},
    {"popping the last state resumes nothing",
     [](gxStateStack& s, Log&)
     {
         // The first pop uncovers A and resumes it; the second finds nothing below, so the log
         // ends with A.delete.
         s.PopState();
         s.PopState();
     },
     {"B.Release", "B.delete", "A.Resume", "A.Release", "A.delete"},
     0},
    {"pop and change on an empty stack are refused; the refused state is deleted",
     [](gxStateStack& s, Log& log)
     {
         // Emptying the stack logs the end of A and B, so the log is wiped again. The pop then
         // adds nothing, and C is deleted without a Create.
         s.ClearStateStack();
         log.clear();
         s.PopState();
         s.ChangeState(new RecordingState(log, "C"), true);
     },
     {"C.delete"},
     0},
};

class StateStackCases : public testing::TestWithParam<StackCase>
{
};

TEST_P(StateStackCases, CallsStatesInOrder)
{
    const StackCase& c = GetParam();
    Log log;
    {
        gxStateStack stack;
        stack.PushState(new RecordingState(log, "A", 0));
        stack.PushState(new RecordingState(log, "B", 1));
        // Drops the entries of the two setup pushes, so expected lists only what the operation
        // causes.
        log.clear();
        c.run(stack, log);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(stack.GetStateCount(), c.depth);
        EXPECT_EQ(stack.CurrentState() == nullptr, c.depth == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, StateStackCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StackCase>& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "a failing Create" becomes "a_failing_Create".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(StateStack, LinksParentsAndFindsKindsAnywhere)
{
    Log log;
    gxStateStack stack;
    auto* a = new RecordingState(log, "A", 9);
    auto* b = new RecordingState(log, "B", 1);
    auto* c = new RecordingState(log, "C", 2);
    stack.PushState(a);
    stack.PushState(b);
    stack.PushState(c);
    // GetParent(0) is the state directly below, and a negative count gives the same. Each further
    // step goes one state down, and running past the bottom gives null.
    EXPECT_EQ(c->GetParent(0), b);
    EXPECT_EQ(c->GetParent(-3), b);
    EXPECT_EQ(c->GetParent(1), a); // two links down
    EXPECT_EQ(c->GetParent(2), nullptr);
    EXPECT_EQ(b->GetParent(1), nullptr);
    EXPECT_EQ(a->GetParent(0), nullptr);
    EXPECT_TRUE(stack.IsStateInStack(9));
    EXPECT_TRUE(stack.IsStateInStack(2));
    EXPECT_FALSE(stack.IsStateInStack(3));

    // A state put in place by a change keeps no previous state, whatever lay below.
    auto* d = new RecordingState(log, "D", 3);
    // This deletes c, so the pointer must not be used from here on.
    stack.ChangeState(d, true);
    EXPECT_EQ(d->GetParent(0), nullptr);
    EXPECT_EQ(stack.GetStateCount(), 3);
}

TEST(StateStack, ChangeWithoutDeletionKeepsTheReplacedState)
{
    Log log;
    gxStateStack stack;
    auto* a = new RecordingState(log, "A");
    stack.PushState(a);
    stack.ChangeState(new RecordingState(log, "B"), false);
    EXPECT_EQ(stack.GetReplacedState(), a);
    // A is released but not deleted, so the test owns it and deletes it below, after the log has
    // been compared.
    EXPECT_EQ(log, (Log{"A.Create", "A.Release", "B.Create"}));
    delete a;
}

TEST(StateStack, AThirteenthPushIsRefusedAndDeleted)
{
    Log log;
    gxStateStack stack;
    for (int i = 0; i < gxStateStack::kMaxStates; ++i)
        stack.PushState(new RecordingState(log, "S" + std::to_string(i)));
    log.clear();
    // Capturing starts after the stack is full, so the text can only come from the refused push.
    testing::internal::CaptureStdout();
    stack.PushState(new RecordingState(log, "X"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("refused"), std::string::npos);
    // No Pause of the old top and no X.Create: the refusal comes before any state is touched.
    EXPECT_EQ(log, (Log{"X.delete"}));
    EXPECT_EQ(stack.GetStateCount(), gxStateStack::kMaxStates);
}

} // namespace
