#include "LibraryScriptSupport.h"

#include "flashrt/as_broadcaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using namespace library_test;

namespace
{

std::vector<std::string> lines(const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    for (const std::string& t : texts)
    {
        out.push_back(t + "\n");
    }
    return out;
}

/// A handler tracing "<who> <x>".
expr tracer(const std::string& who)
{
    ActionAssembler body;
    trace(body, cat({str(who + " "), var("x")}));
    return function({"x"}, body);
}

/// A listener object held in the variable `name` whose onPing traces "<name> <x>".
void listener_var(ActionAssembler& a, const std::string& name)
{
    set(a, name, object());
    set(a, var(name), "onPing", tracer(name));
}

class BroadcasterTest : public library_fixture
{
protected:
    /// The start of every script: an equipped object `b`.
    static ActionAssembler equipped()
    {
        ActionAssembler a;
        set(a, "b", object());
        run(a, call(var("AsBroadcaster"), "initialize", {var("b")}));
        return a;
    }
};

TEST_F(BroadcasterTest, NestedBroadcastsAreQueuedAndDeliveredInCallOrderOnFreshSnapshots)
{
    ActionAssembler a = equipped();
    listener_var(a, "two");
    listener_var(a, "three");
    // one.onPing: traces, and during the outer event broadcasts twice (different argument
    // counts), adds "three" and removes "two".
    ActionAssembler nested;
    run(nested, call(var("b"), "broadcastMessage", {str("onPing"), str("q1")}));
    run(nested, call(var("b"), "broadcastMessage", {str("onPing"), str("q2"), str("extra")}));
    run(nested, call(var("b"), "addListener", {var("three")}));
    run(nested, call(var("b"), "removeListener", {var("two")}));
    ActionAssembler one_body;
    trace(one_body, cat({str("one "), var("x")}));
    when(one_body, equals(var("x"), str("outer")), nested, "skip");
    set(a, "one", object());
    set(a, var("one"), "onPing", function({"x"}, one_body));
    run(a, call(var("b"), "addListener", {var("one")}));
    run(a, call(var("b"), "addListener", {var("two")}));
    run(a, call(var("b"), "addListener", {var("one")}));
    trace(a, get(get(var("b"), "_listeners"), "length"));
    // A marker under the call shows the stack is left as found.
    a.push({PushItem::str("marker")});
    run(a, call(var("b"), "broadcastMessage", {str("onPing"), str("outer")}));
    a.op(0x26);
    trace(a, get(get(var("b"), "_listeners"), "length"));
    ASSERT_NE(play_script(a), nullptr);
    EXPECT_EQ(traced(), lines({"2", "one outer", "two outer", "one q1", "three q1", "one q2", "three q2",
                               "marker", "2"}));
}

TEST_F(BroadcasterTest, TheListenerListReadsLengthPositionsAndForIn)
{
    ActionAssembler a = equipped();
    listener_var(a, "p");
    listener_var(a, "q");
    listener_var(a, "r");
    for (const char* n : {"p", "q", "r"})
    {
        run(a, call(var("b"), "addListener", {var(n)}));
    }
    // Removing p frees slot 0, which the next object takes: r2 is then called first.
    run(a, call(var("b"), "removeListener", {var("p")}));
    listener_var(a, "s");
    run(a, call(var("b"), "addListener", {var("s")}));
    set(a, "l", get(var("b"), "_listeners"));
    trace(a, get(var("l"), "LENGTH"));
    for (const char* index : {"0", "1", "2", "-1", "3", "abc", " 1"})
    {
        expr at = get(var("l"), index);
        // A listener reads as its onPing's owner: trace which by comparing.
        trace(a, cat({str(std::string("[") + index + "] "), equals(at, var("s")), str(" "),
                      equals(at, var("q")), str(" "), equals(at, null_value())}));
    }
    // for (k in l) trace(k)
    a.push({PushItem::str("l")}).op(0x1C).op(0x55);
    a.label("loop").op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue("done").op(0x26).jump("loop");
    a.label("done").op(0x17);
    run(a, call(var("b"), "broadcastMessage", {str("onPing"), str("x")}));
    // A number as the event name looks up the member with the empty name.
    set(a, var("q"), "", tracer("empty"));
    run(a, call(var("b"), "broadcastMessage", {num(5), str("five")}));
    // Calls without arguments deliver and add nothing.
    run(a, call(var("b"), "broadcastMessage"));
    run(a, call(var("b"), "addListener"));
    run(a, call(var("b"), "removeListener"));
    trace(a, get(var("l"), "length"));
    ASSERT_NE(play_script(a), nullptr);
    std::vector<std::string> got = traced();
    EXPECT_EQ(got, lines({"3", "[0] true false false", "[1] false true false", "[2] false false false",
                          "[-1] false false true", "[3] false false true", "[abc] true false false",
                          "[ 1] false true false", "2", "1", "0", "s x", "q x", "r x", "empty five", "3"}));
}

TEST_F(BroadcasterTest, InitializeTakesExactlyOneObjectAndReplacesTheList)
{
    ActionAssembler a;
    set(a, "o", object());
    run(a, call(var("AsBroadcaster"), "initialize"));
    run(a, call(var("AsBroadcaster"), "initialize", {var("o"), num(1)}));
    run(a, call(var("AsBroadcaster"), "initialize", {num(5)}));
    trace(a, get(var("o"), "_listeners"));
    run(a, call(var("AsBroadcaster"), "initialize", {var("o")}));
    listener_var(a, "p");
    run(a, call(var("o"), "addListener", {var("p")}));
    set(a, "first", get(var("o"), "_listeners"));
    run(a, call(var("AsBroadcaster"), "initialize", {var("o")}));
    trace(a, cat({get(var("first"), "length"), str(" "), get(get(var("o"), "_listeners"), "length")}));
    // A replaced "_listeners" member that is no list makes the methods do nothing.
    set(a, var("o"), "_listeners", num(3));
    run(a, call(var("o"), "addListener", {var("p")}));
    run(a, call(var("o"), "broadcastMessage", {str("onPing"), str("lost")}));
    trace(a, get(var("o"), "_listeners"));
    ASSERT_NE(play_script(a), nullptr);
    EXPECT_EQ(traced(), lines({"undefined", "1 0", "3"}));
}

void collect_garbage(const flashrt::fn_call& fn)
{
    // A collection as the root runs it between frames.
    flashrt::player* owner = fn.m_env->get_player();
    owner->set_as_garbage();
    owner->get_root()->get_advance_listeners().alive();
    owner->get_root()->get_root_movie()->this_alive();
    owner->clear_garbage();
}

TEST_F(BroadcasterTest, AHandlerReinitialisingTheBroadcasterDoesNotEndTheDelivery)
{
    // The first handler equips b afresh and collects: nothing but the running broadcast holds the
    // old list any more.
    smart_ptr<flashrt::as_c_function> collect = make_native(&collect_garbage);
    get_player()->get_global()->set_member(rt_stringi("collect"), as_value(collect.get_ptr()));
    ActionAssembler a = equipped();
    ActionAssembler again;
    trace(again, cat({str("one "), var("x")}));
    run(again, call(var("AsBroadcaster"), "initialize", {var("b")}));
    run(again, call("collect"));
    set(a, "one", object());
    set(a, var("one"), "onPing", function({"x"}, again));
    listener_var(a, "two");
    run(a, call(var("b"), "addListener", {var("one")}));
    run(a, call(var("b"), "addListener", {var("two")}));
    run(a, call(var("b"), "broadcastMessage", {str("onPing"), str("x")}));
    trace(a, get(get(var("b"), "_listeners"), "length"));
    ASSERT_NE(play_script(a), nullptr);
    EXPECT_EQ(traced(), lines({"one x", "two x", "0"}));
}

TEST_F(BroadcasterTest, ABroadcastThatRequeuesItselfStopsAfterTheBound)
{
    ActionAssembler again;
    set(again, "n", plus(var("n"), num(1)));
    run(again, call(var("b"), "broadcastMessage", {str("onPing")}));
    ActionAssembler a = equipped();
    set(a, "n", num(0));
    set(a, "l", object());
    set(a, var("l"), "onPing", function({}, again));
    run(a, call(var("b"), "addListener", {var("l")}));
    run(a, call(var("b"), "broadcastMessage", {str("onPing")}));
    trace(a, var("n"));
    ASSERT_NE(play_script(a), nullptr);
    // The outer event and 65,536 queued ones; the one queued by the last is dropped.
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "broadcastMessage: 65536 queued events delivered; dropping the 1 still queued\n",
                            "65537\n"}));
}

} // namespace
