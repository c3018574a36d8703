#include "BuiltinTestSupport.h"

#include "flashrt/as_date.h"
#include "flashrt/rt_timer.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

using builtin_test::ActionAssembler;
using builtin_test::PushItem;
using flashrt::as_date;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::smart_ptr;

namespace
{

std::uint64_t s_now = 0;

std::uint64_t fixed_clock()
{
    return s_now;
}

/// Runs in UTC with the runtime clock fixed at `s_now`.
class DateTest : public builtin_test::builtin_fixture
{
protected:
    DateTest()
    {
        const char* tz = std::getenv("TZ");
        m_had_tz = tz != nullptr;
        m_old_tz = tz != nullptr ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
        flashrt::rt_timer::set_systime_source(&fixed_clock);
    }
    ~DateTest() override
    {
        flashrt::rt_timer::set_systime_source(nullptr);
        if (m_had_tz)
        {
            setenv("TZ", m_old_tz.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }

    /// A Date made by the global function, with `args`.
    smart_ptr<as_object> make_date(const std::vector<as_value>& args = {})
    {
        return call(&flashrt::as_global_date_ctor, args).to_object();
    }

    /// The texts of the ten methods of `date` called through its own members, in the order
    /// getDate, getDay, getFullYear, getHours, getMilliseconds, getMinutes, getMonth, getSeconds,
    /// getTime, getYear.
    std::vector<std::string> fields(as_object* date)
    {
        std::vector<std::string> out;
        for (const char* name : {"getDate", "getDay", "getFullYear", "getHours", "getMilliseconds",
                                 "getMinutes", "getMonth", "getSeconds", "getTime", "getYear"})
        {
            const as_value method = script_test::member(date, name);
            const as_value self(date);
            out.push_back(script_test::text_of(
                flashrt::call_method(method, &m_env, self, 0, m_env.get_top_index(), name)));
        }
        return out;
    }

    bool m_had_tz = false;
    std::string m_old_tz;
};

TEST_F(DateTest, FieldsOfKnownSecondsInUtc)
{
    const struct
    {
        std::uint64_t seconds;
        std::vector<std::string> expected;
    } cases[] = {
        // 2011-03-13 07:06:40, a Sunday.
        {1300000000u, {"13", "0", "2011", "7", "0", "6", "2", "40", "1300000000000", "111"}},
        // 1970-01-01 00:00:00, a Thursday.
        {0u, {"1", "4", "1970", "0", "0", "0", "0", "0", "0", "70"}},
        // 2041-03-21 13:00:48, a Thursday: past the end of 32-bit seconds.
        {2247483648u, {"21", "4", "2041", "13", "0", "0", "2", "48", "2247483648000", "141"}},
        // 2100-02-10 01:02:03, a Wednesday: past the end of unsigned 32-bit seconds as well.
        {4105904523u, {"10", "3", "2100", "1", "0", "2", "1", "3", "4105904523000", "200"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        s_now = c.seconds;
        smart_ptr<as_object> date = make_date();
        ASSERT_TRUE(date != nullptr && date->is(flashrt::AS_DATE));
        EXPECT_EQ(static_cast<as_date*>(date.get_ptr())->get_time(), c.seconds);
        EXPECT_EQ(fields(date.get_ptr()), c.expected);
    }
}

TEST_F(DateTest, TimeIsFixedAtConstructionAndArgumentsAreReportedOnce)
{
    s_now = 1300000000u;
    smart_ptr<as_object> date = make_date({as_value(2011), as_value(0), as_value(1)});
    EXPECT_EQ(log(), (std::vector<std::string>{"Additional parameters are not supported yet\n"}));
    s_now = 1300003600u;
    // Still the moment it was made, not 1 January 2011 and not the clock's new time.
    EXPECT_EQ(fields(date.get_ptr())[8], "1300000000000");
    EXPECT_EQ(fields(make_date().get_ptr())[8], "1300003600000");
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(DateTest, ScriptsMakeDatesWhoseMethodsAreNotListed)
{
    s_now = 1300000000u;
    // d = new Date(); trace(d.getFullYear()); trace(d.getMonth()); for (n in d) trace(n);
    ActionAssembler a;
    a.push({PushItem::str("d"), PushItem::i32(0), PushItem::str("Date")}).op(0x40).op(0x1D);
    a.push({PushItem::i32(0), PushItem::str("d")})
        .op(0x1C)
        .push({PushItem::str("getFullYear")})
        .op(0x52)
        .op(0x26);
    a.push({PushItem::i32(0), PushItem::str("d")})
        .op(0x1C)
        .push({PushItem::str("getMonth")})
        .op(0x52)
        .op(0x26);
    a.push({PushItem::str("d")}).op(0x1C).op(0x55);
    a.label("loop").op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue("done").op(0x26).jump("loop");
    a.label("done").op(0x17);
    run(a);
    EXPECT_EQ(log(), (std::vector<std::string>{"2011\n", "2\n"}));
}

TEST_F(DateTest, MethodsOnAnotherObjectAnswerNothing)
{
    s_now = 1300000000u;
    smart_ptr<as_object> date = make_date();
    const as_value method = script_test::member(date.get_ptr(), "getFullYear");
    smart_ptr<as_object> other = make_object();
    EXPECT_TRUE(flashrt::call_method(method, &m_env, as_value(other.get_ptr()), 0, m_env.get_top_index(), "x")
                    .is_undefined());
    EXPECT_TRUE(
        flashrt::call_method(method, &m_env, as_value(3), 0, m_env.get_top_index(), "x").is_undefined());
}

} // namespace
