/*
 * Checks the listener list: how it stores receivers weakly, reuses slots, indexes live entries and
 * delivers events. Receivers write into one log shared by the fixture, so its lines give both the
 * recipients and their order. A receiver can also run an action while it is being called, which
 * lets tests change the list or destroy an object in the middle of a delivery. Since the list does
 * not own its entries, the test's smart pointers decide who is alive. The last test covers calling
 * a script method by name, which needs a root.
 */
#include "ScriptTestSupport.h"

#include "flashrt/listener.h"

#include <functional>
#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::event_id;
using flashrt::listener;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;

namespace
{

/// An object that writes its name and what it received into a shared log, and may run an action
/// of the test while it is being called.
class receiver : public as_object
{
public:
    // The log is borrowed and must outlive the receiver.
    receiver(flashrt::player* owner, std::vector<std::string>* log, const char* name)
        : as_object(owner), m_log(log), m_name(name)
    {
    }
    // Logs before running the action, so the entry is there whatever the action does to the list.
    bool on_event(const event_id& ev) override
    {
        m_log->push_back(m_name + " event " + std::to_string(ev.m_id));
        if (m_during_call)
        {
            m_during_call();
        }
        return true;
    }
    void advance(float dt) override
    {
        // Seconds become whole milliseconds, so 0.25 is logged as 250.
        m_log->push_back(m_name + " advance " + std::to_string(static_cast<int>(dt * 1000.0f)));
    }

    std::vector<std::string>* m_log;
    std::string m_name;
    // Runs on events only; advance() ignores it.
    std::function<void()> m_during_call;
};

class ListenerTest : public script_test::player_test
{
protected:
    /// Outside the player's heap, so that dropping the test's reference kills it.
    smart_ptr<receiver> make_receiver(const char* name)
    {
        return new (swf::MEMHINT_DEFAULT) receiver(nullptr, &log, name);
    }

    std::vector<std::string> log;
};

} // namespace

TEST_F(ListenerTest, AddingTwiceKeepsOneEntryAndNullIsIgnored)
{
    listener l;
    smart_ptr<receiver> a = make_receiver("a");
    l.add(a.get_ptr());
    l.add(a.get_ptr());
    l.add(nullptr);
    // Neither the second add nor the null counts, and the single log line below confirms one call
    // per event.
    EXPECT_EQ(l.size(), 1);
    EXPECT_EQ(a->get_ref_count(), 1); // held weakly
    l.notify(event_id(event_id::LOAD));
    EXPECT_EQ(log, (std::vector<std::string>{"a event 10"}));
}

TEST_F(ListenerTest, DeadAndRemovedEntriesFreeTheirSlotForTheNextAdd)
{
    listener l;
    smart_ptr<receiver> a = make_receiver("a");
    smart_ptr<receiver> b = make_receiver("b");
    smart_ptr<receiver> c = make_receiver("c");
    smart_ptr<receiver> d = make_receiver("d");
    l.add(a.get_ptr());
    l.add(b.get_ptr());
    l.add(c.get_ptr());
    a = nullptr; // dies
    // The dead entry is no longer counted, although nothing removed it explicitly.
    EXPECT_EQ(l.size(), 2);
    l.add(d.get_ptr()); // reuses the first slot
    EXPECT_EQ(l[0], d.get_ptr());
    EXPECT_EQ(l[1], b.get_ptr());
    EXPECT_EQ(l[2], c.get_ptr());

    // With two free slots the last one seen is reused.
    smart_ptr<receiver> e = make_receiver("e");
    l.remove(d.get_ptr());
    l.remove(b.get_ptr());
    l.add(e.get_ptr());
    // e comes ahead of c because it took a freed slot instead of going to the end. Indexes skip
    // empty slots, so c is at 1.
    EXPECT_EQ(l[0], e.get_ptr());
    EXPECT_EQ(l[1], c.get_ptr());
    EXPECT_EQ(l.size(), 2);
}

TEST_F(ListenerTest, IndexingCountsLiveEntriesOnly)
{
    listener l;
    smart_ptr<receiver> first = make_receiver("first");
    smart_ptr<receiver> second = make_receiver("second");
    smart_ptr<receiver> third = make_receiver("third");
    l.add(first.get_ptr());
    l.add(second.get_ptr());
    l.add(third.get_ptr());
    // Leaves an empty first slot, so indexes and slots differ from here on: index 0 is second,
    // index 1 is third.
    first = nullptr;

    struct index_case
    {
        const char* name;
        as_object* expected;
    };
    // A name is read as its leading number: "1abc" means 1, and "abc" has no digits and means 0.
    // "2" is null although three slots were filled, because only two entries are alive.
    const index_case by_name[] = {{"0", second.get_ptr()},
                                  {"1", third.get_ptr()},
                                  {"1abc", third.get_ptr()},
                                  {"abc", second.get_ptr()},
                                  {"2", nullptr},
                                  {"-1", nullptr},
                                  {"3", nullptr}};
    for (const index_case& c : by_name)
    {
        EXPECT_EQ(l[rt_stringi(c.name)], c.expected) << c.name;
    }
    EXPECT_EQ(l[-1], nullptr);
    EXPECT_EQ(l[100], nullptr);

    flashrt::as_environment env(get_player());
    // Pushes the live indexes 0 and 1 rather than the slot positions 1 and 2.
    l.enumerate(&env);
    ASSERT_EQ(env.stack_size(), 2);
    EXPECT_EQ(env.bottom(0).to_number(), 0.0);
    EXPECT_EQ(env.bottom(1).to_number(), 1.0);
}

TEST_F(ListenerTest, DeliveryWorksOnASnapshot)
{
    listener l;
    smart_ptr<receiver> a = make_receiver("a");
    smart_ptr<receiver> b = make_receiver("b");
    smart_ptr<receiver> c = make_receiver("c");
    smart_ptr<receiver> late = make_receiver("late");
    l.add(a.get_ptr());
    l.add(b.get_ptr());
    l.add(c.get_ptr());
    // a removes b and itself and adds a newcomer: b is still called, the newcomer is not.
    a->m_during_call = [&]
    {
        l.remove(b.get_ptr());
        l.remove(a.get_ptr());
        l.add(late.get_ptr());
    };
    // b is out of the list when its turn comes but is still called, because the snapshot was taken
    // earlier and the test keeps b alive.
    l.notify(event_id(event_id::ENTER_FRAME));
    EXPECT_EQ(log, (std::vector<std::string>{"a event 12", "b event 12", "c event 12"}));

    log.clear();
    l.advance(0.25f);
    // The newcomer took a slot freed by a or b, which puts it ahead of c on the next delivery.
    EXPECT_EQ(log, (std::vector<std::string>{"late advance 250", "c advance 250"}));
}

TEST_F(ListenerTest, AReceiverKilledDuringDeliveryIsSkipped)
{
    listener l;
    smart_ptr<receiver> a = make_receiver("a");
    smart_ptr<receiver> b = make_receiver("b");
    l.add(a.get_ptr());
    l.add(b.get_ptr());
    // Drops the last reference to b before its turn. The snapshot does not keep receivers alive,
    // so unlike a removed one, a dead one is not called.
    a->m_during_call = [&] { b = nullptr; };
    l.notify(event_id(event_id::UNLOAD));
    EXPECT_EQ(log, (std::vector<std::string>{"a event 11"}));
    EXPECT_EQ(l.size(), 1);
}

TEST_F(ListenerTest, AliveMarksOnlyLiveListeners)
{
    listener l;
    // Created with the player as owner, unlike those from make_receiver, because its mark is
    // compared with that player's collection pass.
    smart_ptr<receiver> a = new (swf::MEMHINT_DEFAULT) receiver(get_player(), &log, "a");
    l.add(a.get_ptr());
    get_player()->set_as_garbage();
    l.alive();
    // Equality with the current pass is what marks the receiver as reached.
    EXPECT_EQ(a->get_gc_mark(), get_player()->get_gc_pass());
}

namespace
{

// record_method is a free function without state of its own, so the log reaches it through this
// pointer. It must be set before a call and cleared before the fixture's log goes away.
std::vector<std::string>* s_method_log = nullptr;

void record_method(const flashrt::fn_call& fn)
{
    // A this that is null or not a receiver gives null here and is logged as "?".
    const receiver* self = dynamic_cast<const receiver*>(fn.m_this_ptr);
    std::string line = self != nullptr ? self->m_name : "?";
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        line += " " + script_test::text_of(fn.arg(i));
    }
    s_method_log->push_back(line);
}

} // namespace

TEST_F(ListenerTest, NotifyByNameCallsTheMethodWithTheBroadcastArguments)
{
    s_method_log = &log;
    listener l;
    smart_ptr<receiver> with_method = make_receiver("with");
    smart_ptr<receiver> without = make_receiver("without");
    smart_ptr<flashrt::as_c_function> method = make_native(&record_method);
    // Stored as onChanged but broadcast as onchanged below: method names match regardless of case.
    // The receiver without the method is skipped silently.
    with_method->set_member(rt_stringi("onChanged"), as_value(method.get_ptr()));
    l.add(without.get_ptr());
    l.add(with_method.get_ptr());

    flashrt::as_environment env(get_player());
    // The broadcaster pushes its arguments last first, so the first one is on top.
    env.push(as_value("second"));
    env.push(as_value("first"));
    as_value result;
    // Two arguments starting at the top of the stack, so arg(0) is "first" and arg(1) is "second".
    flashrt::fn_call call(&result, nullptr, nullptr, &env, 2, env.get_top_index(), "broadcastMessage");

    l.notify(rt_string("onchanged"), call); // no root yet: nothing is delivered
    EXPECT_TRUE(log.empty());

    // Nothing reads r again; that the root exists is enough for the same call to deliver now.
    smart_ptr<script_test::test_root> r =
        new (swf::MEMHINT_DEFAULT) script_test::test_root(get_player(), 1, 1);
    l.notify(rt_string("onchanged"), call);
    EXPECT_EQ(log, (std::vector<std::string>{"with first second"}));
    // The arguments belong to the broadcaster, so delivery must leave both of them on the stack.
    EXPECT_EQ(env.stack_size(), 2);
    s_method_log = nullptr;
}
