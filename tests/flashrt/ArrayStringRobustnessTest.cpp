/*
 * Drives the array and string natives with odd receivers, arguments and compare functions, and
 * with callbacks that edit the array while a native is working on it. Such callbacks find the
 * array through the global s_victim, which a test sets just before the call and clears right
 * after. Arguments travel on the environment's stack, so each test also puts the stack back to its
 * earlier depth. The last test fills arrays and texts to their limits and checks that the excess
 * is dropped and logged.
 */
#include "BuiltinCallSupport.h"

#include "flashrt/as_array.h"
#include "flashrt/as_string.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using builtin_call::describe;
using flashrt::as_array;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using testsupport::ActionAssembler;
using testsupport::PushItem;

namespace
{

const int MAX_SIZE = as_array::MAX_SIZE;
// Written out here, unlike MAX_SIZE, so it has to be changed by hand if the text limit changes.
const int MAX_TEXT = 1 << 24; // 16 MiB

// The fixed seed gives the same sequence on each run. The tests share the generator, so running
// one alone gives it other values than it gets after the tests before it.
std::mt19937 s_random(55);
/// The array that the editing compare function changes while it is being sorted.
as_array* s_victim = nullptr;
// Above zero while editing_compare has its own sort of the victim running, so that a call arriving
// from inside that sort does not start another.
int s_nested_sorts = 0;

/// A compare function that answers anything.
void random_compare(const fn_call& fn)
{
    static const double answers[] = {1, 0, -1, 2, 0.5, std::numeric_limits<double>::quiet_NaN()};
    // Picks 0 to 5 choose a number from the table and 6 answers the text "1". Pick 7 writes
    // nothing, as a function without a return would.
    const int pick = static_cast<int>(s_random() % 8);
    if (pick < 6)
    {
        *fn.m_result = as_value(answers[pick]);
    }
    else if (pick == 6)
    {
        *fn.m_result = as_value("1");
    }
}

/// A compare function that changes the array being sorted, sometimes sorting it again, and
/// answers at random.
void editing_compare(const fn_call& fn)
{
    // Without a victim the function is an ordinary random compare, which matters when it is handed
    // to a native whose this is not an array.
    if (s_victim != nullptr)
    {
        // Value 4 falls to the default, so about one call in five leaves the array as it is.
        switch (s_random() % 5)
        {
        case 0:
            s_victim->push(as_value("junk"));
            break;
        case 1:
        {
            as_value last;
            s_victim->pop(&last);
            break;
        }
        case 2:
            // Empties the storage directly, so a sort still indexing into the live elements would
            // read past their end.
            s_victim->m_values.clear();
            break;
        case 3:
            if (s_nested_sorts == 0)
            {
                ++s_nested_sorts;
                as_value self(static_cast<flashrt::as_object*>(s_victim));
                as_value result;
                // With no arguments this is the default text sort, which does not call back into a
                // compare function. The index is -1 because there is no first argument on the
                // stack.
                flashrt::as_array_sort(fn_call(&result, s_victim, &self, fn.m_env, 0, -1, "sort"));
                --s_nested_sorts;
            }
            break;
        default:
            break;
        }
    }
    random_compare(fn);
}

/// A getter that empties the array being sorted, as a script getter running `a.splice()` would,
/// and answers 0.
void emptying_getter(const fn_call& fn)
{
    if (s_victim != nullptr)
    {
        const as_value self(static_cast<flashrt::as_object*>(s_victim));
        as_value removed;
        // splice without arguments removes every element, so the array has size 0 when the getter
        // returns to the native that asked for the value.
        flashrt::as_array_splice(fn_call(&removed, s_victim, &self, nullptr, 0, -1, "splice"));
    }
    *fn.m_result = as_value(0.0);
}

class ArrayStringRobustnessTest : public builtin_call::builtin_fixture
{
protected:
    // Both functions are made once and kept in members, so random_value can hand them out as
    // arguments and sort can meet them by chance.
    ArrayStringRobustnessTest()
    {
        m_random_compare = make_native(&random_compare);
        m_editing_compare = make_native(&editing_compare);
    }
    // s_victim is a plain pointer to an array owned by a test body. Clearing it here keeps a later
    // test from reaching an array that is gone.
    ~ArrayStringRobustnessTest() override { s_victim = nullptr; }

    as_value random_text()
    {
        // Some entries are broken UTF-8: a lead byte without its continuation, the first half of a
        // four-byte sequence, and bytes that UTF-8 never uses. The literal before b is split
        // because b is a hex digit and would be read as part of the escape.
        static const char* const texts[] = {"",
                                            "a",
                                            "abc,def",
                                            "a,,b,",
                                            "\xE2\x82\xAC"
                                            "b\xE2\x82\xAC",
                                            "\xC3",
                                            "\xF0\x9F",
                                            "\xFF\xFE",
                                            ",,,",
                                            "10",
                                            " 9",
                                            "B",
                                            "a"};
        // The extra 1 adds a pick beyond the table. With 13 texts the picks run from 0 to 13, and
        // 13 gives the long text of 300 characters.
        const int pick = static_cast<int>(s_random() % (sizeof(texts) / sizeof(texts[0]) + 1));
        if (pick == sizeof(texts) / sizeof(texts[0]))
        {
            return as_value(std::string(300, 'x').c_str());
        }
        return as_value(texts[pick]);
    }

    as_value random_number()
    {
        // NaN, the infinities and values such as 2147483648, one more than a 32-bit int can hold,
        // have no int equivalent. A native that uses them as positions or counts has to limit them
        // before converting.
        static const double numbers[] = {0,
                                         -1,
                                         1,
                                         2.5,
                                         -0.5,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         1e10,
                                         -1e10,
                                         2147483648.0,
                                         4294967295.0,
                                         1114111,
                                         1048576,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};
        const int pick = static_cast<int>(s_random() % (sizeof(numbers) / sizeof(numbers[0]) + 1));
        if (pick == sizeof(numbers) / sizeof(numbers[0]))
        {
            // Gives whole numbers from -10 to 10, small enough to be real positions. The cast
            // comes before the subtraction because the generator's numbers are unsigned, and 3 -
            // 10 would wrap to a huge value.
            return as_value(static_cast<double>(static_cast<int>(s_random() % 21) - 10));
        }
        return as_value(numbers[pick]);
    }

    /// Any value; arrays hold up to 12 simple values (and may hold themselves).
    as_value random_value(bool simple = false)
    {
        // A simple value uses only the first five cases, which hold no arrays. Elements are made
        // that way, so the recursion ends after one level.
        switch (s_random() % (simple ? 5 : 10))
        {
        case 0:
            return as_value();
        case 1:
            return as_value(static_cast<flashrt::as_object*>(nullptr));
        case 2:
            return as_value((s_random() & 1) != 0);
        case 3:
            return random_number();
        case 4:
            return random_text();
        case 5:
        case 6:
        {
            // Two of the ten cases lead here, so arrays come up twice as often as the other kinds.
            const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
            const int n = static_cast<int>(s_random() % 13);
            for (int i = 0; i < n; ++i)
            {
                a->push(random_value(true));
            }
            // About one array in eight also contains itself, which would send a text conversion
            // without a stop for cycles into endless recursion.
            if (s_random() % 8 == 0)
            {
                a->push(as_value(a.get_ptr()));
            }
            return as_value(a.get_ptr());
        }
        case 7:
            return as_value(make_object().get_ptr());
        case 8:
            return as_value(m_random_compare.get_ptr());
        default:
            return as_value(m_editing_compare.get_ptr());
        }
    }

    smart_ptr<flashrt::as_c_function> m_random_compare;
    smart_ptr<flashrt::as_c_function> m_editing_compare;
};

/// The descriptions of the elements, in order (an element that is the array itself is "self").
std::vector<std::string> elements(const as_array* a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a->size(); ++i)
    {
        // The array itself is named instead of described, which keeps the list flat when an
        // element points back to it.
        out.push_back(a->m_values[i].to_object() == a ? "self" : describe(a->m_values[i]));
    }
    return out;
}

// Takes its argument by value and sorts the copy. Comparing two such lists tells whether the same
// elements are present, duplicates included, whatever their order.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(ArrayStringRobustnessTest, NativesTakeAnyThisAndArguments)
{
    // The two constructors are listed by hand because the loop below collects only what the method
    // maps return.
    std::vector<flashrt::as_c_function_ptr> natives = {&flashrt::as_global_array_ctor,
                                                       &flashrt::as_global_string_ctor};
    for (flashrt::builtin_object kind : {flashrt::BUILTIN_ARRAY_METHOD, flashrt::BUILTIN_STRING_METHOD})
    {
        for (const char* name :
             {"toString",     "push",        "pop",         "concat",      "join",   "reverse",
              "sort",         "shift",       "unshift",     "slice",       "splice", "length",
              "fromCharCode", "charCodeAt",  "indexOf",     "lastIndexOf", "split",  "substring",
              "substr",       "toLowerCase", "toUpperCase", "charAt"})
        {
            as_value entry;
            // Each name is tried for both kinds, and a name that one kind lacks is skipped. The
            // count after the loops catches a method that was lost this way.
            if (!flashrt::get_builtin(kind, rt_stringi(name), &entry))
            {
                continue;
            }
            // length is stored as a property, so the native to call is its getter.
            flashrt::as_function* f =
                entry.is_property() ? entry.to_property()->m_getter.get_ptr() : entry.to_function();
            ASSERT_NE(f, nullptr) << name;
            ASSERT_TRUE(f->is(flashrt::AS_C_FUNCTION));
            natives.push_back(static_cast<flashrt::as_c_function*>(f)->m_func);
        }
    }
    // Two constructors, 12 array entries and 14 string entries. toString, concat, slice and length
    // exist for both kinds and so count twice.
    EXPECT_EQ(natives.size(), 2u + 12u + 14u);

    for (int round = 0; round < 400; ++round)
    {
        for (flashrt::as_c_function_ptr native : natives)
        {
            const as_value self = random_value();
            // Only an array receiver becomes the victim, so editing_compare then changes the very
            // array the native is working on.
            s_victim = self.to_object() != nullptr && self.to_object()->is(flashrt::AS_ARRAY)
                           ? static_cast<as_array*>(self.to_object())
                           : nullptr;
            const int nargs = static_cast<int>(s_random() % 5);
            // The depth is noted before the arguments go on, and restoring it after the call keeps
            // the stack from growing over thousands of calls.
            const int depth = m_env.stack_size();
            for (int i = 0; i < nargs; ++i)
            {
                m_env.push(random_value());
            }
            as_value result;
            native(fn_call(&result, self.to_object(), &self, &m_env, nargs, m_env.get_top_index(), "fuzz"));
            m_env.set_stack_size(depth);
            // Whatever came out can be converted and described.
            describe(result);
            // The answer may be an array that contains itself, so both conversions have to come to
            // an end.
            script_test::text_of(result);
            s_victim = nullptr;
        }
    }
}

TEST_F(ArrayStringRobustnessTest, SortWithAnyAnswerKeepsTheElements)
{
    for (int round = 0; round < 300; ++round)
    {
        const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
        const int n = static_cast<int>(s_random() % 60);
        for (int i = 0; i < n; ++i)
        {
            // At most 59 elements drawn from 20 values, so duplicates are common and a lost or
            // doubled element shows up in the comparison.
            a->push(as_value(static_cast<double>(s_random() % 20)));
        }
        // Taken as texts before the sort, since the compare function may alter or empty the array
        // meanwhile.
        const std::vector<std::string> before = elements(a.get_ptr());
        // Odd rounds use the function that edits the array, even rounds the one that only answers
        // at random.
        const bool editing = round % 2 == 1;
        s_victim = a.get_ptr();
        const as_value self(a.get_ptr());
        m_env.push(as_value(editing ? m_editing_compare.get_ptr() : m_random_compare.get_ptr()));
        as_value result;
        flashrt::as_array_sort(
            fn_call(&result, a.get_ptr(), &self, &m_env, 1, m_env.get_top_index(), "sort"));
        m_env.drop(1);
        s_victim = nullptr;
        // The order found for the copy is written back over whatever the compare function did.
        EXPECT_EQ(sorted(elements(a.get_ptr())), sorted(before));
        EXPECT_EQ(result.to_object(), a.get_ptr());
    }
    // NaN among numbers compares with nothing; the elements stay the same.
    const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
    for (double v : {3.0, std::nan(""), 1.0, std::nan(""), 2.0, -1.0})
    {
        a->push(as_value(v));
    }
    const std::vector<std::string> before = elements(a.get_ptr());
    // 16 sorts by number and 18 does so in descending order. The second pass starts from the order
    // the first one left, which is fine because only the set of elements is compared.
    for (int options : {16, 18})
    {
        const as_value self(a.get_ptr());
        m_env.push(as_value(options));
        as_value result;
        flashrt::as_array_sort(
            fn_call(&result, a.get_ptr(), &self, &m_env, 1, m_env.get_top_index(), "sort"));
        m_env.drop(1);
        EXPECT_EQ(sorted(elements(a.get_ptr())), sorted(before));
    }
}

TEST_F(ArrayStringRobustnessTest, AScriptCompareFunctionThatEditsTheArray)
{
    // function (p, q) { a.splice(0, 1); a.push("z"); return p > q; }  a = [5, 3, 4, 1, 2]; a.sort(f);
    ActionAssembler body;
    // Arguments are pushed last first, followed by their count, so 1, 0, 2 calls splice(0, 1). The
    // Pop (0x17) after each call drops its unused answer.
    body.push({PushItem::f64(1), PushItem::f64(0), PushItem::f64(2), PushItem::str("a")})
        .op(0x1C)
        .push({PushItem::str("splice")})
        .op(0x52)
        .op(0x17)
        .push({PushItem::str("z"), PushItem::f64(1), PushItem::str("a")})
        .op(0x1C)
        .push({PushItem::str("push")})
        .op(0x52)
        .op(0x17)
        .push({PushItem::str("p")})
        .op(0x1C)
        .push({PushItem::str("q")})
        .op(0x1C)
        .op(0x67)
        .op(0x3E);
    run(ActionAssembler().defineFunction("editing", {"p", "q"}, body));
    // Each comparison takes one element off the front and adds a "z". The expected [1,2,3,4,5]
    // holds no "z", so the sort has to order a copy and write that back at the end.
    const builtin_call::outcome expected{"[1,2,3,4,5]", "[1,2,3,4,5]"};
    EXPECT_EQ(call_script(builtin_call::A({builtin_call::N(5), builtin_call::N(3), builtin_call::N(4),
                                           builtin_call::N(1), builtin_call::N(2)}),
                          "sort", {builtin_call::Var("editing")}),
              expected);
}

TEST_F(ArrayStringRobustnessTest, ANumericSortWhoseGetterEmptiesTheArrayReadsNothingOutside)
{
    // [getter, 3, 2, 1]: reading the first element's number empties the array, so the numbers of
    // the other three are no longer there to read.
    const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
    const smart_ptr<flashrt::as_c_function> getter = make_native(&emptying_getter);
    const smart_ptr<flashrt::as_object> holder = new (swf::MEMHINT_DEFAULT) flashrt::as_object(get_player());
    // The first element is a property bound to holder, with a getter and no setter. Asking for its
    // number therefore runs emptying_getter.
    a->push(as_value(new (swf::MEMHINT_DEFAULT) flashrt::as_property(as_value(getter.get_ptr()), as_value()),
                     holder.get_ptr()));
    for (double v : {3.0, 2.0, 1.0})
    {
        a->push(as_value(v));
    }
    s_victim = a.get_ptr();
    const as_value self(a.get_ptr());
    // NUMERIC makes the sort read each element as a number, and that is what triggers the getter.
    m_env.push(as_value(16));
    as_value result;
    flashrt::as_array_sort(fn_call(&result, a.get_ptr(), &self, &m_env, 1, m_env.get_top_index(), "sort"));
    m_env.drop(1);
    s_victim = nullptr;
    // The getter's edit stands; the sort moved nothing and said why.
    EXPECT_EQ(a->size(), 0);
    // Even when it gives up, the sort still answers the array it was called on.
    EXPECT_EQ(result.to_object(), a.get_ptr());
    EXPECT_TRUE(
        logged("error: Array.sort -- the array changed while its numbers were read; it is left as it is\n"));
}

TEST_F(ArrayStringRobustnessTest, SliceAndSpliceWhoseArgumentGetterEmptiesTheArray)
{
    // An argument that is a property value still bound to its object (as a native caller may pass
    // one; the interpreter resolves them on its stack): converting it runs the getter, which here
    // empties the array first.
    const smart_ptr<flashrt::as_c_function> getter = make_native(&emptying_getter);
    const smart_ptr<flashrt::as_object> holder = new (swf::MEMHINT_DEFAULT) flashrt::as_object(get_player());
    // Both methods get the same single argument, whose getter answers 0. Starting at 0 with no end
    // or count would take all four elements if the size had been read before the conversion.
    for (flashrt::as_c_function_ptr method : {&flashrt::as_array_slice, &flashrt::as_array_splice})
    {
        const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
        for (const char* v : {"a", "b", "c", "d"})
        {
            a->push(as_value(v));
        }
        s_victim = a.get_ptr();
        const as_value self(a.get_ptr());
        m_env.push(as_value(new (swf::MEMHINT_DEFAULT)
                                flashrt::as_property(as_value(getter.get_ptr()), as_value()),
                            holder.get_ptr()));
        as_value result;
        method(fn_call(&result, a.get_ptr(), &self, &m_env, 1, m_env.get_top_index(), "edited"));
        m_env.drop(1);
        s_victim = nullptr;
        // The positions count what is left after the getter ran: nothing.
        EXPECT_EQ(a->size(), 0);
        ASSERT_NE(result.to_object(), nullptr);
        ASSERT_TRUE(result.to_object()->is(flashrt::AS_ARRAY));
        // The answer is still an array, only an empty one, so a caller can use it without a
        // special case.
        EXPECT_EQ(static_cast<as_array*>(result.to_object())->size(), 0);
    }
}

TEST_F(ArrayStringRobustnessTest, GrowthStopsAtTheCaps)
{
    // Resizing the storage fills it with undefined values in one step, without a push for each
    // element. A size of MAX_SIZE - 1 leaves room for exactly one more.
    const auto full_array = [this](int size)
    {
        const smart_ptr<as_array> a = new (swf::MEMHINT_DEFAULT) as_array(get_player());
        a->m_values.resize(size);
        return a;
    };
    const auto call =
        [this](flashrt::as_c_function_ptr native, const as_value& self, const std::vector<as_value>& args)
    {
        const int depth = m_env.stack_size();
        // Pushed last to first, which leaves the first argument on top, where get_top_index
        // points.
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            m_env.push(*it);
        }
        as_value result;
        native(fn_call(&result, self.to_object(), &self, &m_env, static_cast<int>(args.size()),
                       m_env.get_top_index(), "cap"));
        m_env.set_stack_size(depth);
        return result;
    };
    // Searches the whole log and not just the latest call, so a second check for the same method
    // would pass on the earlier line.
    const auto logged_about = [this](const char* method)
    {
        for (const std::string& line : log())
        {
            if (line.find(method) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    };

    // The array has one free place: 1 goes in, 2 is dropped, and the answer is the length actually
    // reached.
    smart_ptr<as_array> a = full_array(MAX_SIZE - 1);
    EXPECT_EQ(call(&flashrt::as_array_push, as_value(a.get_ptr()), {as_value(1), as_value(2)}).to_number(),
              MAX_SIZE);
    EXPECT_EQ(a->size(), MAX_SIZE);
    EXPECT_TRUE(a->m_values.back().to_number() == 1);
    EXPECT_TRUE(logged_about("Array.push"));

    // Here x takes the free place and y is dropped. Index 1 therefore holds the undefined value
    // that used to be first.
    a = full_array(MAX_SIZE - 1);
    EXPECT_EQ(
        call(&flashrt::as_array_unshift, as_value(a.get_ptr()), {as_value("x"), as_value("y")}).to_number(),
        MAX_SIZE);
    EXPECT_STREQ(a->m_values[0].to_string(), "x");
    EXPECT_TRUE(a->m_values[1].is_undefined());
    EXPECT_TRUE(logged_about("Array.unshift"));

    // The receiver is already full after the unshift, so none of the three elements fits and the
    // new array stops at MAX_SIZE.
    const smart_ptr<as_array> small = full_array(3);
    const as_value joined =
        call(&flashrt::as_array_concat, as_value(a.get_ptr()), {as_value(small.get_ptr())});
    EXPECT_EQ(static_cast<as_array*>(joined.to_object())->size(), MAX_SIZE);
    EXPECT_TRUE(logged_about("Array.concat"));

    // Nothing is removed, so inserting would make MAX_SIZE + 1 elements. The item is left out and
    // "x" stays in front.
    const as_value removed =
        call(&flashrt::as_array_splice, as_value(a.get_ptr()), {as_value(0), as_value(0), as_value("item")});
    EXPECT_EQ(static_cast<as_array*>(removed.to_object())->size(), 0);
    EXPECT_EQ(a->size(), MAX_SIZE);
    EXPECT_TRUE(a->m_values[0].is_string() && std::string(a->m_values[0].to_string()) == "x");
    EXPECT_TRUE(logged_about("Array.splice"));
    a = nullptr;

    // MAX_SIZE + 5 separators would give MAX_SIZE + 6 empty pieces, six more than an array may
    // hold.
    const std::string commas(MAX_SIZE + 5, ',');
    const as_value pieces = call(&flashrt::string_split, as_value(commas.c_str()), {as_value(",")});
    EXPECT_EQ(static_cast<as_array*>(pieces.to_object())->size(), MAX_SIZE);
    EXPECT_TRUE(logged_about("String.split"));

    // Four bytes per code: 4194304 codes fill the longest text exactly; the next one is left out.
    const std::vector<as_value> codes(MAX_TEXT / 4 + 1, as_value(0x10000));
    const as_value text = call(&flashrt::string_from_char_code, as_value(""), codes);
    EXPECT_EQ(text.to_rt_string().length(), MAX_TEXT);
    EXPECT_TRUE(logged_about("String.fromCharCode"));

    // Texts well past 1 MiB are joined whole: two of 600 KiB, and a string concatenation to
    // 1 MiB + 1 byte.
    const std::string kib600(600 * 1024, 's');
    EXPECT_EQ(call(&flashrt::string_concat, as_value(kib600.c_str()), {as_value(kib600.c_str())})
                  .to_rt_string()
                  .length(),
              1200 * 1024);
    const std::string mib(1 << 20, 'm');
    EXPECT_EQ(call(&flashrt::string_concat, as_value(mib.c_str()), {as_value("!")}).to_rt_string().length(),
              (1 << 20) + 1);

    // Each half has 8388609 bytes, so two make 16777218, which is 2 over the limit of 16777216.
    // The second is left out whole, and so is the "z" after it, although that alone would still
    // fit.
    const std::string half(MAX_TEXT / 2 + 1, 'h');
    const as_value both =
        call(&flashrt::string_concat, as_value(half.c_str()), {as_value(half.c_str()), as_value("z")});
    EXPECT_EQ(both.to_rt_string().length(), static_cast<int>(half.size()));
    EXPECT_TRUE(logged_about("String.concat"));

    const smart_ptr<as_array> halves = full_array(0);
    halves->push(as_value(half.c_str()));
    halves->push(as_value(half.c_str()));
    const as_value long_join = call(&flashrt::as_array_join, as_value(halves.get_ptr()), {});
    // Only the upper bound is checked here, so the test does not fix how much of the second half
    // is kept.
    EXPECT_LE(long_join.to_rt_string().length(), MAX_TEXT);
    EXPECT_TRUE(logged_about("Array.join"));
}

} // namespace
