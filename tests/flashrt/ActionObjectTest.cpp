/*
 * Runs short hand-assembled programs of object instructions through the interpreter and checks the
 * stack, members and log lines they leave. A test puts its objects on the main clip with share; a
 * program then reaches one by pushing its name and running 0x1C, which swaps the name for the
 * value. Expected stacks are written bottom entry first, like the push lists, so a program can be
 * followed as a series of stack pictures. All programs of one test work on the same m_env, so the
 * stack is emptied before a further program whose stack is compared. Native functions stand in as
 * callees where a test must see the argument count or disturb the stack during a call.
 */
#include "ActionTestSupport.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::as_array;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_stringi;
using flashrt::smart_ptr;

namespace
{

class ActionObjectTest : public action_test::action_fixture
{
protected:
    /// Stores `value` as the member `name` of the main clip, so scripts reach it by name.
    void share(const char* name, const as_value& value) { m_root->set_member(rt_stringi(name), value); }
};

PushItem s(const std::string& text)
{
    return PushItem::str(text);
}

// Numbers go in as doubles, so a count or an index can also be a fraction, NaN or a value far
// outside the stack, which the conversion and clamping tests depend on.
PushItem n(double value)
{
    return PushItem::f64(value);
}

TEST_F(ActionObjectTest, GetMemberByNumberAndByName)
{
    const smart_ptr<as_array> list = new (swf::MEMHINT_DEFAULT) as_array(get_player());
    list->push(as_value("zero"));
    list->push(as_value("one"));
    list->set_member(rt_stringi("1"), as_value("named")); // an index name stores the element
    const smart_ptr<as_object> plain = make_object();
    // The plain object has a member whose text name looks like an index. That separates a lookup
    // by the number 1 from a lookup by the text "1", which would both succeed on the array.
    plain->set_member(rt_stringi("1"), as_value("text one"));
    plain->set_member(rt_stringi("NaN"), as_value("nan member"));
    share("list", as_value(list.get_ptr()));
    share("plain", as_value(plain.get_ptr()));

    struct get_case
    {
        const char* what;
        const char* object;
        PushItem name;
        const char* expected;
    };
    // A number reaches array elements only: n(1) gives "named" on list, yet undefined on plain,
    // although plain has a member "1". NaN is the exception, since it is looked up as the name
    // "NaN". Index 5 of the two-element list reads as undefined instead of failing.
    const std::vector<get_case> cases = {
        {"array element by number", "list", n(1), "named"},
        {"array element by text", "list", s("0"), "zero"},
        {"plain object by number finds nothing", "plain", n(1), "undefined"},
        {"plain object by text", "plain", s("1"), "text one"},
        {"NaN looks the name up", "plain", n(std::numeric_limits<double>::quiet_NaN()), "nan member"},
        {"a number name on an array past its end", "list", n(5), "undefined"},
    };
    for (const get_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_env.set_stack_size(0);
        // Stack by step for the first case: "list", then the array, then the array and 1, then
        // "named". 0x4E takes both the object and the name, so exactly one entry must remain.
        run(ActionAssembler().push({s(c.object)}).op(0x1C).push({c.name}).op(0x4E));
        EXPECT_EQ(stack_texts(), std::vector<std::string>{c.expected});
    }

    // A member of a primitive value comes from its class's method map; null has none.
    m_env.set_stack_size(0);
    run(ActionAssembler().push({n(3), s("x")}).op(0x4E).push({PushItem::null(), s("x")}).op(0x4E));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"undefined", "undefined"}));
}

TEST_F(ActionObjectTest, SetMemberByNumberOnlyStoresArrayElements)
{
    const smart_ptr<as_array> list = new (swf::MEMHINT_DEFAULT) as_array(get_player());
    const smart_ptr<as_object> plain = make_object();
    share("list", as_value(list.get_ptr()));
    share("plain", as_value(plain.get_ptr()));
    // 0x4F takes three entries: object, name and value, with the value on top. It must take them
    // even when nothing can be stored, as with the number 5 used as an object. The final read
    // therefore leaves the only entry, and it is undefined because a number does not reach the
    // text-named member "3" of plain.
    run(ActionAssembler()
            .push({s("plain")})
            .op(0x1C)
            .push({n(3), s("three")})
            .op(0x4F)
            .push({s("plain")})
            .op(0x1C)
            .push({s("3"), s("text")})
            .op(0x4F)
            .push({s("list")})
            .op(0x1C)
            .push({n(2), s("two")})
            .op(0x4F)
            .push({n(5), s("x"), n(1)})
            .op(0x4F) // a number is not an object: left alone
            .push({s("plain")})
            .op(0x1C)
            .push({n(3)})
            .op(0x4E));
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"undefined"});
    EXPECT_EQ(script_test::text_of(script_test::member(plain.get_ptr(), "3")), "text");
    // Storing at index 2 of an empty array makes its size 3. The assertion has to stop the test on
    // a shorter array, because the next line indexes m_values directly.
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(script_test::text_of(list->m_values[2]), "two");
}

// Repeats the requested name in its answer, so the result proves both that the fallback ran and
// that it was given the missing member's name.
void resolve_probe(const fn_call& fn)
{
    fn.m_result->set_string(("resolved " + script_test::text_of(fn.arg(0))).c_str());
}

TEST_F(ActionObjectTest, MissingMembersFallBackToResolve)
{
    const smart_ptr<as_object> o = make_object();
    o->set_member(rt_stringi("__resolve"), as_value(make_native(&resolve_probe).get_ptr()));
    o->set_member(rt_stringi("here"), as_value(1));
    share("o", as_value(o.get_ptr()));
    // The second read is the control: "here" exists and must give its own value 1, not "resolved
    // here", so the fallback may run only after the normal lookup has failed.
    run(ActionAssembler()
            .push({s("o")})
            .op(0x1C)
            .push({s("missing")})
            .op(0x4E)
            .push({s("o")})
            .op(0x1C)
            .push({s("here")})
            .op(0x4E));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"resolved missing", "1"}));
}

TEST_F(ActionObjectTest, DeleteLeavesAnUndefinedMember)
{
    const smart_ptr<as_object> o = make_object();
    o->set_member(rt_stringi("a"), as_value(1));
    share("o", as_value(o.get_ptr()));
    share("g", as_value(2));
    // 0x3A takes an object and a name, 0x3B a name alone, and both push whether something was
    // deleted. In order: o.a exists, true; o.b does not, false; the number 1 has no members,
    // false; the clip member g exists, true; "nothing" is found nowhere, false.
    run(ActionAssembler()
            .push({s("o")})
            .op(0x1C)
            .push({s("a")})
            .op(0x3A)
            .push({s("o")})
            .op(0x1C)
            .push({s("b")})
            .op(0x3A)
            .push({n(1), s("a")})
            .op(0x3A)
            .push({s("g")})
            .op(0x3B)
            .push({s("nothing")})
            .op(0x3B));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"true", "false", "false", "true", "false"}));
    as_value kept;
    // Deletion keeps the name and clears the value: get_member still reports success after 0x3A. A
    // caller that wants to know whether a member was deleted has to look at the value, not at the
    // returned flag.
    EXPECT_TRUE(o->get_member(rt_stringi("a"), &kept));
    EXPECT_TRUE(kept.is_undefined());
    EXPECT_TRUE(script_test::member(m_root.get_ptr(), "g").is_undefined());

    // delete_all finds locals in any frame, past the barriers.
    m_env.set_stack_size(0);
    share("loc", as_value(9));
    m_env.add_local("loc", as_value(5));
    // The unnamed local is the barrier. Being added after loc, it puts loc in an outer frame,
    // which an ordinary search of the current frame would not reach.
    m_env.add_local(flashrt::rt_string(), as_value());
    run(ActionAssembler().push({s("loc")}).op(0x3B));
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"true"});
    // Entry 0 is loc, the first local added. It was cleared while the clip member of the same name
    // kept 9, so a local is preferred and the deletion stops at the first match.
    EXPECT_TRUE(m_env.local_frames()[0].m_value.is_undefined());
    EXPECT_EQ(script_test::text_of(script_test::member(m_root.get_ptr(), "loc")), "9");
}

TEST_F(ActionObjectTest, ForInSeesEachNameThenTheMarker)
{
    // var o = {a: 1, b: 2}; for (k in o) trace(k); then a trace of the marker-free stack.
    ActionAssembler program;
    // 0x43 takes the count 2 and two pairs, and 0x1D stores the object as o, leaving 7. 0x46 then
    // replaces the name "o" with a null marker and the member names above it. Each round copies
    // the top to register 0 and compares it with null; 0x0E consumes both, so a name is gone from
    // the stack once tested and is traced from the register. The marker is consumed the same way
    // and ends the loop, which leaves just the 7.
    program.push({n(7), s("o"), s("a"), n(1), s("b"), n(2), n(2)})
        .op(0x43)
        .op(0x1D)
        .push({s("o")})
        .op(0x46)
        .label("next")
        .storeRegister(0)
        .push({PushItem::null()})
        .op(0x0E)
        .branchIfTrue("done")
        .push({PushItem::reg(0)})
        .op(0x26)
        .jump("next")
        .label("done");
    run(program);
    std::vector<std::string> names = log();
    // The names are sorted because the test does not fix the order in which members are
    // enumerated, only that each appears once.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a\n", "b\n"}));
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"7"});

    // enum_object on a value that is no object pushes only the marker.
    m_env.set_stack_size(0);
    run(ActionAssembler().push({n(3)}).op(0x55));
    ASSERT_EQ(m_env.stack_size(), 1);
    EXPECT_TRUE(m_env.top(0).is_null());
}

TEST_F(ActionObjectTest, DeclObjKeepsTheDeepestOfDuplicateNames)
{
    // Pairs are taken from the top down, so x = 2 is stored first and the deeper x = 1 overwrites
    // it. That is why the first pair written wins here.
    run(ActionAssembler().push({s("x"), n(1), s("x"), n(2), n(2)}).op(0x43));
    ASSERT_EQ(m_env.stack_size(), 1);
    EXPECT_EQ(script_test::text_of(script_test::member(m_env.top(0).to_object(), "x")), "1");

    // decl_array pops the count, then the elements, the first popped becoming element 0.
    m_env.set_stack_size(0);
    run(ActionAssembler().push({s("c"), s("b"), s("a"), n(3)}).op(0x42));
    ASSERT_EQ(m_env.stack_size(), 1);
    EXPECT_STREQ(m_env.top(0).to_object()->to_string(), "a,b,c");
}

TEST_F(ActionObjectTest, CallMethodCallsMembersFunctionsAndSuperConstructors)
{
    // A class Point(x) { this.x = x } with a prototype method sum(a, b) = this.x + a - b.
    ActionAssembler ctorBody;
    // The two texts "x" play different parts. 0x1C turns only the upper one into the parameter's
    // value, so for new Point(10) the stack before 0x4F is this, "x", 10.
    ctorBody.push({s("this")}).op(0x1C).push({s("x"), s("x")}).op(0x1C).op(0x4F);
    ActionAssembler sumBody;
    // For p.sum(5, 2) with p.x = 10 the stack holds 10, then 10 and 5, which 0x0A makes 15, then
    // 15 and 2, which 0x0B makes 13. 0x3E returns that top entry.
    sumBody.push({s("this")})
        .op(0x1C)
        .push({s("x")})
        .op(0x4E)
        .push({s("a")})
        .op(0x1C)
        .op(0x0A)
        .push({s("b")})
        .op(0x1C)
        .op(0x0B)
        .op(0x3E);
    ActionAssembler program;
    // A function defined with a name is stored under it and leaves nothing on the stack; one with
    // an empty name is left on the stack as a value, which is how sum becomes the third operand of
    // 0x4F. The prototype must get sum before the call, not before the object is made, but "keep"
    // has to lie under the call's operands to show that exactly two arguments are taken.
    program.defineFunction("Point", {"x"}, ctorBody)
        .push({s("Point")})
        .op(0x1C)
        .push({s("prototype")})
        .op(0x4E)
        .push({s("sum")})
        .defineFunction("", {"a", "b"}, sumBody)
        .op(0x4F)
        // p = new Point(10)
        .push({s("p"), n(10), n(1), s("Point")})
        .op(0x40)
        .op(0x1D)
        // keep, p.sum(5, 2): arguments pushed last to first
        .push({s("keep"), n(2), n(5), n(2), s("p")})
        .op(0x1C)
        .push({s("sum")})
        .op(0x52)
        // a missing method
        .push({n(0), s("p")})
        .op(0x1C)
        .push({s("nope")})
        .op(0x52);
    run(program);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"keep", "13", "undefined"}));
    // A missing method is logged and answered with undefined, and the program carries on. The
    // operands are still removed, as the three-entry stack above shows.
    EXPECT_TRUE(logged("error: can't find method nope\n"));

    const as_value p = script_test::member(m_root.get_ptr(), "p");
    const as_value point = script_test::member(m_root.get_ptr(), "Point");
    ASSERT_TRUE(p.is_object());
    EXPECT_TRUE(p.is_instance_of(point.to_function()));
    EXPECT_EQ(script_test::text_of(script_test::member(p.to_object(), "x")), "10");

    // An empty method name on a function calls it with itself as this.
    m_env.set_stack_size(0);
    ActionAssembler selfBody;
    // Returning this makes the receiver visible, so the result can be compared by identity with
    // the function object itself.
    selfBody.push({s("this")}).op(0x1C).op(0x3E);
    run(ActionAssembler()
            .defineFunction("self", {}, selfBody)
            .push({n(0), s("self")})
            .op(0x1C)
            .push({s("")})
            .op(0x52));
    ASSERT_EQ(m_env.stack_size(), 1);
    EXPECT_EQ(m_env.top(0).to_object(), script_test::member(m_root.get_ptr(), "self").to_object());
}

// Builds and returns an object of its own, so the tests can tell that 0x40 and 0x53 hand back what
// a native constructor answers. The object records the argument count and first argument; arg(0)
// is read only if there is at least one argument, otherwise first is undefined.
void native_maker(const fn_call& fn)
{
    as_object* made = new (swf::MEMHINT_DEFAULT) as_object(fn.m_env->get_player());
    made->set_member(rt_stringi("args"), as_value(fn.m_nargs));
    made->set_member(rt_stringi("first"), fn.m_nargs > 0 ? fn.arg(0) : as_value());
    fn.m_result->set_as_object(made);
}

TEST_F(ActionObjectTest, NewBuildsScriptNativeAndUnknownClasses)
{
    share("Maker", as_value(make_native(&native_maker).get_ptr()));
    const smart_ptr<as_object> holder = make_object();
    holder->set_member(rt_stringi("Maker"), as_value(make_native(&native_maker).get_ptr()));
    share("holder", as_value(holder.get_ptr()));
    // Called before the program so that the object Maker creates has to carry the player's pass as
    // it stands from here on. The get_gc_mark comparison below checks this.
    get_player()->set_as_garbage();
    // Each instruction leaves one entry, read below with bottom(0) to bottom(3). Arguments are
    // pushed last to first, so "b", "a", 2 makes "a" the first of two. The two failures differ: an
    // unknown class name given to 0x40 yields undefined, while 0x53 on the number 1, which is no
    // object, yields null.
    run(ActionAssembler()
            .push({s("b"), s("a"), n(2), s("Maker")})
            .op(0x40)
            .push({n(0), s("Nowhere")})
            .op(0x40)
            .push({s("q"), n(1), s("holder")})
            .op(0x1C)
            .push({s("Maker")})
            .op(0x53)
            .push({n(0), n(1), s("nothing")})
            .op(0x53));
    ASSERT_EQ(m_env.stack_size(), 4);
    as_object* made = m_env.bottom(0).to_object();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(script_test::text_of(script_test::member(made, "args")), "2");
    EXPECT_EQ(script_test::text_of(script_test::member(made, "first")), "a");
    EXPECT_EQ(made->get_gc_mark(), get_player()->get_gc_pass());
    EXPECT_TRUE(m_env.bottom(1).is_undefined());
    EXPECT_EQ(script_test::text_of(script_test::member(m_env.bottom(2).to_object(), "first")), "q");
    EXPECT_TRUE(m_env.bottom(3).is_null());
    EXPECT_TRUE(logged("can't create object with unknown class 'Nowhere'\n"));
    // The unknown class left one entry in the plug-in table.
    EXPECT_EQ(flashrt::get_shared_libs().size(), 1);
    // The table is reached through a free function and not through the fixture, so it is emptied
    // here. An entry left behind could upset a later test that counts entries, including a repeat
    // of this one.
    flashrt::clear_shared_libs();
}

TEST_F(ActionObjectTest, ExtendsThenNewIsAnInstanceOfBothClasses)
{
    ActionAssembler baseBody;
    baseBody.push({s("this")}).op(0x1C).push({s("base"), n(1)}).op(0x4F);
    ActionAssembler subBody;
    // This is super(); this.sub = 2. The call takes the count 0 and the name "super" and leaves a
    // result that nobody needs, which 0x17 drops before the store begins.
    subBody.push({n(0), s("super")})
        .op(0x3D)
        .op(0x17)
        .push({s("this")})
        .op(0x1C)
        .push({s("sub"), n(2)})
        .op(0x4F);
    ActionAssembler program;
    // 0x69 takes Sub and then Base, with the parent on top, and runs before 0x40 because the
    // constructor of Sub calls super and o must inherit from Base's prototype. After o is stored,
    // four checks leave four entries: o is an instance of Sub, o is an instance of Base, the cast
    // 0x2B of o to Base, and o tested against the number 3, which is no class. Note the operand
    // order: 0x54 has the class on top, 0x2B has the object on top.
    program.defineFunction("Base", {}, baseBody)
        .defineFunction("Sub", {}, subBody)
        .push({s("Base")})
        .op(0x1C)
        .push({s("hello"), n(5)})
        .op(0x4F)
        .push({s("Base")})
        .op(0x1C)
        .push({s("prototype")})
        .op(0x4E)
        .push({s("hello"), n(5)})
        .op(0x4F)
        .push({s("Sub")})
        .op(0x1C)
        .push({s("Base")})
        .op(0x1C)
        .op(0x69)
        .push({s("o"), n(0), s("Sub")})
        .op(0x40)
        .op(0x1D)
        .push({s("o")})
        .op(0x1C)
        .push({s("Sub")})
        .op(0x1C)
        .op(0x54)
        .push({s("o")})
        .op(0x1C)
        .push({s("Base")})
        .op(0x1C)
        .op(0x54)
        .push({s("Base")})
        .op(0x1C)
        .push({s("o")})
        .op(0x1C)
        .op(0x2B)
        .push({s("o")})
        .op(0x1C)
        .push({n(3)})
        .op(0x54);
    run(program);
    ASSERT_EQ(stack_texts().size(), 4u);
    EXPECT_EQ(stack_texts()[0], "true");
    EXPECT_EQ(stack_texts()[1], "true");
    // A successful cast gives back the same object, not a copy and not a boolean, so pointers are
    // compared.
    EXPECT_EQ(m_env.bottom(2).to_object(), script_test::member(m_root.get_ptr(), "o").to_object());
    EXPECT_EQ(stack_texts()[3], "false");
    const as_value o = script_test::member(m_root.get_ptr(), "o");
    EXPECT_EQ(script_test::text_of(script_test::member(o.to_object(), "sub")), "2");
    EXPECT_EQ(script_test::text_of(script_test::member(o.to_object(), "base")), "1");
    // Neither constructor stores hello, so the 5 is inherited. The members sub and base, in
    // contrast, show that both constructors ran with the same this.
    EXPECT_EQ(script_test::text_of(script_test::member(o.to_object(), "hello")), "5");
}

TEST_F(ActionObjectTest, CallFuncReportsWhatIsNotAFunction)
{
    share("notfn", as_value(3));
    // The first call names a variable holding 3: its argument 9 is still consumed, the result is
    // undefined and the name is logged. The second has the number 4 as callee and so no name to
    // report; it gives undefined silently, which is why the log must hold exactly one line.
    run(ActionAssembler().push({n(9), n(1), s("notfn")}).op(0x3D).push({n(0), n(4)}).op(0x3D));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"undefined", "undefined"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"error in call_function: 'notfn' is not a function\n"}));
}

TEST_F(ActionObjectTest, CountsFromTheStackAreClampedToTheEntriesPresent)
{
    share("Maker", as_value(make_native(&native_maker).get_ptr()));
    struct clamp_case
    {
        const char* what;
        ActionAssembler program;
        int stack;
    };
    // Each count asks for more entries than exist, or for fewer than none, and the instruction
    // must settle for what lies below its operands. With "k", 1 and the count 9, decl_obj can
    // build one pair only. start_drag has no count: its true flag asks for four bounds that were
    // never pushed, and it leaves no result, hence 0 where the others leave 1.
    std::vector<clamp_case> cases;
    cases.push_back(
        {"call_func with 1000 arguments", ActionAssembler().push({n(1000), s("trace")}).op(0x3D), 1});
    cases.push_back({"call_method with 1e9 arguments",
                     ActionAssembler().push({n(1), n(1e9), s("x"), s("toString")}).op(0x52), 1});
    cases.push_back({"swfnew with -5 arguments", ActionAssembler().push({n(-5), s("Maker")}).op(0x40), 1});
    cases.push_back({"new_method with 70000 arguments",
                     ActionAssembler().push({n(70000), PushItem::null(), s("x")}).op(0x53), 1});
    cases.push_back({"decl_obj with 9 pairs", ActionAssembler().push({s("k"), n(1), n(9)}).op(0x43), 1});
    cases.push_back(
        {"decl_array with 2^31 elements", ActionAssembler().push({n(1), n(2147483647.0)}).op(0x42), 1});
    cases.push_back(
        {"start_drag bounded on a short stack",
         ActionAssembler().push({PushItem::boolean(true), PushItem::boolean(false), s("child")}).op(0x27),
         0});
    for (clamp_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_env.set_stack_size(0);
        run(c.program);
        EXPECT_EQ(m_env.stack_size(), c.stack);
    }
}

/// Answers the number of arguments it was given.
void native_arg_count(const fn_call& fn)
{
    *fn.m_result = as_value(fn.m_nargs);
}

/// Removes four entries from the caller's stack (all of them when fewer) and answers "done".
void native_shrinks_stack(const fn_call& fn)
{
    fn.m_env->drop(4);
    *fn.m_result = as_value("done");
}

/// Pushes two entries onto the caller's stack and answers "done".
void native_grows_stack(const fn_call& fn)
{
    fn.m_env->push(as_value("p1"));
    fn.m_env->push(as_value("p2"));
    *fn.m_result = as_value("done");
}

/// The environment a getter reaches while it runs: a getter defined by a clip's script runs in that
/// clip's environment, which may be the one whose script reads the property.
flashrt::as_environment* s_getter_env = nullptr;

/// A getter that works on the reading script's own stack, deep enough to move its storage, and
/// leaves it as it found it.
void getter_using_the_stack(const fn_call& fn)
{
    const int depth = s_getter_env->stack_size();
    for (int i = 0; i < 4096; ++i)
    {
        s_getter_env->push(as_value(i));
    }
    // Cutting back to the saved depth removes just the 4096 pushed numbers, so the operands of the
    // interrupted read are on top again when the getter returns.
    s_getter_env->set_stack_size(depth);
    fn.m_result->set_double(7);
}

// Reading o.p runs script-visible code in the middle of 0x4E. The getter may make the stack
// reallocate, so a reference to an entry taken before the call would no longer be valid
// afterwards; the result has to be written to the place found anew. "below" and "above" show that
// neither neighbour was overwritten or shifted.
TEST_F(ActionObjectTest, AGetterThatMovesTheStackLeavesItsResultInTheOperandsPlace)
{
    const smart_ptr<as_object> o = make_object();
    // Only a getter is given; the setter is undefined. Storing the property as the member's value
    // makes a later read of p call the getter.
    const smart_ptr<flashrt::as_property> property = new (swf::MEMHINT_DEFAULT)
        flashrt::as_property(as_value(make_native(&getter_using_the_stack).get_ptr()), as_value());
    o->set_member(rt_stringi("p"), as_value(property.get_ptr(), nullptr));
    share("o", as_value(o.get_ptr()));
    // The pointer is set just for the run and cleared straight after it, because m_env belongs to
    // this test's fixture and a pointer kept longer would dangle.
    s_getter_env = &m_env;
    m_env.set_stack_size(0);
    // "below"; o.p; "above": the getter's value takes the place of the object and the name.
    run(ActionAssembler().push({s("below"), s("o")}).op(0x1C).push({s("p")}).op(0x4E).push({s("above")}));
    s_getter_env = nullptr;
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"below", "7", "above"}));
}

TEST_F(ActionObjectTest, CallMethodTakesItsCountAndLeavesItsResultWhereTheCallLeftTheStack)
{
    const smart_ptr<as_object> holder = make_object();
    holder->set_member(rt_stringi("count"), as_value(make_native(&native_arg_count).get_ptr()));
    holder->set_member(rt_stringi("shrink"), as_value(make_native(&native_shrinks_stack).get_ptr()));
    holder->set_member(rt_stringi("grow"), as_value(make_native(&native_grows_stack).get_ptr()));
    share("holder", as_value(holder.get_ptr()));

    struct call_case
    {
        const char* what;
        std::vector<PushItem> below; // entries below the count, pushed first
        // Pushed right after the entries in below and therefore directly under the object and the
        // method name.
        PushItem count;
        const char* method;
        std::vector<std::string> stack;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked by hand: the count is truncated toward zero and limited to the entries below the
    // count, the object and the name; after the call the top count + 3 entries of the stack as
    // the call left it give way to the result (a stack left shorter leaves the result alone).
    const std::vector<call_case> cases = {
        {"a whole count", {s("keep"), s("x2"), s("x1")}, n(2), "count", {"keep", "2"}},
        {"a fraction is cut toward zero",
         {s("keep"), s("x2"), s("x1")},
         n(1.9),
         "count",
         {"keep", "x2", "1"}},
        {"a negative count takes nothing", {s("keep"), s("x1")}, n(-1), "count", {"keep", "x1", "0"}},
        {"a count just below zero takes nothing", {s("keep")}, n(-0.5), "count", {"keep", "0"}},
        {"NaN takes nothing", {s("keep")}, n(nan), "count", {"keep", "0"}},
        {"a text count is converted", {s("keep"), s("x1")}, s("1"), "count", {"keep", "1"}},
        {"a count beyond the stack takes what is there", {s("keep"), s("x1")}, n(5), "count", {"2"}},
        {"a call that empties the stack", {s("keep"), s("x1")}, n(1), "shrink", {"done"}},
        {"a call that pushes", {s("keep"), s("x1")}, n(1), "grow", {"keep", "x1", "1", "done"}},
    };
    // Two cases traced. For "shrink" the stack is keep, x1, 1, holder, "shrink"; the callee drops
    // four, and since 1 + 3 exceeds the single entry left, "keep" goes too and only "done"
    // remains. For "grow" the callee makes it seven entries; the top four, holder, "grow", p1 and
    // p2, give way to "done", so x1 and the count 1 stay behind.
    for (const call_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_env.set_stack_size(0);
        std::vector<PushItem> items = c.below;
        items.push_back(c.count);
        run(ActionAssembler().push(items).push({s("holder")}).op(0x1C).push({s(c.method)}).op(0x52));
        EXPECT_EQ(stack_texts(), c.stack);
    }
}

} // namespace

namespace
{

TEST_F(ActionObjectTest, CallsOfFunctionsFoundInAClipScopeTargetThatClip)
{
    // with (child) { halt(); } where halt is a member of child that stops its target.
    ActionAssembler halt;
    halt.op(0x07);
    // The target is the child while halt is defined, which makes the function a member of the
    // child. It goes back to the root before the second program, so only the lookup through the
    // with scope can lead to the child.
    m_env.set_target(m_child.get_ptr());
    run(ActionAssembler().defineFunction("halt", {}, halt), false);
    m_env.set_target(m_root.get_ptr());
    ActionAssembler inner;
    // The same instruction 0x07 runs twice: once inside halt and once directly in the with block
    // after the call's result is dropped. The first must stop the child and the second the root,
    // so the call switches the target only while it lasts, and with alone does not switch it.
    inner.push({n(0), s("halt")}).op(0x3D).op(0x17).op(0x07);
    run(ActionAssembler().push({s("child")}).op(0x1C).with(inner));
    EXPECT_EQ(m_child->states, std::vector<flashrt::character::play_state>{flashrt::character::STOP});
    EXPECT_EQ(m_root->states, std::vector<flashrt::character::play_state>{flashrt::character::STOP});
    EXPECT_EQ(m_env.get_target_object(), m_root.get_ptr());
}

} // namespace
