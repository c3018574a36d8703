/*
 * Reads and writes the first column of a character's colour transform on behalf of script Color
 * objects. The constructor function wraps one character in an as_color, which copies the transform
 * of that moment and carries its four methods as built-in members. Each method first gets the live
 * target from its this object and does nothing when there is none; the setters change a copy of a
 * transform and store it back whole.
 */
#include "flashrt/as_color.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_math.h"

#include <cmath>
#include <cstdint>

namespace flashrt
{

namespace
{

/// 1/255 as the single-precision constant the colour arithmetic uses.
constexpr float ONE_255TH = 1.0f / 255.0f;
/// 100/255: a multiplier byte as a percentage.
constexpr float PERCENT_PER_UNIT = 0.3921569f;

/// The live target of a call made on a Color object, else null.
character* target_of(const fn_call& fn)
{
    if (fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_COLOR))
    {
        return nullptr;
    }
    return static_cast<as_color*>(fn.m_this_ptr)->get_target();
}

/// A multiplier as a byte: the product with 255 rounded up, negatives 0, cut to its low 8 bits.
int multiplier_byte(float multiplier)
{
    // A multiplier of 0.5 gives 127.5 and so 128; 1.5 gives 383, whose low 8 bits are 127.
    const float units = std::ceil(multiplier * 255.0f);
    // Written as a negated test so that NaN also ends up as 0.
    if (!(units > 0.0f))
    {
        return 0;
    }
    // Converting a float of 2^32 or more to uint32_t is undefined, so such values are replaced by
    // the largest one first.
    const std::uint32_t whole = units >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(units);
    return static_cast<int>(whole & 0xFFu);
}

as_value native(player* owner, as_c_function_ptr entry)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, entry));
}

} // namespace

as_color::as_color(player* owner, character* target) : as_object(owner), m_target(target)
{
    if (target != nullptr)
    {
        // Taken once, at construction; later changes to the character's transform do not reach
        // this copy.
        m_initial = target->get_cxform();
    }
    builtin_member("getRGB", native(owner, &as_color_getRGB));
    builtin_member("setRGB", native(owner, &as_color_setRGB));
    builtin_member("getTransform", native(owner, &as_color_gettransform));
    builtin_member("setTransform", native(owner, &as_color_settransform));
    as_value ctor;
    ctor.set_as_c_function(&as_global_color_ctor);
    set_ctor(ctor);
}

void as_global_color_ctor(const fn_call& fn)
{
    as_object* target = fn.m_nargs == 1 ? fn.arg(0).to_object() : nullptr;
    if (target == nullptr || !target->is(AS_CHARACTER) || fn.m_result == nullptr)
    {
        return;
    }
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    fn.m_result->set_as_object(new (swf::MEMHINT_DEFAULT) as_color(owner, static_cast<character*>(target)));
}

void as_color_setRGB(const fn_call& fn)
{
    character* target = target_of(fn);
    if (target == nullptr || fn.m_nargs < 1)
    {
        return;
    }
    // For 0xFF8000 red becomes 1.0, green 128/255 or about 0.502, and blue 0. Alpha and the second
    // column keep their current values, and bits above the low 24 are ignored.
    const std::uint32_t rgb = static_cast<std::uint32_t>(action_run::s32(fn.arg(0).to_number()));
    cxform cx = target->get_cxform();
    cx.m_[0][0] = static_cast<float>((rgb >> 16) & 0xFF) * ONE_255TH;
    cx.m_[1][0] = static_cast<float>((rgb >> 8) & 0xFF) * ONE_255TH;
    cx.m_[2][0] = static_cast<float>(rgb & 0xFF) * ONE_255TH;
    target->set_cxform(cx);
}

void as_color_getRGB(const fn_call& fn)
{
    character* target = target_of(fn);
    if (target == nullptr || fn.m_result == nullptr)
    {
        return;
    }
    const cxform& cx = target->get_cxform();
    // Channels are packed as red, green, blue: multipliers 1.0, 0.5 and 0 give the bytes 255, 128
    // and 0, so 16744448 (0xFF8000).
    const int rgb = multiplier_byte(cx.m_[0][0]) * 65536 + multiplier_byte(cx.m_[1][0]) * 256 +
                    multiplier_byte(cx.m_[2][0]);
    fn.m_result->set_double(rgb);
}

void as_color_gettransform(const fn_call& fn)
{
    character* target = target_of(fn);
    if (target == nullptr || fn.m_result == nullptr)
    {
        return;
    }
    static const char* const NAMES[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    const cxform& cx = target->get_cxform();
    int bytes[4];
    for (int c = 0; c < 4; ++c)
    {
        bytes[c] = multiplier_byte(cx.m_[c][0]);
    }
    smart_ptr<as_object> result =
        new (swf::MEMHINT_DEFAULT) as_object(fn.m_env != nullptr ? fn.m_env->get_player() : nullptr);
    for (int c = 0; c < 4; ++c)
    {
        const float percent = static_cast<float>(bytes[c]) * PERCENT_PER_UNIT;
        result->set_member(NAMES[c][0], as_value(static_cast<double>(percent)));
        result->set_member(NAMES[c][1], as_value(bytes[c]));
    }
    fn.m_result->set_as_object(result.get_ptr());
}

void as_color_settransform(const fn_call& fn)
{
    character* target = target_of(fn);
    as_object* values = fn.m_nargs >= 1 ? fn.arg(0).to_object() : nullptr;
    if (target == nullptr || values == nullptr)
    {
        return;
    }
    // Reading members and converting them may run script, so both objects are kept alive until the
    // transform is stored.
    const smart_ptr<character> hold_target(target);
    const smart_ptr<as_object> hold_values(values);
    static const char* const NAMES[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    // Scaling starts from the snapshot, not the current transform, so repeated calls do not
    // compound: with an initial 0.5, an "ra" of 50 gives 0.25 each time. Channels given no value
    // go back to their initial one.
    cxform cx = static_cast<as_color*>(fn.m_this_ptr)->get_initial_cxform();
    for (int c = 0; c < 4; ++c)
    {
        as_value v;
        if (values->get_member(NAMES[c][0], &v))
        {
            const float base = cx.m_[c][0] * 0.01f;
            cx.m_[c][0] = infinite_to_zero(base * static_cast<float>(v.to_number()));
        }
        else if (values->get_member(NAMES[c][1], &v))
        {
            cx.m_[c][0] = infinite_to_zero(static_cast<float>(v.to_number()) * ONE_255TH);
        }
    }
    target->set_cxform(cx);
}

} // namespace flashrt
