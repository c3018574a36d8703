#pragma once

namespace flashrt
{

struct fn_call;

/// The global "Boolean": `to_bool` of the one argument; false for any other argument count.
void as_global_boolean_ctor(const fn_call& fn);

/// Boolean `toString`: "true" or "false" after `to_bool` of the this value.
void as_boolean_to_string(const fn_call& fn);

/// Boolean `valueOf`: leaves the result as the caller set it.
void as_boolean_valueof(const fn_call& fn);

} // namespace flashrt
