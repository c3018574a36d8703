/*
 * Builds the object that gives scripts the name of the click event, taking the string from the
 * owner's pool or, without an owner, the shared one.
 */
#include "flashrt/as_mouse_event.h"

#include "flashrt/flashrt_player.h"

namespace flashrt
{

as_mouse_event* mouse_event_init(player* owner)
{
    as_mouse_event* mouse = new (swf::MEMHINT_DEFAULT) as_mouse_event(owner);
    const rt_string click("click");
    const rt_string* interned = owner != nullptr ? owner->get_const_string(click) : get_static_string(click);
    as_value value;
    value.set_rt_string(*interned);
    mouse->builtin_member(rt_stringi("CLICK"), value);
    return mouse;
}

} // namespace flashrt
