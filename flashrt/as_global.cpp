/*
 * Native functions behind the script globals for tracing, member flags, interval timers, number
 * parsing and controller lookup. Each reads its arguments from the fn_call and writes any answer
 * to m_result, which may be null and is tested before use. Those that need the movie go from the
 * call's environment to the player and on to its root, and a break anywhere in that chain counts
 * as having no root.
 */
#include "flashrt/as_global.h"

#include "flashrt/as_timer.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"
#include "flashrt/rt_string.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace flashrt
{

namespace
{

root* root_of(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    return owner != nullptr ? owner->get_root() : nullptr;
}

// Clears before it sets, so a bit present in both masks ends up set: flags 6 with clear 7 and set
// 1 become 1.
void set_flags(as_value* member, int set, int clear)
{
    member->set_flags(static_cast<std::uint8_t>((member->get_flags() & ~clear) | set));
}

} // namespace

void as_global_trace(const fn_call& fn)
{
    // Without an environment, a call that has arguments prints nothing.
    if (fn.m_env == nullptr && fn.m_nargs > 0)
    {
        return;
    }
    rt_string buffer;
    log_msg("%s\n", fn.arg(0).to_string(buffer).c_str());
}

void as_global_assetpropflags(const fn_call& fn)
{
    as_object* object = fn.arg(0).to_object();
    if (object == nullptr)
    {
        log_error("error: assetpropflags for NULL object\n");
        return;
    }
    // Both objects are held while the remaining arguments are converted and the flags are edited.
    const smart_ptr<as_object> hold = object;
    const smart_ptr<as_object> names = fn.arg(1).to_object();
    // The mask keeps the three flag bits and drops the rest of the number, so 9 counts as 1.
    int set = action_run::s32(fn.arg(2).to_number()) & 7;
    int clear = 0;
    if (fn.m_nargs == 3)
    {
        root* r = root_of(fn);
        clear = r != nullptr && r->get_movie_version() == 5 ? 7 : 0;
    }
    else
    {
        clear = action_run::s32(fn.arg(3).to_number()) & 7;
    }

    // The table's entries are edited in place (flags only), through its iterators.
    const as_object::member_table* members = object->get_members();
    if (members == nullptr)
    {
        return;
    }
    // Tested before the names object is looked at, so a list of names does not narrow this case.
    if (set == 0 && clear == 0)
    {
        // Nothing asked for: every member is hidden from enumeration.
        for (auto it = members->begin(); it != members->end(); ++it)
        {
            set_flags(&it->second, as_value::DONT_ENUM, 0);
        }
        return;
    }
    if (names == nullptr)
    {
        for (auto it = members->begin(); it != members->end(); ++it)
        {
            set_flags(&it->second, set, clear);
        }
        return;
    }
    const as_object::member_table* listed = names->get_members();
    if (listed == nullptr)
    {
        return;
    }
    for (auto it = listed->begin(); it != listed->end(); ++it)
    {
        // The names are the values of the listing object's members, not their keys; values that
        // are not strings are skipped.
        if (!it->second.is_string())
        {
            continue;
        }
        const rt_stringi name(it->second.to_rt_string());
        const int index = members->find_index(stringi_pointer(&name));
        // A listed name the object lacks is passed over; no member is created for it.
        if (index >= 0)
        {
            const as_object::member_table::iterator member(members, index);
            set_flags(&member->second, set, clear);
        }
    }
}

void as_global_setinterval(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    // Null is stored first, so each early return below already has its answer.
    fn.m_result->set_as_object(nullptr);
    const as_value& first = fn.arg(0);
    as_value this_value;
    as_value func;
    // Index of the interval argument; the extra arguments start right after it. For (f, 100, 7)
    // the interval is argument 1 and the extras start at 2; for (object, "tick", 100, 7) these are
    // 2 and 3.
    int interval_arg = 1;
    if (first.is_function())
    {
        func = first;
    }
    else if (first.to_object() != nullptr)
    {
        this_value = first;
        first.to_object()->get_member(rt_stringi(fn.arg(1).to_rt_string()), &func);
        interval_arg = 2;
    }
    else
    {
        // Neither a function nor an object: there is nothing to call.
        return;
    }
    // Also catches a method name that was not found, since func then holds no function.
    if (!func.is_function() || fn.m_nargs <= interval_arg)
    {
        return;
    }
    const smart_ptr<as_timer> timer = new (swf::MEMHINT_DEFAULT)
        as_timer(this_value, func, fn.arg(interval_arg).to_number(), fn, interval_arg + 1);
    fn.m_result->set_as_object(timer.get_ptr());
}

void as_global_clearinterval(const fn_call& fn)
{
    if (fn.m_nargs != 1)
    {
        return;
    }
    as_object* timer = fn.arg(0).to_object();
    // The class check guards the cast below, as a script may pass any object.
    if (timer != nullptr && timer->is(AS_TIMER))
    {
        // Keeps the timer alive until clear() has returned, even if other references to it go away
        // meanwhile.
        const smart_ptr<as_object> hold = timer;
        static_cast<as_timer*>(timer)->clear();
    }
}

void as_global_get_version(const fn_call& fn)
{
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_string(get_flashrt_version());
    }
}

void as_global_parse_float(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    double value = 0;
    if (fn.m_nargs != 1 || !string_to_number(&value, fn.arg(0).to_string()))
    {
        // Replaces whatever a failed parse may have left in value.
        value = std::numeric_limits<double>::quiet_NaN();
    }
    fn.m_result->set_double(value);
}

void as_global_parse_int(const fn_call& fn)
{
    // Reported before the result is tested, so the message appears even when the caller drops the
    // answer. Parsing then goes on: ("12", 16) gives 12.
    if (fn.m_nargs == 2)
    {
        log_error("parseInt: radix is not yet supported\n");
    }
    if (fn.m_result == nullptr)
    {
        return;
    }
    int value = 0;
    if (fn.m_nargs >= 1 && string_to_number(&value, fn.arg(0).to_string()))
    {
        fn.m_result->set_double(value);
        return;
    }
    fn.m_result->set_double(std::numeric_limits<double>::quiet_NaN());
}

void as_global_isnan(const fn_call& fn)
{
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_bool(fn.m_nargs != 1 || std::isnan(fn.arg(0).to_number()));
    }
}

void as_global_get_active_controller(const fn_call& fn)
{
    root* r = root_of(fn);
    // Without a root the result is left as the caller set it.
    if (fn.m_result != nullptr && r != nullptr)
    {
        fn.m_result->set_double(r->get_active_controller());
    }
}

} // namespace flashrt
