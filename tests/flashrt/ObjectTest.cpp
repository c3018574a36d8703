/*
 * Exercises the object model through direct native calls: member storage and flags, watches,
 * change notices, property members, prototypes, instance tests, clip paths, copying and events. A
 * store first lets a watch callback replace the value, then hands the result to notify_set_member,
 * and writes the table last; several tests depend on that order. The subclasses here override the
 * notification either to record it or to disturb the table in the middle of a store. The native
 * callbacks report through file-level variables that outlive a test, so they are reset before the
 * step being measured.
 */
#include "ScriptTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using flashrt::as_c_function;
using flashrt::as_environment;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using script_test::member;
using script_test::test_clip;
using script_test::text_of;

namespace
{

class ObjectTest : public script_test::player_test
{
protected:
    // Collects the names a for-in would see. The object pushes them on the stack of a fresh
    // environment, so popping until it is empty yields these names and nothing else. Tests that
    // expect several names sort them first.
    std::vector<std::string> enumerate(as_object* o)
    {
        as_environment env(get_player());
        o->enumerate(&env);
        std::vector<std::string> names;
        while (env.stack_size() > 0)
        {
            as_value v = env.pop();
            EXPECT_EQ(v.get_type(), as_value::SHARED_STRING);
            names.push_back(v.to_string());
        }
        return names;
    }
};

/// What the last watch callback received, and what it answers.
struct watch_record
{
    // Text of the arguments of the latest call; earlier ones are dropped, while calls keeps
    // counting.
    std::vector<std::string> args;
    int calls = 0;
    // Undefined means that the callback leaves its result untouched.
    as_value answer;
    // Makes the callback store into the member named by its first argument, to test re-entry.
    bool store_into_member = false;
};
// Shared by the tests that use record_watch. Assigning a new watch_record clears the counter, the
// answer and the re-entry switch together.
watch_record s_watch;

// Serves as a watch callback and, in the event test, as an onEnterFrame handler, since it records
// whatever arguments arrive. A watch passes the name, the old value, the new value and the user
// data.
void record_watch(const fn_call& fn)
{
    ++s_watch.calls;
    s_watch.args.clear();
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        s_watch.args.push_back(text_of(fn.arg(i)));
    }
    if (s_watch.store_into_member)
    {
        // Stores into the very member it watches: must not call this callback again.
        fn.m_this_ptr->set_member(rt_stringi(fn.arg(0).to_string()), as_value("inner"));
    }
    // Writes the result only for a defined answer, so the tests can also cover a callback that
    // returns nothing.
    if (!s_watch.answer.is_undefined())
    {
        *fn.m_result = s_watch.answer;
    }
}

/// Notices every store the object model hands to the change notification.
class noticing_object : public as_object
{
public:
    explicit noticing_object(flashrt::player* owner) : as_object(owner) {}
    // Records the call without passing it on to the base class. The member is still written,
    // because set_member does that itself after the notice.
    void notify_set_member(const rt_stringi& name, const as_value& value) override
    {
        notices.push_back(std::string(name.c_str()) + "=" + text_of(value));
    }
    // Oldest first, as "name=value", so back() is the notice of the latest store.
    std::vector<std::string> notices;
};

} // namespace

TEST_F(ObjectTest, PlainObjectConverts)
{
    smart_ptr<as_object> o = make_object();
    EXPECT_STREQ(o->to_string(), "[object Object]");
    // A plain object has no numeric value and converts to NaN, which needs isnan because NaN
    // equals nothing.
    EXPECT_TRUE(std::isnan(o->to_number()));
    EXPECT_TRUE(o->to_bool());
    EXPECT_STREQ(o->_typeof(), "object");
    EXPECT_TRUE(o->is(flashrt::AS_OBJECT));
    EXPECT_FALSE(o->is(flashrt::AS_FUNCTION));
}

TEST_F(ObjectTest, MembersMeetWithoutRegardToCaseAndKeepTheFirstSpelling)
{
    smart_ptr<as_object> o = make_object();
    o->set_member(rt_stringi("Foo"), as_value(1));
    EXPECT_EQ(member(o.get_ptr(), "foo").to_number(), 1);
    o->set_member(rt_stringi("FOO"), as_value(2));
    EXPECT_EQ(member(o.get_ptr(), "fOO").to_number(), 2);
    // One name in the list proves two things: the second store reused the entry instead of adding
    // "FOO", and it changed the value but not the spelling of the key.
    EXPECT_EQ(enumerate(o.get_ptr()), std::vector<std::string>{"Foo"});
    // Names are interned once per player: both spellings are permanent strings.
    EXPECT_NE(get_player()->get_const_string(rt_string("Foo")),
              get_player()->get_const_string(rt_string("FOO")));

    // The same on an object without a player, through the static strings.
    smart_ptr<as_object> lone = new (swf::MEMHINT_DEFAULT) as_object(nullptr);
    lone->set_member(rt_stringi("Bar"), as_value(3));
    EXPECT_EQ(member(lone.get_ptr(), "BAR").to_number(), 3);
}

TEST_F(ObjectTest, FlagsTravelWithValuesAndUndefinedClearsThem)
{
    smart_ptr<as_object> o = make_object();
    // Stores the member with the DONT_ENUM flag, which keeps it out of the enumeration.
    o->builtin_member(rt_stringi("hidden"), as_value(1));
    o->set_member(rt_stringi("shown"), as_value(2));
    EXPECT_EQ(enumerate(o.get_ptr()), std::vector<std::string>{"shown"});

    // Read with its flags and stored under another name: hidden too.
    as_value read;
    // The value comes back together with its flags, so the plain set_member that follows passes
    // DONT_ENUM on to "copy".
    o->get_member(rt_stringi("hidden"), &read);
    o->set_member(rt_stringi("copy"), read);
    EXPECT_EQ(enumerate(o.get_ptr()), std::vector<std::string>{"shown"});

    // Undefined replaces the flags: the member shows again.
    o->set_member(rt_stringi("hidden"), as_value());
    // "copy" is still hidden here; only the member that received undefined has lost its flag.
    std::vector<std::string> names = enumerate(o.get_ptr());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hidden", "shown"}));
}

TEST_F(ObjectTest, WatchCallbackSeesNameOldNewAndUserDataAndItsResultIsStored)
{
    smart_ptr<noticing_object> o = new (swf::MEMHINT_DEFAULT) noticing_object(get_player());
    o->set_member(rt_stringi("x"), as_value(1));
    // Observes the callback without keeping it alive, so it can show whether the watch entry holds
    // a reference of its own.
    flashrt::weak_ptr<as_object> callback_alive;
    {
        smart_ptr<as_c_function> callback = make_native(&record_watch);
        callback_alive = callback.get_ptr();
        // Registered as "X" for a member stored as "x": watches ignore case too.
        EXPECT_TRUE(o->watch(rt_string("X"), callback.get_ptr(), as_value("user")));
    }
    get_player()->clear_garbage(); // only the watch entry holds the callback now
    ASSERT_NE(callback_alive.get_ptr(), nullptr);

    s_watch = watch_record();
    // The answer takes the place of the value being stored: 2 goes in, the callback returns 10,
    // and both the member and the notice show 10.
    s_watch.answer = as_value(10);
    o->set_member(rt_stringi("x"), as_value(2));
    EXPECT_EQ(s_watch.args, (std::vector<std::string>{"x", "1", "2", "user"}));
    EXPECT_EQ(member(o.get_ptr(), "x").to_number(), 10);
    EXPECT_EQ(o->notices.back(), "x=10");

    // A callback that answers nothing stores undefined.
    s_watch.answer = as_value();
    o->set_member(rt_stringi("x"), as_value(3));
    EXPECT_TRUE(member(o.get_ptr(), "x").is_undefined());

    // A callback storing into its own member is not called again for it.
    s_watch = watch_record();
    // The outer store calls the callback, whose own store of "inner" goes through without a second
    // call. The callback then returns "outer", which is written last and wins.
    s_watch.store_into_member = true;
    s_watch.answer = as_value("outer");
    o->set_member(rt_stringi("x"), as_value(4));
    EXPECT_EQ(s_watch.calls, 1);
    EXPECT_STREQ(member(o.get_ptr(), "x").to_string(), "outer");

    // The first call removes the entry and the second finds none to remove. Stores after that go
    // straight to the member.
    EXPECT_TRUE(o->unwatch(rt_string("x")));
    EXPECT_FALSE(o->unwatch(rt_string("x")));
    s_watch = watch_record();
    o->set_member(rt_stringi("x"), as_value(5));
    EXPECT_EQ(s_watch.calls, 0);
    EXPECT_EQ(member(o.get_ptr(), "x").to_number(), 5);
    // A watch needs a function, so a null callback is refused.
    EXPECT_FALSE(o->watch(rt_string("y"), nullptr, as_value()));
}

TEST_F(ObjectTest, ReadOnlyMemberStaysButWatchAndNoticeStillRun)
{
    smart_ptr<noticing_object> o = new (swf::MEMHINT_DEFAULT) noticing_object(get_player());
    as_value fixed(7);
    // The flag is part of the value, so the first store both creates the member and locks it at 7.
    fixed.set_flags(as_value::READ_ONLY);
    o->set_member(rt_stringi("k"), fixed);
    smart_ptr<as_c_function> callback = make_native(&record_watch);
    o->watch(rt_string("k"), callback.get_ptr(), as_value());
    s_watch = watch_record();
    s_watch.answer = as_value(8);
    // The store offers 9, the callback turns it into 8 and the notice reports "k=8", yet the
    // member still holds 7. A notice therefore does not prove that the value changed.
    o->set_member(rt_stringi("k"), as_value(9));
    EXPECT_EQ(s_watch.calls, 1);
    EXPECT_EQ(o->notices.back(), "k=8");
    EXPECT_EQ(member(o.get_ptr(), "k").to_number(), 7);
}

namespace
{

/// Adds twenty members while "grow" is being stored, so that the table is rebuilt between the
/// first look-up of the stored name and the store.
class growing_object : public as_object
{
public:
    explicit growing_object(flashrt::player* owner) : as_object(owner) {}
    void notify_set_member(const rt_stringi& name, const as_value& /*value*/) override
    {
        // The set_member calls below come back into this method for every added member; checking
        // the name lets those nested calls return at once.
        if (std::string(name.c_str()) != "grow" || grown)
        {
            return;
        }
        grown = true;
        for (int i = 0; i < 20; ++i)
        {
            set_member(rt_stringi(("m" + std::to_string(i)).c_str()), as_value(i));
        }
    }
    // Doubles as the trigger: a test sets it to true while it prepares the table and to false to
    // arm the growth for the next store of "grow".
    bool grown = false;
};

} // namespace

TEST_F(ObjectTest, StoresWithoutWatchesKeepReadOnlyFlagsAndNoticesAndSurviveATableRebuild)
{
    smart_ptr<noticing_object> o = new (swf::MEMHINT_DEFAULT) noticing_object(get_player());
    as_value fixed(7);
    fixed.set_flags(as_value::READ_ONLY);
    o->set_member(rt_stringi("k"), fixed);
    o->set_member(rt_stringi("k"), as_value(9));
    EXPECT_EQ(member(o.get_ptr(), "k").to_number(), 7);
    // With no watch the notice carries the value offered, so the refused 9 is reported just like
    // the accepted 7.
    EXPECT_EQ(o->notices, (std::vector<std::string>{"k=7", "k=9"}));

    // A new member given an undefined value with flags holds it without them: it enumerates.
    as_value hidden_undefined;
    // The flags are set on a value that stays undefined; a store that copied them would hide "u"
    // from the enumeration below.
    hidden_undefined.set_flags(as_value::DONT_ENUM);
    o->set_member(rt_stringi("u"), hidden_undefined);
    std::vector<std::string> names = enumerate(o.get_ptr());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"k", "u"}));

    // A member stored from its own slot keeps its value.
    o->set_member(rt_stringi("s"), as_value(5));
    const flashrt::as_object::member_table* members = o->get_members();
    const rt_stringi s_name("s");
    const int s_index = members->find_index(flashrt::stringi_pointer(&s_name));
    ASSERT_GE(s_index, 0);
    // The value handed in is the one the table entry already holds. A store that cleared the entry
    // before taking over the new value could lose the 5.
    o->set_member(s_name, flashrt::as_object::member_table::iterator(members, s_index)->second);
    EXPECT_EQ(member(o.get_ptr(), "s").to_number(), 5);

    // The notice rebuilds the table: the store still lands on the stored name (3 members plus
    // "grow" plus 20 outgrow the first table).
    smart_ptr<growing_object> g = new (swf::MEMHINT_DEFAULT) growing_object(get_player());
    // Keeps the growth switched off while the three members go in, so that "grow" already has a
    // slot when the armed store begins.
    g->grown = true;
    g->set_member(rt_stringi("a"), as_value(1));
    g->set_member(rt_stringi("grow"), as_value(2));
    g->set_member(rt_stringi("b"), as_value(3));
    g->grown = false;
    // This store finds "grow", then the notice adds m0 to m19 and the table is rebuilt. A position
    // remembered from before would now be stale, so the members around it are checked as well as
    // "grow" itself.
    g->set_member(rt_stringi("grow"), as_value(4));
    EXPECT_EQ(member(g.get_ptr(), "grow").to_number(), 4);
    EXPECT_EQ(member(g.get_ptr(), "a").to_number(), 1);
    EXPECT_EQ(member(g.get_ptr(), "b").to_number(), 3);
    EXPECT_EQ(member(g.get_ptr(), "m0").to_number(), 0);
    EXPECT_EQ(member(g.get_ptr(), "m19").to_number(), 19);
}

namespace
{

/// While "grow" is stored, empties the member table and refills it until another member sits in
/// the slot that "grow" held: the store must not land on that member.
class refilling_object : public as_object
{
public:
    explicit refilling_object(flashrt::player* owner) : as_object(owner) {}
    void notify_set_member(const rt_stringi& name, const as_value& /*value*/) override
    {
        if (std::string(name.c_str()) != "grow" || refilled)
        {
            return;
        }
        refilled = true;
        // Removes "grow" as well, although its store is still under way.
        drop_members();
        // Adds keys until one lands in the old slot of "grow", and stops right there so that no
        // later insertion can move it. After 64 tries without a hit occupant stays empty, which
        // the test treats as a failure.
        for (int i = 0; i < 64 && occupant.empty(); ++i)
        {
            const std::string key = "r" + std::to_string(i);
            const rt_stringi key_name(key.c_str());
            set_member(key_name, as_value(i));
            // find_index gives the position inside the table, so equality means that the new key
            // sits exactly where "grow" was.
            if (get_members()->find_index(flashrt::stringi_pointer(&key_name)) == grow_slot)
            {
                occupant = key;
                occupant_value = i;
            }
        }
    }
    bool refilled = false;
    // Must be filled in by the test before it arms the refill. The initial -1 matches no stored
    // member, as the index of a found one is zero or more.
    int grow_slot = -1;
    std::string occupant;
    int occupant_value = -1;
};

} // namespace

TEST_F(ObjectTest, StoreFindsItsMemberAgainWhenTheNotificationRefilledTheTable)
{
    smart_ptr<refilling_object> o = new (swf::MEMHINT_DEFAULT) refilling_object(get_player());
    // The first store only creates "grow" so that its slot can be read; the refill is armed
    // afterwards.
    o->refilled = true;
    o->set_member(rt_stringi("grow"), as_value(1));
    const rt_stringi grow("grow");
    o->grow_slot = o->get_members()->find_index(flashrt::stringi_pointer(&grow));
    ASSERT_GE(o->grow_slot, 0);
    o->refilled = false;

    o->set_member(rt_stringi("grow"), as_value(4));
    // Without a member in the old slot the checks below would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(o->occupant.empty());
    // "grow" was dropped with the table: the store adds it anew, and the member now in its old
    // slot keeps its own value.
    EXPECT_EQ(member(o.get_ptr(), "grow").to_number(), 4);
    // Writing through the remembered slot would have put the 4 into this member.
    EXPECT_EQ(member(o.get_ptr(), o->occupant.c_str()).to_number(), o->occupant_value);
}

namespace
{

// Filled by count_set: how often the setter ran and on which object.
int s_setter_calls = 0;
as_object* s_setter_this = nullptr;

// A setter receives the stored value as its single argument. The checks sit inside the callback
// because the arguments can be read only during the call.
void count_set(const fn_call& fn)
{
    ++s_setter_calls;
    s_setter_this = fn.m_this_ptr;
    EXPECT_EQ(fn.m_nargs, 1);
    EXPECT_EQ(fn.arg(0).to_number(), 42);
}

void answer_six(const fn_call& fn)
{
    fn.m_result->set_double(6);
}

} // namespace

TEST_F(ObjectTest, PropertyMembersBindToTheObjectAskedAndTakeStoresThroughTheSetter)
{
    smart_ptr<as_c_function> getter = make_native(&answer_six);
    smart_ptr<as_c_function> setter = make_native(&count_set);
    smart_ptr<as_object> proto = make_object();
    // The null second argument leaves the property without a target; reading it through an object
    // supplies one.
    as_value property(new (swf::MEMHINT_DEFAULT)
                          flashrt::as_property(as_value(getter.get_ptr()), as_value(setter.get_ptr())),
                      nullptr);
    // No property exists under "p" yet, so this store installs the property value itself instead
    // of calling a setter.
    proto->set_member(rt_stringi("p"), property);

    smart_ptr<as_object> o = make_object();
    o->set_proto(proto.get_ptr());
    as_value read;
    ASSERT_TRUE(o->get_member(rt_stringi("p"), &read));
    EXPECT_EQ(read.get_property_target(), o.get_ptr()); // bound to the object asked, not the prototype
    EXPECT_EQ(read.to_number(), 6);

    s_setter_calls = 0;
    // The other spelling still reaches the property, so 42 goes to the setter once, with the
    // prototype as its this object.
    proto->set_member(rt_stringi("P"), as_value(42));
    EXPECT_EQ(s_setter_calls, 1);
    EXPECT_EQ(s_setter_this, proto.get_ptr());
    EXPECT_TRUE(member(proto.get_ptr(), "p").is_property()); // not replaced
}

TEST_F(ObjectTest, CreateProtoFlattensTheClassPrototypeUnderOwnMembers)
{
    // A function without native code is enough here: it is not called, only its "prototype" member
    // and its identity are used.
    smart_ptr<as_c_function> ctor = make_native(nullptr);
    as_object* class_proto = member(ctor.get_ptr(), "prototype").to_object();
    ASSERT_NE(class_proto, nullptr);
    class_proto->set_member(rt_stringi("shared"), as_value(1));
    class_proto->set_member(rt_stringi("m"), as_value(1));
    smart_ptr<as_c_function> class_ctor = make_native(nullptr);
    // A separate constructor on the class prototype makes the two links distinguishable: the
    // created prototype must take over class_ctor, while the instance itself gets ctor.
    class_proto->set_ctor(as_value(class_ctor.get_ptr()));

    smart_ptr<as_object> instance = make_object();
    instance->set_member(rt_stringi("m"), as_value(2));
    // Creates a new object, fills it from the class prototype, links it as the prototype of the
    // instance and returns it. "shared" is then found through that link, while "m" is found on the
    // instance first and stays 2.
    as_object* proto = instance->create_proto(as_value(ctor.get_ptr()));

    EXPECT_EQ(member(instance.get_ptr(), "shared").to_number(), 1);
    EXPECT_EQ(member(instance.get_ptr(), "m").to_number(), 2); // own members win
    as_value proto_ctor;
    ASSERT_TRUE(proto->get_ctor(&proto_ctor));
    EXPECT_EQ(proto_ctor.to_object(), class_ctor.get_ptr());
    as_value instance_ctor;
    ASSERT_TRUE(instance->get_ctor(&instance_ctor));
    EXPECT_EQ(instance_ctor.to_object(), ctor.get_ptr());
    EXPECT_EQ(instance->get_proto(), proto);

    // Copied, not linked: later additions to the class prototype are not seen.
    class_proto->set_member(rt_stringi("later"), as_value(3));
    EXPECT_TRUE(member(instance.get_ptr(), "later").is_undefined());

    // A constructor whose prototype is not an object: no copy, constructor still set.
    smart_ptr<as_c_function> bare = make_native(nullptr);
    // Replacing the prototype by a number makes get_prototype answer null, the case in which there
    // is nothing to copy.
    bare->set_member(rt_stringi("prototype"), as_value(5));
    EXPECT_EQ(bare->get_prototype(), nullptr);
    smart_ptr<as_object> other = make_object();
    other->create_proto(as_value(bare.get_ptr()));
    EXPECT_TRUE(other->get_ctor(&instance_ctor));
}

TEST_F(ObjectTest, InstanceTestsFollowConstructorsAlongThePrototypeChain)
{
    flashrt::array<flashrt::with_stack_entry> no_scope;
    smart_ptr<flashrt::as_s_function> f =
        new (swf::MEMHINT_DEFAULT) flashrt::as_s_function(get_player(), nullptr, 0, no_scope);
    // Built from the same arguments as f, so only identity can tell the two functions apart.
    smart_ptr<flashrt::as_s_function> g =
        new (swf::MEMHINT_DEFAULT) flashrt::as_s_function(get_player(), nullptr, 0, no_scope);
    smart_ptr<as_c_function> object_ctor = make_native(&flashrt::as_global_object_ctor);
    smart_ptr<as_c_function> other_native = make_native(&answer_six);

    smart_ptr<as_object> plain = make_object();
    // No constructor was set on this object, yet it counts as an Object. An unrelated native and
    // null do not match.
    EXPECT_TRUE(plain->is_instance_of(object_ctor.get_ptr()));
    EXPECT_FALSE(plain->is_instance_of(other_native.get_ptr()));
    EXPECT_FALSE(plain->is_instance_of(nullptr));

    smart_ptr<as_object> made_by_f = make_object();
    made_by_f->set_ctor(as_value(f.get_ptr()));
    EXPECT_TRUE(made_by_f->is_instance_of(f.get_ptr()));
    EXPECT_FALSE(made_by_f->is_instance_of(g.get_ptr()));

    // Through the prototype chain: the prototype was made by g.
    smart_ptr<as_object> base = make_object();
    base->set_ctor(as_value(g.get_ptr()));
    // The same question about g was answered with false just above; the prototype link alone
    // changes that, as the search goes on from f to the constructor of base.
    made_by_f->set_proto(base.get_ptr());
    EXPECT_TRUE(made_by_f->is_instance_of(g.get_ptr()));
    EXPECT_TRUE(as_value(made_by_f.get_ptr()).is_instance_of(g.get_ptr()));
    // A primitive 5 also counts as an Object, whereas undefined is an instance of nothing asked
    // here.
    EXPECT_TRUE(as_value(5).is_instance_of(object_ctor.get_ptr()));
    EXPECT_FALSE(as_value().is_instance_of(object_ctor.get_ptr()));
}

TEST_F(ObjectTest, FindTargetWalksClipPaths)
{
    smart_ptr<test_clip> movie = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), nullptr, "");
    script_test::test_root r(get_player(), 100, 100);
    r.set_root_movie(movie.get_ptr());
    test_clip* a = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), movie.get_ptr(), "a");
    test_clip* b = new (swf::MEMHINT_DEFAULT) test_clip(get_player(), a, "b");
    smart_ptr<as_object> odd = make_object();
    // A member whose name looks like a path. Finding it shows that the whole text is tried as a
    // name too, not just split at its dots.
    movie->set_member(rt_stringi("a..b"), as_value(odd.get_ptr()));
    movie->set_member(rt_stringi("n"), as_value(3));

    // Dots and slashes both separate steps, case is ignored, a leading slash starts at the root
    // movie, and ".." or "_parent" goes up one level: "../b" from b climbs to a and comes back
    // down to b. An empty path is the starting object. A missing step, or a number where an object
    // is needed, gives null.
    const struct
    {
        as_object* from;
        const char* path;
        as_object* expected;
    } rows[] = {
        {movie.get_ptr(), "", movie.get_ptr()},
        {movie.get_ptr(), "a.b", b},
        {movie.get_ptr(), "a/b", b},
        {movie.get_ptr(), "A/B", b},
        {b, "/a", a},
        {b, "/", movie.get_ptr()},
        {movie.get_ptr(), "a..b", odd.get_ptr()},
        {b, "_parent", a},
        {b, "../b", b},
        {b, "_parent._parent", movie.get_ptr()},
        {movie.get_ptr(), "a/c", nullptr},
        {movie.get_ptr(), "n/x", nullptr},
        {movie.get_ptr(), "n", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.from->find_target(row.path), row.expected);
    }
    // In the overload that takes a value, a string is resolved as a path, an object is returned as
    // it is and a number gives null.
    EXPECT_EQ(movie->find_target(as_value("a")), a);
    EXPECT_EQ(movie->find_target(as_value(odd.get_ptr())), odd.get_ptr());
    EXPECT_EQ(movie->find_target(as_value(1)), nullptr);
}

TEST_F(ObjectTest, CopyToAndEventsUseTheVirtualMembers)
{
    smart_ptr<as_object> from = make_object();
    smart_ptr<as_object> to = make_object();
    from->builtin_member(rt_stringi("h"), as_value(1));
    from->set_member(rt_stringi("v"), as_value(2));
    from->copy_to(to.get_ptr());
    // The copy includes the hidden member and keeps it hidden; losing the flag would make "h"
    // appear in a for-in over the target.
    EXPECT_EQ(member(to.get_ptr(), "h").get_flags(), as_value::DONT_ENUM);
    EXPECT_EQ(member(to.get_ptr(), "v").to_number(), 2);

    flashrt::event_id enter(flashrt::event_id::ENTER_FRAME);
    // Without a member for the event nothing runs and the answer is false. Storing a function as
    // "onEnterFrame" is all it takes to handle it.
    EXPECT_FALSE(to->on_event(enter));
    smart_ptr<as_c_function> handler = make_native(&record_watch);
    to->set_member(rt_stringi("onEnterFrame"), as_value(handler.get_ptr()));
    flashrt::array<as_value> args;
    args.push_back(as_value("first"));
    args.push_back(as_value(2));
    s_watch = watch_record();
    // The event refers to args by address, so the array has to outlive this call. Its values reach
    // the handler in the order they were added.
    EXPECT_TRUE(to->on_event(flashrt::event_id(flashrt::event_id::ENTER_FRAME, 0, &args)));
    EXPECT_EQ(s_watch.args, (std::vector<std::string>{"first", "2"}));
}
