/*
 * Runs the player runtime through GoogleTest cases: the context's player list, the stage object,
 * interned strings, name and method tables, garbage collection, random numbers, the clock and
 * plugin loading. Cases built on the fixture work on its player and context, which GoogleTest
 * creates afresh per test. The table, random and callback cases touch process-wide state instead,
 * so they clear or reset it themselves and do not depend on what ran before. The collector cases
 * share one pattern: build an object graph in an inner scope, let the strong references go,
 * collect, then ask weak pointers what survived.
 */
#include "ScriptTestSupport.h"

#include "flashrt/as_array.h"
#include "flashrt/as_boolean.h"
#include "flashrt/as_number.h"
#include "flashrt/as_string.h"
#include "flashrt/rt_loadlib.h"
#include "flashrt/rt_random.h"
#include "flashrt/rt_timer.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using flashrt::as_environment;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::player;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::weak_ptr;
using script_test::member;

namespace
{

class PlayerTest : public script_test::player_test
{
protected:
    // Runs one full collection by calling the player's two steps back to back. The tests below
    // expect a single call to be enough to free an unreachable cycle.
    void collect()
    {
        get_player()->set_as_garbage();
        get_player()->clear_garbage();
    }
};

} // namespace

TEST_F(PlayerTest, ContextListsItsPlayersInOrder)
{
    // The fixture's own player is already in the list, so two more make three.
    smart_ptr<player> second = new (swf::MEMHINT_DEFAULT) player(&m_context);
    smart_ptr<player> third = new (swf::MEMHINT_DEFAULT) player(&m_context);
    ASSERT_EQ(m_context.m_players.size(), 3);
    // This was the only strong reference, so the player dies here and must take itself out of the
    // context. The list closes the gap: the third player moves from index 2 to index 1. If the
    // list held counted references, the size would stay 3.
    second = nullptr;
    ASSERT_EQ(m_context.m_players.size(), 2);
    EXPECT_EQ(m_context.m_players[0], get_player());
    EXPECT_EQ(m_context.m_players[1], third.get_ptr());
    EXPECT_EQ(m_context.m_host_word[0], nullptr);
    EXPECT_EQ(m_context.m_host_word[1], nullptr);
}

TEST_F(PlayerTest, StageAnswersOnlyTheMovieSize)
{
    flashrt::as_stage* stage = get_player()->get_stage();
    EXPECT_TRUE(stage->is(flashrt::AS_STAGE));
    // A null destination asks only whether the member exists; the result is in the return value.
    EXPECT_FALSE(stage->get_member(rt_stringi("width"), nullptr)); // no movie yet
    // Constructing the root is enough to make it the player's root, as the next check confirms;
    // the stage then reports its size.
    script_test::test_root r(get_player(), 1024, 600);
    EXPECT_EQ(get_player()->get_root(), &r);
    // "Width" and "height" differ in case on purpose: stage members are found whatever the case.
    EXPECT_EQ(member(stage, "Width").to_number(), 1024);
    EXPECT_EQ(member(stage, "height").to_number(), 600);
    // A written scaleMode cannot be read back through get_member, yet the name still turns up in
    // the enumeration below.
    stage->set_member(rt_stringi("scaleMode"), as_value("noScale"));
    EXPECT_FALSE(stage->get_member(rt_stringi("scaleMode"), nullptr));

    as_environment env(get_player());
    // Enumeration pushes the member names onto the environment's stack, so popping until it is
    // empty collects them all. Sorting frees the check from the order of pushing.
    stage->enumerate(&env);
    std::vector<std::string> names;
    while (env.stack_size() > 0)
    {
        names.push_back(env.pop().to_string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"height", "scaleMode", "width"}));
}

TEST_F(PlayerTest, KeepsWorkdirAndCallbacks)
{
    get_player()->set_workdir("menus/");
    // Null leaves the stored directory as it was, while the empty string further down is a real
    // value and replaces it.
    get_player()->set_workdir(nullptr);
    EXPECT_STREQ(get_player()->get_workdir(), "menus/");
    get_player()->set_workdir("");
    EXPECT_STREQ(get_player()->get_workdir(), "");

    auto first = [](flashrt::character*, const char*, const char*) {};
    auto second = [](flashrt::character*, const char*, const char*) {};
    flashrt::register_fscommand_callback(first);
    // There is one callback slot for the process, so the later registration wins. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers.
    flashrt::register_fscommand_callback(second);
    EXPECT_EQ(flashrt::get_fscommand_callback(), static_cast<flashrt::fscommand_callback>(second));
    // Empties the slot so that later tests do not inherit this callback.
    flashrt::register_fscommand_callback(nullptr);
    EXPECT_STREQ(flashrt::get_flashrt_version(), "LINUX");
}

TEST_F(PlayerTest, InternsOneCopyPerTextWithCase)
{
    // These checks compare pointers, not text: equal text must give the same object. "ONPRESS"
    // gets its own copy because interning respects case, unlike member lookup.
    const rt_string* a = get_player()->get_const_string(rt_string("onPress"));
    EXPECT_TRUE(a->is_permanent());
    EXPECT_EQ(get_player()->get_const_string(rt_string("onPress")), a);
    EXPECT_NE(get_player()->get_const_string(rt_string("ONPRESS")), a);
    // The static table is separate from the player's, so the same text has a different address
    // there but a stable one within the table.
    const rt_string* s = flashrt::get_static_string(rt_string("onPress"));
    EXPECT_NE(s, a);
    EXPECT_EQ(flashrt::get_static_string(rt_string("onPress")), s);
}

TEST(StandardNames, NumbersNamesWithoutRegardToCase)
{
    // A miss is -1 and not 0, because 0 is the number of "_x". The pair "_x" and "_X" shows that
    // case is ignored.
    const struct
    {
        const char* name;
        int number;
    } rows[] = {{"_x", 0},          {"_X", 0},  {"_xmouse", 19}, {"_parent", 21},
                {"this", 33},       {"..", 36}, {"Stage", 39},   {"concatenatedColorTransform", 45},
                {"@@ mystery", -1}, {"foo", -1}};
    for (const auto& r : rows)
    {
        EXPECT_EQ(flashrt::get_standard_member(rt_stringi(r.name)), r.number) << r.name;
    }
    // Lookup rebuilds the map on demand, so clearing it is harmless between lookups. The second
    // clear drops the map that the "_y" lookup just built.
    flashrt::clear_standard_property_map();
    EXPECT_EQ(flashrt::get_standard_member(rt_stringi("_y")), 1); // built again
    flashrt::clear_standard_property_map();
}

TEST(MethodMaps, HoldCallForScriptFunctionsUntilCleared)
{
    // Unlike the property map, the method maps are filled only by this call. After the clear
    // below, a lookup fails instead of filling them again.
    flashrt::standard_method_map_init();
    as_value out;
    EXPECT_TRUE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, rt_stringi("CALL"), &out));
    EXPECT_TRUE(out.is_function());
    EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_OBJECT_METHOD, rt_stringi("call"), nullptr));
    flashrt::clear_standard_method_map();
    EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, rt_stringi("call"), nullptr));
}

// Interned names remember what the name tables answered; the answers must match those for a plain
// name every time, also after the method maps were freed and filled again.
TEST(MethodMaps, InternedNamesGetTheSameAnswersAsPlainOnesAcrossRefills)
{
    const flashrt::permanent_string call("Call");
    const flashrt::permanent_string x_name("_X");
    const flashrt::permanent_string other("notAMember");
    // Starts from empty maps whatever ran earlier, since the first round expects the method lookup
    // to fail.
    flashrt::clear_standard_method_map();
    // The second round matters most: the names now carry answers remembered from maps that have
    // since been freed, and must not use them.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(flashrt::get_standard_member(x_name), 0);
        // Asked twice because the first call may do the real lookup and the second may answer from
        // what the name remembers. The same holds for the miss below.
        EXPECT_EQ(flashrt::get_standard_member(x_name), 0);
        EXPECT_EQ(flashrt::get_standard_member(other), -1);
        EXPECT_EQ(flashrt::get_standard_member(other), -1);
        // Before the maps are filled nothing is found; once filled the same name is.
        EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, call, nullptr));
        flashrt::standard_method_map_init();
        for (int ask = 0; ask < 2; ++ask)
        {
            as_value out;
            EXPECT_TRUE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, call, &out)) << round;
            EXPECT_TRUE(out.is_function());
            EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_OBJECT_METHOD, call, nullptr));
            EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, other, nullptr));
        }
        flashrt::clear_standard_method_map();
        EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_FUNCTION_METHOD, call, nullptr));
        flashrt::clear_standard_property_map();
    }
}

// An interned name remembers the entry it was last found at; a name that several maps hold must
// still answer each map's own method, in any order of asking.
TEST(MethodMaps, InternedNameFoundInOneMapGetsEachMapsOwnMethod)
{
    flashrt::standard_method_map_init();
    // Upper case, so that a match also depends on ignoring case.
    const flashrt::permanent_string name("TOSTRING");
    const struct
    {
        // The order is deliberate: number twice in a row repeats a remembered hit, then string and
        // boolean displace it, and number and string come back after other maps were asked.
        flashrt::builtin_object kind;
        flashrt::as_c_function_ptr method;
    } asks[] = {{flashrt::BUILTIN_NUMBER_METHOD, &flashrt::as_number_to_string},
                {flashrt::BUILTIN_NUMBER_METHOD, &flashrt::as_number_to_string},
                {flashrt::BUILTIN_STRING_METHOD, &flashrt::string_to_string},
                {flashrt::BUILTIN_BOOLEAN_METHOD, &flashrt::as_boolean_to_string},
                {flashrt::BUILTIN_NUMBER_METHOD, &flashrt::as_number_to_string},
                {flashrt::BUILTIN_STRING_METHOD, &flashrt::string_to_string},
                {flashrt::BUILTIN_ARRAY_METHOD, &flashrt::as_array_tostring}};
    for (const auto& ask : asks)
    {
        as_value out;
        ASSERT_TRUE(flashrt::get_builtin(ask.kind, name, &out)) << ask.kind;
        // Success alone would not show which map answered, so the function object is unwrapped and
        // its C function pointer compared.
        const flashrt::as_c_function* function = flashrt::cast_to<flashrt::as_c_function>(out.to_object());
        ASSERT_NE(function, nullptr) << ask.kind;
        EXPECT_EQ(function->m_func, ask.method) << ask.kind;
        // Without a destination the answer is the same.
        EXPECT_TRUE(flashrt::get_builtin(ask.kind, name, nullptr)) << ask.kind;
    }
    // The name was just found in the array map; that memory must not make it appear in maps that
    // lack it.
    EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_SPRITE_METHOD, name, nullptr));
    EXPECT_FALSE(flashrt::get_builtin(flashrt::BUILTIN_OBJECT_METHOD, name, nullptr));
    flashrt::clear_standard_method_map();
}

TEST_F(PlayerTest, InternedMemberNamesMatchStoredNamesOfAnotherCase)
{
    const smart_ptr<as_object> o = new (swf::MEMHINT_DEFAULT) as_object(get_player());
    o->set_member(rt_stringi("Value"), as_value(1));
    // "value" and "Value" are interned as two strings, yet both must reach the one member stored
    // as "Value". The write through the lower-case name changes 1 to 2 in place, so the member
    // count stays 1.
    const rt_string* lower = get_player()->get_const_string(rt_string("value"));
    const rt_string* same = get_player()->get_const_string(rt_string("Value"));
    as_value out;
    ASSERT_TRUE(o->get_member(*flashrt::permanent_string::of(*lower), &out));
    EXPECT_EQ(out.to_number(), 1);
    o->set_member(*flashrt::permanent_string::of(*lower), as_value(2));
    ASSERT_TRUE(o->get_member(*flashrt::permanent_string::of(*same), &out));
    EXPECT_EQ(out.to_number(), 2);
    EXPECT_EQ(o->get_members()->size(), 1);
}

TEST(EventNames, NameEachKind)
{
    const struct
    {
        flashrt::event_id::id_code kind;
        const char* name;
    } rows[] = {{flashrt::event_id::INVALID, "INVALID"},
                {flashrt::event_id::ROLL_OVER, "onRoll_Over"},
                {flashrt::event_id::ENTER_FRAME, "onEnterFrame"},
                {flashrt::event_id::LOAD_START, "onLoadStart"}};
    for (const auto& r : rows)
    {
        EXPECT_STREQ(flashrt::event_id(r.kind).get_function_name().c_str(), r.name);
    }
    // Names are built again on demand after a clear, as the KEY_UP lookup shows; the final clear
    // leaves nothing behind.
    flashrt::clear_standard_fnames();
    EXPECT_STREQ(flashrt::event_id(flashrt::event_id::KEY_UP).get_function_name().c_str(), "onKeyUp");
    flashrt::clear_standard_fnames();
}

TEST_F(PlayerTest, CollectionFreesUnreachableCyclesAndKeepsReachableObjects)
{
    // Weak pointers watch the objects without keeping them alive and read null once an object is
    // gone.
    weak_ptr<as_object> a;
    weak_ptr<as_object> b;
    weak_ptr<as_object> kept;
    weak_ptr<as_object> kept_child;
    weak_ptr<as_object> self_array;
    {
        smart_ptr<as_object> x = make_object();
        smart_ptr<as_object> y = make_object();
        x->set_member(rt_stringi("other"), as_value(y.get_ptr()));
        y->set_member(rt_stringi("other"), as_value(x.get_ptr()));
        a = x.get_ptr();
        b = y.get_ptr();

        smart_ptr<as_object> k = make_object();
        smart_ptr<as_object> kc = make_object();
        k->set_member(rt_stringi("child"), as_value(kc.get_ptr()));
        kc->set_member(rt_stringi("back"), as_value(k.get_ptr())); // a cycle that stays reachable
        // The global object is what makes this pair reachable; the x and y pair has no such link.
        get_player()->get_global()->set_member(rt_stringi("k"), as_value(k.get_ptr()));
        kept = k.get_ptr();
        kept_child = kc.get_ptr();

        smart_ptr<flashrt::as_array> list = new (swf::MEMHINT_DEFAULT) flashrt::as_array(get_player());
        // The smallest cycle: an array whose only element is itself.
        list->push(as_value(list.get_ptr()));
        self_array = list.get_ptr();
    }
    ASSERT_NE(a.get_ptr(), nullptr); // only the cycle and the heap hold them
    collect();
    EXPECT_EQ(a.get_ptr(), nullptr);
    EXPECT_EQ(b.get_ptr(), nullptr);
    EXPECT_EQ(self_array.get_ptr(), nullptr);
    ASSERT_NE(kept.get_ptr(), nullptr);
    ASSERT_NE(kept_child.get_ptr(), nullptr);
    EXPECT_EQ(member(kept_child.get_ptr(), "back").to_object(), kept.get_ptr());
    // A second pass must reach the same verdict, so marks left by the first may not count against
    // live objects.
    collect();
    EXPECT_NE(kept_child.get_ptr(), nullptr);
}

TEST_F(PlayerTest, SweptObjectHeldByTheHostStaysAliveButLosesItsCycles)
{
    // Creation order matters: held enters the heap before partner, which makes partner the later
    // entry that the sweep meets first. Neither is reachable from the global object; only these
    // local pointers keep them alive.
    smart_ptr<as_object> held = make_object();
    smart_ptr<as_object> partner = make_object();
    held->set_member(rt_stringi("p"), as_value(partner.get_ptr()));
    partner->set_member(rt_stringi("h"), as_value(held.get_ptr()));
    held->set_member(rt_stringi("n"), as_value(1));
    // The heap must shrink although both objects live on: a swept object leaves the player's heap
    // even while the host still holds it.
    const int heap_before = get_player()->get_heap_size();
    collect();
    EXPECT_LT(get_player()->get_heap_size(), heap_before);
    // The sweep runs from the last heap entry: the partner goes first, and the reference that
    // leads back to it is cut; the one to the held object no longer closes a cycle.
    EXPECT_TRUE(member(held.get_ptr(), "p").is_undefined());
    EXPECT_EQ(member(partner.get_ptr(), "h").to_object(), held.get_ptr());
    EXPECT_EQ(member(held.get_ptr(), "n").to_number(), 1);
}

TEST_F(PlayerTest, LongChainsAreMarkedAndCutWithoutDeepRecursion)
{
    const int length = 100000;
    weak_ptr<as_object> first;
    weak_ptr<as_object> last;
    {
        smart_ptr<as_object> head = make_object();
        first = head.get_ptr();
        smart_ptr<as_object> current = head;
        // Starts at 1 because the head already counts as the first object. Marking or freeing this
        // chain with one nested call per link could exhaust the call stack.
        for (int i = 1; i < length; ++i)
        {
            smart_ptr<as_object> next = make_object();
            current->set_member(rt_stringi("next"), as_value(next.get_ptr()));
            current = next;
        }
        last = current.get_ptr();
        get_player()->get_global()->set_member(rt_stringi("chain"), as_value(head.get_ptr()));
    }
    collect();
    ASSERT_NE(last.get_ptr(), nullptr); // marked through 100,000 links

    // The ring's closing link is found at the far end of the chain and cut.
    last.get_ptr()->set_member(rt_stringi("next"), as_value(first.get_ptr()));
    flashrt::as_object_set visited;
    // Walks from the first object and drops references that lead back to it. The visited set ends
    // with 100,000 entries, so the walk covered the whole chain.
    first.get_ptr()->clear_refs(&visited, first.get_ptr());
    EXPECT_TRUE(member(last.get_ptr(), "next").is_undefined());
    EXPECT_EQ(visited.size(), length);

    // Unreachable now: swept, and freed link after link.
    get_player()->get_global()->set_member(rt_stringi("chain"), as_value());
    collect();
    EXPECT_EQ(first.get_ptr(), nullptr);
    EXPECT_EQ(last.get_ptr(), nullptr);
}

TEST_F(PlayerTest, DestructionBreaksCyclesOfItsObjects)
{
    weak_ptr<as_object> global;
    weak_ptr<as_object> ring;
    {
        smart_ptr<as_object> x = make_object();
        smart_ptr<as_object> y = make_object();
        x->set_member(rt_stringi("y"), as_value(y.get_ptr()));
        y->set_member(rt_stringi("x"), as_value(x.get_ptr()));
        get_player()->get_global()->set_member(rt_stringi("x"), as_value(x.get_ptr()));
        // Makes the global object refer to itself, so reference counting alone could not free it.
        get_player()->get_global()->set_member(rt_stringi("self"), as_value(get_player()->get_global()));
        ring = x.get_ptr();
        global = get_player()->get_global();
    }
    // Releases the player while the context is still alive, since its player list is checked
    // afterwards.
    m_player = nullptr;
    EXPECT_EQ(global.get_ptr(), nullptr);
    EXPECT_EQ(ring.get_ptr(), nullptr);
    EXPECT_EQ(m_context.m_players.size(), 0);
}

TEST(RandomNumbers, FollowTheGeneratorFromItsInitialState)
{
    // The generator's state is shared by the process, so the expected sequence holds only straight
    // after a reset.
    flashrt::rt_random::reset();
    // Worked by hand from the start-up words and carry (the index wraps from 7 to 0 first).
    const std::uint32_t expected[] = {0xbcdda782u, 0xbd953accu, 0xead75a59u, 0x7f144001u, 0xc0b7416cu,
                                      0x1605bb92u, 0x4de404fbu, 0xbe2f97d5u, 0x7b2060c1u};
    // Nine draws are one more than the eight index positions: the first eight use 0 to 7, and the
    // ninth returns to 0, where it meets a word the first draw has already updated.
    for (std::uint32_t value : expected)
    {
        EXPECT_EQ(flashrt::rt_random::next_random(), value);
    }
    flashrt::rt_random::reset();
    EXPECT_EQ(flashrt::rt_random::next_random(), expected[0]);
}

TEST(Timers, ReadClockAndCalendar)
{
    const std::uint64_t ticks = flashrt::rt_timer::get_ticks();
    EXPECT_GT(ticks, 1500000000000ull); // milliseconds, beyond 2^32
    // Not strictly greater, because both reads can fall within the same millisecond.
    EXPECT_GE(flashrt::rt_timer::get_ticks(), ticks);
    // Calendar arguments are whole seconds: 3 becomes 3000 milliseconds, and the millisecond part
    // of 12345 is 0.
    EXPECT_EQ(flashrt::rt_timer::get_time(3), 3000u);
    EXPECT_EQ(flashrt::rt_timer::get_milli(12345), 0);

    const char* old_tz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old_tz != nullptr ? old_tz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library reread TZ; without it the local-time results could still follow the old
    // zone.
    tzset();
    // 2001-09-09 01:46:40 UTC, a Sunday.
    const std::uint64_t t = 1000000000ull;
    EXPECT_EQ(flashrt::rt_timer::get_fullyear(t), 2001);
    // Follows the C calendar conventions: years count from 1900, so 2001 gives 101; months count
    // from 0, so September is 8; and Sunday is day 0.
    EXPECT_EQ(flashrt::rt_timer::get_year(t), 101);
    EXPECT_EQ(flashrt::rt_timer::get_month(t), 8);
    EXPECT_EQ(flashrt::rt_timer::get_date(t), 9);
    EXPECT_EQ(flashrt::rt_timer::get_day(t), 0);
    EXPECT_EQ(flashrt::rt_timer::get_hours(t), 1);
    EXPECT_EQ(flashrt::rt_timer::get_minutes(t), 46);
    EXPECT_EQ(flashrt::rt_timer::get_seconds(t), 40);
    EXPECT_EQ(flashrt::rt_timer::get_fullyear(0), 1970);
    // An unset TZ and an empty one mean different things to the C library, so the variable is
    // removed again if it was not there before.
    if (old_tz != nullptr)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

TEST(PluginLibraries, NeverLoadAnything)
{
    // Capture has to begin before the object is built, because the constructor itself prints the
    // message.
    testing::internal::CaptureStdout();
    flashrt::rt_loadlib lib("widgets");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't load shared library 'libwidgets.so'\n");
    // Asking for a function after the failed load is allowed and yields null.
    EXPECT_EQ(lib.get_function("flashrt_module_init"), nullptr);
}
