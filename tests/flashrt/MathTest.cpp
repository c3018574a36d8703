/*
 * Tests the script-visible math object: its constants, its functions, its enumeration and its
 * random numbers. Constants are read as members and compared bit by bit, while functions go
 * through a table of native cases whose expected results are text. Small assembled action programs
 * repeat a lookup and a call as a script would make them, and their traced output is read from the
 * end of the log. The random test depends on the generator's shared state, so it resets the
 * generator before each sequence of draws it predicts.
 */
#include "BuiltinTestSupport.h"

#include "flashrt/as_math.h"
#include "flashrt/rt_random.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using builtin_test::MATH_METHOD;
using builtin_test::native_case;
using builtin_test::num;
using builtin_test::str;
using builtin_test::undef;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_stringi;

namespace
{

// NaN compares unequal even to itself, so the cases that yield it state their expected result as
// the text "NaN".
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

/// The first draws of the runtime generator from its start state, worked out step by step from
/// its multiply-with-carry definition (lag 8, multiplier 716514398, carry 362436).
const std::uint32_t FIRST_DRAWS[] = {3168642946u, 3180673740u, 3939981913u};

class MathTest : public builtin_test::builtin_fixture
{
protected:
    as_object* math() { return script_test::member(get_player()->get_global(), "math").to_object(); }

    // Unlike ==, this tells 0.0 from -0.0 and lets a NaN match a NaN with the same bits.
    static bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }
};

TEST_F(MathTest, ConstantsAreTheCLibraryValuesBitForBitUnderAnyCase)
{
    const struct
    {
        const char* name;
        double expected;
    } constants[] = {{"E", M_E},           {"LN2", M_LN2}, {"LOG2E", M_LOG2E},     {"LN10", M_LN10},
                     {"LOG10E", M_LOG10E}, {"PI", M_PI},   {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2}};
    as_object* m = math();
    ASSERT_NE(m, nullptr);
    for (const auto& c : constants)
    {
        SCOPED_TRACE(c.name);
        const as_value v = script_test::member(m, c.name);
        ASSERT_TRUE(v.is_number());
        EXPECT_TRUE(same_bits(v.to_number(), c.expected));
    }
    // Member names are matched without regard to case, so "pi" and "Pi" must reach the same double
    // as "PI".
    EXPECT_TRUE(same_bits(script_test::member(m, "pi").to_number(), M_PI));
    EXPECT_TRUE(same_bits(script_test::member(m, "Pi").to_number(), M_PI));

    // Math and math name one object, and Math.PI reaches the constant from a script.
    as_value upper;
    ASSERT_TRUE(get_player()->get_global()->get_member(rt_stringi("Math"), &upper));
    EXPECT_EQ(upper.to_object(), m);
    builtin_test::ActionAssembler a;
    // Pushes the name "Math", resolves it as a variable (0x1C), reads the member "PI" of the
    // result (0x4E) and traces it (0x26). The trace keeps 14 significant digits, so
    // 3.14159265358979 ends in 898.
    a.push({builtin_test::PushItem::str("Math")})
        .op(0x1C)
        .push({builtin_test::PushItem::str("PI")})
        .op(0x4E)
        .op(0x26);
    run(a);
    EXPECT_EQ(log().back(), "3.1415926535898\n");
}

TEST_F(MathTest, FunctionsFromScriptsAndDirectCalls)
{
    const auto math_case = [](const char* label, flashrt::as_c_function_ptr native, const char* name,
                              std::vector<builtin_test::arg> args, const char* expected)
    { return native_case{label, native, MATH_METHOD, name, undef(), std::move(args), expected}; };
    using namespace flashrt;
    // Ties round upward, as floor(x + 0.5) gives: 2.5 becomes 3, -2.5 becomes -2, and -2.6 gives
    // floor(-2.1) = -3. min and max use two arguments, so the 0 in min(3, 1, 0) is ignored. They
    // treat NaN by position: in first place it is the result, in second place the number wins.
    // That is why max(1) is 1 although its second argument reads as NaN, while pow(2) is NaN.
    check_cases({
        math_case("round 2.5", &math_round, "round", {num(2.5)}, "3"),
        math_case("round -2.5", &math_round, "round", {num(-2.5)}, "-2"),
        math_case("round -2.6", &math_round, "round", {num(-2.6)}, "-3"),
        math_case("round text", &math_round, "round", {str("1.5")}, "2"),
        math_case("min of three", &math_min, "min", {num(3), num(1), num(0)}, "1"),
        math_case("min NaN first", &math_min, "min", {num(NOT_A_NUMBER), num(1)}, "NaN"),
        math_case("min NaN second", &math_min, "min", {num(1), num(NOT_A_NUMBER)}, "1"),
        math_case("max NaN first", &math_max, "max", {num(NOT_A_NUMBER), num(1)}, "NaN"),
        math_case("max NaN second", &math_max, "max", {num(1), num(NOT_A_NUMBER)}, "1"),
        math_case("max", &math_max, "max", {num(-1), num(4)}, "4"),
        math_case("atan2 y first", &math_atan2, "atan2", {num(1), num(0)}, "1.5707963267949"),
        math_case("pow", &math_pow, "pow", {num(2), num(10)}, "1024"),
        math_case("abs", &math_fabs, "abs", {num(-3.5)}, "3.5"),
        math_case("floor", &math_floor, "floor", {num(-1.5)}, "-2"),
        math_case("ceil", &math_ceil, "ceil", {num(1.2)}, "2"),
        math_case("sqrt", &math_sqrt, "sqrt", {num(16)}, "4"),
        math_case("sqrt negative", &math_sqrt, "sqrt", {num(-1)}, "NaN"),
        math_case("exp", &math_exp, "exp", {num(1)}, "2.718281828459"),
        math_case("log", &math_log, "log", {num(M_E)}, "1"),
        math_case("cos", &math_cos, "cos", {num(0)}, "1"),
        math_case("sin", &math_sin, "sin", {num(M_PI / 2)}, "1"),
        math_case("tan", &math_tan, "tan", {num(0)}, "0"),
        math_case("acos", &math_acos, "acos", {num(-1)}, "3.1415926535898"),
        math_case("asin", &math_asin, "asin", {num(1)}, "1.5707963267949"),
        math_case("atan", &math_atan, "atan", {num(1)}, "0.78539816339745"),
        // Arguments the call does not have read as undefined, which is NaN.
        math_case("round without argument", &math_round, "round", {}, "NaN"),
        math_case("max of one", &math_max, "max", {num(1)}, "1"),
        math_case("min of one", &math_min, "min", {num(1)}, "1"),
        math_case("pow of one", &math_pow, "pow", {num(2)}, "NaN"),
    });
}

TEST_F(MathTest, TheMathObjectListsNothing)
{
    flashrt::as_environment env(get_player());
    math()->enumerate(&env);
    // Names found by the enumeration would be left on the environment's stack, so a size of 0
    // means that none was listed.
    EXPECT_EQ(env.stack_size(), 0);
}

TEST_F(MathTest, RandomScalesTheGeneratorsDrawsOntoZeroToOneInclusive)
{
    // The factor is the double nearest 1 / (2^32 - 1): 2^-32 + 2^-64.
    EXPECT_TRUE(same_bits(flashrt::RANDOM_FACTOR, std::ldexp(1.0, -32) + std::ldexp(1.0, -64)));
    EXPECT_EQ(0.0 * flashrt::RANDOM_FACTOR, 0.0);
    // The exact product is 1 - 2^-64, which lies closer to 1.0 than to the next double below it,
    // so the largest draw gives exactly 1.
    EXPECT_EQ(4294967295.0 * flashrt::RANDOM_FACTOR, 1.0);

    const double factor = std::ldexp(1.0, -32) + std::ldexp(1.0, -64);
    flashrt::rt_random::reset();
    // The order matters: each call takes one draw, so the two results must match the first two
    // entries in sequence, about 0.7378 and then 0.7406.
    for (std::uint32_t draw : {FIRST_DRAWS[0], FIRST_DRAWS[1]})
    {
        const as_value v = call(&flashrt::math_random, {});
        EXPECT_TRUE(same_bits(v.to_number(), static_cast<double>(draw) * factor));
    }

    // A script's Math.random() takes the next draw.
    flashrt::rt_random::reset();
    builtin_test::ActionAssembler a;
    // The 0 is the argument count and must lie below the object and the method name, where the
    // method call (0x52) expects it.
    a.push({builtin_test::PushItem::i32(0), builtin_test::PushItem::str("Math")})
        .op(0x1C)
        .push({builtin_test::PushItem::str("random")})
        .op(0x52)
        .op(0x26);
    run(a);
    char expected[40];
    // Formats with the 14 significant digits a trace prints. The generator was reset, so the
    // script sees the first draw again.
    std::snprintf(expected, sizeof(expected), "%.14g\n", static_cast<double>(FIRST_DRAWS[0]) * factor);
    EXPECT_EQ(log().back(), expected);
}

} // namespace
