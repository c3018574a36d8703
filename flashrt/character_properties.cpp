// The standard SWF properties of display objects (`_x`, `_alpha`, `_name` …) and `_target`.
#include "flashrt/character.h"

#include "flashrt/flashrt_math.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/point.h"

#include <cmath>

namespace flashrt
{

namespace
{

// Length of the matrix's second row, so the result is never negative: entries 3 and 4 give 5.
float y_scale_of(const matrix& m)
{
    return std::sqrt(m.m_[1][1] * m.m_[1][1] + m.m_[1][0] * m.m_[1][0]);
}

/// Script numbers in pixels become twips; NaN and values beyond the float range become 0.
float to_finite_float(double value)
{
    return infinite_to_zero(static_cast<float>(value));
}

} // namespace

int character::look_up_standard_member(const rt_stringi& name)
{
    return get_standard_member(name);
}

bool character::get_member(const rt_stringi& name, as_value* out)
{
    if (as_object::get_member(name, out))
    {
        return true;
    }
    // Only standard property numbers have a value here: any other name (a method looked up
    // next, say) misses without the call.
    const int index = standard_member(name);
    return index >= 0 && get_standard_value(index, out);
}

bool character::get_standard_value(int index, as_value* out)
{
    // The properties read from the transforms are numbers: written into `out` as they stand, the
    // value left is the one the copy below leaves (a number without flags).
    double number = 0.0;
    if (get_transform_property(index, &number))
    {
        if (out != nullptr)
        {
            out->set_double(number);
            out->set_flags(0);
        }
        return true;
    }
    return copy_standard_property(index, out);
}

bool character::copy_standard_property(int index, as_value* out)
{
    // Working in a local value leaves *out untouched on a miss, and lets a null `out` simply ask
    // whether the property exists.
    as_value result;
    if (!get_standard_property(index, &result))
    {
        return false;
    }
    if (out != nullptr)
    {
        *out = result;
    }
    return true;
}

bool character::set_member(const rt_stringi& name, const as_value& value)
{
    // The order is the reverse of `get_member`: a settable property takes the value first. A name
    // with a getter but no setter, such as `_xmouse`, becomes an ordinary member, which later
    // reads find before the property.
    return set_member_numbered(standard_member(name), name, value);
}

bool character::get_transform_property(int index, double* out)
{
    const matrix& m = get_matrix();
    switch (index)
    {
    // Translations are stored in twips, 20 to the pixel, so a stored 200 reads as 10.
    case M_X:
        *out = m.m_[0][2] * 0.05f;
        return true;
    case M_Y:
        *out = m.m_[1][2] * 0.05f;
        return true;
    case M_XSCALE:
        *out = m.get_x_scale() * 100.0f;
        return true;
    case M_YSCALE:
        *out = y_scale_of(m) * 100.0f;
        return true;
    // Only the alpha multiplier is reported, as a percentage: 0.5 reads as 50. The alpha offset
    // plays no part.
    case M_ALPHA:
        *out = get_cxform().m_[3][0] * 100.0f;
        return true;
    // The matrix gives radians; the factor is 180 divided by pi.
    case M_ROTATION:
        *out = m.get_rotation() * 57.295776f;
        return true;
    default:
        return false;
    }
}

bool character::get_standard_property(int index, as_value* out)
{
    double number = 0.0;
    if (get_transform_property(index, &number))
    {
        out->set_double(number);
        return true;
    }
    switch (index)
    {
    case M_VISIBLE:
        out->set_bool(m_visible);
        return true;
    // The cast drops the fraction, so 255 twips, or 12.75 pixels, read as 12.
    case M_WIDTH:
        out->set_double(static_cast<int>(get_width() * 0.05f));
        return true;
    case M_HEIGHT:
        out->set_double(static_cast<int>(get_height() * 0.05f));
        return true;
    case M_TARGET:
        get_target_path(out);
        return true;
    case M_NAME:
        out->set_rt_string(get_name());
        return true;
    case M_DROPTARGET:
        out->set_string("/_root");
        return true;
    case M_URL:
        out->set_string("flashrt");
        return true;
    case M_HIGHQUALITY:
        out->set_bool(true);
        return true;
    case M_FOCUSRECT:
        out->set_bool(false);
        return true;
    case M_SOUNDBUFTIME:
        out->set_double(0.0);
        return true;
    // The mouse comes in movie pixels, is scaled to twips and taken back through the inverse world
    // matrix into this character's own space. With a world matrix that only shifts x by 400 twips,
    // a mouse x of 30 gives 600 - 400 = 200 twips, so `_xmouse` is 10.
    case M_XMOUSE:
    case M_YMOUSE:
    {
        int x = 0;
        int y = 0;
        int buttons = 0;
        get_mouse_state(&x, &y, &buttons);
        point local;
        get_world_matrix().transform_by_inverse(
            &local, point(static_cast<float>(x) * 20.0f, static_cast<float>(y) * 20.0f));
        out->set_double((index == M_XMOUSE ? local.m_x : local.m_y) * 0.05f);
        return true;
    }
    case M_PARENT:
    case MDOT2:
    {
        // Without a living parent the property still counts as found, with a null object as its
        // value.
        character* parent = get_parent();
        out->set_as_object(parent != nullptr && parent->is(AS_OBJECT) ? parent : nullptr);
        return true;
    }
    case M_THIS:
    case MDOT:
        out->set_as_object(this);
        return true;
    case M_ROOT:
    case M_LEVEL0:
        out->set_as_object(get_root_movie());
        return true;
    case M_GLOBAL:
        out->set_as_object(get_global());
        return true;
    case MSTAGE:
    {
        player* owner = get_player();
        out->set_as_object(owner != nullptr ? owner->get_stage() : nullptr);
        return true;
    }
    default:
        return false;
    }
}

// The current matrix or colour transform may be a shared value, so the cases below edit a copy and
// hand it to the setter, which stores it as the character's own and marks the world transform
// dirty. False means the number has no setter here.
bool character::set_standard_property(int index, const as_value& value)
{
    switch (index)
    {
    case M_X:
    case M_Y:
    {
        matrix m = get_matrix();
        // The index picks the row, 0 for x and 1 for y; a value of 10 pixels is stored as 200
        // twips.
        m.m_[index == M_X ? 0 : 1][2] = to_finite_float(value.to_number() * 20.0);
        set_matrix(m);
        return true;
    }
    case M_XSCALE:
    {
        matrix m = get_matrix();
        // Scales and angle are set together, so the two that don't change are read from the matrix
        // and passed back in. An `_xscale` of 50 becomes a factor of 0.5.
        m.set_scale_rotation(static_cast<float>(value.to_number() * 0.01), y_scale_of(m), m.get_rotation());
        set_matrix(m);
        return true;
    }
    case M_YSCALE:
    {
        matrix m = get_matrix();
        m.set_scale_rotation(m.get_x_scale(), static_cast<float>(value.to_number() * 0.01), m.get_rotation());
        set_matrix(m);
        return true;
    }
    case M_ALPHA:
    {
        cxform cx = get_cxform();
        // A percentage becomes a multiplier with no range limit at this point: 50 gives 0.5 and
        // 200 gives 2.
        cx.m_[3][0] = to_finite_float(value.to_number() * 0.01);
        set_cxform(cx);
        return true;
    }
    case M_VISIBLE:
        m_visible = value.to_bool();
        return true;
    case M_WIDTH:
    {
        const double w = value.to_number();
        // Zero, negative and NaN widths change nothing, yet the property still counts as set, so
        // no ordinary member is created.
        if (w > 0.0)
        {
            matrix m = get_matrix();
            // `get_width` already includes the current scale, so dividing by it gives the scale
            // per pixel of width. At scale 1 and 2000 twips (100 pixels), asking for 50 gives 1 /
            // 100 * 50 = 0.5.
            const float x_scale = static_cast<float>(m.get_x_scale() / (get_width() * 0.05f) * w);
            m.set_scale_rotation(x_scale, y_scale_of(m), m.get_rotation());
            set_matrix(m);
        }
        return true;
    }
    case M_HEIGHT:
    {
        const double h = value.to_number();
        if (h > 0.0)
        {
            matrix m = get_matrix();
            // Same proportion as for the width: scale 2 at 4000 twips (200 pixels), asked for 50,
            // gives 0.5.
            const float y_scale = static_cast<float>(y_scale_of(m) / (get_height() * 0.05f) * h);
            m.set_scale_rotation(m.get_x_scale(), y_scale, m.get_rotation());
            set_matrix(m);
        }
        return true;
    }
    case M_ROTATION:
    {
        matrix m = get_matrix();
        // Degrees become radians, so 90 is passed on as about 1.5708.
        m.set_scale_rotation(m.get_x_scale(), y_scale_of(m),
                             static_cast<float>(value.to_number() * 0.017453294));
        set_matrix(m);
        return true;
    }
    case M_NAME:
    {
        rt_string buffer;
        set_name(rt_string(value.to_string(buffer)));
        return true;
    }
    // These are accepted and ignored. Returning false would turn them into ordinary members, which
    // would then hide the fixed values that reads give.
    case M_HIGHQUALITY:
    case M_FOCUSRECT:
    case M_SOUNDBUFTIME:
        return true;
    default:
        return false;
    }
}

void character::get_target_path(as_value* out)
{
    // Builds the slash path from the top down: a character without a parent is "/", its child `a`
    // is "/a", and a child `b` of that is "/a/b".
    character* parent = get_parent();
    if (parent == nullptr)
    {
        out->set_string("/");
        return;
    }
    as_value parent_target;
    // Each call climbs one level. Because it goes through `get_member`, a parent's own member
    // called `_target` replaces its computed path.
    parent->get_member(rt_stringi("_target"), &parent_target);
    rt_string buffer;
    rt_string path(parent_target.to_string(buffer));
    // The top path already ends in a slash; adding another would give "//a".
    if (path != "/")
    {
        path += "/";
    }
    path += get_name().length() > 0 ? get_name() : rt_string("noname");
    out->set_rt_string(path);
}

} // namespace flashrt
