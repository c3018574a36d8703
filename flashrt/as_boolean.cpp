/*
 * Turns script values into booleans or their text through to_bool, writing only when the caller
 * supplied a result.
 */
#include "flashrt/as_boolean.h"

#include "flashrt/flashrt_function.h"

namespace flashrt
{

void as_global_boolean_ctor(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_bool(fn.m_nargs == 1 && fn.arg(0).to_bool());
}

void as_boolean_to_string(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    // A call without a this value reads as false.
    const bool value = fn.m_this_value != nullptr && fn.m_this_value->to_bool();
    fn.m_result->set_string(value ? "true" : "false");
}

void as_boolean_valueof(const fn_call& /*fn*/) {}

} // namespace flashrt
