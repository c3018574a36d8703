#pragma once

// The state of one run of the instruction loop, shared by the files that carry out instructions.

#include "flashrt/array.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class character;

namespace action_run
{

/// Texts that instructions build never grow beyond this many bytes (16 MiB, far beyond any text of
/// the game's movies): a script doubling a string in a loop would otherwise exhaust memory within a
/// few dozen steps.
constexpr int MAX_STRING_LENGTH = 1 << 24;
/// Charges the copying of `bytes` bytes against the running budget (one operation per 256 bytes).
void charge_bytes(int bytes);

/// One run: its range, its position, its with-stack and the target it began with.
struct run_state
{
    as_environment* m_env;
    const action_buffer* m_buffer;
    unsigned char* m_code;
    int m_start;
    int m_end;
    /// Start of the current record and of the next one; a long record's payload is [m_pc + 3, m_next_pc).
    int m_pc;
    int m_next_pc;
    array<with_stack_entry> m_scopes;
    smart_ptr<as_object> m_start_target;
    as_value* m_result;
    bool m_is_function2;
    /// Set by an instruction that ends the run (return, a bad branch, a malformed record).
    bool m_stop;

    /// The clip the run began with, the home of set-target.
    character* home() const;
    /// A with-stack copy for the environment's lookups.
    const array<with_stack_entry>& scopes() const { return m_scopes; }

    // Operands: A is the top entry, B the one below, C below B. Missing operands read as undefined.
    void need(int count) { m_env->ensure_stack(count); }
    as_value& top(int distance) { return m_env->top(distance); }
    /// Pops `consumed` entries and pushes `value` (with 0, only pushes). `value` is never an
    /// entry of the stack.
    [[gnu::always_inline]] void replace(int consumed, const as_value& value)
    {
        // The common case in line: a value that holds no string or property, over entries that
        // are all there.
        if (consumed > 0 && value.get_type() < as_value::OWNED_STRING && consumed <= m_env->stack_size())
        {
            m_env->top(consumed - 1).assign_unowned(value);
            m_env->drop(consumed - 1);
            return;
        }
        replace_any(consumed, value);
    }
    /// `replace` for every case.
    void replace_any(int consumed, const as_value& value);

    /// A zero-terminated string starting at `pos` of the payload (it may run on past the record);
    /// null, with the run ended and a log line, when it does not end inside the buffer. *after
    /// receives the offset past it.
    const char* payload_string(int pos, int* after);
    /// A 16-bit payload field at `pos` (it may lie past the record); false (the run ended, logged)
    /// when it runs past the buffer.
    bool payload_u16(int pos, int* out);
    /// Ends the run with a log line: a payload field of the record at m_pc runs past the buffer.
    void past_buffer(const char* what);
    /// Ends the run with a log line about a malformed record.
    void malformed(const char* what);
};

/// 32-bit conversions of numbers: truncation toward zero, saturation at the range's ends, NaN 0.
std::int32_t s32(double value);
std::uint32_t u32(double value);

/// Operators, strings, variables and clip actions; false when `code` is not one of them.
bool run_operator(run_state& r, int code);
/// Members, calls and construction; false when `code` is not one of them.
bool run_object_operator(run_state& r, int code);
/// The get_member, set_member and call_method actions, which `run_object_operator` also runs.
void run_get_member(run_state& r);
void run_set_member(run_state& r);
void run_call_method(run_state& r);

} // namespace action_run
} // namespace flashrt
