#pragma once

namespace flashrt
{

struct fn_call;

/// The global "Number": `to_number` of the one argument; 0 for any other argument count.
void as_global_number_ctor(const fn_call& fn);

/// Number `toString`: without arguments the value as "%.14g" text ("NaN" for NaN); with a radix
/// from 2 to 36 the digits of the value truncated to a 32-bit integer, letters in capitals, a
/// negative value as '-' and the digits of its magnitude; any other radix gives the empty text.
void as_number_to_string(const fn_call& fn);

/// Number `valueOf`: leaves the result as the caller set it.
void as_number_valueof(const fn_call& fn);

} // namespace flashrt
