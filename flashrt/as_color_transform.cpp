/*
 * Gives scripts a ColorTransform object whose named members read and write the cells of one
 * cxform. A member name is first turned into a number: 1 to 8 for a single cell, 9 for the colour,
 * which can be written but reads as undefined, and 10 for a name left to as_object. slot then maps
 * 1 to 8 onto a row and column. The name list, the enum and the slot tables share this numbering
 * and must change together.
 */
#include "flashrt/as_color_transform.h"

#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/hash.h"
#include "flashrt/string_hash.h"

#include <cstdint>

namespace flashrt
{

namespace
{

/// The script value as a stored float: a value that is not a finite float becomes 0.
float to_float(const as_value& value)
{
    // Narrowing comes first, so a number too large for a float, such as 1e300, turns infinite and
    // is caught here too.
    return infinite_to_zero(static_cast<float>(value.to_number()));
}

/// Where member number 1–8 lives in a `cxform`.
float& slot(cxform& cx, int number)
{
    // Number 6 gives index 5, so channel 1 and column 1, the green offset. Callers must rule out
    // CT_RGB and CT_OTHER first, as both would index past these tables.
    static const int CHANNEL[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    static const int COLUMN[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return cx.m_[CHANNEL[number - 1]][COLUMN[number - 1]];
}

} // namespace

int get_color_transform_member(const rt_stringi& name)
{
    typedef hash<rt_stringi, int, stringi_hash_functor<rt_stringi>> member_table;
    static member_table s_members;
    // Filled on the first call only. A name's number is its position plus one, so the order of
    // NAMES must match the enum.
    if (s_members.size() == 0)
    {
        static const char* const NAMES[] = {"redMultiplier",   "greenMultiplier", "blueMultiplier",
                                            "alphaMultiplier", "redOffset",       "greenOffset",
                                            "blueOffset",      "alphaOffset",     "rgb"};
        for (int i = 0; i < 9; ++i)
        {
            s_members.add(rt_stringi(NAMES[i]), i + 1);
        }
    }
    int number = CT_OTHER;
    return s_members.get(name, &number) ? number : CT_OTHER;
}

as_color_transform::as_color_transform(player* owner, const cxform* cx) : as_object(owner)
{
    if (cx != nullptr)
    {
        m_cxform = *cx;
    }
}

bool as_color_transform::get_member(const rt_stringi& name, as_value* out)
{
    const int number = get_color_transform_member(name);
    if (number == CT_OTHER)
    {
        return as_object::get_member(name, out);
    }
    // A null out still ends in true, so the call can serve as a test for the name alone.
    if (out != nullptr)
    {
        if (number == CT_RGB)
        {
            out->set_undefined();
        }
        else
        {
            out->set_double(slot(m_cxform, number));
        }
    }
    return true;
}

bool as_color_transform::set_member(const rt_stringi& name, const as_value& value)
{
    const int number = get_color_transform_member(name);
    if (number == CT_OTHER)
    {
        return as_object::set_member(name, value);
    }
    if (number != CT_RGB)
    {
        slot(m_cxform, number) = to_float(value);
        return true;
    }
    // A colour paints fully opaque: no multipliers, the colour's channels as offsets.
    const std::uint32_t rgb = static_cast<std::uint32_t>(action_run::s32(value.to_number()));
    // For 0xFF8000 the offsets become 255, 128 and 0, and the zero multipliers leave nothing of
    // the source colour.
    for (int c = 0; c < 4; ++c)
    {
        m_cxform.m_[c][0] = 0.0f;
    }
    m_cxform.m_[0][1] = static_cast<float>((rgb >> 16) & 0xFF);
    m_cxform.m_[1][1] = static_cast<float>((rgb >> 8) & 0xFF);
    m_cxform.m_[2][1] = static_cast<float>(rgb & 0xFF);
    m_cxform.m_[3][1] = 255.0f;
    return true;
}

void as_global_color_transform_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    smart_ptr<as_color_transform> result = new (swf::MEMHINT_DEFAULT) as_color_transform(owner, nullptr);
    // The upper bound keeps i inside ORDER. With two arguments only the red and green multipliers
    // change.
    if (fn.m_nargs >= 1 && fn.m_nargs <= 8)
    {
        // Arguments name the multipliers first, then the offsets.
        static const int ORDER[8] = {CT_RED_MULTIPLIER,   CT_GREEN_MULTIPLIER, CT_BLUE_MULTIPLIER,
                                     CT_ALPHA_MULTIPLIER, CT_RED_OFFSET,       CT_GREEN_OFFSET,
                                     CT_BLUE_OFFSET,      CT_ALPHA_OFFSET};
        for (int i = 0; i < fn.m_nargs; ++i)
        {
            slot(result->m_cxform, ORDER[i]) = to_float(fn.arg(i));
        }
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(result.get_ptr());
    }
}

} // namespace flashrt
