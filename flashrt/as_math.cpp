/*
 * Builds the script Math object and implements its functions on top of the C++ maths library.
 * math_init walks two tables, adding constants as numbers and functions as native function
 * objects. A call then reads its arguments through x_of and y_of and hands the value to answer.
 * Nothing is checked for range, so a bad input follows the library's rules and mostly shows up as
 * NaN.
 */
#include "flashrt/as_math.h"

#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/rt_random.h"

#include <cmath>

namespace flashrt
{

namespace
{

double x_of(const fn_call& fn)
{
    return fn.arg(0).to_number();
}

double y_of(const fn_call& fn)
{
    return fn.arg(1).to_number();
}

// The value is computed before this test, so arguments are converted even when the caller drops
// the result.
void answer(const fn_call& fn, double value)
{
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_double(value);
    }
}

struct math_constant
{
    const char* m_name;
    double m_value;
};

const math_constant CONSTANTS[] = {{"e", 2.718281828459045},        {"ln2", 0.6931471805599453},
                                   {"log2e", 1.4426950408889634},   {"ln10", 2.302585092994046},
                                   {"log10e", 0.4342944819032518},  {"pi", 3.141592653589793},
                                   {"sqrt1_2", 0.7071067811865476}, {"sqrt2", 1.4142135623730951}};

struct math_function
{
    const char* m_name;
    as_c_function_ptr m_func;
};

// A new function needs an entry here as well as its definition, or math_init will not add it.
const math_function FUNCTIONS[] = {{"abs", &math_fabs},      {"acos", &math_acos},   {"asin", &math_asin},
                                   {"atan", &math_atan},     {"ceil", &math_ceil},   {"cos", &math_cos},
                                   {"exp", &math_exp},       {"floor", &math_floor}, {"log", &math_log},
                                   {"random", &math_random}, {"round", &math_round}, {"sin", &math_sin},
                                   {"sqrt", &math_sqrt},     {"tan", &math_tan},     {"atan2", &math_atan2},
                                   {"max", &math_max},       {"min", &math_min},     {"pow", &math_pow}};

} // namespace

as_object* math_init(player* owner)
{
    as_object* math = new (swf::MEMHINT_DEFAULT) as_object(owner);
    for (const math_constant& constant : CONSTANTS)
    {
        math->builtin_member(constant.m_name, as_value(constant.m_value));
    }
    for (const math_function& function : FUNCTIONS)
    {
        math->builtin_member(function.m_name,
                             as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, function.m_func)));
    }
    return math;
}

void math_fabs(const fn_call& fn)
{
    answer(fn, std::fabs(x_of(fn)));
}

void math_acos(const fn_call& fn)
{
    // Outside -1 to 1 the answer is NaN, as it is for asin.
    answer(fn, std::acos(x_of(fn)));
}

void math_asin(const fn_call& fn)
{
    answer(fn, std::asin(x_of(fn)));
}

void math_atan(const fn_call& fn)
{
    answer(fn, std::atan(x_of(fn)));
}

void math_ceil(const fn_call& fn)
{
    answer(fn, std::ceil(x_of(fn)));
}

void math_cos(const fn_call& fn)
{
    answer(fn, std::cos(x_of(fn)));
}

void math_exp(const fn_call& fn)
{
    answer(fn, std::exp(x_of(fn)));
}

void math_floor(const fn_call& fn)
{
    // Rounds towards minus infinity, so -1.5 gives -2, where ceil gives -1.
    answer(fn, std::floor(x_of(fn)));
}

void math_log(const fn_call& fn)
{
    // Zero gives minus infinity and a negative number NaN.
    answer(fn, std::log(x_of(fn)));
}

void math_random(const fn_call& fn)
{
    // The generator advances even if the result is dropped. The value 4294967295 gives exactly 1,
    // so a script's floor(random() * 6) can reach 6.
    answer(fn, static_cast<double>(rt_random::next_random()) * RANDOM_FACTOR);
}

void math_round(const fn_call& fn)
{
    // 2.5 gives 3 and -2.5 gives -2; std::round would give -3 for the latter, as it rounds halves
    // away from zero.
    answer(fn, std::floor(x_of(fn) + 0.5));
}

void math_sin(const fn_call& fn)
{
    answer(fn, std::sin(x_of(fn)));
}

void math_sqrt(const fn_call& fn)
{
    answer(fn, std::sqrt(x_of(fn)));
}

void math_tan(const fn_call& fn)
{
    answer(fn, std::tan(x_of(fn)));
}

void math_atan2(const fn_call& fn)
{
    // Despite the helper names, x_of supplies the y coordinate here: arguments (1, 0) give half of
    // pi.
    answer(fn, std::atan2(x_of(fn), y_of(fn)));
}

void math_max(const fn_call& fn)
{
    const double x = x_of(fn);
    const double y = y_of(fn);
    // The form of the comparison decides the NaN cases: (NaN, 1) gives NaN and (1, NaN) gives 1.
    // Rewriting it as x > y ? x : y would turn the first into 1.
    answer(fn, x <= y ? y : x);
}

void math_min(const fn_call& fn)
{
    const double x = x_of(fn);
    const double y = y_of(fn);
    // Mirrors math_max, with the same dependence on a failed comparison choosing x.
    answer(fn, x >= y ? y : x);
}

void math_pow(const fn_call& fn)
{
    // A zero exponent gives 1 even when the base is NaN, following the C library.
    answer(fn, std::pow(x_of(fn), y_of(fn)));
}

} // namespace flashrt
