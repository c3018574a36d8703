#include "flashrt/character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"

#include <array>
#include <cstring>

namespace flashrt
{

using action_run::run_state;

namespace
{

/// The budget of an outermost run and what is left of it. Runs nest (calls, getters, handlers);
/// the nested ones draw on the outermost run's budget.
int s_operation_budget = action_buffer::DEFAULT_OPERATION_BUDGET;
int s_operations_left = 0;
int s_run_depth = 0;
bool s_budget_logged = false;

struct run_depth_guard
{
    run_depth_guard()
    {
        if (s_run_depth++ == 0)
        {
            s_operations_left = s_operation_budget;
            s_budget_logged = false;
        }
    }
    ~run_depth_guard() { --s_run_depth; }
};

const int MAX_WITH_DEPTH = 8;

const rt_string* intern(player* owner, const rt_string& text)
{
    return owner != nullptr ? owner->get_const_string(text) : get_static_string(text);
}

std::uint32_t read_u32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

as_value* register_out_of_bounds(int n, const char* what)
{
    log_error("%s[%d] -- register out of bounds!\n", what, n);
    return nullptr;
}

/// Register `n`: inside a define-function-2 body the call's local register, else global 0 to 3.
/// Null (logged) when the number lies outside.
inline as_value* find_register(run_state& r, int n, const char* what)
{
    as_environment* env = r.m_env;
    if (r.m_is_function2)
    {
        array<as_value>& registers = env->local_registers();
        const int index = registers.size() - 1 - n;
        if (index >= env->get_local_register_base() && index < registers.size())
        {
            return &registers[index];
        }
    }
    else if (n < as_environment::GLOBAL_REGISTER_COUNT)
    {
        return &env->global_register(n);
    }
    return register_out_of_bounds(n, what);
}

// Pushed values are built in place in room reserved above the stack's top: building a value in
// a temporary and copying it onto the stack costs more than the push itself. A `build_*` function
// constructs one value in a raw slot; nothing it does reads or changes the operand stack.

/// A string: a permanent one by reference without a call, any other as a copy.
inline void build_string(as_value* slot, const rt_string* text)
{
    new (slot) as_value(*text);
}

/// An index beyond its table: logged, and the number 0 built instead.
[[gnu::noinline]] void build_index_out_of_bounds(as_value* slot, int index)
{
    log_error("error: dict_lookup(%d) is out of bounds!\n", index);
    new (slot) as_value(0);
}

inline void build_dictionary_entry(run_state& r, as_value* slot, int index)
{
    if (index >= r.m_buffer->get_dictionary_size())
    {
        build_index_out_of_bounds(slot, index);
        return;
    }
    build_string(slot, r.m_buffer->get_dictionary_entry(index));
}

/// The string a rewritten string push refers to.
inline void build_rewritten_entry(run_state& r, as_value* slot, int index)
{
    if (index >= r.m_buffer->get_rewritten_size())
    {
        build_index_out_of_bounds(slot, index);
        return;
    }
    build_string(slot, r.m_buffer->get_rewritten_entry(index));
}

/// A copy of register `n` (undefined, logged, when there is none).
[[gnu::always_inline]] inline void build_register(run_state& r, as_value* slot, int n)
{
    const as_value* reg = find_register(r, n, "push register");
    if (reg == nullptr)
    {
        new (slot) as_value();
        return;
    }
    if (reg->get_type() == as_value::OWNED_STRING)
    {
        action_run::charge_bytes(reg->to_rt_string().length());
    }
    new (slot) as_value(*reg);
}

/// A string item that stays text: one byte or less from the player's table, longer ones
/// interned (only when the dictionary has no room left for a rewrite).
inline void build_text(as_value* slot, player* owner, const char* text, int length)
{
    build_string(slot, length <= 1 && owner != nullptr ? owner->get_one_byte_string(text)
                                                       : intern(owner, rt_string(text)));
}

/// Pushes the one value that `build` constructs in the slot it is given.
template <class Build>
inline void push_built(as_environment* env, Build build)
{
    as_value* slot = env->reserve_pushes(1);
    if (slot != nullptr)
    {
        build(slot);
        env->add_pushed(1);
    }
}

/// Where the type-10 item at `p` ends when `index` names a rewritten entry: a rewritten item is as
/// long as the string item it replaced, its type byte, the entry's text and a terminator. -1 when
/// the index names no entry (bytes a movie wrote itself, stepped over up to their terminator).
int rewritten_item_end(const action_buffer::shared_block& block, int p, int index)
{
    return index < block.m_rewritten.size() ? p + block.m_rewritten[index]->length() + 2 : -1;
}

/// Pushes the items of the push record at r.m_pc from its bytes, rewriting string items.
void push_data(run_state& r, action_buffer::shared_block& block)
{
    array<const rt_string*>& dictionary = block.m_rewritten;
    as_environment* env = r.m_env;
    unsigned char* code = r.m_code;
    int p = r.m_pc + 3;
    const int end = r.m_next_pc;
    while (p < end && !r.m_stop)
    {
        const int type = code[p];
        switch (type)
        {
        case 0:
        {
            int after = 0;
            const char* text = r.payload_string(p + 1, &after);
            if (text == nullptr)
            {
                return;
            }
            const int length = after - p - 2;
            player* owner = env->get_player();
            const rt_string* entry = length <= 1 && owner != nullptr ? owner->get_one_byte_string(text)
                                                                     : intern(owner, rt_string(text));
            // A non-empty string becomes a dictionary reference: the index fills the first two
            // bytes after the type (for a one-byte string, its byte and its terminator), and the
            // item keeps its length, which the entry's own length gives from then on.
            if (length >= 1 && dictionary.size() < action_buffer::MAX_DICTIONARY_SIZE)
            {
                const int index = dictionary.size();
                dictionary.push_back(entry);
                // Records decoded from the old bytes (one starting inside this one) are stale.
                block.forget_decoded();
                code[p] = 10;
                code[p + 1] = static_cast<unsigned char>(index & 0xFF);
                code[p + 2] = static_cast<unsigned char>(index >> 8);
            }
            push_built(env, [&](as_value* slot) { build_string(slot, entry); });
            p = after;
            break;
        }
        case 1:
        {
            if (p + 5 > end)
            {
                r.malformed("push item");
                return;
            }
            const std::uint32_t bits = read_u32(code + p + 1);
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            env->push_undefined().set_double(static_cast<double>(value));
            p += 5;
            break;
        }
        case 2:
            env->push(as_value(static_cast<as_object*>(nullptr)));
            ++p;
            break;
        case 3:
            env->push_undefined();
            ++p;
            break;
        case 4:
        case 5:
        case 8:
        {
            if (p + 2 > end)
            {
                r.malformed("push item");
                return;
            }
            const int byte = code[p + 1];
            if (type == 4)
            {
                push_built(env, [&](as_value* slot) { build_register(r, slot, byte); });
            }
            else if (type == 5)
            {
                env->push_undefined().set_bool(byte != 0);
            }
            else
            {
                push_built(env, [&](as_value* slot) { build_dictionary_entry(r, slot, byte); });
            }
            p += 2;
            break;
        }
        case 6:
        {
            if (p + 9 > end)
            {
                r.malformed("push item");
                return;
            }
            // Two little-endian halves, the more significant first.
            const std::uint64_t bits =
                (static_cast<std::uint64_t>(read_u32(code + p + 1)) << 32) | read_u32(code + p + 5);
            double value;
            std::memcpy(&value, &bits, sizeof(value));
            env->push_undefined().set_double(value);
            p += 9;
            break;
        }
        case 7:
        {
            if (p + 5 > end)
            {
                r.malformed("push item");
                return;
            }
            env->push_undefined().set_double(
                static_cast<double>(static_cast<std::int32_t>(read_u32(code + p + 1))));
            p += 5;
            break;
        }
        case 9:
        {
            int index = 0;
            if (!r.payload_u16(p + 1, &index))
            {
                return;
            }
            push_built(env, [&](as_value* slot) { build_dictionary_entry(r, slot, index); });
            p += 3;
            break;
        }
        case 10:
        {
            int index = 0;
            if (!r.payload_u16(p + 1, &index))
            {
                return;
            }
            int after = rewritten_item_end(block, p, index);
            if (after > end)
            {
                r.malformed("push item");
                return;
            }
            if (after < 0 && r.payload_string(p + 3, &after) == nullptr)
            {
                return;
            }
            push_built(env, [&](as_value* slot) { build_rewritten_entry(r, slot, index); });
            p = after;
            break;
        }
        default:
            ++p;
            break;
        }
    }
}

using push_item = action_buffer::push_item;

/// Decodes the push record [pc, next_pc) into the block's items and returns its header's index.
/// The header's count stays -1 when the record must be run from its bytes each time: an item runs
/// past the record, or a string item would still be rewritten. Reads the bytes only.
int decode_push(action_buffer::shared_block& block, const unsigned char* code, int pc, int next_pc)
{
    array<push_item>& items = block.m_push_items;
    const int header = items.size();
    push_item head = {};
    head.m_kind = push_item::HEADER;
    head.m_offset = pc;
    head.m_count = -1;
    items.push_back(head);
    const int end = next_pc;
    int p = pc + 3;
    int count = 0;
    while (p < end)
    {
        push_item item = {};
        const int type = code[p];
        // The bytes an item needs beyond its type byte; 0 for a string, found by its terminator.
        int size = 0;
        switch (type)
        {
        case 0:
        case 10:
        {
            const int text = type == 0 ? p + 1 : p + 3;
            int after = -1;
            if (type == 10 && p + 3 <= end)
            {
                after = rewritten_item_end(block, p, code[p + 1] | (code[p + 2] << 8));
                if (after > end)
                {
                    return header;
                }
            }
            if (after < 0)
            {
                if (text >= end)
                {
                    return header;
                }
                const void* terminator = std::memchr(code + text, 0, static_cast<std::size_t>(end - text));
                if (terminator == nullptr)
                {
                    return header;
                }
                after = static_cast<int>(static_cast<const unsigned char*>(terminator) - code) + 1;
            }
            if (type == 0)
            {
                const int length = after - text - 1;
                if (length >= 1 && block.m_rewritten.size() < action_buffer::MAX_DICTIONARY_SIZE)
                {
                    return header;
                }
                item.m_kind = push_item::TEXT;
                item.m_offset = text;
                item.m_count = length;
            }
            else
            {
                item.m_kind = push_item::REWRITTEN;
                item.m_index = static_cast<std::uint16_t>(code[p + 1] | (code[p + 2] << 8));
                if (item.m_index < block.m_rewritten.size())
                {
                    item.m_kind = push_item::STRING;
                    item.m_string = block.m_rewritten[item.m_index];
                }
            }
            size = after - p - 1;
            break;
        }
        case 1:
        case 7:
            size = 4;
            if (p + 1 + size <= end)
            {
                const std::uint32_t bits = read_u32(code + p + 1);
                if (type == 1)
                {
                    float value;
                    std::memcpy(&value, &bits, sizeof(value));
                    item.m_number = static_cast<double>(value);
                }
                else
                {
                    item.m_number = static_cast<double>(static_cast<std::int32_t>(bits));
                }
                item.m_kind = push_item::NUMBER;
            }
            break;
        case 2:
            item.m_kind = push_item::NULL_OBJECT;
            break;
        case 3:
            item.m_kind = push_item::UNDEFINED;
            break;
        case 4:
        case 5:
        case 8:
            size = 1;
            if (p + 1 + size <= end)
            {
                item.m_kind = type == 4   ? push_item::REGISTER
                              : type == 5 ? push_item::BOOLEAN
                                          : push_item::DICTIONARY;
                item.m_byte = code[p + 1];
                item.m_index = code[p + 1];
            }
            break;
        case 6:
            size = 8;
            if (p + 1 + size <= end)
            {
                const std::uint64_t bits =
                    (static_cast<std::uint64_t>(read_u32(code + p + 1)) << 32) | read_u32(code + p + 5);
                std::memcpy(&item.m_number, &bits, sizeof(item.m_number));
                item.m_kind = push_item::NUMBER;
            }
            break;
        case 9:
            size = 2;
            if (p + 1 + size <= end)
            {
                item.m_kind = push_item::DICTIONARY;
                item.m_index = static_cast<std::uint16_t>(code[p + 1] | (code[p + 2] << 8));
            }
            break;
        default:
            // An unknown type byte pushes nothing.
            ++p;
            continue;
        }
        if (p + 1 + size > end)
        {
            return header;
        }
        items.push_back(item);
        ++count;
        p += 1 + size;
    }
    items[header].m_count = count;
    return header;
}

/// Pushes the items of a decoded push record, built in place in room reserved for all of them
/// at once. Nothing a push does runs script, decodes or touches the stack, so the items stay where
/// they are meanwhile, and the environment's player stays the same: it is asked once, by the
/// first text item.
[[gnu::always_inline]] inline void push_decoded(run_state& r, const push_item* items, int count)
{
    as_environment* env = r.m_env;
    as_value* slot = env->reserve_pushes(count);
    if (slot == nullptr)
    {
        return;
    }
    player* owner = nullptr;
    bool owner_known = false;
    for (const push_item* item = items; item != items + count; ++item, ++slot)
    {
        switch (item->m_kind)
        {
        case push_item::NUMBER:
            new (slot) as_value(item->m_number);
            break;
        case push_item::NULL_OBJECT:
            new (slot) as_value(static_cast<as_object*>(nullptr));
            break;
        case push_item::UNDEFINED:
            new (slot) as_value();
            break;
        case push_item::REGISTER:
            build_register(r, slot, item->m_byte);
            break;
        case push_item::BOOLEAN:
            new (slot) as_value(item->m_byte != 0);
            break;
        case push_item::DICTIONARY:
            build_dictionary_entry(r, slot, item->m_index);
            break;
        case push_item::STRING:
            build_string(slot, item->m_string);
            break;
        case push_item::REWRITTEN:
            build_rewritten_entry(r, slot, item->m_index);
            break;
        case push_item::TEXT:
            if (!owner_known)
            {
                owner = env->get_player();
                owner_known = true;
            }
            build_text(slot, owner, reinterpret_cast<const char*>(r.m_code + item->m_offset), item->m_count);
            break;
        default:
            // A decoded record holds items only; its header comes before them.
            __builtin_unreachable();
        }
    }
    env->add_pushed(count);
}

/// A push record run from its bytes (which rewrites its strings), after which the record is
/// decoded for the runs to come. Kept out of line so that the decoded path stays small.
[[gnu::noinline]] void run_push_from_bytes(run_state& r, action_buffer::shared_block& block)
{
    const int pc = r.m_pc;
    push_data(r, block);
    if (r.m_stop)
    {
        return;
    }
    // A rewrite above moved the generation on; the record's own header bytes are unchanged, so
    // its entry is stamped anew together with its items.
    const int header = decode_push(block, r.m_code, pc, r.m_next_pc);
    if (pc >= block.m_steps.size())
    {
        block.m_steps.resize(block.m_buffer.size());
    }
    block.m_steps[pc] = {block.m_generation, r.m_next_pc, header, 0};
}

/// A record whose items cannot be decoded: run from its bytes each time.
[[gnu::noinline]] void run_push_undecodable(run_state& r, action_buffer::shared_block& block)
{
    push_data(r, block);
}

/// Defines the function of a func (0x9B) or function2 (0x8E) record.
void define_function(run_state& r, bool function2)
{
    as_environment* env = r.m_env;
    int p = r.m_pc + 3;
    const char* name = r.payload_string(p, &p);
    int nargs = 0;
    if (name == nullptr || !r.payload_u16(p, &nargs))
    {
        return;
    }
    p += 2;
    int register_count = 0;
    int flags = 0;
    if (function2)
    {
        if (p >= r.m_next_pc)
        {
            r.malformed("function definition");
            return;
        }
        register_count = r.m_code[p++];
        if (!r.payload_u16(p, &flags))
        {
            return;
        }
        p += 2;
    }
    struct arg_record
    {
        int m_register;
        const char* m_name;
    };
    array<arg_record> args;
    for (int i = 0; i < nargs; ++i)
    {
        arg_record arg = {0, nullptr};
        if (function2)
        {
            if (p >= r.m_next_pc)
            {
                r.malformed("function definition");
                return;
            }
            arg.m_register = r.m_code[p++];
        }
        arg.m_name = r.payload_string(p, &p);
        if (arg.m_name == nullptr)
        {
            return;
        }
        args.push_back(arg);
    }
    int body_length = 0;
    if (!r.payload_u16(p, &body_length))
    {
        return;
    }
    // The body is the bytes that follow the record, also past the section's end; only one that
    // runs past the buffer is refused.
    const int body_start = r.m_next_pc;
    if (body_start + body_length > r.m_buffer->get_length())
    {
        log_error("error: function body at %d runs to %d, past the end of its action buffer (%d)\n",
                  body_start, body_start + body_length, r.m_buffer->get_length());
        r.m_stop = true;
        return;
    }
    r.m_next_pc = body_start + body_length;

    const rt_stringi function_name(name);
    if (name[0] != 0)
    {
        // A record that already defined this function (a frame script run again) reuses it.
        as_value existing;
        env->get_member(function_name, &existing);
        as_s_function* defined = cast_to<as_s_function>(existing.to_object());
        if (defined != nullptr && defined->m_action_buffer.shares_block_with(*r.m_buffer) &&
            defined->m_start_pc == body_start)
        {
            return;
        }
    }
    const smart_ptr<as_s_function> fn =
        new (swf::MEMHINT_DEFAULT) as_s_function(env->get_player(), r.m_buffer, body_start, r.m_scopes);
    fn->set_target(env->get_target_object());
    fn->set_length(body_length);
    if (function2)
    {
        fn->set_is_function2();
        fn->set_local_register_count(static_cast<std::uint8_t>(register_count));
        fn->set_function2_flags(static_cast<std::uint16_t>(flags));
    }
    for (int i = 0; i < args.size(); ++i)
    {
        fn->add_arg(args[i].m_register, rt_string(args[i].m_name));
    }
    const as_value value(fn.get_ptr());
    if (name[0] != 0)
    {
        env->set_member(function_name, value);
    }
    else
    {
        env->push(value);
    }
}

/// How the loop carries out a code: itself, through a family of instructions, or by trying
/// every family in turn (`OTHER`). One table load and one dense switch dispatch each record.
enum code_path : std::uint8_t
{
    END_RECORD,
    PUSH,
    POP,
    INC_DEC,
    NUMBER_BINARY,
    STORE_REGISTER,
    GOTO,
    BRANCH_IF_TRUE,
    /// get_member, set_member and call_method, the object actions loops run most, each straight
    /// to its instruction.
    GET_MEMBER,
    SET_MEMBER,
    CALL_METHOD,
    OBJECT,
    OTHER,
    // Kinds of translated instructions only.
    /// The end of a translated section.
    SECTION_END,
    /// A store_register followed by a pop.
    STORE_REGISTER_POP,
    /// A push of one number followed by a number operator (x + 1).
    PUSH_NUMBER_OPERATOR
};

constexpr std::array<std::uint8_t, 256> make_code_paths()
{
    std::array<std::uint8_t, 256> paths{};
    for (std::uint8_t& path : paths)
    {
        path = OTHER;
    }
    paths[0x00] = END_RECORD;
    paths[0x96] = PUSH;
    paths[0x17] = POP;
    paths[0x50] = INC_DEC;
    paths[0x51] = INC_DEC;
    for (const int code : {0x0A, 0x0B, 0x0C, 0x0F, 0x47, 0x48})
    {
        paths[code] = NUMBER_BINARY;
    }
    paths[0x87] = STORE_REGISTER;
    paths[0x99] = GOTO;
    paths[0x9D] = BRANCH_IF_TRUE;
    for (const int code : {0x3D, 0x40, 0x42, 0x43, 0x53})
    {
        paths[code] = OBJECT;
    }
    paths[0x4E] = GET_MEMBER;
    paths[0x4F] = SET_MEMBER;
    paths[0x52] = CALL_METHOD;
    return paths;
}

constexpr std::array<std::uint8_t, 256> CODE_PATHS = make_code_paths();

/// True when the top `count` entries exist and are numbers: the arithmetic and comparisons the
/// loop carries out itself, as they are most of what loops do. Anything else takes the general
/// instruction.
[[gnu::always_inline]] inline bool numbers_on_top(as_environment* env, int count)
{
    if (env->stack_size() < count)
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!env->top(i).is_number())
        {
            return false;
        }
    }
    return true;
}

/// Increments or decrements a number on top in place; false (nothing done) when the top is not a
/// number, for the general instruction to carry out.
[[gnu::always_inline]] inline bool inc_dec_number(as_environment* env, int code)
{
    if (!numbers_on_top(env, 1))
    {
        return false;
    }
    as_value& a = env->top(0);
    a.set_double(a.to_number() + (code == 0x50 ? 1.0 : -1.0));
    return true;
}

/// Puts `b` `code` `a` in place of the number `b`, for the codes of `number_binary`.
[[gnu::always_inline]] inline void apply_number_binary(int code, as_value& b, double a)
{
    const double bv = b.to_number();
    if (code == 0x0A || code == 0x47)
    {
        b.set_double(bv + a);
    }
    else if (code == 0x0B)
    {
        b.set_double(bv - a);
    }
    else if (code == 0x0C)
    {
        b.set_double(bv * a);
    }
    else
    {
        b.set_bool(bv < a);
    }
}

/// add, add_t, sub, mul, lt and lt_t of two numbers on top; false (nothing done) when they are
/// not both numbers, for the general instruction to carry out.
[[gnu::always_inline]] inline bool number_binary(as_environment* env, int code)
{
    if (!numbers_on_top(env, 2))
    {
        return false;
    }
    apply_number_binary(code, env->top(1), env->top(0).to_number());
    env->drop(1);
    return true;
}

/// Copies the top of the stack (undefined on an empty stack) into register `n`.
[[gnu::always_inline]] inline void store_register(run_state& r, int n)
{
    as_value* reg = find_register(r, n, "store_register");
    as_environment* env = r.m_env;
    // Assigned straight from the stack: a temporary copy costs more than the store.
    if (reg != nullptr && env->stack_size() > 0)
    {
        const as_value& top = env->top(0);
        if (top.get_type() < as_value::OWNED_STRING)
        {
            reg->assign_unowned(top);
        }
        else
        {
            *reg = top;
        }
    }
    else if (reg != nullptr)
    {
        *reg = as_value();
    }
}

/// Pops the condition of branch_if_true.
[[gnu::always_inline]] inline bool pop_condition(as_environment* env)
{
    const bool condition = env->stack_size() > 0 && env->top(0).to_bool();
    env->drop(1);
    return condition;
}

/// Checks the budget before an action: false, with a log line the first time, once it is spent.
inline bool budget_left()
{
    if (s_operations_left <= 0)
    {
        if (!s_budget_logged)
        {
            log_error("error: script ran more than %d actions; it is stopped\n", s_operation_budget);
            s_budget_logged = true;
        }
        return false;
    }
    return true;
}

/// Continues at `target` after a branch, wherever in the buffer it lies (also before the section's
/// start); a target before the buffer's start ends the run.
void branch_to(run_state& r, int target)
{
    if (target < 0)
    {
        log_error("branch to offset %d -- before the start of the action buffer\n", target);
        r.m_stop = true;
        return;
    }
    r.m_next_pc = target;
}

/// Control flow and definitions other than those the loop carries out itself; false when `code`
/// is none of them.
bool run_control(run_state& r, int code)
{
    as_environment* env = r.m_env;
    switch (code)
    {
    case 0x08:
    case 0x2A:
    case 0x2C:
    case 0x31:
    case 0x35:
    case 0x37:
    case 0x45:
        log_error("todo opcode: %02X\n", code);
        return true;
    case 0x3E: // return
        if (r.m_result != nullptr)
        {
            *r.m_result = env->stack_size() > 0 ? env->top(0) : as_value();
        }
        env->pop();
        r.m_stop = true;
        break;
    case 0x88: // decl_dict
        r.m_buffer->process_decl_dict(r.m_pc, r.m_next_pc, env->get_player());
        break;
    case 0x8B: // set_target
    {
        int after = 0;
        const char* target = r.payload_string(r.m_pc + 3, &after);
        if (target != nullptr)
        {
            env->set_target(as_value(target), r.home());
        }
        break;
    }
    case 0x8D: // wait_for_fr_exp: every frame counts as loaded
        env->pop();
        break;
    case 0x8E:
        define_function(r, true);
        break;
    case 0x9B:
        define_function(r, false);
        break;
    case 0x94: // with
    {
        int size = 0;
        if (!r.payload_u16(r.m_pc + 3, &size))
        {
            return true;
        }
        if (r.m_scopes.size() < MAX_WITH_DEPTH)
        {
            const as_value scope = env->stack_size() > 0 ? env->top(0) : as_value();
            r.m_scopes.push_back(with_stack_entry(scope.to_object(), r.m_next_pc + size));
        }
        env->pop();
        break;
    }
    case 0x36: // ord_mb
    case 0x8A: // wait_for_frame
    case 0x8F: // try: the try, catch and finally blocks run one after the other
        break;
    default:
        return false;
    }
    return true;
}

/// A code that is neither carried out by the loop nor sent to a family of its own tries every
/// family in turn; one that no family claims does nothing (a long record is stepped over).
inline void run_other(run_state& r, int code)
{
    if (!run_control(r, code) && !action_run::run_operator(r, code))
    {
        action_run::run_object_operator(r, code);
    }
}

// Translated sections. A section that runs again and again (a function body, a frame script) is
// read once into a list of instructions, one per record, with the record's header and operands
// already decoded and its branches pointing at instructions. Running the list does what the
// byte loop does, action for action, without reading a header or looking up a decoded record.
//
// A translation belongs to the block's generation: once the bytes may have changed (a string
// rewrite, a new tag, `get_buffer()`), it is never used again. Sections the list cannot carry
// out exactly are not translated and always run on the byte loop: a malformed record, a branch
// that does not land on a record of the section or its end, a push that still rewrites a string,
// and the codes that change the with-stack, the constant pool or the target, or define functions.

using instruction = action_buffer::shared_block::instruction;
using step = action_buffer::shared_block::step;

/// What `run_translated` returns when the end record ended the run (the byte loop's `return`).
const int ENDED_BY_END_RECORD = -1;

/// True for the codes a translated section never holds.
bool refused_in_translation(int code)
{
    switch (code)
    {
    case 0x20: // set_target2
    case 0x88: // decl_dict
    case 0x8B: // set_target
    case 0x8E: // define_function2
    case 0x8F: // try
    case 0x94: // with
    case 0x9B: // define_function
        return true;
    default:
        return false;
    }
}

/// The entry of the record at `pc` in the current generation, made (from the header at `pc`,
/// which the caller checked) when it is stale.
step& current_step(action_buffer::shared_block& block, int pc, int next)
{
    if (pc >= block.m_steps.size())
    {
        block.m_steps.resize(block.m_buffer.size());
    }
    step& entry = block.m_steps[pc];
    if (entry.m_generation != block.m_generation)
    {
        entry = {block.m_generation, next, -1, 0};
    }
    return entry;
}

/// Marks translation pairs of records whose work one instruction can do: the first record takes
/// the pair's kind and keeps its own as `m_single_kind`, and the second stays as it is, so that a
/// branch landing on it, or a run whose budget ends between the two, runs the records one by one.
void fuse(instruction* list, int count, const push_item* items)
{
    for (int i = 0; i + 1 < count; ++i)
    {
        if (list[i].m_kind == STORE_REGISTER && list[i + 1].m_kind == POP)
        {
            list[i].m_kind = STORE_REGISTER_POP;
        }
        else if (list[i].m_kind == PUSH && list[i].m_count == 1 &&
                 items[list[i].m_operand].m_kind == push_item::NUMBER && list[i + 1].m_kind == NUMBER_BINARY)
        {
            // The push has no use for its code: the pair keeps the operator's there.
            list[i].m_kind = PUSH_NUMBER_OPERATOR;
            list[i].m_code = list[i + 1].m_code;
        }
    }
}

/// Translates the section [start, end) of `block` and returns the index of the translation's
/// header, or -1 when the section stays on the byte loop. Reads the bytes only; the entries of
/// the records it reads (and their decoded pushes) are left for the byte loop too.
int translate(action_buffer::shared_block& block, const unsigned char* code, int start, int end)
{
    // The records' offsets in order.
    array<int> offsets;
    bool refused = false;
    int pc = start;
    while (pc < end)
    {
        const int record = code[pc];
        int next = pc + 1;
        if (record >= 0x80)
        {
            if (pc + 3 > end || (next = pc + 3 + (code[pc + 1] | (code[pc + 2] << 8))) > end)
            {
                if (pc == start)
                {
                    // No entry can be made for a malformed first record: the section is
                    // refused again on its next run, after reading this one header.
                    return -1;
                }
                refused = true;
                break;
            }
            step& entry = current_step(block, pc, next);
            if (record == 0x96 && entry.m_push < 0)
            {
                entry.m_push = decode_push(block, code, pc, next);
            }
            if (record == 0x96 && block.m_push_items[entry.m_push].m_count < 0)
            {
                refused = true;
                break;
            }
        }
        // store_register needs its register byte; goto and branch_if_true their offset.
        if (refused_in_translation(record) || (record == 0x87 && pc + 3 >= next) ||
            ((record == 0x99 || record == 0x9D) && pc + 5 > next))
        {
            refused = true;
            break;
        }
        offsets.push_back(pc);
        pc = next;
    }
    step& head_entry = current_step(block, start, start + 1);
    if (refused)
    {
        head_entry.m_program = -1;
        return -1;
    }
    // The instruction at each offset of the section (+1: the header comes first), -1 inside a
    // record; the section's end is the last instruction.
    array<int> index_at;
    index_at.resize(end - start + 1);
    for (int i = 0; i < index_at.size(); ++i)
    {
        index_at[i] = -1;
    }
    for (int i = 0; i < offsets.size(); ++i)
    {
        index_at[offsets[i] - start] = i + 1;
    }
    index_at[end - start] = offsets.size() + 1;

    // Branches name instructions by their index in the block's list, where this one will start.
    const int first = block.m_instructions.size();
    array<instruction> list;
    list.resize(offsets.size() + 2);
    list[0] = {0, 0, 0, 0, start, end, 0, 0};
    for (int i = 0; i < offsets.size(); ++i)
    {
        const int at = offsets[i];
        const int record = code[at];
        instruction& in = list[i + 1];
        in = {};
        in.m_kind = CODE_PATHS[record];
        in.m_code = static_cast<std::uint8_t>(record);
        in.m_pc = at;
        in.m_next_pc = record >= 0x80 ? block.m_steps[at].m_next : at + 1;
        switch (in.m_kind)
        {
        case PUSH:
        {
            const int header = block.m_steps[at].m_push;
            in.m_operand = header + 1;
            in.m_count = block.m_push_items[header].m_count;
            break;
        }
        case STORE_REGISTER:
            in.m_register = code[at + 3];
            break;
        case GOTO:
        case BRANCH_IF_TRUE:
        {
            const int target = in.m_next_pc + static_cast<std::int16_t>(code[at + 3] | (code[at + 4] << 8));
            if (target < start || target > end || index_at[target - start] < 0)
            {
                head_entry.m_program = -1;
                return -1;
            }
            in.m_operand = first + index_at[target - start];
            break;
        }
        default:
            break;
        }
        in.m_single_kind = in.m_kind;
    }
    instruction& last = list[list.size() - 1];
    last = {};
    last.m_kind = SECTION_END;
    last.m_single_kind = SECTION_END;
    last.m_pc = end;
    last.m_next_pc = end;
    fuse(&list[1], offsets.size(), block.m_push_items.data());

    for (int i = 0; i < list.size(); ++i)
    {
        block.m_instructions.push_back(list[i]);
    }
    head_entry.m_program = first + 1;
    return first;
}

/// The translation of the section [start, end) in the current generation, made on its first
/// run; -1 when the section runs on the byte loop.
int find_translation(action_buffer::shared_block& block, const unsigned char* code, int start, int end)
{
    if (start >= end)
    {
        return -1;
    }
    if (start < block.m_steps.size())
    {
        const step& entry = block.m_steps[start];
        if (entry.m_generation == block.m_generation && entry.m_program != 0)
        {
            if (entry.m_program < 0)
            {
                return -1;
            }
            // Another section starting at the same offset (other length) keeps the byte loop.
            const int first = entry.m_program - 1;
            return block.m_instructions[first].m_next_pc == end ? first : -1;
        }
    }
    return translate(block, code, start, end);
}

/// Sets the run's record to the instruction's, for a handler that reads it; returns the next
/// record's offset.
[[gnu::always_inline]] inline int enter_record(run_state& r, const instruction& in)
{
    r.m_pc = in.m_pc;
    r.m_next_pc = in.m_next_pc;
    return in.m_next_pc;
}

/// Runs the translated section whose header is instruction `first`, from its start. Returns the
/// offset at which the byte loop goes on (the section's end when the run is over), or
/// ENDED_BY_END_RECORD.
///
/// Instructions are reached by index on every step: a handler may run script that translates
/// other sections and so moves the list. After a handler the run leaves the list for the byte
/// loop when the block's generation moved on (the list is gone) or the handler chose the next
/// record itself.
int run_translated(run_state& r, action_buffer::shared_block& block, int first)
{
    as_environment* env = r.m_env;
    const std::uint32_t generation = block.m_generation;
    int i = first + 1;
    for (;;)
    {
        const instruction* in = &block.m_instructions[i];
        int kind = in->m_kind;
        // Read where a case needs them: the record's code and the next record's offset.
        int code;
        int next_pc;
    again:
        // Each record is charged one operation before it runs and stops the run when none is
        // left, as on the byte loop; the section's end is given its charge back. A pair stands
        // for two records and runs as one only when the budget covers both.
        if (--s_operations_left < 0)
        {
            ++s_operations_left;
            if (kind != SECTION_END)
            {
                budget_left();
            }
            return r.m_end;
        }
        switch (static_cast<code_path>(kind))
        {
        case SECTION_END:
            ++s_operations_left;
            return r.m_end;
        case END_RECORD:
            return ENDED_BY_END_RECORD;
        case PUSH:
            push_decoded(r, &block.m_push_items[in->m_operand], in->m_count);
            ++i;
            continue;
        case POP:
            env->drop(1);
            ++i;
            continue;
        case INC_DEC:
            // Numbers in place; anything else through the general operator.
            code = in->m_code;
            if (inc_dec_number(env, code))
            {
                ++i;
                continue;
            }
            next_pc = enter_record(r, *in);
            action_run::run_operator(r, code);
            break;
        case NUMBER_BINARY:
            code = in->m_code;
            if (number_binary(env, code))
            {
                ++i;
                continue;
            }
            next_pc = enter_record(r, *in);
            action_run::run_operator(r, code);
            break;
        case STORE_REGISTER:
            // Storing a bound property runs its getter, which may run script.
            next_pc = in->m_next_pc;
            store_register(r, in->m_register);
            if (block.m_generation != generation)
            {
                return next_pc;
            }
            ++i;
            continue;
        case GOTO:
            i = in->m_operand;
            continue;
        case BRANCH_IF_TRUE:
        {
            // The condition of a bound property comes from its getter, which may run script.
            const int target = in->m_operand;
            const int target_pc = block.m_instructions[target].m_pc;
            next_pc = in->m_next_pc;
            const bool taken = pop_condition(env);
            if (block.m_generation != generation)
            {
                return taken ? target_pc : next_pc;
            }
            i = taken ? target : i + 1;
            continue;
        }
        case GET_MEMBER:
            next_pc = enter_record(r, *in);
            action_run::run_get_member(r);
            break;
        case SET_MEMBER:
            next_pc = enter_record(r, *in);
            action_run::run_set_member(r);
            break;
        case CALL_METHOD:
            next_pc = enter_record(r, *in);
            action_run::run_call_method(r);
            break;
        case OBJECT:
            next_pc = enter_record(r, *in);
            action_run::run_object_operator(r, in->m_code);
            break;
        case OTHER:
            next_pc = enter_record(r, *in);
            run_other(r, in->m_code);
            break;
        case STORE_REGISTER_POP:
            // A store that runs no script (a bound property's getter could spend the budget or
            // move the list), then the pop.
            if (s_operations_left > 0 && env->stack_size() > 0 && !env->top(0).is_property())
            {
                --s_operations_left;
                store_register(r, in->m_register);
                env->drop(1);
                i += 2;
                continue;
            }
            ++s_operations_left;
            kind = in->m_single_kind;
            goto again;
        case PUSH_NUMBER_OPERATOR:
            // The operator with the pushed number straight from its item, when the operand
            // below is a number; else the push, then the operator as its own instruction.
            if (s_operations_left > 0 && env->stack_size() > 0 && env->top(0).is_number())
            {
                --s_operations_left;
                apply_number_binary(in->m_code, env->top(0), block.m_push_items[in->m_operand].m_number);
                i += 2;
                continue;
            }
            ++s_operations_left;
            kind = in->m_single_kind;
            goto again;
        default:
            __builtin_unreachable();
        }
        if (r.m_stop)
        {
            return r.m_end;
        }
        if (block.m_generation != generation || r.m_next_pc != next_pc)
        {
            return r.m_next_pc;
        }
        ++i;
    }
}

} // namespace

namespace action_run
{

character* run_state::home() const
{
    return cast_to<character>(m_start_target.get_ptr());
}

const char* run_state::payload_string(int pos, int* after)
{
    // A string may run on past its record: only the buffer's end bounds it.
    const int limit = m_buffer->get_length();
    if (pos < limit)
    {
        const void* terminator = std::memchr(m_code + pos, 0, limit - pos);
        if (terminator != nullptr)
        {
            *after = static_cast<int>(static_cast<const unsigned char*>(terminator) - m_code) + 1;
            return reinterpret_cast<const char*>(m_code + pos);
        }
    }
    past_buffer("string");
    return nullptr;
}

bool run_state::payload_u16(int pos, int* out)
{
    if (pos + 2 > m_buffer->get_length())
    {
        past_buffer("record");
        return false;
    }
    *out = m_code[pos] | (m_code[pos + 1] << 8);
    return true;
}

void run_state::past_buffer(const char* what)
{
    log_error("error: %s in the action record at %d runs past the end of its action buffer (%d)\n", what,
              m_pc, m_buffer->get_length());
    m_stop = true;
}

void run_state::malformed(const char* what)
{
    log_error("error: %s in the action record at %d runs past the record's end (%d)\n", what, m_pc,
              m_next_pc);
    m_stop = true;
}

} // namespace action_run

void action_run::charge_bytes(int bytes)
{
    s_operations_left -= bytes / 256;
}

void action_buffer::set_operation_budget(int budget)
{
    s_operation_budget = budget < 1 ? 1 : budget;
}

int action_buffer::get_operation_budget()
{
    return s_operation_budget;
}

void action_buffer::execute(as_environment* env, int start, int length, as_value* result,
                            const array<with_stack_entry>& with_stack, bool is_function2) const
{
    run_depth_guard depth;
    membuf& bytes = m_shared->m_buffer;
    run_state r;
    r.m_env = env;
    r.m_buffer = this;
    r.m_code = bytes.data();
    r.m_start = start;
    r.m_end = start + length;
    r.m_pc = start;
    r.m_next_pc = start;
    // 1. The run's own with-stack; 2. the starting target.
    r.m_scopes = with_stack;
    r.m_start_target = env->get_target_object();
    r.m_result = result;
    r.m_is_function2 = is_function2;
    r.m_stop = false;
    if (start < 0 || length < 0 || r.m_end > bytes.size())
    {
        log_error("error: action section %d..%d lies outside its buffer of %d bytes\n", start, r.m_end,
                  bytes.size());
        r.m_end = start < 0 || start > bytes.size() ? start : bytes.size();
    }

    shared_block& block = *m_shared;
    unsigned char* const code_bytes = r.m_code;
    const int end = r.m_end;
    int pc = r.m_pc;
    // 3. A translated section runs from its list of instructions, as far as it can; the byte loop
    // carries on from where the list stops.
    if (r.m_scopes.size() == 0 && start >= 0)
    {
        const int first = find_translation(block, code_bytes, start, end);
        if (first >= 0)
        {
            pc = run_translated(r, block, first);
            if (pc == ENDED_BY_END_RECORD)
            {
                return;
            }
        }
    }
    // 4. The byte loop. r.m_pc and r.m_next_pc are kept up to date for the instructions that read
    // their record; the loop itself works on `pc` and `next`.
    while (pc < end)
    {
        if (!budget_left())
        {
            break;
        }
        --s_operations_left;
        while (r.m_scopes.size() > 0 && r.m_scopes.back().m_block_end <= pc)
        {
            r.m_scopes.pop_back();
        }
        const int code = code_bytes[pc];
        int next = pc + 1;
        // The entry of a long record once its header is known to fit the buffer. A record may run
        // on past the section's end (it is carried out, and the loop ends after it); one that runs
        // past the buffer's end ends the run.
        const shared_block::step* known = nullptr;
        if (code >= 0x80)
        {
            // A record whose header was read before, with the bytes unchanged since, is known.
            if (pc < block.m_steps.size())
            {
                const shared_block::step& entry = block.m_steps[pc];
                if (entry.m_generation == block.m_generation)
                {
                    known = &entry;
                    next = entry.m_next;
                }
            }
            if (known == nullptr)
            {
                const int limit = block.m_buffer.size();
                if (pc + 3 > limit)
                {
                    log_error("error: action record at %d runs past the end of its action buffer (%d)\n", pc,
                              limit);
                    break;
                }
                next = pc + 3 + (code_bytes[pc + 1] | (code_bytes[pc + 2] << 8));
                if (next > limit)
                {
                    log_error("error: action record at %d runs past the end of its action buffer (%d)\n", pc,
                              limit);
                    break;
                }
                if (pc >= block.m_steps.size())
                {
                    block.m_steps.resize(block.m_buffer.size());
                }
                shared_block::step& entry = block.m_steps[pc];
                entry = {block.m_generation, next, -1, 0};
                known = &entry;
            }
        }
        r.m_pc = pc;
        r.m_next_pc = next;
        // The common codes are carried out here or go straight to their family; every other code
        // tries the families in turn, and one that no family claims does nothing (a long record
        // is stepped over). A case that needs no general instruction continues with `next`.
        switch (static_cast<code_path>(CODE_PATHS[code]))
        {
        case END_RECORD:
            // The end record leaves the target as the code set it.
            return;
        case PUSH:
        {
            if (known->m_push < 0)
            {
                run_push_from_bytes(r, block);
                break;
            }
            const push_item& head = block.m_push_items[known->m_push];
            const int count = head.m_count;
            if (count < 0)
            {
                run_push_undecodable(r, block);
                break;
            }
            push_decoded(r, &head + 1, count);
            pc = next;
            continue;
        }
        case POP:
            env->drop(1);
            pc = next;
            continue;
        case INC_DEC:
            if (inc_dec_number(env, code))
            {
                pc = next;
                continue;
            }
            action_run::run_operator(r, code);
            break;
        case NUMBER_BINARY: // add, add_t, sub, mul, lt, lt_t
            if (number_binary(env, code))
            {
                pc = next;
                continue;
            }
            action_run::run_operator(r, code);
            break;
        case STORE_REGISTER:
        {
            if (pc + 3 >= next)
            {
                r.malformed("store_register");
                break;
            }
            store_register(r, code_bytes[pc + 3]);
            pc = next;
            continue;
        }
        case GOTO:
        {
            int offset = 0;
            if (r.payload_u16(pc + 3, &offset))
            {
                branch_to(r, next + static_cast<std::int16_t>(offset));
            }
            break;
        }
        case BRANCH_IF_TRUE:
        {
            int offset = 0;
            if (!r.payload_u16(pc + 3, &offset))
            {
                break;
            }
            if (!pop_condition(env))
            {
                pc = next;
                continue;
            }
            const int target = next + static_cast<std::int16_t>(offset);
            if (target > end)
            {
                log_error("branch to offset %d -- this section only runs to %d\n", target, end);
                r.m_stop = true;
                break;
            }
            branch_to(r, target);
            break;
        }
        case GET_MEMBER:
            action_run::run_get_member(r);
            break;
        case SET_MEMBER:
            action_run::run_set_member(r);
            break;
        case CALL_METHOD:
            action_run::run_call_method(r);
            break;
        case OBJECT: // call_func, new_object, init_array, init_object, new_method
            action_run::run_object_operator(r, code);
            break;
        case OTHER:
            run_other(r, code);
            break;
        case SECTION_END:
        case STORE_REGISTER_POP:
        case PUSH_NUMBER_OPERATOR:
        default:
            __builtin_unreachable();
        }
        if (r.m_stop)
        {
            break;
        }
        pc = r.m_next_pc;
    }
    // 5. The starting target comes back.
    env->set_target(r.m_start_target.get_ptr());
}

} // namespace flashrt
