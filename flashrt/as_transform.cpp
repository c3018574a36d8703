/*
 * Exposes a character's matrices and colour transforms to script. `init` fills the four members
 * with objects built from the character's values; writing "matrix" or "colorTransform" goes
 * through `set_member`, which stores the object and passes its value on to the character. The
 * character is held weakly, so code that uses it first checks that it still lives.
 */
#include "flashrt/as_transform.h"

#include "flashrt/as_color_transform.h"
#include "flashrt/as_matrix.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"

namespace flashrt
{

as_transform::as_transform(player* owner, character* target) : as_object(owner), m_target(target)
{
    init();
}

void as_transform::set_target(character* target)
{
    m_target = target;
}

character* as_transform::get_target() const
{
    return m_target.get_ptr();
}

// Calls the base class directly, since this class's `set_member` would ignore the concatenated
// names and apply the other two to the character.
void as_transform::store(const rt_stringi& name, as_object* value)
{
    as_value flagged(value);
    flagged.set_flags(as_value::DONT_ENUM);
    as_object::set_member(name, flagged);
}

void as_transform::init()
{
    // Held strongly so that the target survives while the member objects are created.
    smart_ptr<character> target = m_target.get_ptr();
    if (target == nullptr)
    {
        return;
    }
    player* owner = get_player();
    smart_ptr<as_object> local_cx =
        new (swf::MEMHINT_DEFAULT) as_color_transform(owner, &target->get_cxform());
    builtin_member(rt_stringi("colorTransform"), as_value(local_cx.get_ptr()));
    store(rt_stringi("concatenatedColorTransform"),
          new (swf::MEMHINT_DEFAULT) as_color_transform(owner, &target->get_world_cxform()));
    smart_ptr<as_object> local_m = new (swf::MEMHINT_DEFAULT) as_matrix(owner, &target->get_matrix());
    builtin_member(rt_stringi("matrix"), as_value(local_m.get_ptr()));
    store(rt_stringi("concatenatedMatrix"),
          new (swf::MEMHINT_DEFAULT) as_matrix(owner, &target->get_world_matrix()));
}

bool as_transform::get_member(const rt_stringi& name, as_value* out)
{
    if (get_standard_member(name) != MCONCATENATEDCOLORTRANSFORM)
    {
        return as_object::get_member(name, out);
    }
    as_value stored;
    if (!as_object::get_member(name, &stored))
    {
        return false;
    }
    as_object* object = stored.to_object();
    character* target = m_target.get_ptr();
    if (object != nullptr && object->is(AS_COLOR_TRANSFORM) && target != nullptr)
    {
        // Refreshed on each read, because the world colour transform may have changed since
        // `init`. The stored object itself is updated, so a script that kept it from an earlier
        // read sees the new values as well.
        static_cast<as_color_transform*>(object)->m_cxform = target->get_world_cxform();
    }
    if (out != nullptr)
    {
        *out = stored;
    }
    return true;
}

bool as_transform::set_member(const rt_stringi& name, const as_value& value)
{
    const as_standard_member number = get_standard_member(name);
    switch (number)
    {
    case MMATRIX:
    case MCOLORTRANSFORM:
    {
        as_object* object = value.to_object();
        character* target = m_target.get_ptr();
        const int wanted = number == MMATRIX ? AS_MATRIX : AS_COLOR_TRANSFORM;
        // A value of the wrong kind is swallowed: true is returned, and neither the member nor the
        // character changes.
        if (object == nullptr || !object->is(wanted) || target == nullptr)
        {
            return true;
        }
        // Keeps the object alive across `store`, as its value is read afterwards.
        smart_ptr<as_object> hold(object);
        store(name, object);
        if (number == MMATRIX)
        {
            target->set_matrix(static_cast<as_matrix*>(object)->m_matrix);
        }
        else
        {
            target->set_cxform(static_cast<as_color_transform*>(object)->m_cxform);
        }
        return true;
    }
    // Read-only for scripts: the write counts as handled but has no effect.
    case MCONCATENATEDMATRIX:
    case MCONCATENATEDCOLORTRANSFORM:
        return true;
    default:
        return as_object::set_member(name, value);
    }
}

void as_global_transform_ctor(const fn_call& fn)
{
    if (fn.m_nargs != 1 || fn.m_result == nullptr)
    {
        return;
    }
    as_object* object = fn.arg(0).to_object();
    if (object == nullptr || !object->is(AS_CHARACTER))
    {
        fn.m_result->set_as_object(nullptr);
        return;
    }
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    fn.m_result->set_as_object(new (swf::MEMHINT_DEFAULT)
                                   as_transform(owner, static_cast<character*>(object)));
}

} // namespace flashrt
