/*
 * Drives script arrays through named members, numeric indices, text conversion, enumeration, the
 * native Array constructor and garbage collection. The fixture supplies two ways to get an array:
 * a plain allocation on the test player, and a call of the constructor function over an
 * environment's stack. In the second way the push order, the argument count and the index of the
 * first argument decide what the array contains. The collection test hangs its array on the
 * player's global object, which makes it reachable until that member is overwritten.
 */
#include "ScriptTestSupport.h"

#include "flashrt/as_array.h"

#include <string>
#include <vector>

using flashrt::as_array;
using flashrt::as_environment;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using script_test::member;
using script_test::text_of;

namespace
{

class ArrayTest : public script_test::player_test
{
protected:
    smart_ptr<as_array> make_array() { return new (swf::MEMHINT_DEFAULT) as_array(get_player()); }

    // Calls the constructor function on values already pushed to `env`: `first` is the stack index
    // of the first argument and later ones lie below it. Passing -1 for both numbers selects the
    // literal form, which takes its count from the stack top. The returned smart pointer is built
    // before the local `result` goes away, so the array survives the return.
    smart_ptr<as_array> construct(as_environment& env, int nargs, int first)
    {
        as_value result;
        flashrt::as_global_array_ctor(fn_call(&result, nullptr, &result, &env, nargs, first, "Array"));
        EXPECT_TRUE(result.to_object() != nullptr && result.to_object()->is(flashrt::AS_ARRAY));
        return static_cast<as_array*>(result.to_object());
    }
};

} // namespace

TEST_F(ArrayTest, NumericNamesAddressElements)
{
    smart_ptr<as_array> a = make_array();
    EXPECT_TRUE(a->is(flashrt::AS_ARRAY) && a->is(flashrt::AS_OBJECT));
    a->set_member(rt_stringi("2"), as_value("two"));
    // Writing index 2 of an empty array grows it to 2 + 1 = 3 elements, and the skipped ones read
    // as undefined.
    EXPECT_EQ(a->size(), 3);
    EXPECT_TRUE(member(a.get_ptr(), "0").is_undefined());
    EXPECT_STREQ(member(a.get_ptr(), "2").to_string(), "two");
    a->set_member(rt_stringi("a2"), as_value(1)); // a plain member
    EXPECT_EQ(a->size(), 3);
    a->set_member(rt_stringi(""), as_value("zero")); // the empty name is index 0
    EXPECT_STREQ(member(a.get_ptr(), "0").to_string(), "zero");
    // A negative index is refused, and with three elements index 3 is the first one past the end.
    EXPECT_FALSE(a->set_member(-1, as_value(1)));
    EXPECT_FALSE(a->get_member(3, nullptr));

    // A huge index is stored as a plain member instead of growing the array.
    a->set_member(rt_stringi("4000000000"), as_value(9));
    EXPECT_EQ(a->size(), 3);
    EXPECT_EQ(member(a.get_ptr(), "4000000000").to_number(), 9);

    as_value last;
    // Takes index 2, the highest element; the plain members "a2" and "4000000000" play no part.
    a->pop(&last);
    EXPECT_STREQ(last.to_string(), "two");
    EXPECT_EQ(a->size(), 2);
}

TEST_F(ArrayTest, TextJoinsOnlyStringElements)
{
    smart_ptr<as_array> a = make_array();
    a->push(as_value("a"));
    a->push(as_value("b"));
    a->push(as_value(3));
    // The number adds no text but keeps its separator, hence the trailing comma.
    EXPECT_STREQ(a->to_string(), "a,b,");
    EXPECT_EQ(text_of(as_value(a.get_ptr())), "a,b,");
}

TEST_F(ArrayTest, EnumeratesMembersThenIndices)
{
    smart_ptr<as_array> a = make_array();
    a->push(as_value("x"));
    a->push(as_value("y"));
    a->set_member(rt_stringi("name"), as_value(1));
    as_environment env(get_player());
    a->enumerate(&env);
    // One plain member plus two indices; indices arrive as numbers, not as strings.
    ASSERT_EQ(env.stack_size(), 3);
    EXPECT_STREQ(env.bottom(0).to_string(), "name");
    EXPECT_TRUE(env.bottom(1).is_number());
    EXPECT_EQ(env.bottom(1).to_number(), 0);
    EXPECT_EQ(env.bottom(2).to_number(), 1);
}

TEST_F(ArrayTest, ConstructorReadsItsArgumentsByCount)
{
    as_environment env(get_player());
    env.push(as_value(3));
    EXPECT_EQ(construct(env, 1, env.get_top_index())->size(), 3);
    // Reuses the same stack slot: a lone number is a length, while a lone string gives an empty
    // array.
    env.bottom(0) = as_value("abc");
    EXPECT_EQ(construct(env, 1, env.get_top_index())->size(), 0);
    env.push(as_value(1)); // arguments 1, 2: 1 on top
    // The slots are now 2 at the bottom and 1 on top, so reading downwards from the top index
    // yields 1, then 2.
    env.bottom(0) = as_value(2);
    smart_ptr<as_array> pair = construct(env, 2, env.get_top_index());
    EXPECT_EQ(text_of(member(pair.get_ptr(), "0")), "1");
    EXPECT_EQ(text_of(member(pair.get_ptr(), "1")), "2");
    env.set_stack_size(0);

    // The literal form pops a count and then the elements.
    env.push(as_value("second"));
    env.push(as_value("first"));
    env.push(as_value(2));
    smart_ptr<as_array> literal = construct(env, -1, -1);
    EXPECT_STREQ(literal->to_string(), "first,second");
    EXPECT_EQ(env.stack_size(), 0);
    // A count beyond the stack takes what is there.
    env.push(as_value("only"));
    env.push(as_value(1000000));
    EXPECT_EQ(construct(env, -1, -1)->size(), 1);

    as_value ctor;
    ASSERT_TRUE(literal->get_ctor(&ctor));
    EXPECT_EQ(static_cast<flashrt::as_c_function*>(ctor.to_object())->m_func, &flashrt::as_global_array_ctor);
}

TEST_F(ArrayTest, ElementsKeepObjectsAlive)
{
    // Observes the element without keeping it alive, so a null here means that it was really
    // destroyed.
    flashrt::weak_ptr<flashrt::as_object> element;
    {
        smart_ptr<as_array> a = make_array();
        smart_ptr<flashrt::as_object> o = make_object();
        o->set_member(rt_stringi("list"), as_value(a.get_ptr())); // element and array form a cycle
        a->push(as_value(o.get_ptr()));
        get_player()->get_global()->set_member(rt_stringi("a"), as_value(a.get_ptr()));
        element = o.get_ptr();
    }
    // The global still reaches the array, and the array its element, so this pass must spare both.
    get_player()->set_as_garbage();
    get_player()->clear_garbage();
    EXPECT_NE(element.get_ptr(), nullptr);
    // Only the cycle is left now; its two references to each other must not save it.
    get_player()->get_global()->set_member(rt_stringi("a"), as_value());
    get_player()->set_as_garbage();
    get_player()->clear_garbage();
    EXPECT_EQ(element.get_ptr(), nullptr);
}
