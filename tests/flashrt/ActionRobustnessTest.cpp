#include "ActionTestSupport.h"

#include "flashrt/as_array.h"

#include <random>
#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::action_buffer;
using flashrt::array;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::with_stack_entry;

namespace
{

class ActionRobustnessTest : public action_test::action_fixture
{
};

PushItem s(const std::string& text)
{
    return PushItem::str(text);
}

PushItem n(double value)
{
    return PushItem::f64(value);
}

TEST_F(ActionRobustnessTest, TheBudgetEndsEndlessLoopsAndUnwindsNestedRuns)
{
    // The default budget bounds a plain endless loop.
    run(ActionAssembler().label("top").jump("top"));
    char expected[100];
    std::snprintf(expected, sizeof(expected), "error: script ran more than %d actions; it is stopped\n",
                  action_buffer::DEFAULT_OPERATION_BUDGET);
    EXPECT_EQ(log(), std::vector<std::string>{expected});

    // A function looping for ever, called from a loop: both runs end, nothing after the call runs,
    // the message comes once and the starting target is back.
    script_test::log_capture::lines().clear();
    action_buffer::set_operation_budget(5000);
    ActionAssembler spin;
    spin.label("again").push({PushItem::boolean(true)}).branchIfTrue("again");
    ActionAssembler program;
    program.setTarget("child")
        .defineFunction("spin", {}, spin)
        .label("loop")
        .push({n(0), s("spin")})
        .op(0x3D)
        .push({s("after")})
        .op(0x26)
        .jump("loop");
    run(program);
    EXPECT_EQ(log(), std::vector<std::string>{"error: script ran more than 5000 actions; it is stopped\n"});
    EXPECT_EQ(m_env.get_target_object(), m_root.get_ptr());

    // The next outermost run has a fresh budget.
    script_test::log_capture::lines().clear();
    run(ActionAssembler().push({s("fresh")}).op(0x26));
    EXPECT_EQ(log(), std::vector<std::string>{"fresh\n"});
}

TEST_F(ActionRobustnessTest, NestedRunsDrawOnTheOuterBudgetActionByAction)
{
    // Actions in order: 1 define f, 2 push, 3 call f; inside f 4 push "a", 5 trace, 6 push "b",
    // 7 trace; back outside 8 pop, 9 push "c", 10 trace, 11 the end record.
    struct budget_case
    {
        int budget;
        std::vector<std::string> traced;
        bool stopped;
    };
    const std::vector<budget_case> cases = {
        {6, {"a\n"}, true},
        {7, {"a\n", "b\n"}, true},
        {9, {"a\n", "b\n"}, true},
        {10, {"a\n", "b\n", "c\n"}, true},
        {11, {"a\n", "b\n", "c\n"}, false},
    };
    for (const budget_case& c : cases)
    {
        SCOPED_TRACE(c.budget);
        script_test::log_capture::lines().clear();
        m_env.set_stack_size(0);
        action_buffer::set_operation_budget(c.budget);
        ActionAssembler body;
        body.push({s("a")}).op(0x26).push({s("b")}).op(0x26);
        ActionAssembler program;
        program.defineFunction("f", {}, body).push({n(0), s("f")}).op(0x3D).op(0x17).push({s("c")}).op(0x26);
        run(program);
        std::vector<std::string> expected = c.traced;
        if (c.stopped)
        {
            expected.push_back("error: script ran more than " + std::to_string(c.budget) +
                               " actions; it is stopped\n");
        }
        EXPECT_EQ(log(), expected);
    }
}

TEST_F(ActionRobustnessTest, MalformedRecordsEndTheRunWithALogLine)
{
    struct malformed_case
    {
        const char* what;
        std::vector<std::uint8_t> code;
    };
    // Each program is followed by a play record that must not run.
    const std::vector<malformed_case> cases = {
        {"long record header cut by the section's end", {0x96, 0x05}},
        {"long record longer than the section", {0x96, 0x40, 0x00, 0x05, 0x01}},
        {"double cut inside its record", {0x96, 0x05, 0x00, 0x06, 1, 2, 3, 4}},
        {"integer cut inside its record", {0x96, 0x03, 0x00, 0x07, 1, 2}},
        {"register number missing", {0x96, 0x01, 0x00, 0x04}},
        {"push string without terminator", {0x96, 0x03, 0x00, 0x00, 'a', 'b'}},
        {"rewritten item without terminator", {0x96, 0x04, 0x00, 0x0A, 0x00, 0x00, 'x'}},
        {"dictionary index cut", {0x96, 0x02, 0x00, 0x09, 0x00}},
        {"set target without terminator", {0x8B, 0x02, 0x00, 'a', 'b'}},
        {"get url with one string", {0x83, 0x02, 0x00, 'a', 0x00}},
        {"goto without offset", {0x99, 0x01, 0x00}},
        {"with without size", {0x94, 0x00, 0x00}},
        {"store register without number", {0x87, 0x00, 0x00}},
        {"function record cut after its name", {0x9B, 0x02, 0x00, 'f', 0x00}},
        {"function2 record cut in its arguments",
         {0x8E, 0x07, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01}},
        {"function body past the section", {0x9B, 0x05, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00}},
        {"goto frame without frame", {0x81, 0x00, 0x00}},
    };
    for (const malformed_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        script_test::log_capture::lines().clear();
        m_root->states.clear();
        m_env.set_stack_size(0);
        std::vector<std::uint8_t> code = c.code;
        const int section = static_cast<int>(code.size());
        code.push_back(0x06);
        m_buffer = make_buffer(code);
        m_env.set_target(m_child.get_ptr());
        m_buffer.execute(&m_env, 0, section, nullptr, array<with_stack_entry>(), false);
        EXPECT_EQ(log().size(), 1u);
        EXPECT_TRUE(m_root->states.empty());
        EXPECT_TRUE(m_child->states.empty());
        EXPECT_EQ(m_env.get_target_object(), m_child.get_ptr());
    }

    // A section that lies outside the buffer is cut to the buffer.
    script_test::log_capture::lines().clear();
    m_buffer = make_buffer({0x06});
    m_buffer.execute(&m_env, 0, 50, nullptr, array<with_stack_entry>(), false);
    EXPECT_EQ(m_child->states.size(), 1u);
    EXPECT_EQ(log(),
              std::vector<std::string>{"error: action section 0..50 lies outside its buffer of 1 bytes\n"});
}

// Records are read from the buffer as they stand: what lies past a section's end or a record's
// own length but inside the buffer is read like any other byte.
TEST_F(ActionRobustnessTest, RecordsReadOnPastTheirSectionWithinTheBuffer)
{
    struct read_on_case
    {
        const char* what;
        std::vector<std::uint8_t> code;
        int start;
        int length;
        /// Play-state changes of the target: 1 when the play record (0x06) ran.
        std::size_t plays;
    };
    const std::vector<read_on_case> cases = {
        // Section 6..11 jumps back to 0 (next pc 11 - 11): play, then a goto to 11, the end.
        {"goto before the section's start",
         {0x06, 0x99, 0x02, 0x00, 0x05, 0x00, 0x99, 0x02, 0x00, 0xF5, 0xFF},
         6,
         5,
         1},
        // A goto whose payload lies past the section's end is carried out (+0: to offset 5, past
        // the end), so the play record after it never runs.
        {"long record past the section's end", {0x99, 0x02, 0x00, 0x00, 0x00, 0x06}, 0, 3, 0},
        // Its offset field runs on into the next byte: 0x0000 + the 0x06 byte reads 0x0600 after
        // the one-byte record, far beyond the end, so nothing else runs.
        {"goto whose offset runs past its record", {0x99, 0x01, 0x00, 0x00, 0x06}, 0, 4, 0},
    };
    for (const read_on_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        script_test::log_capture::lines().clear();
        m_child->states.clear();
        m_buffer = make_buffer(c.code);
        m_env.set_target(m_child.get_ptr());
        m_buffer.execute(&m_env, c.start, c.length, nullptr, array<with_stack_entry>(), false);
        EXPECT_TRUE(log().empty());
        EXPECT_EQ(m_child->states.size(), c.plays);
    }

    // A function whose body (one play record) follows the record past the section's end is
    // defined: name "f", no arguments, body length 1.
    script_test::log_capture::lines().clear();
    m_buffer = make_buffer({0x9B, 0x06, 0x00, 'f', 0x00, 0x00, 0x00, 0x01, 0x00, 0x06});
    m_env.set_target(m_child.get_ptr());
    m_buffer.execute(&m_env, 0, 9, nullptr, array<with_stack_entry>(), false);
    EXPECT_TRUE(log().empty());
    as_value f;
    EXPECT_TRUE(m_env.get_member(rt_stringi("f"), &f));
    EXPECT_NE(f.to_function(), nullptr);
}

TEST_F(ActionRobustnessTest, TheDictionaryStopsGrowingAtItsAddressableSize)
{
    // 65,538 different strings: the last two are pushed without a dictionary entry.
    const int total = action_buffer::MAX_DICTIONARY_SIZE + 2;
    auto name = [](int i) { return "s" + std::to_string(i); };
    ActionAssembler program;
    std::vector<PushItem> items;
    for (int i = 0; i < total; ++i)
    {
        items.push_back(s(name(i)));
        if (items.size() == 5000 || i == total - 1)
        {
            program.push(items);
            items.clear();
        }
    }
    run(program);
    EXPECT_EQ(m_buffer.get_rewritten_size(), action_buffer::MAX_DICTIONARY_SIZE);
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_EQ(m_env.stack_size(), total);
        for (const int i : {0, 1, 65535, 65536, 65537})
        {
            EXPECT_EQ(script_test::text_of(m_env.bottom(i)), name(i)) << i;
        }
        m_env.set_stack_size(0);
        m_buffer.execute(&m_env);
    }
    EXPECT_EQ(m_buffer.get_rewritten_size(), action_buffer::MAX_DICTIONARY_SIZE);
}

TEST_F(ActionRobustnessTest, ArraysAndStringsStayBounded)
{
    const flashrt::smart_ptr<flashrt::as_array> list =
        new (swf::MEMHINT_DEFAULT) flashrt::as_array(get_player());
    m_root->set_member(rt_stringi("list"), as_value(list.get_ptr()));
    m_root->set_member(rt_stringi("Array"), as_value(make_native(&flashrt::as_global_array_ctor).get_ptr()));
    run(ActionAssembler()
            .push({s("list")})
            .op(0x1C)
            .push({n(2147483647.0), n(1)})
            .op(0x4F)
            .push({s("list")})
            .op(0x1C)
            .push({n(1 << 20), n(1)})
            .op(0x4F)
            .push({n(2147483648.0), n(1), s("Array")})
            .op(0x40));
    EXPECT_EQ(list->size(), 0);
    ASSERT_EQ(m_env.stack_size(), 1);
    EXPECT_EQ(static_cast<flashrt::as_array*>(m_env.top(0).to_object())->size(), 0);
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "error: array index 2147483647 is beyond the largest array of 1048576 elements\n",
                         "error: array index 1048576 is beyond the largest array of 1048576 elements\n",
                         "error: Array(2147483647) -- length too large\n"}));

    // Doubling a string in a loop stops growing at the limit.
    script_test::log_capture::lines().clear();
    m_env.set_stack_size(0);
    run(ActionAssembler()
            .push({s("ab"), n(30)})
            .storeRegister(0)
            .op(0x17)
            .label("top")
            .op(0x4C)
            .op(0x21)
            .push({PushItem::reg(0)})
            .op(0x51)
            .storeRegister(0)
            .branchIfTrue("top"));
    ASSERT_EQ(m_env.stack_size(), 1);
    // "ab" doubles 23 times to 16 MiB; the 7 doublings left would pass it.
    EXPECT_EQ(m_env.top(0).to_rt_string().length(), 1 << 24);
    EXPECT_EQ(log().size(), 7u);
}

/// Valid programs of the assembler that exercise most families, for mutation.
std::vector<std::vector<std::uint8_t>> seed_programs()
{
    std::vector<std::vector<std::uint8_t>> seeds;
    ActionAssembler loop;
    loop.constantPool({"x", "child", "f"})
        .push({n(5)})
        .storeRegister(0)
        .label("top")
        .push({PushItem::dict8(0), PushItem::reg(0)})
        .op(0x1D)
        .push({PushItem::reg(0)})
        .op(0x51)
        .storeRegister(0)
        .branchIfTrue("top")
        .end();
    seeds.push_back(loop.bytes());

    ActionAssembler body;
    body.push({s("a")}).op(0x1C).push({s("b")}).op(0x1C).op(0x47).op(0x3E);
    ActionAssembler fn2;
    fn2.push({PushItem::reg(1), PushItem::reg(2)}).op(0x0C).storeRegister(3).op(0x3E);
    ActionAssembler calls;
    calls.defineFunction("f", {"a", "b"}, body)
        .defineFunction2("g", 4, 0x15, {{1, "x"}, {2, "y"}}, fn2)
        .push({n(1), s("two"), n(2), s("f")})
        .op(0x3D)
        .push({n(3), n(4), n(2), s("g")})
        .op(0x3D)
        .push({s("o"), s("k"), n(1), s("v"), n(2), n(2)})
        .op(0x43)
        .op(0x1D)
        .push({s("o")})
        .op(0x46)
        .op(0x17)
        .push({s("z"), s("y"), n(2)})
        .op(0x42)
        .push({n(1)})
        .op(0x4E)
        .end();
    seeds.push_back(calls.bytes());

    ActionAssembler inner;
    inner.push({s("k")}).op(0x1C).op(0x26);
    ActionAssembler clips;
    clips.push({s("o")})
        .op(0x1C)
        .with(inner)
        .setTarget("child")
        .gotoFrame(3)
        .push({s("intro")})
        .gotoFrameExp(1)
        .push({s("child"), n(0)})
        .op(0x22)
        .push({PushItem::f32(1.5f), PushItem::null(), PushItem::undef(), PushItem::boolean(true),
               PushItem::i32(-1), PushItem::dict16(0)})
        .op(0x15)
        .op(0x63)
        .op(0x67)
        .getUrl("FSCommand:x", "y")
        .setTarget("")
        .end();
    seeds.push_back(clips.bytes());
    return seeds;
}

TEST_F(ActionRobustnessTest, MutatedAndRandomBytecodeNeitherCrashesNorHangs)
{
    action_buffer::set_operation_budget(20000);
    m_root->set_member(rt_stringi("o"), as_value(make_object().get_ptr()));
    std::mt19937 random(1234);
    const std::vector<std::vector<std::uint8_t>> seeds = seed_programs();
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<std::uint8_t> code;
        if (round % 4 == 3)
        {
            code.resize(random() % 64);
            for (std::uint8_t& byte : code)
            {
                // Codes of the instruction table are likelier than plain noise.
                byte = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 0xA0 : random());
            }
        }
        else
        {
            code = seeds[random() % seeds.size()];
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !code.empty(); ++e)
            {
                const std::size_t at = random() % code.size();
                switch (random() % 4)
                {
                case 0:
                    code[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    code[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    code.erase(code.begin() + static_cast<long>(at));
                    break;
                default:
                    code.resize(at);
                    break;
                }
            }
        }
        m_buffer = make_buffer(code);
        m_env.set_target(m_root.get_ptr());
        m_buffer.execute(&m_env);
        if (m_env.stack_size() > 10000)
        {
            m_env.set_stack_size(0);
        }
    }
    m_env.set_stack_size(0);
    m_env.local_frames().resize(0);
    m_env.local_registers().resize(0);
    SUCCEED();
}

} // namespace
