/*
 * Offers scripts a connection object whose connect method only inspects its arguments and keeps no
 * state.
 */
#include "flashrt/as_netconnection.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"

namespace flashrt
{

as_netconnection::as_netconnection(player* owner) : as_object(owner)
{
    as_object::set_member(rt_stringi("connect"), as_value(new (swf::MEMHINT_DEFAULT) as_c_function(
                                                     owner, &as_netconnection_connect)));
}

void as_global_netconnection_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    // The smart pointer frees the object when the caller wants no result.
    smart_ptr<as_netconnection> connection = new (swf::MEMHINT_DEFAULT) as_netconnection(owner);
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(connection.get_ptr());
    }
}

void as_netconnection_connect(const fn_call& fn)
{
    if (fn.m_result != nullptr)
    {
        // The count is tested first, so the argument is read only when exactly one was passed.
        fn.m_result->set_bool(fn.m_nargs == 1 && fn.arg(0).is_null());
    }
}

} // namespace flashrt
