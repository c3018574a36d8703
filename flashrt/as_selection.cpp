/*
 * Provides the object whose setFocus resolves its argument to a display object and sends that
 * object an event; the answer tells whether one was found.
 */
#include "flashrt/as_selection.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"

namespace flashrt
{

as_selection::as_selection(player* owner) : as_object(owner) {}

as_object* selection_init(player* owner)
{
    as_selection* s = new (swf::MEMHINT_DEFAULT) as_selection(owner);
    s->builtin_member("setFocus",
                      as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, &as_selection_setfocus)));
    return s;
}

void as_selection_setfocus(const fn_call& fn)
{
    bool focused = false;
    if (fn.m_this_ptr != nullptr && fn.m_this_ptr->is(AS_SELECTION) && fn.m_nargs >= 1 && fn.m_env != nullptr)
    {
        // The reference is held because handling the event may remove the object from its owner.
        const smart_ptr<as_object> found = fn.m_env->find_target(fn.arg(0));
        if (found != nullptr && found->is(AS_CHARACTER))
        {
            found->on_event(event_id(event_id::SETFOCUS));
            focused = true;
        }
    }
    // Failed checks also reach this point, so the caller gets false instead of no answer.
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_bool(focused);
    }
}

} // namespace flashrt
