/*
 * Builds the Events object and hangs a new MouseEvent object on it as a built-in member.
 */
#include "flashrt/as_event.h"

#include "flashrt/as_mouse_event.h"

namespace flashrt
{

as_event* event_init(player* owner)
{
    as_event* events = new (swf::MEMHINT_DEFAULT) as_event(owner);
    events->builtin_member(rt_stringi("MouseEvent"), as_value(mouse_event_init(owner)));
    return events;
}

} // namespace flashrt
