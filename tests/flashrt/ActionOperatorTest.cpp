/*
 * Checks the instructions that work on plain values by running very small programs and comparing
 * what stays on m_env's stack. A table drives the single-instruction cases: operands are pushed
 * bottom first, one instruction runs, and both the type and the text of the one remaining value
 * are compared, since the number 3 and the text "3" print alike. Effects that one result cannot
 * show, such as the order of conversions, the frame a local lands in or the random sequence, have
 * programs of their own. Where a whole stack is compared after an earlier program, the stack is
 * emptied first.
 */
#include "ActionTestSupport.h"

#include "flashrt/rt_random.h"
#include "flashrt/rt_timer.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::as_value;

namespace
{

class ActionOperatorTest : public action_test::action_fixture
{
};

/// Operands are pushed in order (the last is A, the top); the instruction must leave exactly one
/// value of the given type and text.
struct operator_case
{
    const char* what;
    std::vector<PushItem> operands;
    std::uint8_t code;
    // The name given by _typeof. It tells results of equal text apart: 0x0A on "1" and "2" gives a
    // number, 0x47 a string.
    const char* type;
    const char* text;
};

PushItem s(const char* text)
{
    return PushItem::str(text);
}

PushItem n(double value)
{
    return PushItem::f64(value);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The remainder takes the sign of the dividend: 7 by -3 gives 1 and -7 by 3 gives -1. A zero
// divisor gives undefined, whereas a NaN divisor gives NaN. Conversions to 32 bits clamp instead
// of wrapping, so 1e12 becomes 2147483647 both in floor and as an operand of bit_and, where the
// mask -1 leaves it unchanged; NaN becomes 0 in floor.
TEST_F(ActionOperatorTest, OperatorsConvertTheirOperandsAsEachInstructionSays)
{
    // Shift counts keep their low 8 bits, not 5: 257 acts as 1, but 32 shifts everything out and
    // gives 0. An arithmetic shift by 40 leaves only the sign, -1 or 0. For lsr the value is
    // clamped to the unsigned range first, so -1 and -8 become 0, while 4294967295 keeps all 32
    // bits and, shifted by 0, is read back as the signed number -1. Shifted by 4 it is 268435455,
    // which fits a signed number.
    const std::vector<operator_case> cases = {
        // Arithmetic converts with num; the typed add joins texts when either side is a string.
        {"add of two texts", {s("1"), s("2")}, 0x0A, "number", "3"},
        {"add_t of two texts", {s("1"), s("2")}, 0x47, "string", "12"},
        {"add_t of a number and a text", {n(1), s("2")}, 0x47, "string", "12"},
        {"add_t of a text and a boolean", {s("x"), PushItem::boolean(true)}, 0x47, "string", "xtrue"},
        {"add_t of two numbers", {n(1), n(2)}, 0x47, "number", "3"},
        {"str_cat ignores a number", {s("x"), n(1)}, 0x21, "string", "x"},
        {"str_cat joins texts", {s("ab"), s("cd")}, 0x21, "string", "abcd"},
        {"sub", {n(7), n(2)}, 0x0B, "number", "5"},
        {"mul", {n(3), n(4)}, 0x0C, "number", "12"},
        {"div", {n(7), n(2)}, 0x0D, "number", "3.5"},
        {"mod by 0", {n(7), n(0)}, 0x3F, "undefined", "undefined"},
        {"mod by -3", {n(7), n(-3)}, 0x3F, "number", "1"},
        {"mod of -7", {n(-7), n(3)}, 0x3F, "number", "-1"},
        {"mod by NaN", {n(7), n(NaN)}, 0x3F, "number", "NaN"},
        {"inc of a text", {s("3")}, 0x50, "number", "4"},
        {"dec", {n(3)}, 0x51, "number", "2"},
        // floor saturates to 32 bits.
        {"floor of 2.7", {n(2.7)}, 0x18, "number", "2"},
        {"floor of -2.5", {n(-2.5)}, 0x18, "number", "-3"},
        {"floor of -0.5", {n(-0.5)}, 0x18, "number", "-1"},
        {"floor of NaN", {n(NaN)}, 0x18, "number", "0"},
        {"floor of 1e12", {n(1e12)}, 0x18, "number", "2147483647"},
        // 32-bit operations.
        {"bit_and", {n(12), n(10)}, 0x60, "number", "8"},
        {"bit_or", {n(12), n(10)}, 0x61, "number", "14"},
        {"bit_xor", {n(12), n(10)}, 0x62, "number", "6"},
        {"bit_and saturates", {n(1e12), n(-1)}, 0x60, "number", "2147483647"},
        {"bit_or of -1e12", {n(-1e12), n(0)}, 0x61, "number", "-2147483648"},
        {"lsr of -8 by 1", {n(-8), n(1)}, 0x65, "number", "0"},
        {"asr of -8 by 1", {n(-8), n(1)}, 0x64, "number", "-4"},
        {"shl of 1 by 31", {n(1), n(31)}, 0x63, "number", "-2147483648"},
        {"shl of 1 by 32", {n(1), n(32)}, 0x63, "number", "0"},
        {"asr of -1 by 40", {n(-1), n(40)}, 0x64, "number", "-1"},
        {"asr of 5 by 40", {n(5), n(40)}, 0x64, "number", "0"},
        {"shl by 257 shifts by 1", {n(1), n(257)}, 0x63, "number", "2"},
        {"lsr of 4294967295 by 0", {n(4294967295.0), n(0)}, 0x65, "number", "-1"},
        {"lsr of -1 by 0", {n(-1), n(0)}, 0x65, "number", "0"},
        {"lsr of 4294967295 by 4", {n(4294967295.0), n(4)}, 0x65, "number", "268435455"},
        // Comparisons.
        {"lt", {n(1), n(2)}, 0x0F, "boolean", "true"},
        {"lt of NaN and 1", {n(NaN), n(1)}, 0x0F, "boolean", "false"},
        {"lt of 1 and NaN", {n(1), n(NaN)}, 0x0F, "boolean", "false"},
        {"lt_t of b and a", {s("b"), s("a")}, 0x48, "boolean", "false"},
        {"lt_t of a and 1 compares with the empty text", {s("a"), n(1)}, 0x48, "boolean", "false"},
        {"lt_t of the empty text and a", {s(""), s("a")}, 0x48, "boolean", "true"},
        {"lt_t of 10 and the text 9 compares numbers", {n(10), s("9")}, 0x48, "boolean", "false"},
        {"gt_t of b and a", {s("b"), s("a")}, 0x67, "boolean", "true"},
        {"gt_t of 2 and the text 10 compares numbers", {n(2), s("10")}, 0x67, "boolean", "false"},
        {"gt_str", {s("b"), s("a")}, 0x68, "boolean", "true"},
        {"str_lt", {s("a"), s("b")}, 0x29, "boolean", "true"},
        {"str_lt is byte-wise and case-sensitive", {s("a"), s("B")}, 0x29, "boolean", "false"},
        {"str_eq", {s("ab"), s("ab")}, 0x13, "boolean", "true"},
        {"str_eq of a number and the empty text", {n(1), s("")}, 0x13, "boolean", "true"},
        {"equ of 1 and the text 1", {n(1), s("1")}, 0x0E, "boolean", "true"},
        {"eq_t", {n(1), s("1")}, 0x49, "boolean", "true"},
        {"eq_strict is equ", {n(1), s("1")}, 0x66, "boolean", "true"},
        {"equ of undefined and null", {PushItem::undef(), PushItem::null()}, 0x0E, "boolean", "true"},
        {"and", {PushItem::boolean(true), n(0)}, 0x10, "boolean", "false"},
        {"or", {n(0), PushItem::boolean(true)}, 0x11, "boolean", "true"},
        {"not", {n(0)}, 0x12, "boolean", "true"},
        // Strings.
        {"str_len counts characters", {s("\xC3\xA9")}, 0x14, "number", "1"},
        {"str_len of a number", {n(123)}, 0x14, "number", "0"},
        {"substr at 2 for 3", {s("hello"), n(2), n(3)}, 0x15, "string", "ell"},
        {"substr at 0 for 2", {s("hello"), n(0), n(2)}, 0x15, "string", "he"},
        {"substr at 9 for 2", {s("hello"), n(9), n(2)}, 0x15, "string", ""},
        {"substr with a negative count", {s("hello"), n(2), n(-1)}, 0x15, "string", ""},
        {"substr counts bytes", {s("\xC3\xA9x"), n(2), n(9)}, 0x15, "string", "\xA9x"},
        {"ord of 0xC3", {s("\xC3\xA9")}, 0x32, "number", "-61"},
        {"ord converts a number", {n(5)}, 0x32, "number", "53"},
        {"ord of the empty text", {s("")}, 0x32, "number", "0"},
        {"chr of 321", {n(321)}, 0x33, "string", "A"},
        {"chr of 0", {n(0)}, 0x33, "string", ""},
        // Conversions.
        {"number", {s("12")}, 0x4A, "number", "12"},
        {"string of a number", {n(1.5)}, 0x4B, "string", "1.5"},
        {"string of undefined", {PushItem::undef()}, 0x4B, "string", "undefined"},
        {"type_of a number", {n(1)}, 0x44, "string", "number"},
        {"type_of a text", {s("x")}, 0x44, "string", "string"},
    };
    // In the typed comparisons the lower operand decides: 10 and "9" compare as numbers, giving
    // false, where texts would give true. Text instructions read a number as the empty text, so 1
    // equals "" and the length of 123 is 0; ord differs and converts 5 to "5", code 53. substr
    // starts at 1, treats 0 as 1 and counts bytes, while str_len counts characters. ord reads a
    // signed byte, 0xC3 = 195 - 256 = -61, and chr keeps the low byte, 321 - 256 = 65, "A".
    for (const operator_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_env.set_stack_size(0);
        ActionAssembler program;
        program.push(c.operands).op(c.code);
        run(program);
        // One entry proves that all operands were consumed and a result was left; the assertion
        // also guards the reads of the top entry that follow.
        ASSERT_EQ(m_env.stack_size(), 1);
        EXPECT_STREQ(m_env.top(0)._typeof(), c.type);
        EXPECT_EQ(script_test::text_of(m_env.top(0)), c.text);
    }
}

TEST_F(ActionOperatorTest, GtConvertsTheLowerOperandFirstAndLtTheTopOne)
{
    // Objects whose number conversion is recorded.
    struct counted : flashrt::as_object
    {
        counted(flashrt::player* owner, std::string* order, const char* tag)
            : flashrt::as_object(owner), m_order(order), m_tag(tag)
        {
        }
        double to_number() override
        {
            *m_order += m_tag;
            return 1;
        }
        std::string* m_order;
        const char* m_tag;
    };
    std::string order;
    const flashrt::smart_ptr<counted> low = new (swf::MEMHINT_DEFAULT) counted(get_player(), &order, "B");
    const flashrt::smart_ptr<counted> high = new (swf::MEMHINT_DEFAULT) counted(get_player(), &order, "A");
    for (const auto& expected : std::vector<std::pair<std::uint8_t, std::string>>{
             {0x67, "BA"}, {0x48, "AB"}, {0x0F, "AB"}, {0x0A, "AB"}, {0x47, "AB"}})
    {
        order.clear();
        m_env.set_stack_size(0);
        // "B" is the lower operand and "A" the top. Of the five instructions only gt_t, 0x67,
        // converts the lower one first and gives "BA"; a script whose conversions have side
        // effects can see this difference.
        m_env.push(as_value(low.get_ptr()));
        m_env.push(as_value(high.get_ptr()));
        run(ActionAssembler().op(expected.first));
        // The code is printed as an int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(order, expected.second) << int(expected.first);
    }
}

TEST_F(ActionOperatorTest, StackShufflingAndMissingOperands)
{
    // 0x4D swaps 1 and 2 into 2, 1, and 0x4C then doubles the top entry.
    run(ActionAssembler().push({n(1), n(2)}).op(0x4D).op(0x4C));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"2", "1", "1"}));

    // Operands missing below the top read as undefined; pop on an empty stack does nothing.
    m_env.set_stack_size(0);
    // After two pops that find nothing, 0x0A has the 5 but no lower operand. The missing one reads
    // as undefined, which converts to NaN and makes the sum NaN.
    run(ActionAssembler().op(0x17).op(0x17).push({n(5)}).op(0x0A));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"NaN"}));
    m_env.set_stack_size(0);
    // With no entry at all, the instructions leave the stack empty, including 0x15 and 0x47, which
    // otherwise end with one result.
    run(ActionAssembler().op(0x15).op(0x47).op(0x4F));
    EXPECT_EQ(m_env.stack_size(), 0);
}

TEST_F(ActionOperatorTest, VariablesLocalsAndTypedReads)
{
    // Names are read with text(x): a number name is the empty name.
    run(ActionAssembler()
            .push({s("a"), n(5)})
            .op(0x1D)
            .push({s("a")})
            .op(0x1C)
            .push({n(7), n(8)})
            .op(0x1D)
            .push({s("")})
            .op(0x1C));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"5", "8"}));
    EXPECT_EQ(script_test::text_of(script_test::member(m_root.get_ptr(), "a")), "5");

    m_env.set_stack_size(0);
    // The unnamed local opens a frame and takes index 0, so the declarations that follow land at 1
    // for l and 2 for m. find_local gives 1 for l below.
    m_env.add_local(flashrt::rt_string(), as_value());
    // 0x41 declares l without a value, and 0x3C declares m with 3. The last 0x44 replaces the
    // value of l with the name of its type, so "undefined" here is a text.
    run(ActionAssembler()
            .push({s("l")})
            .op(0x41)
            .push({s("m"), n(3)})
            .op(0x3C)
            .push({s("m")})
            .op(0x1C)
            .push({s("l")})
            .op(0x1C)
            .op(0x44));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"3", "undefined"}));
    EXPECT_EQ(m_env.find_local("l", false), 1);
    // The declaration must stay in the local frame and create no member of that name on the main
    // clip.
    EXPECT_EQ(script_test::member(m_root.get_ptr(), "m").get_type(), as_value::UNDEFINED);
}

TEST_F(ActionOperatorTest, RandomStaysBelowItsBoundAndTimerCounts)
{
    // Resetting the generator before each loop replays the same sequence. The bound 7.9 is cut to
    // 7, so each result must equal the matching number modulo 7. The instruction has to draw
    // exactly one number per run, or the two sequences drift apart.
    flashrt::rt_random::reset();
    std::vector<double> expected;
    for (int i = 0; i < 20; ++i)
    {
        expected.push_back(flashrt::rt_random::next_random() % 7u);
    }
    flashrt::rt_random::reset();
    for (int i = 0; i < 20; ++i)
    {
        m_env.set_stack_size(0);
        run(ActionAssembler().push({n(7.9)}).op(0x30));
        EXPECT_EQ(m_env.top(0).to_number(), expected[i]);
    }
    // A bound below 1 counts as 1.
    run(ActionAssembler().push({n(-5)}).op(0x30));
    // Any number modulo 1 is 0, so the result is exact whatever was drawn.
    EXPECT_EQ(m_env.top(0).to_number(), 0);

    // The clock runs on during the test, so the instruction's result, the ticks since the player's
    // start time, is held between readings taken just before and just after it. Both limits are
    // inclusive because all three readings may fall on the same tick.
    const double before =
        static_cast<double>(flashrt::rt_timer::get_ticks() - get_player()->get_start_time());
    run(ActionAssembler().op(0x34));
    const double after = static_cast<double>(flashrt::rt_timer::get_ticks() - get_player()->get_start_time());
    EXPECT_GE(m_env.top(0).to_number(), before);
    EXPECT_LE(m_env.top(0).to_number(), after);
}

} // namespace
