/*
 * Builds the geom package object, whose members are native constructor functions. No geometry
 * object is made here: that happens when a script calls one of them.
 */
#include "flashrt/as_geom.h"

#include "flashrt/as_color_transform.h"
#include "flashrt/as_matrix.h"
#include "flashrt/as_point.h"
#include "flashrt/as_transform.h"
#include "flashrt/flashrt_function.h"

namespace flashrt
{

namespace
{

// Wraps a native constructor in a new function object of the player, so that a script can call it
// through the member.
as_value native(player* owner, as_c_function_ptr func)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, func));
}

} // namespace

as_object* geom_init(player* owner)
{
    as_object* geom = new (swf::MEMHINT_DEFAULT) as_object(owner);
    geom->builtin_member(rt_stringi("Point"), native(owner, &as_global_point_ctor));
    geom->builtin_member(rt_stringi("Matrix"), native(owner, &as_global_matrix_ctor));
    geom->builtin_member(rt_stringi("Transform"), native(owner, &as_global_transform_ctor));
    geom->builtin_member(rt_stringi("ColorTransform"), native(owner, &as_global_color_transform_ctor));
    return geom;
}

} // namespace flashrt
