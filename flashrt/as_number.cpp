#include "flashrt/as_number.h"

#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/rt_string.h"

#include <cstdint>

namespace flashrt
{

namespace
{

const char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// The digits of `value` in `radix` (2 to 36); the magnitude is taken in 64 bits so that the
/// smallest 32-bit integer has one too.
void integer_to_text(std::int32_t value, int radix, rt_string* out)
{
    std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                                        : static_cast<std::uint64_t>(value);
    // 32 binary digits, the sign and the terminator at most.
    char buffer[40];
    int pos = static_cast<int>(sizeof(buffer)) - 1;
    buffer[pos] = 0;
    do
    {
        buffer[--pos] = DIGITS[magnitude % static_cast<std::uint64_t>(radix)];
        magnitude /= static_cast<std::uint64_t>(radix);
    } while (magnitude > 0);
    if (value < 0)
    {
        buffer[--pos] = '-';
    }
    *out = buffer + pos;
}

} // namespace

void as_global_number_ctor(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_double(fn.m_nargs == 1 ? fn.arg(0).to_number() : 0.0);
}

void as_number_to_string(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    const as_value& self = fn.m_this_value != nullptr ? *fn.m_this_value : fn_call::s_undefined_arg;
    const double n = self.to_number();
    if (fn.m_nargs < 1)
    {
        // The value model's conversion: "NaN" or "%.14g".
        rt_string buffer;
        const as_value number(n);
        fn.m_result->set_rt_string(number.to_string(buffer));
        return;
    }
    rt_string text;
    const std::int32_t radix = action_run::s32(fn.arg(0).to_number());
    if (radix >= 2 && radix <= 36)
    {
        integer_to_text(action_run::s32(n), radix, &text);
    }
    fn.m_result->set_rt_string(text);
}

void as_number_valueof(const fn_call& /*fn*/) {}

} // namespace flashrt
