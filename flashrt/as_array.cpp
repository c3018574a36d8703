#include "flashrt/as_array.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"

#include <cmath>

namespace flashrt
{

namespace
{

// Arrays never grow beyond this many elements: a script can ask for 2^31, which would take
// gigabytes at once.
const int MAX_ELEMENTS = 1 << 20;

int to_int(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0)
    {
        return 2147483647;
    }
    if (value <= -2147483648.0)
    {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

int index_of(const rt_stringi& name)
{
    double value = 0;
    for (const char* c = name.c_str(); *c != 0; ++c)
    {
        value = value * 10 + (*c - '0');
    }
    return to_int(value);
}

} // namespace

as_array::as_array(player* owner) : as_object(owner)
{
    as_value ctor;
    ctor.set_as_c_function(&as_global_array_ctor);
    set_ctor(ctor);
}

as_array::~as_array()
{
    for (int i = 0; i < m_values.size(); ++i)
    {
        release_later(&m_values[i]);
    }
    m_values.release_buffer();
}

bool as_array::is_index(const rt_stringi& name)
{
    for (const char* c = name.c_str(); *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return false;
        }
    }
    return true;
}

const char* as_array::to_string()
{
    rt_string text;
    for (int i = 0; i < m_values.size(); ++i)
    {
        if (i > 0)
        {
            text += ",";
        }
        text += m_values[i].to_string();
    }
    m_string_value = text;
    return m_string_value.c_str();
}

bool as_array::get_member(const rt_stringi& name, as_value* out)
{
    if (get_builtin(BUILTIN_ARRAY_METHOD, name, out))
    {
        if (out != nullptr && out->is_property())
        {
            out->set_property_target(this);
        }
        return true;
    }
    if (as_object::get_member(name, out))
    {
        return true;
    }
    if (is_index(name))
    {
        as_value element;
        if (get_member(index_of(name), &element))
        {
            if (out != nullptr)
            {
                *out = element;
            }
            return true;
        }
    }
    return false;
}

bool as_array::set_member(const rt_stringi& name, const as_value& value)
{
    if (is_index(name) && set_member(index_of(name), value))
    {
        return true;
    }
    return as_object::set_member(name, value);
}

bool as_array::get_member(int index, as_value* out)
{
    if (index < 0 || index >= m_values.size())
    {
        return false;
    }
    if (out != nullptr)
    {
        *out = m_values[index];
    }
    return true;
}

bool as_array::set_member(int index, const as_value& value)
{
    if (index < 0)
    {
        return false;
    }
    if (index >= MAX_ELEMENTS)
    {
        log_error("error: array index %d is beyond the largest array of %d elements\n", index, MAX_ELEMENTS);
        return false;
    }
    as_value stored;
    stored = value;
    if (index >= m_values.size())
    {
        m_values.resize(index + 1);
    }
    m_values[index] = stored;
    return true;
}

void as_array::pop(as_value* out)
{
    if (m_values.size() == 0)
    {
        return;
    }
    *out = m_values.back();
    m_values.pop_back();
}

void as_array::enumerate(as_environment* env)
{
    as_object::enumerate(env);
    for (int i = 0; i < m_values.size(); ++i)
    {
        env->push(as_value(i));
    }
}

void as_array::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_object::collect_alive_refs(pass, pending);
    for (int i = 0; i < m_values.size(); ++i)
    {
        push_unmarked(m_values[i], pass, pending);
    }
}

void as_array::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_object::cut_own_refs(doomed, pending);
    // Elements that are the doomed object are cut as members are, so that an array holding
    // itself does not keep itself alive.
    for (int i = 0; i < m_values.size(); ++i)
    {
        cut_value(&m_values[i], doomed, pending);
    }
}

void as_global_array_ctor(const fn_call& fn)
{
    as_environment* env = fn.m_env;
    const smart_ptr<as_array> result =
        new (swf::MEMHINT_DEFAULT) as_array(env != nullptr ? env->get_player() : nullptr);
    if (env != nullptr && fn.m_nargs == -1 && fn.m_first_arg_bottom_index == -1)
    {
        // Array literal: the count, then the elements, are popped off the stack.
        int count = to_int(env->pop().to_number());
        if (count > env->stack_size())
        {
            count = env->stack_size();
        }
        for (int i = 0; i < count; ++i)
        {
            result->push(env->pop());
        }
    }
    else if (env != nullptr && fn.m_nargs == 1)
    {
        int length = to_int(fn.arg(0).to_number());
        if (length > MAX_ELEMENTS)
        {
            log_error("error: Array(%d) -- length too large\n", length);
            length = 0;
        }
        for (int i = 0; i < length; ++i)
        {
            result->push(as_value());
        }
    }
    else if (env != nullptr && fn.m_nargs >= 2)
    {
        for (int i = 0; i < fn.m_nargs; ++i)
        {
            result->push(fn.arg(i));
        }
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(result.get_ptr());
    }
}

} // namespace flashrt
