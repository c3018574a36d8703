/*
 * Exercises the ActionScript global functions along two routes: direct calls to the native
 * functions with hand-made arguments, and assembled bytecode that looks the functions up by name.
 * Results are checked as returned values, as member flags read straight from an object's member
 * table, or as lines in the captured log. Timer tests pass a native callback that appends its
 * calls to one static list, which the fixture empties before each test. A second fixture builds
 * one-frame movies in memory, because the result of ASSetPropFlags with three arguments depends on
 * the movie's version.
 */
#include "BuiltinTestSupport.h"
#include "MovieTestSupport.h"

#include "flashrt/as_array.h"
#include "flashrt/as_global.h"
#include "flashrt/as_timer.h"

#include <algorithm>
#include <limits>

using builtin_test::ActionAssembler;
using builtin_test::GLOBAL_FUNCTION;
using builtin_test::native_case;
using builtin_test::null_arg;
using builtin_test::num;
using builtin_test::PushItem;
using builtin_test::str;
using builtin_test::undef;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;

namespace
{

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

/// One recorded call of a native callback: this and the arguments as text.
struct recorded_call
{
    // Not owned and only compared by address, so the test must keep the object alive itself. Null
    // when the callback ran with an undefined this.
    as_object* self;
    std::vector<std::string> args;
};

// The list is a function-local static because a native callback is a plain function and has no
// fixture to write to. It outlives each test.
std::vector<recorded_call>& recorded()
{
    static std::vector<recorded_call> s_calls;
    return s_calls;
}

void record(const flashrt::fn_call& fn)
{
    // Starts with an empty argument list; the loop below turns each argument into text during the
    // call, so later changes to a value cannot alter what was recorded.
    recorded_call c{fn.m_this_ptr, {}};
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        c.args.push_back(script_test::text_of(fn.arg(i)));
    }
    recorded().push_back(c);
}

class GlobalFunctionsTest : public builtin_test::builtin_fixture
{
protected:
    // Calls left by an earlier test in the same process would otherwise shift the indices and
    // sizes the timer tests check.
    GlobalFunctionsTest() { recorded().clear(); }

    /// Flags of an own member of `o`.
    static int flags_of(as_object* o, const char* name)
    {
        // Looks only in the object's own table, never along the prototype chain. A missing member
        // gives -1, which keeps it apart from a member that exists with no flags set (0).
        const rt_stringi key(name);
        const as_object::member_table* members = o->get_members();
        const int index = members->find_index(flashrt::stringi_pointer(&key));
        return index >= 0 ? as_object::member_table::iterator(members, index)->second.get_flags() : -1;
    }

    /// An object with the members a and b (value 1 and 2).
    smart_ptr<as_object> two_members()
    {
        // Both members start with flags 0, so any flag seen later was put there by the call under
        // test.
        smart_ptr<as_object> o = make_object();
        o->set_member(rt_stringi("a"), as_value(1));
        o->set_member(rt_stringi("b"), as_value(2));
        return o;
    }

    int count(const std::string& line) const
    {
        // Compares whole log entries, so the searched text must include its trailing newline.
        return static_cast<int>(std::count(log().begin(), log().end(), line));
    }
};

TEST_F(GlobalFunctionsTest, NumberParsingAndQueries)
{
    using namespace flashrt;
    // Each row gives a label, the native function, where and under which name it is registered,
    // this, the arguments and the expected result as text. The parse functions accept only strings
    // that are numeric to the very end: "  -7" gives -7, but "42 " and "42px" give NaN, and so
    // does the number 42 itself. isNaN answers true unless it gets exactly one argument, so
    // isNaN(1, 2) is true.
    check_cases({
        {"parseInt 42", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {str("42")}, "42"},
        {"parseInt 42 radix 16",
         &as_global_parse_int,
         GLOBAL_FUNCTION,
         "parseInt",
         undef(),
         {str("42"), num(16)},
         "42"},
        {"parseInt leading blanks",
         &as_global_parse_int,
         GLOBAL_FUNCTION,
         "parseInt",
         undef(),
         {str("  -7")},
         "-7"},
        {"parseInt 42px", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {str("42px")}, "NaN"},
        {"parseInt trailing blank",
         &as_global_parse_int,
         GLOBAL_FUNCTION,
         "parseInt",
         undef(),
         {str("42 ")},
         "NaN"},
        {"parseInt the number 42",
         &as_global_parse_int,
         GLOBAL_FUNCTION,
         "parseInt",
         undef(),
         {num(42)},
         "NaN"},
        {"parseInt 0x1A", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {str("0x1A")}, "NaN"},
        {"parseInt 1e3", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {str("1e3")}, "NaN"},
        {"parseInt empty", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {str("")}, "NaN"},
        {"parseInt()", &as_global_parse_int, GLOBAL_FUNCTION, "parseInt", undef(), {}, "NaN"},
        {"parseFloat 3.5",
         &as_global_parse_float,
         GLOBAL_FUNCTION,
         "parseFloat",
         undef(),
         {str("3.5")},
         "3.5"},
        {"parseFloat 1e3",
         &as_global_parse_float,
         GLOBAL_FUNCTION,
         "parseFloat",
         undef(),
         {str("1e3")},
         "1000"},
        {"parseFloat trailing blank",
         &as_global_parse_float,
         GLOBAL_FUNCTION,
         "parseFloat",
         undef(),
         {str("3.5 ")},
         "NaN"},
        {"parseFloat the number 3.5",
         &as_global_parse_float,
         GLOBAL_FUNCTION,
         "parseFloat",
         undef(),
         {num(3.5)},
         "NaN"},
        {"parseFloat two arguments",
         &as_global_parse_float,
         GLOBAL_FUNCTION,
         "parseFloat",
         undef(),
         {str("3.5"), num(1)},
         "NaN"},
        {"isNaN()", &as_global_isnan, GLOBAL_FUNCTION, "isNaN", undef(), {}, "true"},
        {"isNaN(1, 2)", &as_global_isnan, GLOBAL_FUNCTION, "isNaN", undef(), {num(1), num(2)}, "true"},
        {"isNaN '12'", &as_global_isnan, GLOBAL_FUNCTION, "isNaN", undef(), {str("12")}, "false"},
        {"isNaN 'abc'", &as_global_isnan, GLOBAL_FUNCTION, "isNaN", undef(), {str("abc")}, "true"},
        {"isNaN NaN", &as_global_isnan, GLOBAL_FUNCTION, "isNaN", undef(), {num(NOT_A_NUMBER)}, "true"},
        {"getVersion", &as_global_get_version, GLOBAL_FUNCTION, "getVersion", undef(), {}, "LINUX"},
        {"getActiveController",
         &as_global_get_active_controller,
         GLOBAL_FUNCTION,
         "getActiveController",
         undef(),
         {},
         "0"},
    });
}

// The radix never changes the result; what it does change is the log, and that depends on the
// argument count alone.
TEST_F(GlobalFunctionsTest, ParseIntReportsARadixOnlyWithExactlyTwoArguments)
{
    const std::string message = "parseInt: radix is not yet supported\n";
    call(&flashrt::as_global_parse_int, {as_value("42"), as_value(16)});
    EXPECT_EQ(count(message), 1);
    call(&flashrt::as_global_parse_int, {as_value("42")});
    // Three arguments also carry a radix in second place, yet the count stays at 1 because the
    // message belongs to the two-argument call.
    call(&flashrt::as_global_parse_int, {as_value("42"), as_value(16), as_value(1)});
    EXPECT_EQ(count(message), 1);
}

TEST_F(GlobalFunctionsTest, ActiveControllerIsTheCurrentRootsIndex)
{
    // Uses 2 rather than 0, because 0 is what the function returns when no controller has been
    // chosen and would prove nothing.
    m_root_holder->set_active_controller(2);
    EXPECT_EQ(call(&flashrt::as_global_get_active_controller, {}).to_number(), 2);
    ActionAssembler a;
    // Action 0x3D (CallFunction) pops the name, then the argument count, then the arguments from
    // the first to the last. Scripts therefore push the arguments in reverse, then the count, then
    // the name. Action 0x26 traces the result.
    a.push({PushItem::i32(0), PushItem::str("getActiveController")}).op(0x3D).op(0x26);
    run(a);
    EXPECT_EQ(log().back(), "2\n");
}

// With no argument the text is that of undefined, and a second argument is left out of the output.
TEST_F(GlobalFunctionsTest, TraceWritesTheConvertedTextOfArgumentZero)
{
    call(&flashrt::as_global_trace, {});
    call(&flashrt::as_global_trace, {as_value(make_object().get_ptr())});
    call(&flashrt::as_global_trace, {as_value(1.5), as_value("ignored")});
    EXPECT_EQ(log(), (std::vector<std::string>{"undefined\n", "[object Object]\n", "1.5\n"}));
}

TEST_F(GlobalFunctionsTest, AsSetPropFlagsEditsOwnMembersOnly)
{
    using flashrt::as_global_assetpropflags;
    // A null in the names position selects every own member of the object.
    const as_value null_value(static_cast<as_object*>(nullptr));
    const int hidden = as_value::DONT_ENUM;

    smart_ptr<as_object> o = two_members();
    // The third argument is the mask to set. Both members go from 0 to 1, which is the DONT_ENUM
    // bit.
    call(&as_global_assetpropflags, {as_value(o.get_ptr()), null_value, as_value(1)});
    EXPECT_EQ(flags_of(o.get_ptr(), "a"), hidden);
    EXPECT_EQ(flags_of(o.get_ptr(), "b"), hidden);
    // The fourth argument is the mask to clear: nothing is set, bit 1 is removed, and both members
    // return to 0.
    call(&as_global_assetpropflags, {as_value(o.get_ptr()), null_value, as_value(0), as_value(1)});
    EXPECT_EQ(flags_of(o.get_ptr(), "a"), 0);
    EXPECT_EQ(flags_of(o.get_ptr(), "b"), 0);
    // Nothing to set or clear hides every member, whatever the names say.
    smart_ptr<as_object> names = make_object();
    // The names object mentions only a, so b becoming hidden as well shows that the names are
    // ignored when both masks are 0.
    names->set_member(rt_stringi("x"), as_value("a"));
    call(&as_global_assetpropflags,
         {as_value(o.get_ptr()), as_value(names.get_ptr()), as_value(0), as_value(0)});
    EXPECT_EQ(flags_of(o.get_ptr(), "a"), hidden);
    EXPECT_EQ(flags_of(o.get_ptr(), "b"), hidden);
    // Only the high bits beyond the three flags are dropped.
    call(&as_global_assetpropflags, {as_value(o.get_ptr()), null_value, as_value(8 + 6), as_value(8 + 1)});
    // Masked to the low three bits, the set value 14 becomes 6 and the clear value 9 becomes 1.
    // Starting from flags 1, clearing gives 0 and setting gives 6. Bit 8 shows up nowhere.
    EXPECT_EQ(flags_of(o.get_ptr(), "a"), 6);

    // A names object's own string members name the members to change (case-insensitively);
    // other values and missing names are skipped.
    smart_ptr<as_object> p = two_members();
    smart_ptr<as_object> list = make_object();
    // The names are taken from the values, not from the keys: "A" finds member a, the number 2 is
    // not a string, and "missing" matches nothing in p.
    list->set_member(rt_stringi("first"), as_value("A"));
    list->set_member(rt_stringi("second"), as_value(2));
    list->set_member(rt_stringi("third"), as_value("missing"));
    call(&as_global_assetpropflags, {as_value(p.get_ptr()), as_value(list.get_ptr()), as_value(4)});
    // Mask 4 is the READ_ONLY bit, so a ends with exactly that flag while b, which is not listed,
    // stays at 0.
    EXPECT_EQ(flags_of(p.get_ptr(), "a"), as_value::READ_ONLY);
    EXPECT_EQ(flags_of(p.get_ptr(), "b"), 0);
    // An unknown name must not create a member as a side effect.
    EXPECT_EQ(flags_of(p.get_ptr(), "missing"), -1);
    // The read-only member keeps its value.
    p->set_member(rt_stringi("a"), as_value(9));
    EXPECT_EQ(script_test::member(p.get_ptr(), "a").to_number(), 1);

    // The elements of an Array are not members: an Array of names changes nothing.
    smart_ptr<flashrt::as_array> array = new (swf::MEMHINT_DEFAULT) flashrt::as_array(get_player());
    // Pushes the name of a real member of p, so b would change if array elements were read as
    // names.
    array->push(as_value("b"));
    call(&as_global_assetpropflags, {as_value(p.get_ptr()), as_value(array.get_ptr()), as_value(1)});
    EXPECT_EQ(flags_of(p.get_ptr(), "b"), 0);

    // Prototype members stay as they are.
    smart_ptr<as_object> child = make_object();
    // p now serves as the prototype. Its member b still has flags 0 from the steps above, which
    // makes a stray change visible.
    child->set_proto(p.get_ptr());
    child->set_member(rt_stringi("own"), as_value(3));
    // Null names cover child's own member only; b is reachable through the prototype but is not
    // edited.
    call(&as_global_assetpropflags, {as_value(child.get_ptr()), null_value, as_value(1)});
    EXPECT_EQ(flags_of(child.get_ptr(), "own"), hidden);
    EXPECT_EQ(flags_of(p.get_ptr(), "b"), 0);
}

// The same message covers a null object, no arguments at all and a first argument that is a
// number.
TEST_F(GlobalFunctionsTest, AsSetPropFlagsWithoutAnObjectIsReported)
{
    const std::string message = "error: assetpropflags for NULL object\n";
    const as_value null_value(static_cast<as_object*>(nullptr));
    call(&flashrt::as_global_assetpropflags, {null_value, null_value, as_value(1)});
    call(&flashrt::as_global_assetpropflags, {});
    call(&flashrt::as_global_assetpropflags, {as_value(5), null_value, as_value(1)});
    EXPECT_EQ(count(message), 3);
    // Through a script as well.
    ActionAssembler a;
    // Read from the top of the stack this is ASSetPropFlags with 3 arguments: null, null, 1. The
    // final 0x17 pops the unused result.
    a.push({PushItem::i32(1), PushItem::null(), PushItem::null(), PushItem::i32(3),
            PushItem::str("ASSetPropFlags")})
        .op(0x3D)
        .op(0x17);
    // The fourth report comes from the script, which shows that the global name leads to the same
    // native function.
    run(a);
    EXPECT_EQ(count(message), 4);
}

TEST_F(GlobalFunctionsTest, SetIntervalInBothFormsAndClearInterval)
{
    using flashrt::as_global_clearinterval;
    using flashrt::as_global_setinterval;
    // Every live timer is a listener of the root, so the size of this list is the number of
    // running timers.
    flashrt::listener& timers = m_root_holder->get_advance_listeners();
    smart_ptr<flashrt::as_c_function> f = make_native(&record);
    smart_ptr<as_object> obj = make_object();
    // The same callback serves both forms, so the recorded this pointer is what tells a method
    // call from a plain function call.
    obj->set_member(rt_stringi("tick"), as_value(f.get_ptr()));

    // A function, an interval and extra arguments; this stays undefined.
    as_value timer = call(&as_global_setinterval, {as_value(f.get_ptr()), as_value(100), as_value("x")});
    ASSERT_TRUE(timer.to_object() != nullptr && timer.to_object()->is(flashrt::AS_TIMER));
    // Scripts give the interval in milliseconds and the timer keeps seconds: 100 becomes 0.1.
    EXPECT_FLOAT_EQ(static_cast<flashrt::as_timer*>(timer.to_object())->get_interval(), 0.1f);
    EXPECT_EQ(timers.size(), 1);
    // Advances this timer object directly instead of the listener list, so exactly one callback is
    // due however many timers exist.
    timer.to_object()->advance(0.1f);
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].self, nullptr);
    EXPECT_EQ(recorded()[0].args, (std::vector<std::string>{"x"}));

    // An object and a method name (case-insensitive), the interval after them.
    as_value method_timer = call(&as_global_setinterval, {as_value(obj.get_ptr()), as_value("TICK"),
                                                          as_value(50), as_value(1), as_value(2)});
    ASSERT_TRUE(method_timer.to_object() != nullptr && method_timer.to_object()->is(flashrt::AS_TIMER));
    // The interval of 50 is third here, after the method name, so 0.05 seconds are enough to fire
    // it. Only the values after the interval, 1 and 2, reach the callback.
    method_timer.to_object()->advance(0.05f);
    ASSERT_EQ(recorded().size(), 2u);
    // The method form passes the object as this, where the function form passed none.
    EXPECT_EQ(recorded()[1].self, obj.get_ptr());
    EXPECT_EQ(recorded()[1].args, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(timers.size(), 2);

    // Without a function, without an interval, or with a first argument that is neither a
    // function nor an object: null and no timer.
    const std::vector<std::vector<as_value>> refused = {
        {as_value(obj.get_ptr()), as_value("missing"), as_value(100)},
        {as_value(f.get_ptr())},
        {as_value(obj.get_ptr()), as_value("tick")},
        {as_value(5), as_value("tick"), as_value(100)},
        {as_value("tick"), as_value(100)},
        {as_value(static_cast<as_object*>(nullptr)), as_value("tick"), as_value(100)},
        {as_value(obj.get_ptr()), as_value(7), as_value(100)},
        {},
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
    {
        // Names the failing row by its index, since the rows carry no label.
        SCOPED_TRACE(i);
        const as_value result = call(&as_global_setinterval, refused[i]);
        EXPECT_TRUE(result.is_null());
    }
    // Still the two timers made above: a refused call must not leave a listener behind.
    EXPECT_EQ(timers.size(), 2);

    // clearInterval stops exactly one timer given alone.
    call(&as_global_clearinterval, {timer, as_value(1)});
    call(&as_global_clearinterval, {as_value(obj.get_ptr())});
    call(&as_global_clearinterval, {});
    EXPECT_EQ(timers.size(), 2);
    call(&as_global_clearinterval, {timer});
    EXPECT_EQ(timers.size(), 1);
    // A timer made from an object and a method name is cleared through the same kind of handle.
    call(&as_global_clearinterval, {method_timer});
    EXPECT_EQ(timers.size(), 0);
}

TEST_F(GlobalFunctionsTest, ScriptsMakeAndClearTimers)
{
    // Puts the callback among the globals so that the script can find it with a plain variable
    // lookup.
    get_player()->get_global()->set_member(rt_stringi("tick"), as_value(make_native(&record).get_ptr()));
    // t = setInterval(tick, 10, "go"); trace(typeof t); clearInterval(t);
    ActionAssembler a;
    // The name "t" goes in first and stays at the bottom until 0x1D (SetVariable) stores the
    // result under it. 0x1C (GetVariable) replaces "tick" by the function, which leaves tick, 10,
    // "go" as the three arguments.
    a.push({PushItem::str("t"), PushItem::str("go"), PushItem::i32(10), PushItem::str("tick")})
        .op(0x1C)
        .push({PushItem::i32(3), PushItem::str("setInterval")})
        .op(0x3D)
        .op(0x1D);
    // Reads t back and traces its type (0x44 is TypeOf); the handle is an object, not a number as
    // in later ActionScript players.
    a.push({PushItem::str("t")}).op(0x1C).op(0x44).op(0x26);
    run(a);
    EXPECT_EQ(log().back(), "object\n");
    EXPECT_EQ(m_root_holder->get_advance_listeners().size(), 1);
    // Goes through the root's list this time, which shows that the timer is really attached. The
    // step equals the interval of 10 milliseconds.
    m_root_holder->get_advance_listeners().advance(0.01f);
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].args, (std::vector<std::string>{"go"}));

    ActionAssembler c;
    // A separate script in a later run, so the timer must survive in the variable t between the
    // two.
    c.push({PushItem::str("t")})
        .op(0x1C)
        .push({PushItem::i32(1), PushItem::str("clearInterval")})
        .op(0x3D)
        .op(0x17);
    run(c);
    EXPECT_EQ(m_root_holder->get_advance_listeners().size(), 0);
}

/// Movies of a chosen version whose scripts use the globals.
class GlobalFunctionsMovieTest : public movie_test::movie_fixture
{
protected:
    /// Plays the first frame of a movie of `version` whose one frame runs `actions`.
    smart_ptr<flashrt::root> play(const ActionAssembler& actions, std::uint8_t version)
    {
        // Tag order matters: the actions must come before the ShowFrame tag that closes the frame
        // they belong to, and the End tag comes last.
        testsupport::SwfWriter tags;
        testsupport::writeDoAction(tags, actions.bytes());
        testsupport::writeShowFrame(tags);
        testsupport::writeEnd(tags);
        testsupport::SwfHeader header;
        // The version in the header is the only difference between movies built from the same
        // actions.
        header.version = version;
        smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(get_player(), 0, 1);
        def->read(
            testsupport::makeOwnedMemoryFile(testsupport::SwfWriter::makeMovie(header, tags.bytes(), false)));
        smart_ptr<flashrt::root> r = def->create_instance();
        // Cleared after loading and instantiation, so the captured lines are those of the frame
        // played next. It also discards the output of an earlier play() in the same test.
        script_test::log_capture::lines().clear();
        r->advance(1.0f / 30.0f, false);
        return r;
    }
};

/// o = new Object(); o.a = 1; o.b = 2; ASSetPropFlags(o, null, 1, 0); ASSetPropFlags(o, null, 4);
/// o.a = 5; trace(o.a); for (n in o) trace(n);
ActionAssembler version_script()
{
    // The single-letter member a is written once before and once after it becomes read-only, so
    // tracing it shows 1 if the flag works and 5 if it does not.
    ActionAssembler a;
    a.push({PushItem::str("o"), PushItem::i32(0), PushItem::str("Object")}).op(0x40).op(0x1D);
    a.push({PushItem::str("o")}).op(0x1C).push({PushItem::str("a"), PushItem::i32(1)}).op(0x4F);
    a.push({PushItem::str("o")}).op(0x1C).push({PushItem::str("b"), PushItem::i32(2)}).op(0x4F);
    // Four arguments, read from the top: o, null, 1 to set, 0 to clear. Both members become hidden
    // in either version because the clear mask is given.
    a.push({PushItem::i32(0), PushItem::i32(1), PushItem::null(), PushItem::str("o")})
        .op(0x1C)
        .push({PushItem::i32(4), PushItem::str("ASSetPropFlags")})
        .op(0x3D)
        .op(0x17);
    // Three arguments, with no clear mask. This is the call whose result differs: flags 1 become 4
    // in version 5 and 5 in version 6.
    a.push({PushItem::i32(4), PushItem::null(), PushItem::str("o")})
        .op(0x1C)
        .push({PushItem::i32(3), PushItem::str("ASSetPropFlags")})
        .op(0x3D)
        .op(0x17);
    a.push({PushItem::str("o")}).op(0x1C).push({PushItem::str("a"), PushItem::i32(5)}).op(0x4F);
    a.push({PushItem::str("o")}).op(0x1C).push({PushItem::str("a")}).op(0x4E).op(0x26);
    // Enumerate2 (0x55) pushes a null as end marker and then the member names, so the loop can pop
    // names until it meets the null.
    a.push({PushItem::str("o")}).op(0x1C).op(0x55);
    // Duplicates the top entry (0x4C) because the comparison with null (0x49) consumes one copy
    // and the trace needs the other.
    a.label("loop").op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue("done").op(0x26).jump("loop");
    // The end marker is still on the stack when the loop exits and is popped here.
    a.label("done").op(0x17);
    a.end();
    return a;
}

TEST_F(GlobalFunctionsMovieTest, AsSetPropFlagsWithThreeArgumentsClearsEveryFlagInAVersion5Movie)
{
    // Version 5: all three flags cleared first, so the members are listed again and read-only.
    smart_ptr<flashrt::root> r5 = play(version_script(), 5);
    // A copy, since the lines are sorted below and the next play() empties the log.
    std::vector<std::string> lines = script_test::log_capture::lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1\n");
    // Sorts only the names and leaves the first line, the value of a, in place. The test thus does
    // not depend on the enumeration order.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "a\n");
    EXPECT_EQ(lines[2], "b\n");

    // Version 6: nothing cleared, so they stay hidden (and become read-only).
    smart_ptr<flashrt::root> r6 = play(version_script(), 6);
    // The single line is the value of a: the write of 5 was refused here too, and the loop found
    // no visible member.
    EXPECT_EQ(script_test::log_capture::lines(), (std::vector<std::string>{"1\n"}));
}

TEST_F(GlobalFunctionsMovieTest, ScriptsOfALoadedMovieReachTheGlobals)
{
    // trace(getVersion()); trace(parseInt("42")); trace(Math.round(2.5)); trace((255).toString(16));
    // trace(Number("7") + 1); trace(new Date().getMilliseconds());
    ActionAssembler a;
    a.push({PushItem::i32(0), PushItem::str("getVersion")}).op(0x3D).op(0x26);
    a.push({PushItem::str("42"), PushItem::i32(1), PushItem::str("parseInt")}).op(0x3D).op(0x26);
    // CallMethod (0x52) pops the method name, the object, the argument count and then the
    // arguments, so the count and 2.5 lie beneath Math.
    a.push({PushItem::f64(2.5), PushItem::i32(1), PushItem::str("Math")})
        .op(0x1C)
        .push({PushItem::str("round")})
        .op(0x52)
        .op(0x26);
    // The receiver is a plain number, not an object, and the hexadecimal digits are expected in
    // upper case.
    a.push({PushItem::i32(16), PushItem::i32(1), PushItem::i32(255), PushItem::str("toString")})
        .op(0x52)
        .op(0x26);
    // Add2 (0x47) joins text if either side is a string. The result 8 instead of 71 shows that
    // Number really converted "7".
    a.push({PushItem::str("7"), PushItem::i32(1), PushItem::str("Number")})
        .op(0x3D)
        .push({PushItem::i32(1)})
        .op(0x47)
        .op(0x26);
    // The lower 0 is the argument count for getMilliseconds and waits under the constructor call.
    // The upper 0 belongs to new Date.
    a.push({PushItem::i32(0), PushItem::i32(0), PushItem::str("Date")})
        .op(0x40)
        .push({PushItem::str("getMilliseconds")})
        .op(0x52)
        .op(0x26);
    a.end();
    smart_ptr<flashrt::root> r = play(a, 10);
    EXPECT_EQ(script_test::log_capture::lines(),
              (std::vector<std::string>{"LINUX\n", "42\n", "3\n", "FF\n", "8\n", "0\n"}));
}

} // namespace
