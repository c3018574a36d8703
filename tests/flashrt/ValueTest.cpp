/*
 * Checks what as_value does with the things it can hold: converting them to text, numbers and
 * truth values, comparing them, sharing or copying strings, releasing objects, and running
 * property getters when a value is assigned. Conversions and comparisons are tables of rows, each
 * run through one loop that traces the failing row. Tests that need objects or a player use the
 * fixture, while pure number and text tests run without it. The last test changes the process-wide
 * numeric locale and an environment variable, so it has to put both back before it ends.
 */
#include "ScriptTestSupport.h"

#include "flashrt/flashrt_value.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_string;
using flashrt::smart_ptr;
using script_test::text_of;

namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// NaN is unequal to itself, so EXPECT_EQ could not pass for rows that expect it. Other numbers
// must match exactly, with no tolerance.
void same_number(double expected, double actual)
{
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual));
    }
    else
    {
        EXPECT_EQ(expected, actual);
    }
}

// GoogleTest wants one fixture class per suite name, so the tests written with plain TEST go under
// ValueText instead.
class ValueTest : public script_test::player_test
{
};

} // namespace

TEST_F(ValueTest, ConvertsEveryTypeAsTheTableSays)
{
    smart_ptr<as_object> object = make_object();
    struct row
    {
        as_value value;
        const char* text;
        double number;
        bool truth;
        const char* type;
    };
    // Truth does not follow the number: the string "0" converts to 0 yet is true, and the number
    // NaN is true while null, which also converts to NaN, is false.
    const row rows[] = {
        {as_value(), "undefined", NaN, false, "undefined"},
        {as_value(true), "true", 1, true, "boolean"},
        {as_value(false), "false", 0, false, "boolean"},
        {as_value(2.5), "2.5", 2.5, true, "number"},
        {as_value(0), "0", 0, false, "number"},
        {as_value(NaN), "NaN", NaN, true, "number"},
        {as_value("12"), "12", 12, true, "string"},
        {as_value("0"), "0", 0, true, "string"},
        {as_value("false"), "false", NaN, true, "string"},
        {as_value(""), "", NaN, false, "string"},
        {as_value(static_cast<as_object*>(nullptr)), "null", NaN, false, "null"},
        {as_value(object.get_ptr()), "[object Object]", NaN, true, "object"},
    };
    for (const row& r : rows)
    {
        // The texts "0" and "false" each occur in two rows, so the trace alone does not tell those
        // rows apart.
        SCOPED_TRACE(r.text);
        EXPECT_EQ(text_of(r.value), r.text);
        same_number(r.number, r.value.to_number());
        EXPECT_EQ(r.value.to_bool(), r.truth);
        EXPECT_STREQ(r.value._typeof(), r.type);
    }
}

// Digits are counted as significant ones: 1/3 stops after fourteen threes, and 0.1 shows no binary
// rounding error because that lies beyond them. Negative zero keeps its sign.
TEST(ValueText, FormatsNumbersWithFourteenDigits)
{
    const struct
    {
        double number;
        const char* text;
    } rows[] = {
        {1.0 / 3.0, "0.33333333333333"},
        {1e21, "1e+21"},
        {-0.0, "-0"},
        {INF, "inf"},
        {-INF, "-inf"},
        {NaN, "NaN"},
        {5, "5"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(text_of(as_value(r.number)), r.text);
    }
}

// Blanks are accepted before the number but not after it, and trailing letters spoil the whole
// text: "12abc" is NaN, not 12. Hexadecimal is read too: "0x1A" is 1 * 16 + 10 = 26.
TEST(ValueText, ParsesWholeTextOnly)
{
    const struct
    {
        const char* text;
        double number;
    } rows[] = {
        {"", NaN},    {" 42", 42}, {"42 ", NaN}, {"3.5e2", 350}, {"0x1A", 26},
        {"inf", INF}, {"-7", -7},  {"1.5", 1.5}, {"12abc", NaN}, {".5", 0.5},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.text);
        same_number(r.number, as_value(r.text).to_number());
    }
    // Starts at a value the text cannot give, so finding 42 proves the write. Callers must look at
    // the returned bool, not at the number.
    double out = -1;
    EXPECT_FALSE(flashrt::string_to_number(&out, "42 "));
    EXPECT_EQ(out, 42); // the parsed part is stored even when the text does not end there
}

TEST_F(ValueTest, ComparesByTheEqualityTable)
{
    smart_ptr<as_object> a = make_object();
    smart_ptr<as_object> b = make_object();
    const as_value undef;
    const as_value null_value(static_cast<as_object*>(nullptr));
    // Equality is not symmetric, so swapping the operands can change a row's answer. With false
    // against "0", comparing truth values would fail, since "0" is true; as numbers it is 0
    // against 0. An object never equals its own text.
    const struct
    {
        as_value left;
        as_value right;
        bool equal;
    } rows[] = {
        {undef, undef, true},
        {undef, null_value, true},
        {null_value, undef, true},
        {null_value, null_value, true},
        {undef, as_value(0), false},
        {undef, as_value(false), false},
        {as_value(true), as_value(2), true},  // the number's truth value
        {as_value(2), as_value(true), false}, // 2 against 1
        {as_value(1), as_value(true), true},
        {as_value(false), as_value("0"), true}, // both as numbers
        {as_value("10"), as_value(10), true},
        {as_value(10), as_value("10.0"), true},
        {as_value("abc"), as_value("ABC"), false},
        {as_value("abc"), as_value("abc"), true},
        {as_value(NaN), as_value(NaN), false},
        {as_value(a.get_ptr()), as_value(a.get_ptr()), true},
        {as_value(a.get_ptr()), as_value(b.get_ptr()), false},
        {as_value(a.get_ptr()), as_value("[object Object]"), false},
        {as_value(a.get_ptr()), null_value, false},
        {as_value(0), null_value, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(text_of(r.left) + " == " + text_of(r.right));
        EXPECT_EQ(r.left == r.right, r.equal);
        // Checked apart from == because it is an operator of its own; it must be the exact
        // opposite even for NaN.
        EXPECT_EQ(r.left != r.right, !r.equal);
    }
}

TEST_F(ValueTest, SharesPermanentStringsAndOwnsOthers)
{
    const rt_string* name = get_player()->get_const_string(rt_string("name"));
    as_value shared(*name);
    EXPECT_EQ(shared.get_type(), as_value::SHARED_STRING);
    as_value copy;
    copy = shared;
    EXPECT_EQ(copy.get_type(), as_value::SHARED_STRING);
    // Comparing addresses, not characters, shows that the copy refers to the player's string.
    EXPECT_EQ(&copy.to_rt_string(), name);

    as_value owned("name");
    EXPECT_EQ(owned.get_type(), as_value::OWNED_STRING);
    as_value owned_copy;
    owned_copy = owned;
    EXPECT_EQ(owned_copy.get_type(), as_value::OWNED_STRING);
    // Each owner has its own string, so changing one value's text cannot alter the other's.
    EXPECT_NE(&owned_copy.to_rt_string(), &owned.to_rt_string());

    // New text reuses the owned string's storage.
    const rt_string* storage = &owned.to_rt_string();
    owned.set_string("other text");
    EXPECT_EQ(&owned.to_rt_string(), storage);
    EXPECT_STREQ(owned.to_string(), "other text");
    owned.set_string(nullptr);
    EXPECT_STREQ(owned.to_string(), "");

    // Non-converting readers.
    EXPECT_STREQ(as_value(5).to_string(), "");
    // The same value gives "true" through text_of; this reader only hands out text already held.
    EXPECT_EQ(as_value(true).to_rt_string().length(), 0);

    // One, two and three UTF-8 bytes: the three characters become six bytes.
    as_value wide(L"A\u00e9\u20ac");
    EXPECT_STREQ(wide.to_string(), "A\xc3\xa9\xe2\x82\xac");
}

TEST_F(ValueTest, ReleasesObjectsItHolds)
{
    // A weak pointer does not keep the object alive and reads null once it is gone, so it shows
    // when the last holder lets go.
    flashrt::weak_ptr<as_object> watch;
    {
        as_value v(new (swf::MEMHINT_DEFAULT) as_object(nullptr));
        watch = v.to_object();
        as_value other(v);
        // Overwriting v drops its hold, but other still has one, so the object survives until
        // other is overwritten too.
        v.set_double(1);
        EXPECT_NE(watch.get_ptr(), nullptr);
        other = as_value();
        EXPECT_EQ(watch.get_ptr(), nullptr);
    }
}

TEST_F(ValueTest, CopiesFunctionTextOutAtOnce)
{
    smart_ptr<flashrt::as_c_function> f = make_native(nullptr);
    smart_ptr<flashrt::as_c_function> g = make_native(nullptr);
    rt_string first;
    rt_string second;
    // The as_value temporary dies at the end of the statement, so the text must live in the
    // caller's string. Separate buffers also keep the second conversion from overwriting the
    // first.
    const rt_string& f_text = as_value(f.get_ptr()).to_string(first);
    const rt_string& g_text = as_value(g.get_ptr()).to_string(second);
    EXPECT_NE(f_text, g_text);
    char expected[64];
    // How %p prints is up to the platform and may include its own 0x, so the expected text is
    // built with the same format.
    std::snprintf(expected, sizeof(expected), "<function 0x%p>", static_cast<void*>(f.get_ptr()));
    EXPECT_STREQ(f_text.c_str(), expected);
    EXPECT_STREQ(as_value(f.get_ptr())._typeof(), "function");
}

namespace
{

// Writes a string whatever it ran on, which is why assigned results below are strings even for the
// number 7.
void answer_this_text(const flashrt::fn_call& fn)
{
    // The getter reports what it ran on: an object's text or the primitive this value.
    fn.m_result->set_string(script_test::text_of(*fn.m_this_value).c_str());
}

} // namespace

TEST_F(ValueTest, PropertiesRunTheirGetterOnTheBoundObject)
{
    smart_ptr<flashrt::as_c_function> getter = make_native(&answer_this_text);
    smart_ptr<flashrt::as_property> property =
        new (swf::MEMHINT_DEFAULT) flashrt::as_property(as_value(getter.get_ptr()), as_value(5));
    EXPECT_EQ(property->m_setter.get_ptr(), nullptr); // a non-function side stays empty

    smart_ptr<as_object> target = make_object();
    as_value bound(property.get_ptr(), target.get_ptr());
    EXPECT_EQ(text_of(bound), "[object Object]");
    as_value assigned;
    assigned = bound; // the getter's result, not the property
    EXPECT_EQ(assigned.get_type(), as_value::OWNED_STRING);
    EXPECT_EQ(assigned.get_flags(), 0);
    // The source's flags come first, and a getter that sets a string keeps them: a member read
    // through a don't-enumerate property stays hidden from for-in where it is stored.
    as_value hidden(property.get_ptr(), target.get_ptr());
    hidden.set_flags(as_value::DONT_ENUM);
    as_value copied(7.0);
    copied = hidden;
    EXPECT_EQ(text_of(copied), "[object Object]");
    EXPECT_EQ(copied.get_flags(), as_value::DONT_ENUM);

    // With no target there is nothing to run the getter on, so assignment copies the property
    // itself.
    as_value unbound(property.get_ptr(), nullptr);
    as_value unbound_copy;
    unbound_copy = unbound;
    EXPECT_TRUE(unbound_copy.is_property());

    as_value from_number;
    // Here the caller supplies the this value, and a primitive will do: the getter sees 7 and
    // answers "7".
    unbound.get_property(as_value(7), &from_number);
    EXPECT_STREQ(from_number.to_string(), "7");
}

TEST(ValueText, KeepsTheDecimalPointInAProcessLocaleWithDecimalComma)
{
    // A locale whose decimal mark is ',', made by the C library's locale compiler.
    const std::string dir = std::string(::testing::TempDir()) + "flashrt_comma_locale";
    const std::string source = dir + ".src";
    if (FILE* f = std::fopen(source.c_str(), "w"))
    {
        std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n",
                   f);
        std::fclose(f);
    }
    // The source defines only LC_NUMERIC; -c makes localedef write its output despite warnings.
    const std::string command = "localedef -c -i '" + source + "' '" + dir + "/comma' >/dev/null 2>&1";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::system(command.c_str());
    // Must be set before setlocale, which looks for "comma" in this directory.
    setenv("LOCPATH", dir.c_str(), 1);
    const bool active = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    // A successful setlocale does not prove the decimal mark changed, so a printed 1.5 confirms
    // it.
    const bool comma = std::string(probe) == "1,5";
    if (active && comma)
    {
        EXPECT_EQ(text_of(as_value(2.5)), "2.5");
        EXPECT_EQ(as_value("3.25").to_number(), 3.25);
        EXPECT_TRUE(std::isnan(as_value("3,25").to_number()));
    }
    // Restored before the skip below, which returns from the test at once; later tests in this
    // process would otherwise inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    if (!active || !comma)
    {
        GTEST_SKIP() << "no locale compiler to make a decimal-comma locale";
    }
}
