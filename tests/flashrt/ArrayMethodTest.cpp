/*
 * Checks the array methods through tables of calls, each made natively and from a script, and then
 * through hand-assembled bytecode for what a table cannot express. The fixture first runs a script
 * that defines two compare functions and puts a plain object on the root, so later cases can refer
 * to them by name. A case passes when the text describing the answer and the text describing the
 * receiver afterwards both match. The bytecode tests compare only the lines their own program
 * traced.
 */
#include "BuiltinCallSupport.h"

#include "flashrt/as_array.h"
#include "flashrt/flashrt_value.h"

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
using builtin_call::Var;
using flashrt::as_array;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using testsupport::ActionAssembler;
using testsupport::PushItem;

namespace
{

// A new fixture is built for each test, so the script definitions below are in place before any
// case runs and edits made by one test do not reach the next.
class ArrayMethodTest : public builtin_call::builtin_fixture
{
protected:
    ArrayMethodTest()
    {
        // Compare functions: "ascending" answers whether its first argument is the greater number
        // (true, which is 1); "twice" answers 2 instead.
        ActionAssembler greater;
        // Both arguments pass through ToNumber (0x4A) before Greater (0x67). Without that step two
        // texts would be compared as texts, and "10" against "9" would come out the other way
        // round.
        greater.push({PushItem::str("p")})
            .op(0x1C)
            .op(0x4A)
            .push({PushItem::str("q")})
            .op(0x1C)
            .op(0x4A)
            .op(0x67);
        ActionAssembler ascending = greater;
        ascending.op(0x3E);
        ActionAssembler twice = greater;
        // Multiplying the comparison by 2 gives 2 for true and 0 for false, so this function never
        // answers exactly 1.
        twice.push({PushItem::f64(2)}).op(0x0C).op(0x3E);
        run(ActionAssembler()
                .defineFunction("ascending", {"p", "q"}, ascending)
                .defineFunction("twice", {"p", "q"}, twice));
        // Gives the concat cases an object that is not an array, reached as Var("plain").
        m_root->set_member(rt_stringi("plain"), as_value(make_object().get_ptr()));
    }

    // The two expected texts use the notation of outcome: texts in single quotes, arrays in
    // brackets, numbers bare.
    struct method_case
    {
        const char* what;
        val receiver;
        const char* method;
        std::vector<val> args;
        const char* result;
        // The receiver once the call is over. It equals the starting array for methods that only
        // read, and shows the edit for those that work in place.
        const char* after;
    };

    /// Each case as a native call and as a script, both giving the expected result and receiver.
    void check(const std::vector<method_case>& cases)
    {
        for (const method_case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const outcome expected{c.result, c.after};
            // Both calls start from the same c.receiver and expect the same outcome, so a change
            // made by the native call must not show in the script call. Otherwise a pop of
            // ['a','b'] would answer 'b' first and 'a' second.
            EXPECT_EQ(call_native(flashrt::BUILTIN_ARRAY_METHOD, c.receiver, c.method, c.args), expected);
            EXPECT_EQ(call_script(c.receiver, c.method, c.args), expected);
        }
    }

    /// Runs `program` and gives the lines it traced.
    std::vector<std::string> traced(const ActionAssembler& program)
    {
        // The log already holds whatever earlier runs wrote, so its length is noted first and only
        // the lines after that point are returned.
        const size_t first = log().size();
        run(program);
        return std::vector<std::string>(log().begin() + static_cast<long>(first), log().end());
    }
};

val abcd()
{
    return A({S("a"), S("b"), S("c"), S("d")});
}

TEST_F(ArrayMethodTest, TextsJoinOnlyStringElements)
{
    const val mixed = A({S("a"), S("b"), N(3)});
    // An element that is not a text adds nothing, yet its separator stays, hence the trailing
    // comma in 'a,b,'. The comma is the default only when no argument is passed: a separator that
    // is present but not a text, even undefined, counts as empty and gives 'ab'.
    check({
        {"toString", mixed, "toString", {}, "'a,b,'", "['a','b',3]"},
        {"join without separator", mixed, "join", {}, "'a,b,'", "['a','b',3]"},
        {"join with a hyphen", mixed, "join", {S("-")}, "'a-b-'", "['a','b',3]"},
        {"a number separator is empty", mixed, "join", {N(5)}, "'ab'", "['a','b',3]"},
        {"an undefined separator is empty", mixed, "join", {U()}, "'ab'", "['a','b',3]"},
        {"empty array", A({}), "join", {S("-")}, "''", "[]"},
    });
}

TEST_F(ArrayMethodTest, AddingAndRemovingAtTheEnds)
{
    // push and unshift answer the new length even when nothing is added, while reverse works in
    // place and answers undefined. With several arguments unshift keeps their order, so x, y
    // before a gives x, y, a and not y, x, a.
    check({
        {"push nothing answers the length", A({S("a")}), "push", {}, "1", "['a']"},
        {"push appends in order", A({S("a")}), "push", {S("x"), N(2)}, "3", "['a','x',2]"},
        {"pop", A({S("a"), S("b")}), "pop", {}, "'b'", "['a']"},
        {"pop of an empty array", A({}), "pop", {}, "undefined", "[]"},
        {"shift", A({S("a"), S("b")}), "shift", {}, "'a'", "['b']"},
        {"shift of an empty array", A({}), "shift", {}, "undefined", "[]"},
        {"unshift puts the arguments first", A({S("a")}), "unshift", {S("x"), S("y")}, "3", "['x','y','a']"},
        {"unshift nothing", A({S("a")}), "unshift", {}, "1", "['a']"},
        {"reverse odd", A({S("a"), S("b"), S("c")}), "reverse", {}, "undefined", "['c','b','a']"},
        {"reverse even", abcd(), "reverse", {}, "undefined", "['d','c','b','a']"},
    });
}

TEST_F(ArrayMethodTest, ConcatAndSliceMakeNewArrays)
{
    const val five = A({S("a"), S("b"), S("c"), S("d"), S("e")});
    // Only array arguments add to a concat, and they are opened one level deep: [[1]] contributes
    // the element [1]. For slice a negative position counts from the end, so slice(2, -1) on five
    // elements ends before index 4. A start still below zero is taken as 0, which makes slice(-10)
    // a full copy.
    check({
        {"concat skips what is not an array",
         A({S("a")}),
         "concat",
         {A({N(1)}), N(2), A({N(3), N(4)})},
         "['a',1,3,4]",
         "['a']"},
        {"concat of texts, null and objects",
         A({S("a")}),
         "concat",
         {S("s"), Null(), Var("plain")},
         "['a']",
         "['a']"},
        {"concat keeps nested arrays whole", A({}), "concat", {A({A({N(1)})})}, "[[1]]", "[]"},
        {"slice between", five, "slice", {N(1), N(3)}, "['b','c']", "['a','b','c','d','e']"},
        {"slice(-2) gives the last two", five, "slice", {N(-2)}, "['d','e']", "['a','b','c','d','e']"},
        {"slice(3, 1) is empty", five, "slice", {N(3), N(1)}, "[]", "['a','b','c','d','e']"},
        {"slice(-10) copies all", five, "slice", {N(-10)}, "['a','b','c','d','e']", "['a','b','c','d','e']"},
        {"slice() copies all", five, "slice", {}, "['a','b','c','d','e']", "['a','b','c','d','e']"},
        {"slice with a negative end", five, "slice", {N(2), N(-1)}, "['c','d']", "['a','b','c','d','e']"},
    });
}

TEST_F(ArrayMethodTest, SpliceRemovesARangeAndInsertsOneItem)
{
    // The count is limited to what lies after the start: from index 2 of four, 100 removes two. A
    // start of -10 stays negative after adding the length 4, and unlike in slice nothing is then
    // removed. An item goes in only if it is the third argument, is not undefined, and the start
    // lies before the end, so splice(4, 0, x) leaves the array alone.
    check({
        {"splice(1, 2)", abcd(), "splice", {N(1), N(2)}, "['b','c']", "['a','d']"},
        {"splice(1, 0, x)", abcd(), "splice", {N(1), N(0), S("x")}, "[]", "['a','x','b','c','d']"},
        {"splice at the end inserts nothing",
         abcd(),
         "splice",
         {N(4), N(0), S("x")},
         "[]",
         "['a','b','c','d']"},
        {"only the first item is inserted",
         abcd(),
         "splice",
         {N(1), N(0), S("x"), S("y")},
         "[]",
         "['a','x','b','c','d']"},
        {"splice() removes everything", abcd(), "splice", {}, "['a','b','c','d']", "[]"},
        {"a negative start counts from the end", abcd(), "splice", {N(-1)}, "['d']", "['a','b','c']"},
        {"an undefined item is not inserted", abcd(), "splice", {N(1), N(0), U()}, "[]", "['a','b','c','d']"},
        {"a start far before the array removes nothing",
         abcd(),
         "splice",
         {N(-10), N(2)},
         "[]",
         "['a','b','c','d']"},
        {"a count past the end stops there", abcd(), "splice", {N(2), N(100)}, "['c','d']", "['a','b']"},
        {"a negative count removes nothing",
         abcd(),
         "splice",
         {N(1), N(-1), S("x")},
         "[]",
         "['a','x','b','c','d']"},
        {"replace one", abcd(), "splice", {N(2), N(1), N(7)}, "['c']", "['a','b',7,'d']"},
    });
}

TEST_F(ArrayMethodTest, SortOrdersByEachOption)
{
    // The options are bits that add up: 18 is NUMERIC (16) with DESCENDING (2), and 12 is
    // UNIQUESORT (4) with RETURNINDEXEDARRAY (8). Byte order puts '10' before '9' because '1' is
    // the smaller byte, and capitals before small letters. Ties must keep their order: '1', '01'
    // and '1.0' are all the number 1 and stay as they were given.
    check({
        {"byte order", A({S("b"), S("A"), S("a")}), "sort", {}, "['A','a','b']", "['A','a','b']"},
        {"capitals first in byte order",
         A({S("b"), S("C"), S("a")}),
         "sort",
         {},
         "['C','a','b']",
         "['C','a','b']"},
        {"CASEINSENSITIVE", A({S("b"), S("C"), S("a")}), "sort", {N(1)}, "['a','b','C']", "['a','b','C']"},
        {"CASEINSENSITIVE ties fall back to bytes",
         A({S("b"), S("a"), S("A")}),
         "sort",
         {N(1)},
         "['A','a','b']",
         "['A','a','b']"},
        {"texts of numbers in byte order", A({S("9"), S("10")}), "sort", {}, "['10','9']", "['10','9']"},
        {"NUMERIC", A({S("10"), S("9")}), "sort", {N(16)}, "['9','10']", "['9','10']"},
        {"NUMERIC DESCENDING", A({S("9"), S("10")}), "sort", {N(18)}, "['10','9']", "['10','9']"},
        {"DESCENDING", A({S("a"), S("c"), S("b")}), "sort", {N(2)}, "['c','b','a']", "['c','b','a']"},
        {"UNIQUESORT and RETURNINDEXEDARRAY change nothing",
         A({S("b"), S("a"), S("b")}),
         "sort",
         {N(12)},
         "['a','b','b']",
         "['a','b','b']"},
        {"numbers are all the empty text: ties keep their order",
         A({N(3), N(1), N(2)}),
         "sort",
         {},
         "[3,1,2]",
         "[3,1,2]"},
        {"NUMERIC ties keep their order",
         A({S("1"), S("01"), S("2"), S("1.0")}),
         "sort",
         {N(16)},
         "['1','01','1.0','2']",
         "['1','01','1.0','2']"},
        {"empty array", A({}), "sort", {}, "[]", "[]"},
    });
}

TEST_F(ArrayMethodTest, SortWithACompareFunction)
{
    // Only an answer of exactly 1 moves the first argument behind the second. "twice" answers 2 or
    // 0, so [3,1,2] stays put. For '1' and '01' "ascending" answers false both ways, which makes
    // them equal and leaves them in their given order.
    check({
        {"1 for a greater first argument sorts ascending",
         A({N(3), N(1), N(2)}),
         "sort",
         {Var("ascending")},
         "[1,2,3]",
         "[1,2,3]"},
        {"2 puts nothing before anything",
         A({N(3), N(1), N(2)}),
         "sort",
         {Var("twice")},
         "[3,1,2]",
         "[3,1,2]"},
        {"DESCENDING beside a function is ignored",
         A({N(3), N(1), N(2)}),
         "sort",
         {Var("ascending"), N(2)},
         "[1,2,3]",
         "[1,2,3]"},
        {"equal elements keep their order",
         A({S("1"), S("0"), S("01"), S("2"), S("1.0")}),
         "sort",
         {Var("ascending")},
         "['0','1','01','1.0','2']",
         "['0','1','01','1.0','2']"},
    });
}

TEST_F(ArrayMethodTest, SortAnswersTheArrayItself)
{
    // Runs a = ["x", "y"]; trace(a == a.sort()). Arguments and elements are pushed last first,
    // followed by their count. Two arrays are equal only when they are the same object, so "true"
    // rules out a sorted copy.
    const std::vector<std::string> lines =
        traced(ActionAssembler()
                   .push({PushItem::str("a")})
                   .push({PushItem::str("y"), PushItem::str("x"), PushItem::f64(2)})
                   .op(0x42)
                   .op(0x1D)
                   .push({PushItem::str("a")})
                   .op(0x1C)
                   .push({PushItem::f64(0), PushItem::str("a")})
                   .op(0x1C)
                   .push({PushItem::str("sort")})
                   .op(0x52)
                   .op(0x49) // equals2
                   .op(0x26));
    EXPECT_EQ(lines, std::vector<std::string>{"true\n"});
}

TEST_F(ArrayMethodTest, LengthIsAReadOnlyCount)
{
    as_value length;
    // The entry is found although the name is in capitals, since the key is an rt_stringi. It is a
    // property, so reading length runs a getter instead of returning a function.
    ASSERT_TRUE(flashrt::get_builtin(flashrt::BUILTIN_ARRAY_METHOD, rt_stringi("LENGTH"), &length));
    EXPECT_TRUE(length.is_property());

    // a = [1, 2, 3]; trace(a.length); a.length = 10; trace(a.length); a[5] = "x"; trace(a.length);
    ActionAssembler program;
    // Only appends to the program; nothing is traced until the whole program runs at the end of
    // the test.
    const auto trace_length = [&program]()
    { program.push({PushItem::str("a")}).op(0x1C).push({PushItem::str("length")}).op(0x4E).op(0x26); };
    program.push({PushItem::str("a"), PushItem::f64(3), PushItem::f64(2), PushItem::f64(1), PushItem::f64(3)})
        .op(0x42)
        .op(0x1D);
    trace_length();
    // The assignment must have no effect: the next trace still gives 3, not 10.
    program.push({PushItem::str("a")}).op(0x1C).push({PushItem::str("length"), PushItem::f64(10)}).op(0x4F);
    trace_length();
    // Writing index 5 of a three-element array extends it to 6 elements, which is the only way the
    // length changes here.
    program.push({PushItem::str("a")}).op(0x1C).push({PushItem::f64(5), PushItem::str("x")}).op(0x4F);
    trace_length();
    EXPECT_EQ(traced(program), (std::vector<std::string>{"3\n", "3\n", "6\n"}));
}

TEST_F(ArrayMethodTest, ConstructorAndSortConstantsAreGlobals)
{
    // trace(Array.CASEINSENSITIVE) ... trace(Array.NUMERIC); trace(Array(3).length);
    // trace(Array(1, 2)); trace(Array("x").length)
    ActionAssembler program;
    // The traced values 1, 2, 4, 8 and 16 are the same bits the sort cases pass as plain numbers.
    for (const char* name : {"CASEINSENSITIVE", "DESCENDING", "UNIQUESORT", "RETURNINDEXEDARRAY", "NUMERIC"})
    {
        program.push({PushItem::str("Array")}).op(0x1C).push({PushItem::str(name)}).op(0x4E).op(0x26);
    }
    // A single number is taken as a length, so Array(3) has three elements. It is called as a
    // function (0x3D), without new.
    program.push({PushItem::f64(3), PushItem::f64(1), PushItem::str("Array")})
        .op(0x3D)
        .push({PushItem::str("length")})
        .op(0x4E)
        .op(0x26);
    // Two arguments become the elements. They are pushed last first, so the array is ["a", "b"]
    // and its text is a,b.
    program.push({PushItem::str("b"), PushItem::str("a"), PushItem::f64(2), PushItem::str("Array")})
        .op(0x3D)
        .op(0x26);
    // A single argument that is not a number is neither a length nor an element: the array stays
    // empty and traces 0.
    program.push({PushItem::str("x"), PushItem::f64(1), PushItem::str("Array")})
        .op(0x3D)
        .push({PushItem::str("length")})
        .op(0x4E)
        .op(0x26);
    EXPECT_EQ(traced(program),
              (std::vector<std::string>{"1\n", "2\n", "4\n", "8\n", "16\n", "3\n", "a,b\n", "0\n"}));
}

} // namespace
