#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/membuf.h"

#include <cstdint>

namespace flashrt
{

class as_environment;
class as_object;
class rt_string;
class rt_stringi;
struct with_stack_entry;

/// A buffer of action records. Copies share one block of bytes and one constant dictionary, so a
/// script and every function it defines read the same bytes.
class action_buffer
{
public:
    /// The block that copies share; deleted with its last `action_buffer`.
    struct shared_block
    {
        shared_block() : m_ref_count(1) {}
        membuf m_buffer;
        int m_ref_count;
        /// Permanent strings of the player; not owned.
        array<const rt_string*> m_dictionary;
    };

    action_buffer();
    action_buffer(const action_buffer& other);
    action_buffer& operator=(const action_buffer& other);
    ~action_buffer();

    /// Runs the whole buffer against `env`.
    void execute(as_environment* env) const;
    /// Runs the records from `start` up to `start + length`. `result` receives a returned value and
    /// may be null; `with_stack` is the scope in force; `is_function2` selects the register mapping.
    void execute(as_environment* env, int start, int length, as_value* result,
                 const array<with_stack_entry>& with_stack, bool is_function2) const;

    bool shares_block_with(const action_buffer& other) const { return m_shared == other.m_shared; }
    membuf& get_buffer() { return m_shared->m_buffer; }
    const membuf& get_buffer() const { return m_shared->m_buffer; }
    int get_length() const { return m_shared->m_buffer.size(); }
    int get_start_offset() const { return m_start_offset; }

private:
    void release();

    shared_block* m_shared;
    int m_decl_dict_processed_at;
    int m_start_offset;
};

/// An event handed to `on_event`: its kind, the key code of a key press and borrowed arguments.
class event_id
{
public:
    enum id_code
    {
        INVALID = 0,
        PRESS,
        RELEASE,
        RELEASE_OUTSIDE,
        ROLL_OVER,
        ROLL_OUT,
        DRAG_OVER,
        DRAG_OUT,
        KEY_PRESS,
        INITIALIZE,
        LOAD,
        UNLOAD,
        ENTER_FRAME,
        MOUSE_DOWN,
        MOUSE_UP,
        MOUSE_MOVE,
        KEY_DOWN,
        KEY_UP,
        DATA,
        CONSTRUCT,
        SETFOCUS,
        KILLFOCUS,
        LOAD_COMPLETE,
        LOAD_ERROR,
        LOAD_INIT,
        LOAD_PROGRESS,
        LOAD_START,
        EVENT_COUNT
    };

    event_id(id_code id = INVALID, std::uint8_t key_code = 0, const array<as_value>* args = nullptr)
        : m_id(static_cast<std::uint8_t>(id)), m_key_code(key_code), m_args(args)
    {
    }

    /// The handler name of the event kind ("onEnterFrame" ...).
    const rt_stringi& get_function_name() const;

    std::uint8_t m_id;
    std::uint8_t m_key_code;
    const array<as_value>* m_args;
};

/// Frees the table of event handler names; the next `get_function_name` builds it again.
void clear_standard_fnames();

/// Calls `method` when it holds a function, with the arguments already on `env`'s stack (argument i
/// at `first_arg_bottom_index` - i). The result is undefined when the method is not a function.
as_value call_method(const as_value& method, as_environment* env, const as_value& this_value, int nargs,
                     int first_arg_bottom_index, const char* method_name);

} // namespace flashrt
