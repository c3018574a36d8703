#pragma once

#include "flashrt/cxform.h"
#include "flashrt/flashrt_object.h"

namespace flashrt
{

/// Numbers of the ColorTransform member names (`get_color_transform_member`).
enum color_transform_member
{
    CT_RED_MULTIPLIER = 1,
    CT_GREEN_MULTIPLIER = 2,
    CT_BLUE_MULTIPLIER = 3,
    CT_ALPHA_MULTIPLIER = 4,
    CT_RED_OFFSET = 5,
    CT_GREEN_OFFSET = 6,
    CT_BLUE_OFFSET = 7,
    CT_ALPHA_OFFSET = 8,
    CT_RGB = 9,
    CT_OTHER = 10
};

/// The number of a ColorTransform member name, compared without regard to case; `CT_OTHER` for
/// any other name.
int get_color_transform_member(const rt_stringi& name);

/// A script ColorTransform: the eight values of a colour transform, multiplier and offset (0–255
/// units) per channel red, green, blue, alpha.
class as_color_transform : public as_object
{
public:
    /// Multipliers 1 and offsets 0, or a copy of `cx` when given.
    as_color_transform(player* owner, const cxform* cx);

    bool is(int class_id) const override { return class_id == AS_COLOR_TRANSFORM || as_object::is(class_id); }
    bool get_member(const rt_stringi& name, as_value* out) override;
    bool set_member(const rt_stringi& name, const as_value& value) override;
    using as_object::get_member;
    using as_object::set_member;

    /// The eight values in `cxform` order: red multiplier, red offset, green multiplier, …
    cxform m_cxform;
};

/// The script constructor "ColorTransform": arguments 1 to n (n up to 8) set red, green, blue and
/// alpha multipliers, then red, green, blue and alpha offsets; no argument or more than eight keep
/// every default.
void as_global_color_transform_ctor(const fn_call& fn);

} // namespace flashrt
