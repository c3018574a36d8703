#pragma once

namespace flashrt
{

class as_object;
class player;
struct fn_call;

/// The Math object of a player: eight constants and eighteen functions, all built-in members.
as_object* math_init(player* owner);

/// x is argument 0 and y argument 1 as numbers; a missing argument reads as undefined (NaN).
void math_fabs(const fn_call& fn);
void math_acos(const fn_call& fn);
void math_asin(const fn_call& fn);
void math_atan(const fn_call& fn);
void math_ceil(const fn_call& fn);
void math_cos(const fn_call& fn);
void math_exp(const fn_call& fn);
void math_floor(const fn_call& fn);
void math_log(const fn_call& fn);
/// The next value of the runtime's generator scaled to 0 ... 1, both ends included.
void math_random(const fn_call& fn);
/// floor(x + 0.5): halves round up.
void math_round(const fn_call& fn);
void math_sin(const fn_call& fn);
void math_sqrt(const fn_call& fn);
void math_tan(const fn_call& fn);
/// atan2(argument 0, argument 1): argument 0 is the y coordinate.
void math_atan2(const fn_call& fn);
/// y when x <= y, else x (so a NaN argument 0 wins, a NaN argument 1 loses).
void math_max(const fn_call& fn);
/// y when x >= y, else x.
void math_min(const fn_call& fn);
void math_pow(const fn_call& fn);

/// The factor that maps the generator's 32-bit values onto 0 ... 1: the double nearest
/// 1 / 4294967295.
constexpr double RANDOM_FACTOR = 1.0 / 4294967295.0;

} // namespace flashrt
