#include "MovieTestSupport.h"

#include "flashrt/as_timer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_timer;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;

namespace
{

/// One recorded call of a timer: the this object and the arguments as text.
struct timer_call
{
    as_object* self;
    std::vector<std::string> args;
};

std::vector<timer_call>& calls()
{
    static std::vector<timer_call> s_calls;
    return s_calls;
}

void record(const flashrt::fn_call& fn)
{
    timer_call c{fn.m_this_ptr, {}};
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        c.args.push_back(script_test::text_of(fn.arg(i)));
    }
    calls().push_back(c);
}

/// A playing movie of one 30 fps frame; timers are built from a call record as setInterval
/// builds them.
class TimerTest : public movie_test::movie_fixture
{
protected:
    TimerTest()
    {
        calls().clear();
        m_def = load(testsupport::SwfWriter());
        m_root = m_def->create_instance();
        m_callback = make_native(&record);
    }

    /// A timer calling `func` on `self` every `ms` milliseconds with `extra` as its arguments.
    smart_ptr<as_timer> make_timer(double ms, const as_value& self, const as_value& func,
                                   const std::vector<as_value>& extra = {})
    {
        flashrt::as_environment env(get_player());
        // The call record of setInterval(func, ms, extra...): the extra arguments start at 2.
        std::vector<as_value> args = {func, as_value(ms)};
        args.insert(args.end(), extra.begin(), extra.end());
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i)
        {
            env.push(args[i]);
        }
        as_value result;
        flashrt::fn_call fn(&result, nullptr, nullptr, &env, static_cast<int>(args.size()),
                            env.get_top_index(), "setInterval");
        return new (swf::MEMHINT_DEFAULT) as_timer(self, func, ms, fn, 2);
    }

    /// Call counts after each of the given root advances.
    std::vector<int> run(const std::vector<float>& steps)
    {
        std::vector<int> counts;
        for (float dt : steps)
        {
            m_root->advance(dt, false);
            counts.push_back(static_cast<int>(calls().size()));
        }
        return counts;
    }

    smart_ptr<flashrt::movie_def_impl> m_def;
    smart_ptr<flashrt::root> m_root;
    smart_ptr<flashrt::as_c_function> m_callback;
};

TEST_F(TimerTest, FiresWhenTheAdvancedTimeReachesTheInterval)
{
    struct timer_case
    {
        const char* what;
        double ms;
        std::vector<float> steps;
        std::vector<int> counts;
    };
    const timer_case cases[] = {
        {"100 ms at 0.05 s steps: every second advance",
         100,
         {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f},
         {0, 1, 1, 2, 2, 3}},
        {"100 ms in one 1 s step: once", 100, {1.0f}, {1}},
        {"interval 0: every advance, a 0 s one too", 0, {0.0f, 0.05f, 0.0f}, {1, 2, 3}},
        {"NaN interval: never", std::numeric_limits<double>::quiet_NaN(), {0.05f, 1.0f, 10.0f}, {0, 0, 0}},
    };
    for (const timer_case& c : cases)
    {
        calls().clear();
        smart_ptr<as_timer> timer = make_timer(c.ms, as_value(), as_value(m_callback.get_ptr()));
        EXPECT_EQ(run(c.steps), c.counts) << c.what;
        timer->clear();
    }

    calls().clear();
    smart_ptr<as_timer> timer = make_timer(100, as_value(), as_value(m_callback.get_ptr()));
    run({1.0f});
    EXPECT_EQ(timer->get_elapsed(), 0.0f) << "the time beyond the interval is dropped";
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(calls()[0].args.empty());
}

TEST_F(TimerTest, CallsAnObjectsMethodWithTheArgumentsInOrder)
{
    smart_ptr<as_object> target = make_object();
    smart_ptr<as_timer> timer = make_timer(50, as_value(target.get_ptr()), as_value(m_callback.get_ptr()),
                                           {as_value("first"), as_value(2)});
    run({0.05f});
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].self, target.get_ptr());
    EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"first", "2"}));
}

TEST_F(TimerTest, ClearedJustBeforeFiringNeverCalls)
{
    smart_ptr<as_timer> timer = make_timer(100, as_value(), as_value(m_callback.get_ptr()));
    EXPECT_EQ(m_root->get_advance_listeners().size(), 1);
    run({0.09f});
    timer->clear();
    EXPECT_EQ(m_root->get_advance_listeners().size(), 0);
    EXPECT_EQ(run({0.05f, 1.0f}), (std::vector<int>{0, 0}));
}

TEST_F(TimerTest, WithoutACurrentRootTheTimerIsNotStarted)
{
    get_player()->set_root(nullptr);
    smart_ptr<as_timer> timer = make_timer(0, as_value(), as_value(m_callback.get_ptr()));
    EXPECT_TRUE(logged("as_timer: no movie is playing; the timer is not started\n"));
    EXPECT_EQ(m_root->get_advance_listeners().size(), 0);
    timer->clear();
    EXPECT_TRUE(logged("as_timer: no movie is playing; nothing to clear\n"));
    m_root->advance(1.0f, false);
    EXPECT_TRUE(calls().empty());
}

TEST_F(TimerTest, WhatOnlyATimerHoldsSurvivesCollection)
{
    // A callback whose prototype refers back to it, and a this object with a child that refers
    // back to it: cycles that nothing but the timer reaches.
    smart_ptr<flashrt::as_c_function> callback = make_native(&record);
    as_object* prototype = callback->get_prototype();
    prototype->set_member(rt_stringi("back"), as_value(callback.get_ptr()));
    smart_ptr<as_object> self = make_object();
    smart_ptr<as_object> child = make_object();
    self->set_member(rt_stringi("child"), as_value(child.get_ptr()));
    child->set_member(rt_stringi("parent"), as_value(self.get_ptr()));
    smart_ptr<as_timer> timer = make_timer(10000, as_value(self.get_ptr()), as_value(callback.get_ptr()),
                                           {as_value(child.get_ptr())});

    // A whole frame runs one collection of the player.
    const int heap_before = get_player()->get_heap_size();
    m_root->advance(1.0f, false);
    EXPECT_EQ(callback->get_gc_mark(), get_player()->get_gc_pass());
    EXPECT_EQ(callback->get_prototype(), prototype);
    EXPECT_EQ(script_test::member(prototype, "back").to_object(), callback.get_ptr());
    EXPECT_EQ(script_test::member(self.get_ptr(), "child").to_object(), child.get_ptr());
    EXPECT_EQ(script_test::member(child.get_ptr(), "parent").to_object(), self.get_ptr());
    EXPECT_TRUE(get_player()->is_in_heap(callback.get_ptr()));
    EXPECT_TRUE(get_player()->is_in_heap(child.get_ptr()));
    EXPECT_LE(get_player()->get_heap_size(), heap_before);

    // Once the timer is cleared and dropped, the same cycles are garbage and are cut.
    timer->clear();
    timer = nullptr;
    m_root->advance(2.0f, false);
    EXPECT_EQ(callback->get_prototype(), nullptr);
    // Cutting one link of the pair is enough to free it.
    EXPECT_TRUE(script_test::member(child.get_ptr(), "parent").is_undefined() ||
                script_test::member(self.get_ptr(), "child").is_undefined());
}

} // namespace
