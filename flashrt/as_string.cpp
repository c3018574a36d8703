/*
 * Implements the functions behind the script global String and the methods of string values, plus
 * a decimal parser. A method fetches the text of the call's this value with `call_text`, turns its
 * arguments into integers or texts, works on bytes or on UTF-8 character positions, and hands the
 * answer to `set_result`. Texts built from bytes are sized first, filled through the raw buffer,
 * and then have `invalidate_hashi` called. Some methods return without setting a result, so the
 * caller's slot then keeps the value it had.
 */
#include "flashrt/as_string.h"

#include "flashrt/as_array.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_string.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace flashrt
{

using action_run::MAX_STRING_LENGTH;
using action_run::s32;
using action_run::u32;

// Stores the parsed number even when the answer is false: "12px" gives 12 and false, the empty
// text or null gives 0 and false. Leading white space passes, as `strtol` skips it; trailing white
// space does not.
bool string_to_number(int* out, const char* text)
{
    if (text == nullptr)
    {
        text = "";
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // A 32-bit long saturates at the ends of its range; so does the result here.
    *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return end != text && *end == 0;
}

namespace
{

/// The text of the call: its this value's own string, the empty text for any other value.
rt_string call_text(const fn_call& fn)
{
    return fn.m_this_value != nullptr ? fn.m_this_value->to_rt_string() : rt_string();
}

int char_count(const rt_string& text)
{
    return rt_string::utf8_char_count(text.c_str(), text.length());
}

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void set_result(const fn_call& fn, const as_value& value)
{
    if (fn.m_result != nullptr)
    {
        *fn.m_result = value;
    }
}

void log_too_long(const char* method, int length)
{
    log_error("error: %s -- the text would grow beyond %d bytes; it stops at %d\n", method, MAX_STRING_LENGTH,
              length);
}

/// The text, the search text and the start byte offset of indexOf and lastIndexOf. False when
/// nothing can be found: no argument, or a start past the end (a start below 0 counts as 0).
bool search_call(const fn_call& fn, rt_string* text, rt_string* search, int* start)
{
    if (fn.m_nargs < 1)
    {
        return false;
    }
    *text = call_text(fn);
    *search = fn.arg(0).to_rt_string();
    *start = fn.m_nargs >= 2 ? s32(fn.arg(1).to_number()) : 0;
    if (*start < 0)
    {
        *start = 0;
    }
    // A start equal to the length is let through: the search then begins at the terminating zero,
    // where only an empty search text matches.
    return *start <= text->length();
}

/// The bytes from `first` up to `last` as a new text.
rt_string bytes_between(const char* first, const char* last)
{
    rt_string text;
    const int size = static_cast<int>(last - first);
    text.resize(size);
    std::memcpy(text.get_buffer(), first, static_cast<std::size_t>(size));
    text.invalidate_hashi();
    return text;
}

/// Behind the UTF-8 character at `cursor` (at least one byte further).
const char* next_character(const char* cursor)
{
    const char* next = cursor;
    decode_next_unicode_character(&next);
    // Guarantees progress when the decoder does not move; the loop in `string_split` would
    // otherwise never end.
    return next != cursor ? next : cursor + 1;
}

} // namespace

void as_global_string_ctor(const fn_call& fn)
{
    if (fn.m_nargs != 1)
    {
        set_result(fn, as_value(""));
        return;
    }
    rt_string buffer;
    const rt_string text = fn.arg(0).to_string(buffer);
    set_result(fn, as_value(text));
}

void string_to_string(const fn_call& fn)
{
    set_result(fn, as_value(call_text(fn)));
}

void string_length(const fn_call& fn)
{
    set_result(fn, as_value(call_text(fn).length()));
}

void string_char_at(const fn_call& fn)
{
    const rt_string text = call_text(fn);
    const int index = s32(fn.arg(0).to_number());
    // Out of range leaves the result unset, whereas `string_char_code_at` answers NaN for the same
    // index.
    if (index < 0 || index >= char_count(text))
    {
        return;
    }
    set_result(fn, as_value(text.utf8_substring(index, index + 1)));
}

void string_char_code_at(const fn_call& fn)
{
    const rt_string text = call_text(fn);
    const int index = s32(fn.arg(0).to_number());
    if (index < 0 || index >= char_count(text))
    {
        set_result(fn, as_value(std::numeric_limits<double>::quiet_NaN()));
        return;
    }
    set_result(fn, as_value(static_cast<double>(text.utf8_char_at(index))));
}

// Works in two passes: the first encodes each code into a scratch buffer merely to learn its size,
// the second encodes the accepted codes into the final text. Codes 65 and 233 take 1 and 2 bytes,
// so the text is sized to 3.
void string_from_char_code(const fn_call& fn)
{
    // Measured first, so that the text is allocated once.
    array<unsigned int> codes;
    int total = 0;
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        const unsigned int code = u32(fn.arg(i).to_number());
        char bytes[8];
        int size = 0;
        // Code 0 adds no bytes, here and in the second pass; both must agree or `index` would not
        // end at `total`.
        if (code != 0)
        {
            encode_unicode_character(bytes, &size, code);
        }
        // Tested before the code is accepted, so a character is not cut in half; all later
        // arguments are dropped too, even ones that would fit.
        if (total + size > MAX_STRING_LENGTH)
        {
            log_too_long("String.fromCharCode", total);
            break;
        }
        total += size;
        codes.push_back(code);
    }
    rt_string text;
    text.resize(total);
    int index = 0;
    for (int i = 0; i < codes.size(); ++i)
    {
        if (codes[i] != 0)
        {
            encode_unicode_character(text.get_buffer(), &index, codes[i]);
        }
    }
    text.invalidate_hashi();
    set_result(fn, as_value(text));
}

void string_concat(const fn_call& fn)
{
    const rt_string self = call_text(fn);
    array<rt_string> parts;
    int total = self.length();
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        rt_string buffer;
        const rt_string& more = fn.arg(i).to_string(buffer);
        if (total + more.length() > MAX_STRING_LENGTH)
        {
            log_too_long("String.concat", total);
            break;
        }
        total += more.length();
        // `more` may refer to `buffer`, which dies at the end of this turn, so a copy is kept for
        // the second pass.
        parts.push_back(more);
    }
    rt_string text;
    text.resize(total);
    char* out = text.get_buffer();
    std::memcpy(out, self.c_str(), static_cast<std::size_t>(self.length()));
    out += self.length();
    for (int i = 0; i < parts.size(); ++i)
    {
        std::memcpy(out, parts[i].c_str(), static_cast<std::size_t>(parts[i].length()));
        out += parts[i].length();
    }
    text.invalidate_hashi();
    set_result(fn, as_value(text));
}

void string_index_of(const fn_call& fn)
{
    rt_string text;
    rt_string search;
    int start = 0;
    // The start offset is in bytes but the answer counts characters: for "a" in "éa" the match
    // lies at byte 2 and the result is 1. Nothing found gives -1.
    const char* found =
        search_call(fn, &text, &search, &start) ? std::strstr(text.c_str() + start, search.c_str()) : nullptr;
    set_result(fn, as_value(found != nullptr ? rt_string::utf8_char_count(
                                                   text.c_str(), static_cast<int>(found - text.c_str()))
                                             : -1));
}

void string_last_index_of(const fn_call& fn)
{
    rt_string text;
    rt_string search;
    int start = 0;
    if (!search_call(fn, &text, &search, &start))
    {
        set_result(fn, as_value(-1));
        return;
    }
    if (search.length() == 0)
    {
        // Every position matches; the last one is the end of the text.
        set_result(fn, as_value(char_count(text)));
        return;
    }
    // Forward from the start, each search one byte behind the previous occurrence.
    const char* begin = text.c_str();
    const char* end = begin + text.length();
    const char* last = nullptr;
    // Moving on by one byte instead of the length of the search text finds overlapping
    // occurrences: "aa" in "aaa" is found at 0 and 1, and 1 is the result. The test against `end`
    // keeps `found + 1` inside the text.
    for (const char* found = std::strstr(begin + start, search.c_str()); found != nullptr;
         found = found < end ? std::strstr(found + 1, search.c_str()) : nullptr)
    {
        last = found;
    }
    set_result(
        fn,
        as_value(last != nullptr ? rt_string::utf8_char_count(begin, static_cast<int>(last - begin)) : -1));
}

void string_slice(const fn_call& fn)
{
    const rt_string text = call_text(fn);
    const int n = char_count(text);
    int start = fn.m_nargs >= 1 ? s32(fn.arg(0).to_number()) : 0;
    int end = fn.m_nargs >= 2 ? s32(fn.arg(1).to_number()) : n;
    // Negative positions count from the end: for "hello", slice(-3, -1) has n = 5, start 2 and end
    // 4, which gives "ll". A start still below 0 becomes 0.
    start = clamp(start < 0 ? start + n : start, 0, n);
    // An end still below 0 needs no clamp, since it lies before any start and gives the empty text
    // below.
    end = end < 0 ? end + n : end;
    end = end > n ? n : end;
    set_result(fn, as_value(end > start ? text.utf8_substring(start, end) : rt_string()));
}

void string_substring(const fn_call& fn)
{
    const rt_string text = call_text(fn);
    const int n = char_count(text);
    int start = fn.m_nargs >= 1 ? clamp(s32(fn.arg(0).to_number()), 0, n) : 0;
    int end = fn.m_nargs >= 2 ? clamp(s32(fn.arg(1).to_number()), 0, n) : n;
    // Reversed positions are swapped: substring(4, 1) reads characters 1 to 3.
    if (start > end)
    {
        const int swap = start;
        start = end;
        end = swap;
    }
    set_result(fn, as_value(text.utf8_substring(start, end)));
}

void string_substr(const fn_call& fn)
{
    if (fn.m_nargs < 1)
    {
        return;
    }
    const rt_string text = call_text(fn);
    const int n = char_count(text);
    const int start = clamp(s32(fn.arg(0).to_number()), 0, n);
    const int length = fn.m_nargs >= 2 ? clamp(s32(fn.arg(1).to_number()), 0, n) : n;
    // Both values were clamped to n, so a huge length cannot overflow the sum: with n = 5, start 3
    // and length 2147483647 it is 3 + 5 = 8, cut to 5.
    const int end = start + length < n ? start + length : n;
    // An empty range leaves the result unset rather than setting the empty text.
    if (start >= end)
    {
        return;
    }
    set_result(fn, as_value(text.utf8_substring(start, end)));
}

void string_to_lowercase(const fn_call& fn)
{
    set_result(fn, as_value(call_text(fn).utf8_to_lower()));
}

void string_to_uppercase(const fn_call& fn)
{
    set_result(fn, as_value(call_text(fn).utf8_to_upper()));
}

// `piece` marks where the current piece begins and `cursor` scans ahead. For "a,b" and ",": the
// cursor stops at 1 and "a" is pushed, both move to 2, and at the end "b" is pushed.
void string_split(const fn_call& fn)
{
    const rt_string text = call_text(fn);
    const rt_string separator = fn.m_nargs >= 1 ? fn.arg(0).to_rt_string() : rt_string();
    // The default limit cannot cut anything off, because each piece uses up at least one
    // character: ",a" has 2 characters and gives 2 pieces. For an empty text it is 0, so the array
    // stays empty; a negative limit does the same.
    const int limit = fn.m_nargs >= 2 ? s32(fn.arg(1).to_number()) : char_count(text);
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    const smart_ptr<as_array> result = new (swf::MEMHINT_DEFAULT) as_array(owner);

    // The pieces stop at the caller's limit and at the largest array.
    const int pieces = limit < as_array::MAX_SIZE ? limit : as_array::MAX_SIZE;
    const char* const begin = text.c_str();
    const char* const end = begin + text.length();
    const int separator_length = separator.length();
    const char* piece = begin;
    const char* cursor = begin;
    bool finished = false;
    while (!finished && result->size() < pieces)
    {
        const bool at_end = cursor >= end;
        if (separator_length == 0)
        {
            // One piece per character.
            if (at_end)
            {
                finished = true;
                break;
            }
            piece = cursor;
            cursor = next_character(cursor);
            result->push(as_value(bytes_between(piece, cursor)));
            continue;
        }
        if (at_end ||
            (end - cursor >= separator_length &&
             std::memcmp(cursor, separator.c_str(), static_cast<std::size_t>(separator_length)) == 0))
        {
            result->push(as_value(bytes_between(piece, at_end ? end : cursor)));
            if (!at_end)
            {
                cursor += separator_length;
                piece = cursor;
            }
            // No empty piece follows a separator at the very end.
            finished = cursor >= end;
            continue;
        }
        // Steps by whole characters, so a separator is not matched in the middle of one.
        cursor = next_character(cursor);
    }
    if (result->size() == as_array::MAX_SIZE && limit > as_array::MAX_SIZE && cursor < end)
    {
        log_error("error: String.split -- an array holds at most %d elements; the rest is left out\n",
                  as_array::MAX_SIZE);
    }
    set_result(fn, as_value(result.get_ptr()));
}

} // namespace flashrt
