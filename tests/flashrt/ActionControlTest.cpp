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

class ActionControlTest : public action_test::action_fixture
{
};

TEST_F(ActionControlTest, BranchesLoopAndEndAtTheSectionsEdges)
{
    // r0 counts down from 3; every pass traces it.
    ActionAssembler loop;
    loop.push({PushItem::f64(3)})
        .storeRegister(0)
        .op(0x17)
        .label("top")
        .push({PushItem::reg(0)})
        .op(0x26)
        .push({PushItem::reg(0)})
        .op(0x51)
        .storeRegister(0)
        .branchIfTrue("top");
    run(loop);
    EXPECT_EQ(log(), (std::vector<std::string>{"3\n", "2\n", "1\n"}));

    // A conditional branch to exactly the end of the section ends it quietly; one byte further
    // is logged. Both leave the starting target in force.
    for (const int extra : {0, 1})
    {
        script_test::log_capture::lines().clear();
        ActionAssembler branch;
        branch.push({PushItem::boolean(true)}).jumpBy(0x9D, static_cast<std::int16_t>(1 + extra)).op(0x06);
        m_buffer = make_buffer(branch.bytes());
        m_env.set_target(m_child.get_ptr());
        m_buffer.execute(&m_env, 0, m_buffer.get_length(), nullptr, array<with_stack_entry>(), false);
        EXPECT_EQ(m_env.get_target_object(), m_child.get_ptr());
        EXPECT_TRUE(m_child->states.empty());
        const std::string message = "branch to offset " + std::to_string(m_buffer.get_length() + extra) +
                                    " -- this section only runs to " + std::to_string(m_buffer.get_length()) +
                                    "\n";
        EXPECT_EQ(log(), extra == 0 ? std::vector<std::string>{} : std::vector<std::string>{message});
        m_env.set_target(m_root.get_ptr());
    }

    // A goto before the buffer's start ends the run with a log line.
    script_test::log_capture::lines().clear();
    run(ActionAssembler().jumpBy(0x99, -10).op(0x06));
    EXPECT_TRUE(m_root->states.empty());
    EXPECT_EQ(log(),
              (std::vector<std::string>{"branch to offset -5 -- before the start of the action buffer\n"}));

    // A goto past the end ends it quietly.
    script_test::log_capture::lines().clear();
    run(ActionAssembler().jumpBy(0x99, 100).op(0x06), false);
    EXPECT_TRUE(m_root->states.empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(ActionControlTest, SetTargetLastsOnlyWithTheEndRecord)
{
    // An empty range does nothing.
    m_buffer = make_buffer({0x06});
    m_buffer.execute(&m_env, 0, 0, nullptr, array<with_stack_entry>(), false);
    EXPECT_EQ(m_env.get_target_object(), m_root.get_ptr());
    EXPECT_TRUE(m_root->states.empty());

    run(ActionAssembler().setTarget("child").op(0x07), true);
    EXPECT_EQ(m_env.get_target_object(), m_child.get_ptr());
    EXPECT_EQ(m_child->states, (std::vector<flashrt::character::play_state>{flashrt::character::STOP}));

    m_env.set_target(m_root.get_ptr());
    run(ActionAssembler().setTarget("child"), false);
    EXPECT_EQ(m_env.get_target_object(), m_root.get_ptr());

    // The empty target goes back to the run's starting target; set_target_exp takes it from A.
    run(ActionAssembler()
            .setTarget("child")
            .setTarget("")
            .op(0x06)
            .push({PushItem::str("child")})
            .op(0x20)
            .op(0x07));
    EXPECT_EQ(m_root->states, (std::vector<flashrt::character::play_state>{flashrt::character::PLAY}));
    EXPECT_EQ(m_child->states.size(), 2u);
    EXPECT_EQ(m_env.get_target_object(), m_child.get_ptr());
}

TEST_F(ActionControlTest, WithBlocksScopeUpToEightDeep)
{
    // Nine nested objects o1 .. o9, each with the member vK = K; the innermost block reads v1 .. v9.
    std::vector<flashrt::smart_ptr<flashrt::as_object>> scopes;
    for (int k = 1; k <= 9; ++k)
    {
        scopes.push_back(make_object());
        scopes.back()->set_member(flashrt::rt_stringi(("v" + std::to_string(k)).c_str()), as_value(k));
        m_root->set_member(flashrt::rt_stringi(("o" + std::to_string(k)).c_str()),
                           as_value(scopes.back().get_ptr()));
    }
    ActionAssembler inner;
    for (int k = 1; k <= 9; ++k)
    {
        inner.push({PushItem::str("v" + std::to_string(k))}).op(0x1C);
    }
    for (int k = 9; k >= 1; --k)
    {
        ActionAssembler outer;
        outer.push({PushItem::str("o" + std::to_string(k))}).op(0x1C).with(inner);
        inner = outer;
    }
    // After the blocks the scope is gone again.
    inner.push({PushItem::str("v1")}).op(0x1C);
    run(inner);
    EXPECT_EQ(stack_texts(),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "undefined", "undefined"}));
}

TEST_F(ActionControlTest, StringPushesAreRewrittenOnceAndShared)
{
    ActionAssembler program;
    program.push({PushItem::str("hello"), PushItem::str(""), PushItem::str("x"), PushItem::i32(-7)});
    m_buffer = make_buffer(program.bytes());
    for (int pass = 0; pass < 2; ++pass)
    {
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env);
        ASSERT_EQ(stack_texts(), (std::vector<std::string>{"hello", "", "x", "-7"}));
        EXPECT_EQ(m_env.bottom(0).get_type(), as_value::SHARED_STRING);
        EXPECT_EQ(m_env.bottom(1).get_type(), as_value::SHARED_STRING);
        EXPECT_EQ(m_env.bottom(2).get_type(), as_value::SHARED_STRING);
        // Every non-empty string became a dictionary reference, the one-byte string too: its
        // type byte is 10 and its byte and terminator hold the index 1, low byte first. The empty
        // string has no room for an index and stays text.
        EXPECT_EQ(m_buffer.get_buffer()[3], 10);
        EXPECT_EQ(m_buffer.get_rewritten_size(), 2);
        EXPECT_EQ(m_buffer.get_buffer()[3 + 7], 0);
        EXPECT_EQ(m_buffer.get_buffer()[3 + 7 + 2], 10);
        EXPECT_EQ(m_buffer.get_buffer()[3 + 7 + 3], 1);
        EXPECT_EQ(m_buffer.get_buffer()[3 + 7 + 4], 0);
    }
    // The rewritten item keeps its length and a copy of the buffer pushes the same entry.
    action_buffer copy = m_buffer;
    m_env.set_stack_size(0);
    copy.execute(&m_env);
    EXPECT_EQ(&m_env.bottom(0).to_rt_string(), m_buffer.get_rewritten_entry(0));
}

TEST_F(ActionControlTest, RewrittenOneByteStringsAreSteppedOverByTheirLength)
{
    // push "a", 5; push "bc"; end. A rewritten item has no terminator of its own when its string
    // has one byte: the next item must be found from the entry's length.
    m_buffer = make_buffer({0x96, 0x08, 0x00, 0x00, 'a', 0x00, 0x07, 0x05, 0x00, 0x00, 0x00, 0x96, 0x04, 0x00,
                            0x00, 'b', 'c', 0x00, 0x00});
    // The second run reads the first record from its bytes again (the second record's rewrite
    // made its decoding stale), the third from its decoding.
    for (int pass = 0; pass < 3; ++pass)
    {
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env);
        EXPECT_EQ(stack_texts(), (std::vector<std::string>{"a", "5", "bc"})) << pass;
        // Read through the const view, which leaves the decodings in force.
        const unsigned char* bytes = static_cast<const action_buffer&>(m_buffer).get_buffer().data();
        EXPECT_EQ(std::vector<int>(bytes + 3, bytes + 6), (std::vector<int>{10, 0, 0})) << pass;
        EXPECT_EQ(std::vector<int>(bytes + 14, bytes + 18), (std::vector<int>{10, 1, 0, 0})) << pass;
    }
    EXPECT_EQ(m_buffer.get_rewritten_size(), 2);
    EXPECT_TRUE(log().empty());
}

TEST_F(ActionControlTest, RewrittenPushesKeepTheirStringsAcrossConstantPools)
{
    // A pool after the push: its processing must not change what the rewritten push means.
    ActionAssembler program;
    program.push({PushItem::str("ab")}).constantPool({"zz", "yy"}).push({PushItem::dict8(0)});
    m_buffer = make_buffer(program.bytes());
    for (int pass = 0; pass < 2; ++pass)
    {
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env);
        EXPECT_EQ(stack_texts(), (std::vector<std::string>{"ab", "zz"})) << "run " << pass;
    }
    // A pool before the push: a copy (as a defined function holds) processes the pool again and
    // must not lose the rewritten entry.
    ActionAssembler pooled;
    pooled.constantPool({"zz"}).push({PushItem::str("cd"), PushItem::dict8(0)});
    m_buffer = make_buffer(pooled.bytes());
    m_env.set_stack_size(0);
    m_buffer.execute(&m_env);
    action_buffer copy = m_buffer;
    copy.execute(&m_env);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"cd", "zz", "cd", "zz"}));
    EXPECT_TRUE(log().empty());
}

TEST_F(ActionControlTest, RepeatedPushesFollowTheBytesAsTheyAreNow)
{
    const auto run_range = [this](int start, int length)
    {
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env, start, length, nullptr, array<with_stack_entry>(), false);
        return stack_texts();
    };
    using texts = std::vector<std::string>;

    // A push at 0 (an int32 item, then the string "ab") and a second push starting at 4, inside the
    // first one's int32: its own int32 item reads the bytes 8 to 11, which hold the string item
    // until the push at 0 rewrites it.
    m_buffer = make_buffer({0x96, 0x09, 0x00, 0x07, 0x96, 0x05, 0x00, 0x07, 0x00, 'a', 'b', 0x00});
    // 00 61 62 00, low byte first.
    EXPECT_EQ(run_range(4, 8), texts{"6447360"});
    EXPECT_EQ(run_range(4, 8), texts{"6447360"});
    // 96 05 00 07, low byte first.
    EXPECT_EQ(run_range(0, 12), (texts{"117441942", "ab"}));
    // The rewrite left 0A 00 00 00 (type 10, index 0, the string's terminator).
    EXPECT_EQ(run_range(4, 8), texts{"10"});
    EXPECT_EQ(run_range(0, 12), (texts{"117441942", "ab"}));
    EXPECT_EQ(run_range(4, 8), texts{"10"});
    // Bytes written through the buffer count from the next run on.
    m_buffer.get_buffer()[8] = 0x2A;
    EXPECT_EQ(run_range(4, 8), texts{"42"});
    EXPECT_TRUE(log().empty());

    // An index item reads the constant pool when it is pushed: out of bounds (0, logged) before
    // the pool record has run, the pool's string after.
    ActionAssembler push;
    push.push({PushItem::dict8(0)});
    ActionAssembler program;
    program.push({PushItem::dict8(0)}).constantPool({"late"});
    m_buffer = make_buffer(program.bytes());
    const int push_length = static_cast<int>(push.bytes().size());
    EXPECT_EQ(run_range(0, push_length), texts{"0"});
    EXPECT_EQ(run_range(0, push_length), texts{"0"});
    EXPECT_EQ(log(), (texts{"error: dict_lookup(0) is out of bounds!\n",
                            "error: dict_lookup(0) is out of bounds!\n"}));
    run_range(push_length, m_buffer.get_length() - push_length);
    EXPECT_EQ(run_range(0, push_length), texts{"late"});

    // A push whose int32 item runs past its record pushes the items before it and ends the run,
    // each time it runs: the play record after it is never reached.
    script_test::log_capture::lines().clear();
    m_buffer = make_buffer({0x96, 0x04, 0x00, 0x05, 0x01, 0x07, 0x01, 0x06});
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(run_range(0, 8), texts{"true"});
    }
    EXPECT_TRUE(m_root->states.empty());
    const std::string cut = "error: push item in the action record at 0 runs past the record's end (7)\n";
    EXPECT_EQ(log(), (texts{cut, cut}));
}

TEST_F(ActionControlTest, RecordLengthsFollowTheBytesAsTheyAreNow)
{
    using texts = std::vector<std::string>;
    const auto run_range = [this](int start, int length)
    {
        script_test::log_capture::lines().clear();
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env, start, length, nullptr, array<with_stack_entry>(), false);
        return log();
    };
    // push false; a wait_for_frame record whose 5 payload bytes hide "push true"; trace.
    m_buffer =
        make_buffer({0x96, 0x02, 0x00, 0x05, 0x00, 0x8A, 0x05, 0x00, 0x96, 0x02, 0x00, 0x05, 0x01, 0x26});
    EXPECT_EQ(run_range(0, 14), texts{"false\n"});
    EXPECT_EQ(run_range(0, 14), texts{"false\n"});
    // A section ending inside a record still carries the record out (its payload lies in the
    // buffer) and ends after it: the trace never runs.
    EXPECT_EQ(run_range(0, 10), texts{});
    // With its length made 0 the hidden push runs from the next run on.
    m_buffer.get_buffer()[6] = 0x00;
    EXPECT_EQ(run_range(0, 14), texts{"true\n"});
    EXPECT_EQ(run_range(0, 14), texts{"true\n"});
}

TEST_F(ActionControlTest, PushItemsOfEveryType)
{
    m_env.global_register(2) = as_value("two");
    ActionAssembler program;
    program.constantPool({"first", "second"})
        .push({PushItem::f32(0.5f), PushItem::null(), PushItem::undef(), PushItem::reg(2),
               PushItem::boolean(true), PushItem::boolean(false),
               PushItem::raw({6, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}), PushItem::i32(-2),
               PushItem::dict8(1), PushItem::dict16(0), PushItem::raw({0x7F}), PushItem::dict8(2),
               PushItem::reg(4)});
    run(program);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"0.5", "null", "undefined", "two", "true", "false",
                                                       "1", "-2", "second", "first", "0", "undefined"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"error: dict_lookup(2) is out of bounds!\n",
                                               "push register[4] -- register out of bounds!\n"}));
}

TEST_F(ActionControlTest, RegistersOutsideFunctionsAreTheFourGlobalOnes)
{
    run(ActionAssembler()
            .push({PushItem::f64(9)})
            .storeRegister(3)
            .storeRegister(4)
            .push({PushItem::reg(3)}));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"9", "9"}));
    EXPECT_EQ(m_env.global_register(3).to_number(), 9);
    EXPECT_EQ(log(), (std::vector<std::string>{"store_register[4] -- register out of bounds!\n"}));
}

TEST_F(ActionControlTest, ConstantPoolIsFilledOnceFromTheFirstRecord)
{
    // A second pool in the buffer is refused; index pushes keep the first pool's strings.
    ActionAssembler program;
    program.constantPool({"a", "b"}).constantPool({"c"}).push({PushItem::dict8(0), PushItem::dict8(1)});
    run(program);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "error: process_decl_dict(9, 16): decl_dict was already processed at 0\n"}));

    // Running it again does not log the first pool again; a pool of count 0 is recorded.
    script_test::log_capture::lines().clear();
    m_buffer.execute(&m_env);
    EXPECT_EQ(log().size(), 1u);
    script_test::log_capture::lines().clear();
    run(ActionAssembler().constantPool({}));
    m_buffer.execute(&m_env);
    EXPECT_EQ(m_buffer.get_dictionary_size(), 0);
    EXPECT_TRUE(log().empty());

    // A pool string running past its record fills every remaining entry with "<invalid>".
    script_test::log_capture::lines().clear();
    m_env.set_stack_size(0);
    run(ActionAssembler()
            .record(0x88, {3, 0, 'o', 'k', 0, 'b', 'a', 'd'})
            .push({PushItem::dict8(0), PushItem::dict8(1), PushItem::dict8(2)}));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"ok", "<invalid>", "<invalid>"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"error: action buffer dict length exceeded\n"}));
}

TEST_F(ActionControlTest, UnimplementedAndUnknownCodes)
{
    for (const std::uint8_t code : {0x08, 0x2A, 0x2C, 0x31, 0x35, 0x37, 0x45})
    {
        script_test::log_capture::lines().clear();
        m_env.set_stack_size(0);
        run(ActionAssembler().push({PushItem::f64(1)}).op(code));
        char expected[32];
        std::snprintf(expected, sizeof(expected), "todo opcode: %02X\n", code);
        EXPECT_EQ(log(), std::vector<std::string>{expected});
        EXPECT_EQ(stack_texts(), std::vector<std::string>{"1"});
    }
    // Ignored codes change nothing; long ones are stepped over by their length, even when the
    // payload looks like instructions.
    script_test::log_capture::lines().clear();
    m_env.set_stack_size(0);
    ActionAssembler ignored;
    for (const std::uint8_t code : {0x01, 0x16, 0x1E, 0x2D, 0x36, 0x38, 0x56, 0x6A, 0x7F})
    {
        ignored.op(code);
    }
    for (const std::uint8_t code : {0x80, 0x82, 0x89, 0x90, 0x95, 0x9C, 0xA0, 0xFF})
    {
        ignored.record(code, {0x06, 0x07, 0x00});
    }
    ignored.record(0x8A, {1, 0, 0}).push({PushItem::f64(2)}).record(0x8D, {1});
    run(ignored);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(m_root->states.empty());
    EXPECT_EQ(m_env.stack_size(), 0);
}

TEST_F(ActionControlTest, ThrowOnlyLogsAndTryCatchFinallyAllRun)
{
    ActionAssembler tryBlock;
    tryBlock.push({PushItem::str("try")}).op(0x26).push({PushItem::str("boom")}).op(0x2A);
    ActionAssembler catchBlock;
    catchBlock.push({PushItem::str("catch")}).op(0x26);
    ActionAssembler finallyBlock;
    finallyBlock.push({PushItem::str("finally")}).op(0x26);
    ActionAssembler program;
    program.tryRecord(static_cast<std::uint16_t>(tryBlock.size()),
                      static_cast<std::uint16_t>(catchBlock.size()),
                      static_cast<std::uint16_t>(finallyBlock.size()));
    program.raw(tryBlock.bytes()).raw(catchBlock.bytes()).raw(finallyBlock.bytes());
    run(program);
    EXPECT_EQ(log(), (std::vector<std::string>{"try\n", "todo opcode: 2A\n", "catch\n", "finally\n"}));
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"boom"});
}

TEST_F(ActionControlTest, FunctionDefinitionsAreReusedWhenTheirRecordRunsAgain)
{
    ActionAssembler body;
    body.push({PushItem::str("a")}).op(0x1C).push({PushItem::str("b")}).op(0x1C).op(0x0B).op(0x3E);
    ActionAssembler program;
    program.defineFunction("minus", {"a", "b"}, body)
        .defineFunction("", {}, ActionAssembler().push({PushItem::f64(4)}).op(0x3E));
    m_buffer = make_buffer(
        [&]
        {
            std::vector<std::uint8_t> code = program.bytes();
            code.push_back(0);
            return code;
        }());
    m_buffer.execute(&m_env);
    const as_value first = script_test::member(m_root.get_ptr(), "minus");
    ASSERT_TRUE(first.is_function());
    m_buffer.execute(&m_env);
    EXPECT_EQ(script_test::member(m_root.get_ptr(), "minus").to_object(), first.to_object());
    // The unnamed function is pushed each time, a new object each run.
    ASSERT_EQ(m_env.stack_size(), 2);
    EXPECT_NE(m_env.top(0).to_object(), m_env.top(1).to_object());

    // A call: arguments in order, the result, and the stack as before plus the result.
    m_env.set_stack_size(0);
    run(ActionAssembler()
            .push({PushItem::f64(42), PushItem::f64(3), PushItem::f64(10), PushItem::f64(2),
                   PushItem::str("minus")})
            .op(0x3D));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"42", "7"}));
    // Another buffer defining the same name replaces it.
    run(program);
    EXPECT_NE(script_test::member(m_root.get_ptr(), "minus").to_object(), first.to_object());
}

TEST_F(ActionControlTest, DefineFunction2UsesTheCallsRegisters)
{
    // function f(r1 = x, r2 = y) with this preloaded: returns x * 10 + y, stores in r3 and reads
    // registers beyond its block (4 registers: 0 .. 4 valid, 9 not).
    ActionAssembler body;
    body.push({PushItem::reg(1), PushItem::f64(10)})
        .op(0x0C)
        .push({PushItem::reg(2)})
        .op(0x0A)
        .storeRegister(3)
        .storeRegister(9)
        .push({PushItem::reg(9), PushItem::reg(0)})
        .op(0x17)
        .op(0x17)
        .push({PushItem::reg(3)})
        .op(0x3E);
    ActionAssembler program;
    program
        .defineFunction2("f", 4,
                         flashrt::as_s_function::SUPPRESS_THIS | flashrt::as_s_function::SUPPRESS_ARGUMENTS |
                             flashrt::as_s_function::SUPPRESS_SUPER,
                         {{1, "x"}, {2, "y"}}, body)
        .push({PushItem::f64(7), PushItem::f64(2), PushItem::f64(4), PushItem::f64(2), PushItem::str("f")})
        .op(0x3D);
    m_env.global_register(3) = as_value(99);
    run(program);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"7", "42"}));
    EXPECT_EQ(m_env.global_register(3).to_number(), 99);
    EXPECT_EQ(m_env.local_registers().size(), 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"store_register[9] -- register out of bounds!\n",
                                               "push register[9] -- register out of bounds!\n"}));
}

TEST_F(ActionControlTest, ReturnEndsTheRunAndRestoresTheTarget)
{
    ActionAssembler program;
    program.setTarget("child").push({PushItem::f64(5)}).op(0x3E).op(0x06);
    m_buffer = make_buffer(program.bytes());
    as_value result;
    m_buffer.execute(&m_env, 0, m_buffer.get_length(), &result, array<with_stack_entry>(), false);
    EXPECT_EQ(result.to_number(), 5);
    EXPECT_EQ(m_env.stack_size(), 0);
    EXPECT_EQ(m_env.get_target_object(), m_root.get_ptr());
    EXPECT_TRUE(m_child->states.empty());
}

} // namespace

namespace
{

TEST_F(ActionControlTest, FunctionsDefinedInsideWithBlocksDoNotKeepTheirScopeAlive)
{
    // o.f = function () {} defined inside with (o): o holds f and f holds o as its scope.
    m_root->set_member(flashrt::rt_stringi("o"), as_value(make_object().get_ptr()));
    flashrt::weak_ptr<flashrt::as_object> scope = script_test::member(m_root.get_ptr(), "o").to_object();
    ActionAssembler inner;
    inner.push({PushItem::str("o")})
        .op(0x1C)
        .push({PushItem::str("f")})
        .defineFunction("", {}, ActionAssembler())
        .op(0x4F);
    ActionAssembler program;
    program.push({PushItem::str("o")})
        .op(0x1C)
        .with(inner)
        .push({PushItem::str("o"), PushItem::undef()})
        .op(0x1D);
    run(program);
    ASSERT_NE(scope.get_ptr(), nullptr);
    m_buffer = action_buffer();
    get_player()->set_as_garbage();
    get_player()->clear_garbage();
    EXPECT_EQ(scope.get_ptr(), nullptr);
}

} // namespace

namespace
{

TEST_F(ActionControlTest, DefineFunction2PreloadsThisArgumentsAndRootIntoRegisters)
{
    // f(x) returns [r3, r1, r2[0]]: _root, this and the first argument, preloaded in that order.
    ActionAssembler body;
    body.push({PushItem::reg(2), PushItem::f64(0)})
        .op(0x4E)
        .push({PushItem::reg(1), PushItem::reg(3), PushItem::f64(3)})
        .op(0x42)
        .op(0x3E);
    m_root->set_member(flashrt::rt_stringi("o"), as_value(make_object().get_ptr()));
    ActionAssembler program;
    program
        .defineFunction2("f", 3,
                         flashrt::as_s_function::PRELOAD_THIS | flashrt::as_s_function::PRELOAD_ARGUMENTS |
                             flashrt::as_s_function::PRELOAD_ROOT,
                         {}, body)
        .push({PushItem::str("o")})
        .op(0x1C)
        .push({PushItem::str("f"), PushItem::str("f")})
        .op(0x1C)
        .op(0x4F)
        .push({PushItem::str("keep"), PushItem::f64(7), PushItem::f64(1), PushItem::str("o")})
        .op(0x1C)
        .push({PushItem::str("f")})
        .op(0x52);
    run(program);
    ASSERT_EQ(m_env.stack_size(), 2);
    EXPECT_EQ(script_test::text_of(m_env.bottom(0)), "keep");
    const flashrt::as_array* result = static_cast<flashrt::as_array*>(m_env.top(0).to_object());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->size(), 3);
    EXPECT_EQ(result->m_values[0].to_object(), m_root.get_ptr());
    EXPECT_EQ(result->m_values[1].to_object(), script_test::member(m_root.get_ptr(), "o").to_object());
    EXPECT_EQ(script_test::text_of(result->m_values[2]), "7");
}

} // namespace
