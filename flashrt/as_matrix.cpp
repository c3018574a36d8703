/*
 * Gives scripts a 2×3 transform object whose methods are native functions working on a call
 * record. Each method first resolves its receiver through this_matrix and does nothing when that
 * yields null. Translate, rotate, scale and concat each prepare a second transform and pass it to
 * prepend, where the multiplication is done. Clone and transformPoint leave the receiver alone and
 * return new objects, while invert rewrites it in place.
 */
#include "flashrt/as_matrix.h"

#include "flashrt/as_point.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_math.h"

namespace flashrt
{

namespace
{

as_value native(player* owner, as_c_function_ptr func)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, func));
}

player* caller_player(const fn_call& fn)
{
    return fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
}

/// The Matrix a method was called on when the call has at least `nargs` arguments; else null.
as_matrix* this_matrix(const fn_call& fn, int nargs)
{
    // The class test must come before the cast below, since the receiver is only known as a
    // general object; a call on another class ends up doing nothing.
    if (fn.m_nargs < nargs || fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_MATRIX))
    {
        return nullptr;
    }
    return static_cast<as_matrix*>(fn.m_this_ptr);
}

float float_argument(const fn_call& fn, int n)
{
    return static_cast<float>(fn.arg(n).to_number());
}

} // namespace

as_matrix::as_matrix(player* owner, const matrix* m) : as_object(owner)
{
    if (m != nullptr)
    {
        m_matrix = *m;
    }
    builtin_member(rt_stringi("translate"), native(owner, &as_matrix_translate));
    builtin_member(rt_stringi("rotate"), native(owner, &as_matrix_rotate));
    builtin_member(rt_stringi("scale"), native(owner, &as_matrix_scale));
    builtin_member(rt_stringi("concat"), native(owner, &as_matrix_concat));
    builtin_member(rt_stringi("clone"), native(owner, &as_matrix_clone));
    builtin_member(rt_stringi("invert"), native(owner, &as_matrix_invert));
    builtin_member(rt_stringi("transformPoint"), native(owner, &as_matrix_transformPoint));
}

void as_matrix::prepend(const matrix& t)
{
    // The product is built apart and stored at the end, so no element is read after it changed.
    const matrix& m = m_matrix;
    matrix result;
    for (int r = 0; r < 2; ++r)
    {
        result.m_[r][0] = infinite_to_zero(t.m_[r][0] * m.m_[0][0] + t.m_[r][1] * m.m_[1][0]);
        result.m_[r][1] = infinite_to_zero(t.m_[r][0] * m.m_[0][1] + t.m_[r][1] * m.m_[1][1]);
        // The implied third row is (0, 0, 1), so t's own translation is added in this column only.
        // With a translation of (10, 0) in place and t a scaling by 2, the x offset becomes 0 × 0
        // + 2 × 10 + 0 = 20: the earlier move is scaled too.
        result.m_[r][2] = infinite_to_zero(t.m_[r][1] * m.m_[1][2] + t.m_[r][0] * m.m_[0][2] + t.m_[r][2]);
    }
    m_matrix = result;
}

void as_global_matrix_ctor(const fn_call& fn)
{
    // The smart pointer keeps the new object alive while arguments are converted and frees it when
    // the caller wants no result.
    smart_ptr<as_matrix> result = new (swf::MEMHINT_DEFAULT) as_matrix(caller_player(fn), nullptr);
    // The second argument feeds x from y, the third y from x.
    static const int ROW[6] = {0, 0, 1, 1, 0, 1};
    static const int COLUMN[6] = {0, 1, 0, 1, 2, 2};
    // Matrix(1, 2, 3, 4, 5, 6) gives the rows (1, 2, 5) and (3, 4, 6). Missing arguments leave the
    // identity's values in place, and those after the sixth are ignored.
    for (int i = 0; i < fn.m_nargs && i < 6; ++i)
    {
        result->m_matrix.m_[ROW[i]][COLUMN[i]] = infinite_to_zero(float_argument(fn, i));
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(result.get_ptr());
    }
}

void as_matrix_translate(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 2))
    {
        // A default matrix is the identity, so setting the last column alone makes a pure
        // translation.
        matrix t;
        t.m_[0][2] = float_argument(fn, 0);
        t.m_[1][2] = float_argument(fn, 1);
        self->prepend(t);
    }
}

void as_matrix_rotate(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 1))
    {
        matrix t;
        t.set_scale_rotation(1.0f, 1.0f, float_argument(fn, 0));
        self->prepend(t);
    }
}

void as_matrix_scale(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 2))
    {
        matrix t;
        t.set_scale_rotation(float_argument(fn, 0), float_argument(fn, 1), 0.0f);
        self->prepend(t);
    }
}

void as_matrix_concat(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 1);
    as_object* operand = fn.arg(0).to_object();
    if (self != nullptr && operand != nullptr && operand->is(AS_MATRIX))
    {
        // A copy: with m.concat(m) the operand is the matrix being written.
        const matrix t = static_cast<as_matrix*>(operand)->m_matrix;
        self->prepend(t);
    }
}

void as_matrix_clone(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 0);
    if (self != nullptr && fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(new (swf::MEMHINT_DEFAULT) as_matrix(caller_player(fn), &self->m_matrix));
    }
}

void as_matrix_invert(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 0))
    {
        // The inverse is computed from a copy, so its source stays fixed while m_matrix is being
        // written.
        const matrix current = self->m_matrix;
        self->m_matrix.set_inverse(current);
    }
}

void as_matrix_transformPoint(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 1);
    as_object* operand = fn.arg(0).to_object();
    if (self == nullptr || operand == nullptr || !operand->is(AS_POINT) || fn.m_result == nullptr)
    {
        return;
    }
    const as_point* p = static_cast<as_point*>(operand);
    const matrix& m = self->m_matrix;
    // With the row (2, 0, 20) the point (3, 4) gets x = 4 × 0 + 3 × 2 + 20 = 26. The point passed
    // in is only read.
    const float x = (p->m_y * m.m_[0][1] + p->m_x * m.m_[0][0]) + m.m_[0][2];
    const float y = (p->m_y * m.m_[1][1] + p->m_x * m.m_[1][0]) + m.m_[1][2];
    fn.m_result->set_as_object(new (swf::MEMHINT_DEFAULT) as_point(caller_player(fn), x, y));
}

} // namespace flashrt
