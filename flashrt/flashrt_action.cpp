/*
 * Manages the bytes and strings that copies of an action buffer share, and provides the helpers
 * that call script functions by value or by name. `read` appends records to the shared bytes; a
 * constant-pool record among them is resolved later, by its offset, when a run reaches it. Copies
 * count their holds on the block by hand, and the last one to let go destroys it. Both by-name
 * helpers leave the first argument on top of the environment's stack, go through the by-value
 * `call_method`, and then cut the stack back to its earlier size.
 */
#include "flashrt/flashrt_action.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_loadlib.h"
#include "flashrt/rt_string.h"
#include "flashrt/stream.h"

#include <cstring>
#include <cwchar>

namespace flashrt
{

namespace
{

// Indexed by `event_id::id_code`, so the order must follow that enum: ENTER_FRAME is 12 and picks
// "onEnterFrame". An enumerator added without a name here would leave a null pointer for
// `get_function_name` to read.
const char* const EVENT_NAMES[event_id::EVENT_COUNT] = {
    "INVALID",      "onPress",        "onRelease",  "onRelease_Outside", "onRoll_Over",    "onRoll_Out",
    "onDrag_Over",  "onDrag_Out",     "onKeyPress", "onInitialize",      "onLoad",         "onUnload",
    "onEnterFrame", "onMouseDown",    "onMouseUp",  "onMouseMove",       "onKeyDown",      "onKeyUp",
    "onData",       "onConstruct",    "onSetFocus", "onKillFocus",       "onLoadComplete", "onLoadError",
    "onLoadInit",   "onLoadProgress", "onLoadStart"};

// Null until the first `get_function_name`, and again after `clear_standard_fnames`; null is the
// signal to build the table.
array<rt_stringi>* s_function_names = nullptr;

} // namespace

// The new block's count starts at 1, which is this buffer's own hold. The marker -1 means that no
// constant pool has been processed.
action_buffer::action_buffer()
    : m_shared(new (swf::MEMHINT_DEFAULT) shared_block()), m_decl_dict_processed_at(-1), m_start_offset(0)
{
}

// Bytes and dictionary are shared, but the pool marker is copied by value: processing a pool
// through one copy later does not move the marker of the other.
action_buffer::action_buffer(const action_buffer& other)
    : m_shared(other.m_shared), m_decl_dict_processed_at(other.m_decl_dict_processed_at),
      m_start_offset(other.m_start_offset)
{
    ++m_shared->m_ref_count;
}

action_buffer& action_buffer::operator=(const action_buffer& other)
{
    ++other.m_shared->m_ref_count;
    release();
    m_shared = other.m_shared;
    m_decl_dict_processed_at = other.m_decl_dict_processed_at;
    m_start_offset = other.m_start_offset;
    return *this;
}

action_buffer::~action_buffer()
{
    release();
}

// Drops this buffer's hold on the block. `m_shared` is null afterwards, so a buffer that lives on
// needs a block again before any other method is called.
void action_buffer::release()
{
    if (--m_shared->m_ref_count == 0)
    {
        destruct(m_shared);
    }
    m_shared = nullptr;
}

void action_buffer::execute(as_environment* env) const
{
    execute(env, 0, get_length(), nullptr, array<with_stack_entry>(), false);
}

// Successive calls accumulate in the same block, each tag's records following those already there.
void action_buffer::read(stream* in)
{
    m_shared->forget_decoded();
    membuf& bytes = m_shared->m_buffer;
    const int tag_end = in->get_tag_end_position();
    const int remaining = tag_end - in->get_position();
    // The tag's length is only a claim: reserve no more than a record's worth ahead, and let the
    // buffer grow with the records actually read.
    const int reserve_limit = 0x10000 + 3;
    // A tag claiming 1,000,000 remaining bytes reserves 65,539 at first. The size test below
    // subtracts instead of adding, so that it cannot overflow an int.
    const int ahead = remaining < reserve_limit ? remaining : reserve_limit;
    if (ahead > 0 && bytes.size() <= 0x7FFFFF00 - ahead)
    {
        bytes.reserve(bytes.size() + ahead);
    }
    // Taken before the loop moves the stream's position; a later tag read into this buffer
    // replaces it.
    m_start_offset = in->get_position() + (in->get_compressed() ? 8 : 0);

    // Records are read up to the end code, and never past the tag's end.
    bool ended = false;
    while (in->get_position() < tag_end && !in->is_at_end())
    {
        const std::uint8_t code = in->read_u8();
        bytes.append(code);
        if (code == 0x00)
        {
            ended = true;
            break;
        }
        if (code >= 0x80)
        {
            const std::uint16_t length = in->read_u16();
            // The length goes back low byte first, the order in which the run loop decodes it: 300
            // is stored as 2C 01.
            bytes.append(static_cast<unsigned char>(length & 0xFF));
            bytes.append(static_cast<unsigned char>(length >> 8));
            // The payload is copied in one read, cut at the tag's end.
            const int left = tag_end - in->get_position();
            // Only the payload is cut, not the length already stored: a record declaring 10 bytes
            // with 4 left in the tag keeps 10 in its header and gets at most 4 bytes.
            const int wanted = length < left ? length : (left > 0 ? left : 0);
            if (wanted > 0 && !in->is_at_end())
            {
                const int old_size = bytes.size();
                bytes.resize(old_size + wanted);
                const int got = in->read_aligned_bytes(bytes.data() + old_size, wanted);
                // Shrinks to what the stream really delivered, so no unfilled bytes stay behind as
                // payload.
                bytes.resize(old_size + (got > 0 ? got : 0));
            }
        }
    }
    if (!ended)
    {
        log_error("error: action records end without an end code\n");
        // An empty tag comes through here as well and yields a single end record.
        bytes.append(0x00);
    }
}

void action_buffer::process_decl_dict(int start, int end, player* owner) const
{
    // Code that runs again reaches its pool record again, which is normal and passes silently;
    // only a pool at a different offset is logged.
    if (m_decl_dict_processed_at == start)
    {
        return;
    }
    if (m_decl_dict_processed_at != -1)
    {
        log_error("error: process_decl_dict(%d, %d): decl_dict was already processed at %d\n", start, end,
                  m_decl_dict_processed_at);
        return;
    }
    // Set before parsing, so a pool that turns out to be cut short also counts as processed and is
    // not tried again.
    m_decl_dict_processed_at = start;
    const membuf& bytes = m_shared->m_buffer;
    array<const rt_string*>& dictionary = m_shared->m_dictionary;
    // The record is never read beyond its own end nor beyond the buffer.
    const int limit = end < bytes.size() ? end : bytes.size();
    // The count follows the code byte and the two length bytes, low byte first: 02 01 means 258
    // entries. A record too short to hold it gives an empty dictionary.
    const int count = start + 5 <= limit ? bytes[start + 3] | (bytes[start + 4] << 8) : 0;
    dictionary.resize(count);
    int pos = start + 5;
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* text = bytes.data() + pos;
        const void* terminator = pos < limit ? std::memchr(text, 0, limit - pos) : nullptr;
        if (terminator == nullptr)
        {
            log_error("error: action buffer dict length exceeded\n");
            const rt_string invalid("<invalid>");
            const rt_string* entry =
                owner != nullptr ? owner->get_const_string(invalid) : get_static_string(invalid);
            // Entries already read are kept and the rest share one placeholder, so no slot is left
            // without a string. With a count of 3 and two complete strings, only entry 2 becomes
            // "<invalid>".
            for (; i < count; ++i)
            {
                dictionary[i] = entry;
            }
            return;
        }
        const rt_string value(reinterpret_cast<const char*>(text));
        dictionary[i] = owner != nullptr ? owner->get_const_string(value) : get_static_string(value);
        // Steps over the text and its terminator: "ab" advances by 3.
        pos += value.length() + 1;
    }
}

// The null lies below the names, so a loop popping them meets it last. A null `object` leaves the
// marker alone, which ends such a loop at once.
void action_buffer::enumerate(as_environment* env, as_object* object)
{
    env->push(as_value(static_cast<as_object*>(nullptr)));
    if (object != nullptr)
    {
        object->enumerate(env);
    }
}

as_object* action_buffer::load_as_plugin(player* owner, const rt_string& class_name,
                                         const array<as_value>& args)
{
    auto& libs = get_shared_libs();
    rt_loadlib* lib = nullptr;
    // A script can name any number of classes: once the cache is full, a library is looked up
    // and let go again.
    rt_loadlib* uncached = nullptr;
    if (!libs.get(class_name, &lib))
    {
        lib = new (swf::MEMHINT_DEFAULT) rt_loadlib(class_name.c_str());
        if (libs.size() < MAX_SHARED_LIBS)
        {
            // Cached before the entry point is looked up, so a library without one is remembered
            // too and is not constructed again for the same name.
            libs.add(class_name, lib);
        }
        else
        {
            uncached = lib;
        }
    }
    typedef as_object* (*module_init)(player*, const array<as_value>&);
    void* entry = lib->get_function("flashrt_module_init");
    destruct(uncached);
    if (entry == nullptr)
    {
        return nullptr;
    }
    return reinterpret_cast<module_init>(entry)(owner, args);
}

// The reference may point into the table, so it must not be kept across `clear_standard_fnames`.
// `m_id` is a public byte that can exceed the enum; such values get the empty name.
const rt_stringi& event_id::get_function_name() const
{
    if (s_function_names == nullptr)
    {
        s_function_names = new (swf::MEMHINT_DEFAULT) array<rt_stringi>();
        for (int i = 0; i < EVENT_COUNT; ++i)
        {
            s_function_names->push_back(rt_stringi(EVENT_NAMES[i]));
        }
    }
    static const rt_stringi s_no_name;
    return m_id < EVENT_COUNT ? (*s_function_names)[m_id] : s_no_name;
}

void clear_standard_fnames()
{
    destruct(s_function_names);
    s_function_names = nullptr;
}

// Removes nothing from the stack itself: whoever pushed the arguments restores it.
as_value call_method(const as_value& method, as_environment* env, const as_value& this_value, int nargs,
                     int first_arg_bottom_index, const char* method_name)
{
    as_value result;
    // The function is asked for its class here rather than through `as_value::to_function`, which
    // would be one more call on every method call.
    as_object* object = method.to_object();
    if (object != nullptr && object->is(AS_FUNCTION))
    {
        // Held for the call: the function may drop the last other reference to itself.
        const smart_ptr<as_function> function = static_cast<as_function*>(object);
        fn_call fn(&result, this_value.to_object(), &this_value, env, nargs, first_arg_bottom_index,
                   method_name);
        (*function)(fn);
    }
    return result;
}

rt_string call_method(as_environment* env, as_object* this_ptr, const char* method_name, const as_value* args,
                      int nargs)
{
    const int stack_size = env->stack_size();
    // Pushed last to first, so argument 0 ends on top. With 5 entries already there and 3
    // arguments, argument 2 lands at index 5 and argument 0 at 7.
    for (int i = nargs - 1; i >= 0; --i)
    {
        env->push(args[i]);
    }
    // The function is looked up as a variable of `env`, not as a member of `this_ptr`, which only
    // serves as `this`.
    const as_value method = env->get_variable(rt_string(method_name), array<with_stack_entry>());
    const as_value result =
        call_method(method, env, as_value(this_ptr), nargs, env->get_top_index(), method_name);
    env->set_stack_size(stack_size);
    // Undefined is singled out to give the empty string; other results go through `to_rt_string`.
    return result.is_undefined() ? rt_string() : result.to_rt_string();
}

// Pushes the items in format order, then reverses them in place. The argument types must match the
// format exactly, as `va_arg` cannot check them. An unknown letter consumes no argument, so the
// next valid item reads the one meant for it.
const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* method_name,
                               const char* format, va_list args)
{
    const int stack_size = env->stack_size();
    for (const char* p = format; *p != 0; ++p)
    {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == ',')
        {
            continue;
        }
        if (c != '%')
        {
            log_error("call_method_parsed('%s','%s') -- invalid char '%c'\n", method_name, format, c);
            continue;
        }
        ++p;
        if (*p == 'd')
        {
            env->push(as_value(va_arg(args, int)));
        }
        else if (*p == 'f')
        {
            env->push(as_value(va_arg(args, double)));
        }
        else if (*p == 's')
        {
            env->push(as_value(va_arg(args, const char*)));
        }
        else if (*p == 'l')
        {
            ++p;
            if (*p == 's')
            {
                env->push(as_value(va_arg(args, const wchar_t*)));
            }
            else
            {
                log_error("call_method_parsed('%s','%s') -- invalid fmt '%%l%c'\n", method_name, format, *p);
                // The format ended inside an item. Leaving here keeps the loop's own increment
                // from stepping past the terminator.
                if (*p == 0)
                {
                    break;
                }
            }
        }
        else
        {
            log_error("call_method_parsed('%s','%s') -- invalid fmt '%%%c'\n", method_name, format, *p);
            if (*p == 0)
            {
                break;
            }
        }
    }
    const as_value method = env->get_variable(rt_string(method_name), array<with_stack_entry>());
    // The first item goes on top.
    const int count = env->stack_size() - stack_size;
    // Swaps the ends inwards: items A, B, C at indexes 4, 5, 6 become C, B, A, with the middle one
    // untouched. The count comes from the stack's growth, so rejected items are not included.
    for (int i = 0; i < count / 2; ++i)
    {
        const as_value low = env->bottom(stack_size + i);
        env->bottom(stack_size + i) = env->bottom(env->get_top_index() - i);
        env->bottom(env->get_top_index() - i) = low;
    }
    const as_value result = call_method(method, env, as_value(this_ptr), count, env->get_top_index(), "???");
    env->set_stack_size(stack_size);
    // One process-wide result, valid until the next call.
    static rt_string s_result;
    // Undefined is converted like any other result here, unlike in the form that returns an
    // `rt_string`.
    s_result = result.to_rt_string();
    return s_result.c_str();
}

// The class check comes before the `static_cast`, which does no checking of its own; null gives
// null. The two specializations below work the same way.
template <>
character* cast_to<character>(as_object* object)
{
    return object != nullptr && object->is(AS_CHARACTER) ? static_cast<character*>(object) : nullptr;
}

template <>
as_c_function* cast_to<as_c_function>(as_object* object)
{
    return object != nullptr && object->is(AS_C_FUNCTION) ? static_cast<as_c_function*>(object) : nullptr;
}

template <>
as_s_function* cast_to<as_s_function>(as_object* object)
{
    return object != nullptr && object->is(AS_S_FUNCTION) ? static_cast<as_s_function*>(object) : nullptr;
}

} // namespace flashrt
