#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/matrix.h"

namespace flashrt
{

struct fn_call;

/// A script Matrix: one 2×3 transform (translation in twips, as the display model keeps it).
/// The six values are not members; scripts reach them through the Matrix methods, each of which
/// is a built-in member of the object.
class as_matrix : public as_object
{
public:
    /// A copy of `m`, or the identity when `m` is null.
    as_matrix(player* owner, const matrix* m);

    bool is(int class_id) const override { return class_id == AS_MATRIX || as_object::is(class_id); }

    /// this = t × this: `t` applies after the current transform. Each element that is not a
    /// finite float becomes 0.
    void prepend(const matrix& t);

    matrix m_matrix;
};

/// The script constructor "Matrix": the identity, then up to six arguments stored in the order
/// x from x, x from y, y from x, y from y, x translation, y translation (a value that is not a
/// finite float is stored as 0).
void as_global_matrix_ctor(const fn_call& fn);

/// translate(dx, dy): appends a translation.
void as_matrix_translate(const fn_call& fn);
/// rotate(angle): appends a rotation by `angle` radians.
void as_matrix_rotate(const fn_call& fn);
/// scale(sx, sy): appends a scaling.
void as_matrix_scale(const fn_call& fn);
/// concat(m): appends the transform of the Matrix `m`.
void as_matrix_concat(const fn_call& fn);
/// clone(): a new Matrix with the same six values.
void as_matrix_clone(const fn_call& fn);
/// invert(): replaces the transform by its inverse (a singular one keeps only its negated
/// translation).
void as_matrix_invert(const fn_call& fn);
/// transformPoint(p): a new Point, `p` mapped through the transform.
void as_matrix_transformPoint(const fn_call& fn);

} // namespace flashrt
