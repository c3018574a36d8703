#include "flashrt/flashrt_action.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

namespace
{

const char* const EVENT_NAMES[event_id::EVENT_COUNT] = {
    "INVALID",      "onPress",        "onRelease",  "onRelease_Outside", "onRoll_Over",    "onRoll_Out",
    "onDrag_Over",  "onDrag_Out",     "onKeyPress", "onInitialize",      "onLoad",         "onUnload",
    "onEnterFrame", "onMouseDown",    "onMouseUp",  "onMouseMove",       "onKeyDown",      "onKeyUp",
    "onData",       "onConstruct",    "onSetFocus", "onKillFocus",       "onLoadComplete", "onLoadError",
    "onLoadInit",   "onLoadProgress", "onLoadStart"};

array<rt_stringi>* s_function_names = nullptr;

} // namespace

action_buffer::action_buffer()
    : m_shared(new (swf::MEMHINT_DEFAULT) shared_block()), m_decl_dict_processed_at(-1), m_start_offset(0)
{
}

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

void action_buffer::execute(as_environment* env, int start, int length, as_value* /*result*/,
                            const array<with_stack_entry>& with_stack, bool /*is_function2*/) const
{
    // The run keeps its own with-stack and gives the environment back its starting target.
    array<with_stack_entry> scopes(with_stack);
    const smart_ptr<as_object> start_target = env->get_target_object();
    const membuf& code = m_shared->m_buffer;
    const int end = start + length;
    int pc = start;
    while (pc < end)
    {
        while (scopes.size() > 0 && scopes.back().m_block_end <= pc)
        {
            scopes.pop_back();
        }
        // Records are read only inside the buffer.
        if (pc < 0 || pc >= code.size())
        {
            break;
        }
        const int code_byte = code[pc];
        int next_pc = pc + 1;
        if (code_byte >= 0x80)
        {
            if (pc + 3 > code.size())
            {
                break;
            }
            next_pc = pc + 3 + (code[pc + 1] | (code[pc + 2] << 8));
        }
        if (code_byte == 0x00)
        {
            // The end record leaves the target as the code set it.
            return;
        }
        pc = next_pc;
    }
    env->set_target(start_target.get_ptr());
}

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

as_value call_method(const as_value& method, as_environment* env, const as_value& this_value, int nargs,
                     int first_arg_bottom_index, const char* method_name)
{
    as_value result;
    const smart_ptr<as_function> function = method.to_function();
    if (function != nullptr)
    {
        fn_call fn(&result, this_value.to_object(), &this_value, env, nargs, first_arg_bottom_index,
                   method_name);
        (*function)(fn);
    }
    return result;
}

} // namespace flashrt
