/*
 * Pins down what the string methods, the String function and the text-to-number conversion return,
 * including out-of-range, missing and wrongly typed arguments. Tables of cases go through check(),
 * which makes each call natively and from a script and expects the same outcome from both.
 * Behaviour that needs hand-built script code is run through traced(), which compares the lines a
 * program logs. The texts mix one-, two- and three-byte characters because some results count
 * characters and others count bytes.
 */
#include "BuiltinCallSupport.h"

#include "flashrt/as_string.h"
#include "flashrt/flashrt_value.h"

#include <climits>
#include <string>
#include <vector>

using builtin_call::A;
using builtin_call::B;
using builtin_call::N;
using builtin_call::Null;
using builtin_call::outcome;
using builtin_call::S;
using builtin_call::U;
using builtin_call::val;
using flashrt::as_value;
using flashrt::rt_stringi;
using testsupport::ActionAssembler;
using testsupport::PushItem;

namespace
{

// Two ASCII letters and the euro sign, whose UTF-8 form has three bytes.
const std::string EURO = "\xE2\x82\xAC";
// Three characters in five bytes, so a character index and a byte offset part ways at the euro
// sign. Built from EURO, it has to be defined after it.
const std::string AB_EURO = "ab" + EURO;
// e with acute accent: two bytes, code point 233.
const std::string E_ACUTE = "\xC3\xA9";

class StringMethodTest : public builtin_call::builtin_fixture
{
protected:
    struct method_case
    {
        const char* what;
        std::string text;
        const char* method;
        std::vector<val> args;
        // The printed form of the returned value: texts stand in single quotes, arrays in
        // brackets, and numbers, undefined and NaN stand bare. The receiver in text is written
        // without quotes, and check() adds them.
        std::string result;
    };

    /// Each case as a native call and as a script; the receiver text never changes.
    void check(const std::vector<method_case>& cases)
    {
        for (const method_case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const outcome expected{c.result, "'" + c.text + "'"};
            EXPECT_EQ(call_native(flashrt::BUILTIN_STRING_METHOD, S(c.text), c.method, c.args), expected);
            EXPECT_EQ(call_script(S(c.text), c.method, c.args), expected);
        }
    }

    // The log keeps growing within a test, so its size is noted before the run and just the lines
    // added after that point are returned.
    std::vector<std::string> traced(const ActionAssembler& program)
    {
        const size_t first = log().size();
        run(program);
        return std::vector<std::string>(log().begin() + static_cast<long>(first), log().end());
    }
};

TEST_F(StringMethodTest, CharactersByIndex)
{
    // Indexes count characters: 2 is the whole euro sign, and 3 is out of range although the text
    // has a byte 3. Out of range gives undefined from charAt but NaN from charCodeAt. The code
    // 8364 is 0x20AC, and 1.9 is cut to 1, the 'b' with code 98.
    check({
        {"charAt of a three-byte character", AB_EURO, "charAt", {N(2)}, "'" + EURO + "'"},
        {"charAt past the characters", AB_EURO, "charAt", {N(3)}, "undefined"},
        {"charAt(-1)", AB_EURO, "charAt", {N(-1)}, "undefined"},
        {"charAt(0)", AB_EURO, "charAt", {N(0)}, "'a'"},
        {"charAt without argument reads undefined as 0", AB_EURO, "charAt", {}, "'a'"},
        {"charCodeAt of the euro sign", AB_EURO, "charCodeAt", {N(2)}, "8364"},
        {"charCodeAt past the characters", AB_EURO, "charCodeAt", {N(3)}, "NaN"},
        {"charCodeAt(1.9) truncates", AB_EURO, "charCodeAt", {N(1.9)}, "98"},
        {"toString", AB_EURO, "toString", {}, "'" + AB_EURO + "'"},
    });
}

TEST_F(StringMethodTest, LengthCountsBytes)
{
    // trace("ab€".length); trace("".length)
    ActionAssembler program;
    for (const std::string& text : {AB_EURO, std::string()})
    {
        program.push({PushItem::str(text), PushItem::str("length")}).op(0x4E).op(0x26);
    }
    EXPECT_EQ(traced(program), (std::vector<std::string>{"5\n", "0\n"}));
    const as_value text(AB_EURO.c_str());
    as_value length;
    // The member is found as a property. Its number appears once get_property() evaluates it with
    // the text as the object.
    ASSERT_TRUE(text.get_member(rt_stringi("length"), &length));
    as_value bytes;
    length.get_property(text, &bytes);
    EXPECT_EQ(bytes.to_number(), 5);
}

TEST_F(StringMethodTest, SliceSubstringAndSubstr)
{
    // slice counts negative positions from the end, so (1, -1) on five characters is 1 to 4, and
    // -10 stops at 0. substring treats negatives as 0, limits the end to the text and swaps
    // reversed bounds. substr takes a start and a count, and yields undefined, not an empty text,
    // when nothing is selected.
    check({
        {"slice(-2)", "hello", "slice", {N(-2)}, "'lo'"},
        {"slice(3, 1) is empty", "hello", "slice", {N(3), N(1)}, "''"},
        {"slice(1)", "hello", "slice", {N(1)}, "'ello'"},
        {"slice(1, -1)", "hello", "slice", {N(1), N(-1)}, "'ell'"},
        {"slice(-10, 2)", "hello", "slice", {N(-10), N(2)}, "'he'"},
        {"slice counts characters", "a" + EURO + "b", "slice", {N(1), N(2)}, "'" + EURO + "'"},
        {"substring(1, 3)", "hello", "substring", {N(1), N(3)}, "'el'"},
        {"substring(3, 1) swaps", "hello", "substring", {N(3), N(1)}, "'el'"},
        {"substring(-5, 99)", "hello", "substring", {N(-5), N(99)}, "'hello'"},
        {"substring()", "hello", "substring", {}, "'hello'"},
        {"substr(2)", "hello", "substr", {N(2)}, "'llo'"},
        {"substr(-2): a negative start is 0", "hello", "substr", {N(-2)}, "'hello'"},
        {"substr(5)", "hello", "substr", {N(5)}, "undefined"},
        {"substr()", "hello", "substr", {}, "undefined"},
        {"substr(1, 2)", "hello", "substr", {N(1), N(2)}, "'el'"},
        {"substr(1, 0)", "hello", "substr", {N(1), N(0)}, "undefined"},
        {"substr of characters", AB_EURO, "substr", {N(2), N(1)}, "'" + EURO + "'"},
    });
}

TEST_F(StringMethodTest, SearchesGiveCharacterPositions)
{
    // 'x' at characters 2 and 5.
    check({
        {"indexOf", "abxdex", "indexOf", {S("x")}, "2"},
        {"indexOf from byte 3", "abxdex", "indexOf", {S("x"), N(3)}, "5"},
        {"indexOf of a missing letter", "abxdex", "indexOf", {S("q")}, "-1"},
        {"indexOf of a number searches the empty text", "abxdex", "indexOf", {N(5)}, "0"},
        {"indexOf without arguments", "abxdex", "indexOf", {}, "-1"},
        {"indexOf from below 0 starts at 0", "abxdex", "indexOf", {S("a"), N(-5)}, "0"},
        {"indexOf of the empty text at the end", "abxdex", "indexOf", {S(""), N(6)}, "6"},
        {"indexOf from past the end finds nothing", "abxdex", "indexOf", {S(""), N(7)}, "-1"},
        {"lastIndexOf", "abxdex", "lastIndexOf", {S("x")}, "5"},
        {"lastIndexOf from byte 6", "abxdex", "lastIndexOf", {S("x"), N(6)}, "-1"},
        {"lastIndexOf overlapping", "aaaa", "lastIndexOf", {S("aa")}, "2"},
        {"lastIndexOf without arguments", "abxdex", "lastIndexOf", {}, "-1"},
        {"lastIndexOf of the empty text is the character count", AB_EURO, "lastIndexOf", {S("")}, "3"},
        {"lastIndexOf from past the end", "abxdex", "lastIndexOf", {S("x"), N(7)}, "-1"},
        {"byte offsets in, characters out", EURO + "ab" + EURO, "indexOf", {S("b"), N(4)}, "2"},
        {"lastIndexOf after a wide character", EURO + "ab" + EURO, "lastIndexOf", {S(EURO)}, "3"},
    });
}

TEST_F(StringMethodTest, SplitWithoutATrailingEmptyPiece)
{
    // An empty piece is dropped at the end but kept at the front and in the middle. The empty text
    // gives no pieces, yet one empty piece when a limit of 1 is passed. A missing, empty or
    // non-text separator cuts between characters, so a three-byte character stays whole.
    check({
        {"trailing separator", "a,b,", "split", {S(",")}, "['a','b']"},
        {"adjacent separators", "a,,b", "split", {S(",")}, "['a','','b']"},
        {"limit 1", "a,b,c", "split", {S(","), N(1)}, "['a']"},
        {"limit 0", "a,b,c", "split", {S(","), N(0)}, "[]"},
        {"empty text", "", "split", {S(",")}, "[]"},
        {"empty text with a limit", "", "split", {S(","), N(1)}, "['']"},
        {"empty separator", AB_EURO, "split", {S("")}, "['a','b','" + EURO + "']"},
        {"no separator splits per character", "a,b", "split", {}, "['a',',','b']"},
        {"a number separator is empty", "ab", "split", {N(1)}, "['a','b']"},
        {"separator of two bytes", "a::b::c", "split", {S("::")}, "['a','b','c']"},
        {"leading separator", ",a", "split", {S(",")}, "['','a']"},
        {"no separator in the text", "abc", "split", {S(",")}, "['abc']"},
    });
}

TEST_F(StringMethodTest, BuildingNewTexts)
{
    // Code 233 has to come out as its two UTF-8 bytes, and codes of 0 or less add nothing. Case
    // changes leave the bytes of wider characters alone.
    check({
        {"fromCharCode", "", "fromCharCode", {N(72), N(105)}, "'Hi'"},
        {"fromCharCode of a two-byte character", "", "fromCharCode", {N(233)}, "'" + E_ACUTE + "'"},
        {"fromCharCode(0)", "", "fromCharCode", {N(0)}, "''"},
        {"fromCharCode(-5)", "", "fromCharCode", {N(-5)}, "''"},
        {"concat converts", "a", "concat", {N(1), B(true), U(), S("z")}, "'a1trueundefinedz'"},
        {"toUpperCase changes ASCII letters only",
         "a" + E_ACUTE + EURO + "z",
         "toUpperCase",
         {},
         "'A" + E_ACUTE + EURO + "Z'"},
        {"toLowerCase", "AbC" + EURO, "toLowerCase", {}, "'abc" + EURO + "'"},
    });
}

// Calls the native function directly because check() builds its receiver from a text. The number 5
// gives '' and not '5': a receiver of another type is not converted, it counts as empty.
TEST_F(StringMethodTest, ThisThatIsNotAStringIsTheEmptyText)
{
    EXPECT_EQ(call_native(flashrt::BUILTIN_STRING_METHOD, N(5), "toString", {}).m_result, "''");
    EXPECT_EQ(call_native(flashrt::BUILTIN_STRING_METHOD, A({S("a")}), "concat", {S("b")}).m_result, "'b'");
    EXPECT_EQ(call_native(flashrt::BUILTIN_STRING_METHOD, U(), "charAt", {N(0)}).m_result, "undefined");
}

TEST_F(StringMethodTest, TheStringFunctionConvertsOneArgument)
{
    // trace(String(5)); trace(String()); trace(String(1, 2)); trace(String(true));
    // trace(String(undefined)); trace("x" instanceof String); trace(5 instanceof String)
    ActionAssembler program;
    // Arguments are pushed last one first, then their count, then the function's name. String(1,
    // 2) below therefore pushes 2, 1, 2 and the name.
    program.push({PushItem::f64(5), PushItem::f64(1), PushItem::str("String")}).op(0x3D).op(0x26);
    program.push({PushItem::f64(0), PushItem::str("String")}).op(0x3D).op(0x26);
    program.push({PushItem::f64(2), PushItem::f64(1), PushItem::f64(2), PushItem::str("String")})
        .op(0x3D)
        .op(0x26);
    program.push({PushItem::boolean(true), PushItem::f64(1), PushItem::str("String")}).op(0x3D).op(0x26);
    program.push({PushItem::undef(), PushItem::f64(1), PushItem::str("String")}).op(0x3D).op(0x26);
    program.push({PushItem::str("x"), PushItem::str("String")}).op(0x1C).op(0x54).op(0x26);
    program.push({PushItem::f64(5), PushItem::str("String")}).op(0x1C).op(0x54).op(0x26);
    program.push({PushItem::str("x"), PushItem::str("Object")}).op(0x1C).op(0x54).op(0x26);
    // With no argument, and also with two, the function gives the empty text, which is traced as a
    // bare line break. The last entry shows that a text counts as an instance of Object as well as
    // of String.
    EXPECT_EQ(traced(program), (std::vector<std::string>{"5\n", "\n", "\n", "true\n", "undefined\n", "true\n",
                                                         "false\n", "true\n"}));

    // fromCharCode is reached through a string value only.
    as_value string_function;
    ASSERT_TRUE(get_player()->get_global()->get_member(rt_stringi("String"), &string_function));
    EXPECT_FALSE(string_function.to_object()->get_member(rt_stringi("fromCharCode"), nullptr));
}

// Success means the whole text was a number; leading spaces are accepted but trailing ones are
// not. On failure the output still receives what the leading part gave, so "2.5" as an int reports
// false and stores 2.
TEST_F(StringMethodTest, TextToNumberTakesTheWholeText)
{
    struct number_case
    {
        const char* text;
        bool int_ok;
        int int_value;
        bool double_ok;
        double double_value;
    };
    // The int form stops at the 'x' of "0x1A" and stores 0, while the double form reads 16 + 10 =
    // 26. Integers out of range are held at INT_MAX or INT_MIN and still count as success.
    const std::vector<number_case> cases = {
        {"42", true, 42, true, 42},
        {"  42", true, 42, true, 42},
        {"42 ", false, 42, false, 42},
        {"-7", true, -7, true, -7},
        {"1e3", false, 1, true, 1000},
        {"2.5", false, 2, true, 2.5},
        {"", false, 0, false, 0},
        {"0x1A", false, 0, true, 26},
        {"99999999999", true, INT_MAX, true, 99999999999.0},
        {"-99999999999", true, INT_MIN, true, -99999999999.0},
    };
    for (const number_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A start value that no case expects, so a conversion that left its output untouched would
        // be noticed. The pointer type selects the int or the double form.
        int i = 12345;
        EXPECT_EQ(flashrt::string_to_number(&i, c.text), c.int_ok);
        EXPECT_EQ(i, c.int_value);
        double d = 12345;
        EXPECT_EQ(flashrt::string_to_number(&d, c.text), c.double_ok);
        EXPECT_EQ(d, c.double_value);
    }
}

} // namespace
