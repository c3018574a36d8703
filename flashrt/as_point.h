#pragma once

#include "flashrt/flashrt_object.h"

namespace flashrt
{

struct fn_call;

/// A script Point (flash.geom.Point): two single-precision coordinates read and written as the
/// members "x" and "y", and a read-only "length". The coordinates are fields, not members.
class as_point : public as_object
{
public:
    /// A point at (x, y) with the methods "add", "subtract" and "normalize" as built-in members.
    as_point(player* owner, float x, float y);

    bool is(int class_id) const override { return class_id == AS_POINT || as_object::is(class_id); }
    /// "x", "y" and "length" (in any case) come from the fields; other names are ordinary members.
    bool get_member(const rt_stringi& name, as_value* out) override;
    /// "x" and "y" store the value as a single-precision number, past any watch; other names,
    /// "length" among them, go to the ordinary members.
    bool set_member(const rt_stringi& name, const as_value& value) override;
    using as_object::get_member;
    using as_object::set_member;

    /// sqrt(y² + x²) in single precision.
    float get_length() const;

    float m_x;
    float m_y;
};

/// The script constructor "Point": with exactly two arguments the point (x, y), else (0, 0).
void as_global_point_ctor(const fn_call& fn);

/// add(p): a new point this + p; undefined unless `this` and `p` are points.
void as_point_add(const fn_call& fn);
/// subtract(p): a new point this − p; undefined unless `this` and `p` are points.
void as_point_subtract(const fn_call& fn);
/// normalize(length): scales this point to that length (0 leaves it as it is); no result.
void as_point_normalize(const fn_call& fn);

} // namespace flashrt
