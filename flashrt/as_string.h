#pragma once

namespace flashrt
{

struct fn_call;

/// The global "String": the converted text of its one argument, else the empty text.
void as_global_string_ctor(const fn_call& fn);

// The methods of string values (method map of kind 4). Each works on the text of the call's this
// value (empty when it is not a string). Positions count characters, except `length` (bytes) and
// the start offsets of `indexOf` and `lastIndexOf` (bytes).
void string_to_string(const fn_call& fn);
void string_from_char_code(const fn_call& fn);
void string_char_code_at(const fn_call& fn);
void string_concat(const fn_call& fn);
void string_index_of(const fn_call& fn);
void string_last_index_of(const fn_call& fn);
void string_slice(const fn_call& fn);
void string_split(const fn_call& fn);
void string_substring(const fn_call& fn);
void string_substr(const fn_call& fn);
void string_to_lowercase(const fn_call& fn);
void string_to_uppercase(const fn_call& fn);
void string_char_at(const fn_call& fn);
/// Getter of the `length` property: the number of bytes.
void string_length(const fn_call& fn);

} // namespace flashrt
