/*
 * Throws random calls at a table of native functions and passes when none of them brings the
 * process down; no result is compared. The one test builds a pool of awkward values, then draws
 * arguments and this values from it. Each draw is used twice: through the fixture's call(), which
 * supplies a result and a this value, and through a bare call record that has neither. Both ways
 * put the arguments on m_env and then set the stack back to its old depth, so rounds do not pile
 * up on it.
 */
#include "BuiltinTestSupport.h"

#include "flashrt/as_array.h"
#include "flashrt/as_boolean.h"
#include "flashrt/as_date.h"
#include "flashrt/as_global.h"
#include "flashrt/as_math.h"
#include "flashrt/as_number.h"
#include "flashrt/as_timer.h"

#include <limits>
#include <random>

using flashrt::as_c_function_ptr;
using flashrt::as_object;
using flashrt::as_value;
using flashrt::rt_stringi;
using flashrt::smart_ptr;

namespace
{

class BuiltinFuzzTest : public builtin_test::builtin_fixture
{
};

// Every native of the number, boolean, Math, global and Date classes, called with 0 to 4
// arguments of random types and random this values: nothing may crash, hang or read outside.
TEST_F(BuiltinFuzzTest, NativesSurviveRandomArgumentsAndThisValues)
{
    using namespace flashrt;
    // The loop below walks this table in turn and takes its length from the array itself, so a new
    // native only has to be added here. With 44 entries and 4000 rounds, the first 40 are drawn 91
    // times and the last four 90 times.
    const as_c_function_ptr natives[] = {&as_global_number_ctor,
                                         &as_number_to_string,
                                         &as_number_valueof,
                                         &as_global_boolean_ctor,
                                         &as_boolean_to_string,
                                         &as_boolean_valueof,
                                         &math_fabs,
                                         &math_acos,
                                         &math_asin,
                                         &math_atan,
                                         &math_ceil,
                                         &math_cos,
                                         &math_exp,
                                         &math_floor,
                                         &math_log,
                                         &math_random,
                                         &math_round,
                                         &math_sin,
                                         &math_sqrt,
                                         &math_tan,
                                         &math_atan2,
                                         &math_max,
                                         &math_min,
                                         &math_pow,
                                         &as_global_trace,
                                         &as_global_assetpropflags,
                                         &as_global_setinterval,
                                         &as_global_clearinterval,
                                         &as_global_get_version,
                                         &as_global_parse_float,
                                         &as_global_parse_int,
                                         &as_global_isnan,
                                         &as_global_get_active_controller,
                                         &as_global_date_ctor,
                                         &as_date_getdate,
                                         &as_date_getday,
                                         &as_date_getfullyear,
                                         &as_date_gethours,
                                         &as_date_getmilli,
                                         &as_date_getminutes,
                                         &as_date_getmonth,
                                         &as_date_getseconds,
                                         &as_date_gettime,
                                         &as_date_getyear};

    // The member names match the strings "a" and "m" in the pool, so a random draw can pair this
    // object with the name of a member it really has, and "m" is callable.
    smart_ptr<as_object> plain = make_object();
    plain->set_member(rt_stringi("a"), as_value(1));
    plain->set_member(rt_stringi("m"), as_value(make_native(&as_global_isnan).get_ptr()));
    // Like the array below, this holds the text "a", which names a member of the plain object. A
    // native that takes a list of names can so be given one that fits.
    smart_ptr<as_object> names = make_object();
    names->set_member(rt_stringi("x"), as_value("a"));
    smart_ptr<as_array> array = new (swf::MEMHINT_DEFAULT) as_array(get_player());
    array->push(as_value("a"));
    smart_ptr<as_object> date = call(&as_global_date_ctor, {}).to_object();
    smart_ptr<as_object> timer =
        call(&as_global_setinterval, {as_value(make_native(&as_global_isnan).get_ptr()), as_value(5)})
            .to_object();
    // Later rounds need a real timer in the pool. A null here would only repeat the null entry, so
    // the test stops.
    ASSERT_NE(timer, nullptr);
    as_object* math = script_test::member(get_player()->get_global(), "math").to_object();

    // Numbers cover signed zero, fractions, the lowest 32-bit integer and values far outside that
    // range; strings cover empty, decimal, hexadecimal and overflowing text. The objects are
    // shared by all rounds, so a change that a native makes to one of them is still there in later
    // rounds.
    const std::vector<as_value> pool = {
        as_value(),
        as_value(static_cast<as_object*>(nullptr)),
        as_value(true),
        as_value(0.0),
        as_value(-0.0),
        as_value(-1.0),
        as_value(3.9),
        as_value(36.0),
        as_value(1e300),
        as_value(-2147483648.0),
        as_value(std::numeric_limits<double>::quiet_NaN()),
        as_value(std::numeric_limits<double>::infinity()),
        as_value(-std::numeric_limits<double>::infinity()),
        as_value(""),
        as_value("42"),
        as_value("m"),
        as_value("a"),
        as_value("  1e999"),
        as_value("0x1A"),
        as_value(plain.get_ptr()),
        as_value(names.get_ptr()),
        as_value(array.get_ptr()),
        as_value(date.get_ptr()),
        as_value(timer.get_ptr()),
        as_value(math),
        as_value(get_player()->get_global()),
        as_value(make_native(&math_random).get_ptr()),
    };

    // The fixed seed makes the draws repeat from run to run with the same standard library, so a
    // failing round can be reached again.
    std::mt19937 rng(55);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> count(0, 4);
    for (int round = 0; round < 4000; ++round)
    {
        const as_c_function_ptr native =
            natives[static_cast<std::size_t>(round) % (sizeof(natives) / sizeof(natives[0]))];
        std::vector<as_value> args;
        const int n = count(rng);
        for (int i = 0; i < n; ++i)
        {
            args.push_back(pool[pick(rng)]);
        }
        const as_value self = pool[pick(rng)];
        call(native, self, args);
        // A call record without a this value or result pointer as well.
        const int depth = m_env.stack_size();
        // These are pushed from first to last, while call() pushes from the back. With arguments
        // (x, y), call() leaves x on top and this loop leaves y on top, so the native meets the
        // same values in reverse order.
        for (const as_value& a : args)
        {
            m_env.push(a);
        }
        flashrt::fn_call bare(nullptr, nullptr, nullptr, &m_env, n, m_env.get_top_index(), "fuzz");
        native(bare);
        m_env.set_stack_size(depth);
    }
    // The timers made on the way run and are cleared without trouble.
    m_root_holder->get_advance_listeners().advance(1.0f);
    // Getting this far is the result.
    SUCCEED();
}

} // namespace
