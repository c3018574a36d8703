#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/membuf.h"

#include <cstdarg>
#include <cstdint>

namespace flashrt
{

class as_c_function;
class as_environment;
class as_object;
class as_s_function;
class character;
class player;
class rt_string;
class rt_stringi;
class stream;
struct with_stack_entry;

/// A buffer of action records. Copies share one block of bytes and one constant dictionary, so a
/// script and every function it defines read the same bytes.
class action_buffer
{
public:
    /// One item of a decoded push record. A record's items follow a header item that names the
    /// record's offset and holds the item count.
    struct push_item
    {
        enum kind : std::uint8_t
        {
            HEADER,
            NUMBER,
            NULL_OBJECT,
            UNDEFINED,
            REGISTER,
            BOOLEAN,
            /// Constant-pool entry `m_index`, looked up when pushed (the pool may fill later).
            DICTIONARY,
            /// Rewritten string `m_index`, when the record was decoded before that entry existed.
            REWRITTEN,
            /// A rewritten string resolved when decoded: `m_string`. Rewritten entries never change
            /// once made, so the pointer stays right for as long as the item exists.
            STRING,
            /// A string item that stays text (empty, one byte, or no dictionary room): `m_offset`
            /// is its first byte in the buffer, `m_count` its length.
            TEXT
        };
        std::uint8_t m_kind;
        /// Register number or boolean byte.
        std::uint8_t m_byte;
        std::uint16_t m_index;
        /// Header: the record's offset. Text: the text's offset.
        std::int32_t m_offset;
        union
        {
            double m_number;
            /// Header: the item count, or -1 when the record cannot be decoded. Text: its length.
            std::int32_t m_count;
            const rt_string* m_string;
        };
    };

    /// The block that copies share; deleted with its last `action_buffer`.
    struct shared_block
    {
        shared_block() : m_ref_count(1) {}
        membuf m_buffer;
        int m_ref_count;
        /// Permanent strings of the player; not owned.
        array<const rt_string*> m_dictionary;
        /// The strings rewritten string pushes refer to (permanent, not owned). Kept apart from
        /// the constant pool so that a pool processed later cannot change what they push.
        array<const rt_string*> m_rewritten;
        /// What the loop learnt about the record at one offset, so that later visits read no
        /// header bytes: where the next record starts and, for a push record, the index of its
        /// header in `m_push_items` (-1 until decoded). An entry is trusted only while its
        /// generation is the block's: forgetting moves the generation on, which makes every entry
        /// stale at once, and a zeroed entry (generation 0) is never trusted.
        ///
        /// At a section's start offset the entry also says whether the section starting there was
        /// translated into instructions: 0 not yet tried, -1 refused, else one past the index of
        /// the translation's header in `m_instructions`.
        struct step
        {
            std::uint32_t m_generation;
            std::int32_t m_next;
            std::int32_t m_push;
            std::int32_t m_program;
        };
        /// One record of a translated section, with its operands read once. The first instruction
        /// of a translation is a header holding the section's start and end; the last one stands
        /// for the section's end. Kinds and operands are the loop's own business.
        struct instruction
        {
            std::uint8_t m_kind;
            /// The kind that carries out this record alone, when `m_kind` also covers the records
            /// after it.
            std::uint8_t m_single_kind;
            std::uint8_t m_code;
            std::uint8_t m_register;
            /// The record's offset and the next record's.
            std::int32_t m_pc;
            std::int32_t m_next_pc;
            /// A push: the index of its first item in `m_push_items`. A branch: the index of the
            /// instruction it lands on.
            std::int32_t m_operand;
            /// A push: its item count.
            std::int32_t m_count;
        };
        array<step> m_steps;
        std::uint32_t m_generation = 1;
        array<push_item> m_push_items;
        array<instruction> m_instructions;

        /// Drops every decoded record and translation; called whenever the bytes may change.
        void forget_decoded()
        {
            m_push_items.resize(0);
            m_instructions.resize(0);
            if (++m_generation == 0)
            {
                // After a wrap an old entry could carry the new generation: start from zeroes.
                m_steps.resize(0);
                m_generation = 1;
            }
        }
    };

    /// Operations one outermost run (with every run it nests) may carry out before it is ended.
    static constexpr int DEFAULT_OPERATION_BUDGET = 10000000;
    /// Dictionary entries a buffer can address: string pushes refer to them with 16 bits (the
    /// limit of the constant pool and of the rewritten strings alike).
    static constexpr int MAX_DICTIONARY_SIZE = 65536;
    /// Plug-in libraries remembered by name; names beyond this are looked up without caching.
    static constexpr int MAX_SHARED_LIBS = 256;

    action_buffer();
    action_buffer(const action_buffer& other);
    action_buffer& operator=(const action_buffer& other);
    ~action_buffer();

    /// Appends the action records of the current tag of `in`, up to its end code or the tag's end;
    /// a tag without an end code gets one.
    void read(stream* in);
    /// Fills the dictionary from the constant-pool record at [start, end) with strings of `owner`.
    /// Only the first pool of a buffer takes effect.
    void process_decl_dict(int start, int end, player* owner) const;
    /// Pushes the null end marker of a for-in loop, then the enumerable names of `object`.
    static void enumerate(as_environment* env, as_object* object);
    /// The plug-in class loader; no plug-in is ever found, so the answer is null.
    static as_object* load_as_plugin(player* owner, const rt_string& class_name, const array<as_value>& args);

    /// Sets the operation budget of later outermost runs (at least 1).
    static void set_operation_budget(int budget);
    static int get_operation_budget();

    /// Runs the whole buffer against `env`.
    void execute(as_environment* env) const;
    /// Runs the records from `start` up to `start + length`. `result` receives a returned value and
    /// may be null; `with_stack` is the scope in force; `is_function2` selects the register mapping.
    void execute(as_environment* env, int start, int length, as_value* result,
                 const array<with_stack_entry>& with_stack, bool is_function2) const;

    bool shares_block_with(const action_buffer& other) const { return m_shared == other.m_shared; }
    /// Mutable bytes: what was decoded from them is forgotten.
    membuf& get_buffer()
    {
        m_shared->forget_decoded();
        return m_shared->m_buffer;
    }
    const membuf& get_buffer() const { return m_shared->m_buffer; }
    int get_length() const { return m_shared->m_buffer.size(); }
    int get_start_offset() const { return m_start_offset; }
    void set_start_offset(int offset) { m_start_offset = offset; }
    int get_dictionary_size() const { return m_shared->m_dictionary.size(); }
    const rt_string* get_dictionary_entry(int index) const { return m_shared->m_dictionary[index]; }
    int get_rewritten_size() const { return m_shared->m_rewritten.size(); }
    const rt_string* get_rewritten_entry(int index) const { return m_shared->m_rewritten[index]; }

private:
    void release();

    shared_block* m_shared;
    mutable int m_decl_dict_processed_at;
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

/// Calls the function that the variable `method_name` holds with `this_ptr` and the arguments, and
/// returns a string result (any other result gives the empty string). The stack is left as found.
rt_string call_method(as_environment* env, as_object* this_ptr, const char* method_name, const as_value* args,
                      int nargs);

/// As the form above, with arguments described by `format` (%d int, %f double, %s text, %ls wide
/// text; blanks, tabs and commas between items). The text stays valid until the next call.
const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* method_name,
                               const char* format, va_list args);

/// `object` when it is of the class `T` (a character, native or script function), else null.
template <class T>
T* cast_to(as_object* object);
template <>
character* cast_to<character>(as_object* object);
template <>
as_c_function* cast_to<as_c_function>(as_object* object);
template <>
as_s_function* cast_to<as_s_function>(as_object* object);

} // namespace flashrt
