/*
 * Implements the script Date as a snapshot: the constructor stores the system time once, and the
 * getters work out their fields from that stored value, so a Date does not move on as time passes.
 * The constructor also hangs the getters on the new object as function members. A script call to
 * one of them lands in an as_date_ function, which hands the matching rt_timer function to
 * answer_field.
 */
#include "flashrt/as_date.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rt_timer.h"

namespace flashrt
{

namespace
{

// Used in the constructor's initialiser list, before any body code runs, so a call without an
// environment must yield a null player here.
player* player_of(const fn_call& fn)
{
    return fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
}

struct date_method
{
    const char* m_name;
    as_c_function_ptr m_func;
};

// Pairs each script name with its native function; a getter missing from this table can't be
// reached as a member of a Date.
const date_method METHODS[] = {{"getDate", &as_date_getdate},          {"getDay", &as_date_getday},
                               {"getFullYear", &as_date_getfullyear},  {"getHours", &as_date_gethours},
                               {"getMilliseconds", &as_date_getmilli}, {"getMinutes", &as_date_getminutes},
                               {"getMonth", &as_date_getmonth},        {"getSeconds", &as_date_getseconds},
                               {"getTime", &as_date_gettime},          {"getYear", &as_date_getyear}};

/// Sets the result to `field` of the this Date's time; other this objects leave it undefined.
template <typename Field>
void answer_field(const fn_call& fn, Field field)
{
    // The class check has to come before the static_cast below, because a script can call a getter
    // on an object of another class.
    if (fn.m_result == nullptr || fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_DATE))
    {
        return;
    }
    const as_date* date = static_cast<const as_date*>(fn.m_this_ptr);
    fn.m_result->set_double(static_cast<double>(field(date->get_time())));
}

} // namespace

as_date::as_date(const fn_call& fn) : as_object(player_of(fn)), m_time(rt_timer::get_systime())
{
    // Arguments do not stop construction: the Date still holds the current time.
    if (fn.m_nargs > 0)
    {
        log_error("Additional parameters are not supported yet\n");
    }
    player* owner = get_player();
    for (const date_method& method : METHODS)
    {
        builtin_member(method.m_name,
                       as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, method.m_func)));
    }
}

void as_global_date_ctor(const fn_call& fn)
{
    // Held by a smart pointer, so the object has an owner even when the caller wants no result.
    const smart_ptr<as_date> date = new (swf::MEMHINT_DEFAULT) as_date(fn);
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(date.get_ptr());
    }
}

void as_date_getdate(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_date);
}

void as_date_getday(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_day);
}

void as_date_getfullyear(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_fullyear);
}

void as_date_gethours(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_hours);
}

void as_date_getmilli(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_milli);
}

void as_date_getminutes(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_minutes);
}

void as_date_getmonth(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_month);
}

void as_date_getseconds(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_seconds);
}

void as_date_gettime(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_time);
}

void as_date_getyear(const fn_call& fn)
{
    answer_field(fn, &rt_timer::get_year);
}

} // namespace flashrt
