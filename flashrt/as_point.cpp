/*
 * Implements a two-coordinate point for scripts. The coordinates live in float fields, and
 * get_member and set_member intercept their names before falling back to ordinary members. Add and
 * subtract validate both points through operands and return their result through give_point as a
 * new object, whereas normalize changes the receiver itself.
 */
#include "flashrt/as_point.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"

#include <cmath>

namespace flashrt
{

namespace
{

as_value native(player* owner, as_c_function_ptr func)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, func));
}

/// The point of a value, or null when it holds none.
as_point* to_point(const as_value& value)
{
    as_object* object = value.to_object();
    return object != nullptr && object->is(AS_POINT) ? static_cast<as_point*>(object) : nullptr;
}

player* caller_player(const fn_call& fn)
{
    return fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
}

/// `this` and the first argument as points for add and subtract; false unless both are points.
bool operands(const fn_call& fn, as_point** self, as_point** other)
{
    // other is filled in only after the receiver has passed its test; callers must not use either
    // pointer when the answer is false.
    if (fn.m_nargs < 1 || fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_POINT))
    {
        return false;
    }
    *self = static_cast<as_point*>(fn.m_this_ptr);
    *other = to_point(fn.arg(0));
    return *other != nullptr;
}

void give_point(const fn_call& fn, float x, float y)
{
    // The result is a separate object, so neither operand changes and p.add(p) works. Without a
    // place for the result the smart pointer frees it again.
    smart_ptr<as_point> result = new (swf::MEMHINT_DEFAULT) as_point(caller_player(fn), x, y);
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(result.get_ptr());
    }
}

} // namespace

as_point::as_point(player* owner, float x, float y) : as_object(owner), m_x(x), m_y(y)
{
    builtin_member(rt_stringi("add"), native(owner, &as_point_add));
    builtin_member(rt_stringi("subtract"), native(owner, &as_point_subtract));
    builtin_member(rt_stringi("normalize"), native(owner, &as_point_normalize));
}

float as_point::get_length() const
{
    return std::sqrt(m_y * m_y + m_x * m_x);
}

bool as_point::get_member(const rt_stringi& name, as_value* out)
{
    float value = 0.0f;
    if (name == "x")
    {
        value = m_x;
    }
    else if (name == "y")
    {
        value = m_y;
    }
    else if (name == "length")
    {
        // The length is computed at each read, so it follows every change of x or y.
        value = get_length();
    }
    else
    {
        return as_object::get_member(name, out);
    }
    // A null out still gets the answer true, which lets a caller ask only whether the name exists.
    if (out != nullptr)
    {
        out->set_double(value);
    }
    return true;
}

bool as_point::set_member(const rt_stringi& name, const as_value& value)
{
    if (name == "x")
    {
        m_x = static_cast<float>(value.to_number());
        return true;
    }
    if (name == "y")
    {
        m_y = static_cast<float>(value.to_number());
        return true;
    }
    // A value stored under "length" lands among the ordinary members, but get_member goes on
    // computing the length from the fields and does not show it.
    return as_object::set_member(name, value);
}

void as_global_point_ctor(const fn_call& fn)
{
    float x = 0.0f;
    float y = 0.0f;
    // One argument or three are treated like none: the point stays at (0, 0).
    if (fn.m_nargs == 2)
    {
        x = static_cast<float>(fn.arg(0).to_number());
        y = static_cast<float>(fn.arg(1).to_number());
    }
    give_point(fn, x, y);
}

void as_point_add(const fn_call& fn)
{
    as_point* self = nullptr;
    as_point* other = nullptr;
    if (operands(fn, &self, &other))
    {
        give_point(fn, self->m_x + other->m_x, self->m_y + other->m_y);
    }
}

void as_point_subtract(const fn_call& fn)
{
    as_point* self = nullptr;
    as_point* other = nullptr;
    if (operands(fn, &self, &other))
    {
        give_point(fn, self->m_x - other->m_x, self->m_y - other->m_y);
    }
}

void as_point_normalize(const fn_call& fn)
{
    if (fn.m_nargs < 1 || fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_POINT))
    {
        return;
    }
    as_point* self = static_cast<as_point*>(fn.m_this_ptr);
    const float length = static_cast<float>(fn.arg(0).to_number());
    if (length == 0.0f)
    {
        return;
    }
    // A point of length 0 has no direction: its coordinates become NaN.
    const float factor = length / self->get_length();
    // The factor is fixed before either coordinate changes, since get_length reads both. For (3,
    // 4) and a length of 10 it is 10 / 5 = 2, which gives (6, 8); a negative length also flips the
    // point through the origin.
    self->m_y *= factor;
    self->m_x *= factor;
}

} // namespace flashrt
