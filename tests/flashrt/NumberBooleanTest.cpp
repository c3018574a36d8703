/*
 * Checks Number and Boolean as conversion functions, their toString and valueOf natives, and
 * instanceof on primitive values. Most of it is table-driven: a row gives a label, the native, the
 * way it is called, its name, the receiver, the arguments and the expected text, and goes to
 * check_cases. The instanceof test assembles its own actions and reads the captured log, because
 * it exercises an operator and not a native function.
 */
#include "BuiltinTestSupport.h"

#include "flashrt/as_boolean.h"
#include "flashrt/as_number.h"

#include <limits>

using builtin_test::boolean;
using builtin_test::GLOBAL_FUNCTION;
using builtin_test::native_case;
using builtin_test::num;
using builtin_test::str;
using builtin_test::undef;
using builtin_test::VALUE_METHOD;
using flashrt::as_value;

namespace
{

// Serves as receiver and as radix. Expected results are written as text, which avoids comparing
// NaN with itself, a test that is false by definition.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

class NumberBooleanTest : public builtin_test::builtin_fixture
{
};

// With no argument or with two, the functions do not convert at all and answer their defaults:
// Number(1, 2) is 0, not 1, and Boolean(1, 1) is false.
TEST_F(NumberBooleanTest, ConversionFunctionsTakeExactlyOneArgument)
{
    using flashrt::as_global_boolean_ctor;
    using flashrt::as_global_number_ctor;
    check_cases({
        {"Number()", &as_global_number_ctor, GLOBAL_FUNCTION, "Number", undef(), {}, "0"},
        {"Number(1, 2)", &as_global_number_ctor, GLOBAL_FUNCTION, "Number", undef(), {num(1), num(2)}, "0"},
        {"Number('12')", &as_global_number_ctor, GLOBAL_FUNCTION, "Number", undef(), {str("12")}, "12"},
        {"Number('12px')", &as_global_number_ctor, GLOBAL_FUNCTION, "Number", undef(), {str("12px")}, "NaN"},
        {"Number(true)", &as_global_number_ctor, GLOBAL_FUNCTION, "Number", undef(), {boolean(true)}, "1"},
        {"Boolean()", &as_global_boolean_ctor, GLOBAL_FUNCTION, "Boolean", undef(), {}, "false"},
        {"Boolean('a')", &as_global_boolean_ctor, GLOBAL_FUNCTION, "Boolean", undef(), {str("a")}, "true"},
        {"Boolean(0)", &as_global_boolean_ctor, GLOBAL_FUNCTION, "Boolean", undef(), {num(0)}, "false"},
        {"Boolean(1, 1)",
         &as_global_boolean_ctor,
         GLOBAL_FUNCTION,
         "Boolean",
         undef(),
         {num(1), num(1)},
         "false"},
    });
    // The results are plain values, not objects.
    EXPECT_TRUE(call(&as_global_number_ctor, {as_value("12")}).is_number());
    // The arguments have another type than the result, text for Number and a number for Boolean,
    // so handing the argument back unchanged would fail.
    EXPECT_TRUE(call(&as_global_boolean_ctor, {as_value(1)}).is_bool());
}

TEST_F(NumberBooleanTest, NumberToStringWithAndWithoutRadix)
{
    using flashrt::as_number_to_string;
    // Fills in the columns that every toString row shares, leaving the label, receiver, arguments
    // and expected text to vary.
    const auto to_string =
        [](const char* label, double n, std::vector<builtin_test::arg> args, const char* expected)
    {
        return native_case{label,  &as_number_to_string, VALUE_METHOD, "toString",
                           num(n), std::move(args),      expected};
    };
    // The radix is truncated and must then lie in 2 to 36, otherwise the result is an empty
    // string. With a radix the number loses its fraction toward zero and is held to the signed
    // 32-bit range: 4294967295 becomes 2147483647, hence 7FFFFFFF, and -1e12 becomes -2147483648,
    // a one and 31 zeros in binary. Digits above 9 are capital letters, so 32 in radix 36 is W (A
    // is 10). NaN prints as 0 with a radix but as NaN without one.
    check_cases({
        to_string("255 radix 16", 255, {num(16)}, "FF"),
        to_string("255 radix 2", 255, {num(2)}, "11111111"),
        to_string("3.9 radix 10", 3.9, {num(10)}, "3"),
        to_string("0 radix 8", 0, {num(8)}, "0"),
        to_string("35 radix 36", 35, {num(36)}, "Z"),
        to_string("32 radix 36", 32, {num(36)}, "W"),
        to_string("radix as text", 255, {str("16")}, "FF"),
        to_string("radix 16.9 truncated", 255, {num(16.9)}, "FF"),
        to_string("radix 1", 255, {num(1)}, ""),
        to_string("radix 37", 255, {num(37)}, ""),
        to_string("radix NaN", 255, {num(NOT_A_NUMBER)}, ""),
        to_string("radix undefined", 255, {undef()}, ""),
        to_string("NaN radix 16", NOT_A_NUMBER, {num(16)}, "0"),
        to_string("no radix 0.1", 0.1, {}, "0.1"),
        to_string("no radix one third", 1.0 / 3.0, {}, "0.33333333333333"),
        to_string("no radix NaN", NOT_A_NUMBER, {}, "NaN"),
        to_string("no radix 1e21", 1e21, {}, "1e+21"),
        // Negative numbers: a sign and the digits of the magnitude.
        to_string("-255 radix 16", -255, {num(16)}, "-FF"),
        to_string("-3.9 radix 10", -3.9, {num(10)}, "-3"),
        to_string("smallest 32-bit radix 16", -2147483648.0, {num(16)}, "-80000000"),
        to_string("below 32 bits radix 2", -1e12, {num(2)}, "-10000000000000000000000000000000"),
        // Beyond the 32-bit range a value saturates.
        to_string("2^32 - 1 radix 16", 4294967295.0, {num(16)}, "7FFFFFFF"),
        to_string("largest radix 36", 2147483647.0, {num(36)}, "ZIK0ZJ"),
    });
}

TEST_F(NumberBooleanTest, BooleanToStringAndEmptyValueOf)
{
    using flashrt::as_boolean_to_string;
    using flashrt::as_boolean_valueof;
    using flashrt::as_number_valueof;
    // toString gives the word for the receiver, while both valueOf natives answer undefined even
    // though the receiver holds a plain 5 or true.
    check_cases({
        {"true", &as_boolean_to_string, VALUE_METHOD, "toString", boolean(true), {}, "true"},
        {"false", &as_boolean_to_string, VALUE_METHOD, "toString", boolean(false), {}, "false"},
        {"valueOf of 5", &as_number_valueof, VALUE_METHOD, "valueOf", num(5), {}, "undefined"},
        {"valueOf of true", &as_boolean_valueof, VALUE_METHOD, "valueOf", boolean(true), {}, "undefined"},
    });
}

TEST_F(NumberBooleanTest, NumbersAndBooleansAreInstancesOfTheirFunctionsAndObject)
{
    // (value instanceof Name) traced for each pair.
    const struct
    {
        // Used in two forms: value() supplies the text for the failure label and push() the item
        // for the assembled script.
        builtin_test::arg value;
        const char* ctor;
        const char* expected;
    } cases[] = {{num(5), "Number", "true"},        {num(5), "Object", "true"},
                 {num(5), "Boolean", "false"},      {boolean(true), "Boolean", "true"},
                 {boolean(true), "Object", "true"}, {boolean(true), "Number", "false"},
                 {str("5"), "Number", "false"},     {str("5"), "Boolean", "false"},
                 {undef(), "Number", "false"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.ctor) + " / " + script_test::text_of(c.value.value()));
        builtin_test::ActionAssembler a;
        // The value is pushed first and the name on top, so the first action swaps the name for
        // the constructor it refers to, the second tests the pair and the third prints the answer.
        // Reversing the push would look up the value instead.
        a.push({c.value.push(), builtin_test::PushItem::str(c.ctor)}).op(0x1C).op(0x54).op(0x26);
        // The capture keeps adding lines, so without this the second row would find the first
        // row's answer in front of its own.
        script_test::log_capture::lines().clear();
        run(a);
        EXPECT_EQ(log(), (std::vector<std::string>{std::string(c.expected) + "\n"}));
    }
}

} // namespace
