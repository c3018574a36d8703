// Sections that run from their list of decoded instructions must do exactly what the byte loop
// does: the same values, the same log lines, the same stop under the operation budget, and a
// return to the bytes whenever the list could be wrong.

#include "ActionTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::action_buffer;
using flashrt::array;
using flashrt::as_value;
using flashrt::with_stack_entry;

namespace
{

using texts = std::vector<std::string>;

class ActionTranslationTest : public action_test::action_fixture
{
protected:
    /// Runs [start, start + length) of m_buffer on an empty stack. With `on_bytes` the run starts
    /// with a scope that ends at once: sections entered with scopes always run on the byte loop,
    /// so both forms can be held to the same expectations.
    void run_range(int start, int length, bool on_bytes = false)
    {
        m_env.set_stack_size(0);
        array<with_stack_entry> scopes;
        if (on_bytes)
        {
            scopes.push_back(with_stack_entry(nullptr, 0));
        }
        m_buffer.execute(&m_env, start, length, nullptr, scopes, false);
    }
};

TEST_F(ActionTranslationTest, BudgetStopsARunAtTheSameActionOnBothLoops)
{
    // Actions: 1 push 0, 2 store r0, 3 pop; then each pass: 4 push r0, 5 push 1, 6 add,
    // 7 store r0, 8 trace, 9 push true, 10 branch back to 4. Store + pop and push 1 + add may
    // run as pairs: a budget ending between the two records stops between them all the same.
    ActionAssembler program;
    program.push({PushItem::f64(0)})
        .storeRegister(0)
        .op(0x17)
        .label("top")
        .push({PushItem::reg(0)})
        .push({PushItem::i32(1)})
        .op(0x47)
        .storeRegister(0)
        .op(0x26)
        .push({PushItem::boolean(true)})
        .branchIfTrue("top");
    m_buffer = make_buffer(program.bytes());

    struct budget_case
    {
        int budget;
        texts traced;
        texts stack;
        std::string r0;
    };
    const std::vector<budget_case> cases = {
        {1, {}, {"0"}, "undefined"},
        {2, {}, {"0"}, "0"},
        {3, {}, {}, "0"},
        {4, {}, {"0"}, "0"},
        {5, {}, {"0", "1"}, "0"},
        {6, {}, {"1"}, "0"},
        {7, {}, {"1"}, "1"},
        {8, {"1\n"}, {}, "1"},
        {10, {"1\n"}, {}, "1"},
        {11, {"1\n"}, {"1"}, "1"},
        // Two passes, then 18 and 19 stop inside the third one's push 1 + add.
        {18, {"1\n", "2\n"}, {"2"}, "2"},
        {19, {"1\n", "2\n"}, {"2", "1"}, "2"},
        {20, {"1\n", "2\n"}, {"3"}, "2"},
    };
    for (const budget_case& c : cases)
    {
        for (const bool on_bytes : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.budget) + (on_bytes ? " on the bytes" : " translated"));
            // Twice: the first run may still decode, the second one runs what was decoded.
            for (int pass = 0; pass < 2; ++pass)
            {
                script_test::log_capture::lines().clear();
                m_env.global_register(0) = as_value();
                action_buffer::set_operation_budget(c.budget);
                run_range(0, m_buffer.get_length(), on_bytes);
                texts expected = c.traced;
                expected.push_back("error: script ran more than " + std::to_string(c.budget) +
                                   " actions; it is stopped\n");
                EXPECT_EQ(log(), expected);
                EXPECT_EQ(stack_texts(), c.stack);
                EXPECT_EQ(script_test::text_of(m_env.global_register(0)), c.r0);
            }
        }
    }
}

TEST_F(ActionTranslationTest, BranchesLandOnTheRecordTheyName)
{
    // Into the second record of a pair: 5 + 7, the 100 is stepped over.
    ActionAssembler add;
    add.push({PushItem::i32(5), PushItem::i32(7), PushItem::boolean(true)})
        .branchIfTrue("add")
        .push({PushItem::i32(100)})
        .label("add")
        .op(0x47)
        .op(0x26);
    // Into the pop after a store: the register keeps its value and 1 is traced.
    ActionAssembler pop;
    pop.push({PushItem::i32(1), PushItem::i32(2), PushItem::boolean(true)})
        .branchIfTrue("pop")
        .storeRegister(0)
        .label("pop")
        .op(0x17)
        .op(0x26)
        .push({PushItem::reg(0)})
        .op(0x26);
    // Into the payload of a wait_for_frame record that hides a push of 7 (laid out byte by
    // byte, offsets within the section): a target that is no record of the section.
    const std::vector<std::uint8_t> hidden = {
        0x96, 0x02, 0x00, 0x05, 0x01,                                     // 0: push true
        0x9D, 0x02, 0x00, 0x03, 0x00,                                     // 5: branch_if_true to 13
        0x8A, 0x08, 0x00, 0x96, 0x05, 0x00, 0x07, 0x07, 0x00, 0x00, 0x00, // 10: its payload
        0x26,                                                             // 21: trace
    };
    struct branch_case
    {
        const char* name;
        std::vector<std::uint8_t> code;
        texts traced;
    };
    const std::vector<branch_case> cases = {
        {"pair of push and add", add.bytes(), {"12\n"}},
        {"pair of store and pop", pop.bytes(), {"1\n", "undefined\n"}},
        {"inside a record", hidden, {"7\n"}},
    };
    // Each case is the second section of its buffer, run after the first: its instructions do not
    // start the block's list.
    const std::vector<std::uint8_t> before = ActionAssembler().push({PushItem::i32(9)}).op(0x17).bytes();
    const int start = static_cast<int>(before.size());
    for (const branch_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> code = before;
        code.insert(code.end(), c.code.begin(), c.code.end());
        m_buffer = make_buffer(code);
        run_range(0, start);
        for (int pass = 0; pass < 2; ++pass)
        {
            script_test::log_capture::lines().clear();
            m_env.global_register(0) = as_value();
            run_range(start, static_cast<int>(c.code.size()));
            EXPECT_EQ(log(), c.traced);
            EXPECT_TRUE(stack_texts().empty());
        }
    }
}

TEST_F(ActionTranslationTest, SectionsTheListCannotCarryOutRunAsBefore)
{
    // A with-block's scope ends with its block: v is 1 inside and the target's 2 after it.
    ActionAssembler with_body;
    with_body.push({PushItem::str("v")}).op(0x1C).op(0x26);
    ActionAssembler with;
    with.push({PushItem::str("v"), PushItem::i32(2)})
        .op(0x1D)
        .push({PushItem::str("v"), PushItem::i32(1), PushItem::i32(1)})
        .op(0x43)
        .with(with_body)
        .push({PushItem::str("v")})
        .op(0x1C)
        .op(0x26);
    // A store_register without its register byte (laid out byte by byte) ends the run there.
    const std::vector<std::uint8_t> short_store = {
        0x96, 0x05, 0x00, 0x07, 0x05, 0x00, 0x00, 0x00, // 0: push 5
        0x87, 0x00, 0x00,                               // 8: store_register, no payload
        0x26,                                           // 11: trace
    };
    struct section_case
    {
        const char* name;
        std::vector<std::uint8_t> code;
        texts log;
        texts stack;
    };
    const std::vector<section_case> cases = {
        {"with block", with.bytes(), {"1\n", "2\n"}, {}},
        {"short store_register",
         short_store,
         {"error: store_register in the action record at 8 runs past the record's end (11)\n"},
         {"5"}},
    };
    for (const section_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_buffer = make_buffer(c.code);
        for (int pass = 0; pass < 2; ++pass)
        {
            script_test::log_capture::lines().clear();
            run_range(0, m_buffer.get_length());
            EXPECT_EQ(log(), c.log);
            EXPECT_EQ(stack_texts(), c.stack);
        }
    }
}

TEST_F(ActionTranslationTest, ANestedRunThatRewritesTheBytesSendsTheRunBackToThem)
{
    // f's first run rewrites its string push, which drops every decoded record of the block,
    // then decodes its own pushes afresh (their items take the places of the caller's). The
    // caller, halfway through its own run, must go on from its bytes: 1 + 2 is 3.
    ActionAssembler body;
    body.push({PushItem::str("hello")})
        .op(0x26)
        .push({PushItem::i32(100), PushItem::i32(100), PushItem::i32(100), PushItem::i32(100),
               PushItem::i32(100)})
        .op(0x17)
        .op(0x17)
        .op(0x17)
        .op(0x17)
        .op(0x17);
    ActionAssembler define;
    define.defineFunction("f", {}, body);
    ActionAssembler caller;
    caller.push({PushItem::i32(1), PushItem::i32(0), PushItem::str("f")})
        .op(0x3D)
        .op(0x17)
        .push({PushItem::i32(2)})
        .op(0x47)
        .op(0x26);
    std::vector<std::uint8_t> code = define.bytes();
    const int caller_start = static_cast<int>(code.size());
    const std::vector<std::uint8_t> caller_code = caller.bytes();
    code.insert(code.end(), caller_code.begin(), caller_code.end());
    m_buffer = make_buffer(code);
    run_range(0, caller_start);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        script_test::log_capture::lines().clear();
        run_range(caller_start, static_cast<int>(caller_code.size()));
        EXPECT_EQ(log(), (texts{"hello\n", "3\n"}));
        EXPECT_TRUE(stack_texts().empty());
    }
}

} // namespace
