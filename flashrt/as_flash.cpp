/*
 * Builds the flash package object by calling geom_init and event_init for the same player and
 * storing their objects as built-in members.
 */
#include "flashrt/as_flash.h"

#include "flashrt/as_event.h"
#include "flashrt/as_geom.h"
#include "flashrt/flashrt_object.h"

namespace flashrt
{

as_object* flash_init(player* owner)
{
    as_object* flash = new (swf::MEMHINT_DEFAULT) as_object(owner);
    flash->builtin_member(rt_stringi("geom"), as_value(geom_init(owner)));
    flash->builtin_member(rt_stringi("Events"), as_value(event_init(owner)));
    return flash;
}

} // namespace flashrt
