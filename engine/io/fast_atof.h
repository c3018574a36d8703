#pragma once

#include "engine/core/vitrelString.h"

namespace vitrel
{
namespace core
{

/// Scale of a fraction by its digit count: entry 0 is 0, entry n (1 to 15) is 10 to the power -n.
extern const float fast_atof_table[16];

/// Parses one decimal number at the start of `text` into `out` and returns the position after it:
/// an optional '-', digits, and after a '.' a fraction with an optional lower-case 'e' exponent.
/// Blanks and '+' are not accepted; no digits give 0. The integer part wraps modulo 2^32; fraction
/// digits that would overflow the 32-bit accumulator or pass the 15 of the scale table are consumed
/// but add nothing.
const char* fast_atof_move(const char* text, float& out);

/// `fast_atof_move` of the text, the number only.
float fast_atof(const char* text);

/// The integer in decimal ("%d").
stringc int2stringc(int value);

/// The float in six significant digits, as printf's "%g" writes it.
stringc float2stringc(float value);

/// A float truncated toward zero into a signed 32-bit integer, saturating at the type's limits; NaN
/// gives 0.
int truncateToInt(float value);

} // namespace core
} // namespace vitrel
