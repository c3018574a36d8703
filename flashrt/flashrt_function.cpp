/*
 * Implements the functions that scripts can call, native ones and ones defined by a script,
 * together with the bookkeeping around a call. The arguments of a call stay on the caller's stack.
 * A script function takes a nesting level, picks its this object and environment, adds locals and
 * perhaps registers, runs its byte range and then cuts the environment back to its earlier sizes.
 * The nesting count is shared by the whole process. Functions also take part in marking and
 * reference cutting, because they hold a prototype and the scopes around their definition.
 */
#include "flashrt/flashrt_function.h"

#include "flashrt/as_array.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"

#include <cstdio>

namespace flashrt
{

namespace
{

/// Depth of the script-function calls running now, and whether the refusal of a deeper call was
/// logged since the outermost call began.
int s_call_depth = 0;
bool s_call_depth_logged = false;

} // namespace

// With a limit of 256, the call that finds a count of 255 is entered and makes it 256; a further
// nested call is refused. A refused guard keeps m_entered false, so its destructor does not give
// back a level it never took.
script_call_depth::script_call_depth(const char* name) : m_entered(false)
{
    if (s_call_depth >= as_s_function::MAX_CALL_DEPTH)
    {
        if (!s_call_depth_logged)
        {
            log_error("error: script calls nested deeper than %d; the call to '%s' is skipped\n",
                      as_s_function::MAX_CALL_DEPTH, name != nullptr ? name : "");
            s_call_depth_logged = true;
        }
        return;
    }
    ++s_call_depth;
    m_entered = true;
}

script_call_depth::~script_call_depth()
{
    // Only the outermost entered call brings the count back to 0, which lets the next chain of
    // calls log its own refusal.
    if (m_entered && --s_call_depth == 0)
    {
        s_call_depth_logged = false;
    }
}

const as_value fn_call::s_undefined_arg;

as_object* get_call_this(const fn_call& fn, as_environment** env)
{
    *env = fn.m_env;
    // The this object's own environment wins over the caller's. *env stays null when the call has
    // neither, so callers must check it.
    if (fn.m_this_ptr != nullptr && fn.m_this_ptr->get_environment() != nullptr)
    {
        *env = fn.m_this_ptr->get_environment();
    }
    if (fn.m_this_ptr != nullptr)
    {
        as_object* link = fn.m_this_ptr->get_this_link();
        return link != nullptr ? link : fn.m_this_ptr;
    }
    return *env != nullptr ? (*env)->get_target() : nullptr;
}

as_function::as_function(player* owner) : as_object(owner)
{
    m_prototype = new (swf::MEMHINT_DEFAULT) as_object(owner);
}

as_function::~as_function()
{
    // Queued instead of dropped: the as_object destructor, which runs after this one, drains the
    // queue, so long chains are freed in a loop and not by nested destructors.
    release_later(m_prototype);
}

const char* as_function::to_string()
{
    static char s_text[50];
    std::snprintf(s_text, sizeof(s_text), "<function 0x%p>", static_cast<void*>(this));
    return s_text;
}

bool as_function::get_member(const rt_stringi& name, as_value* out)
{
    // The prototype lives in a field, not in the member table, and is matched in any letter case.
    // A null `out` only asks whether the member exists.
    if (rt_string::stricmp(name.c_str(), "prototype") == 0)
    {
        if (out != nullptr)
        {
            out->set_as_object(m_prototype.get_ptr());
        }
        return true;
    }
    return as_object::get_member(name, out);
}

bool as_function::set_member(const rt_stringi& name, const as_value& value)
{
    if (rt_string::stricmp(name.c_str(), "prototype") == 0)
    {
        m_prototype = value.to_object();
        return true;
    }
    return as_object::set_member(name, value);
}

void as_function::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_object::collect_alive_refs(pass, pending);
    as_object* prototype = m_prototype.get_ptr();
    if (prototype != nullptr && prototype->get_gc_mark() != pass)
    {
        pending->push_back(prototype);
    }
}

void as_function::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_object::cut_own_refs(doomed, pending);
    // Clearing the field breaks the reference to the doomed object; another prototype is queued so
    // that the walk goes on through it.
    if (m_prototype.get_ptr() == doomed)
    {
        m_prototype = nullptr;
    }
    else if (m_prototype != nullptr)
    {
        pending->push_back(m_prototype);
    }
}

as_c_function::as_c_function(player* owner, as_c_function_ptr func) : as_function(owner), m_func(func) {}

void as_c_function::operator()(const fn_call& fn)
{
    if (m_func != nullptr)
    {
        m_func(fn);
    }
}

as_s_function::as_s_function(player* owner, const action_buffer* ab, int start,
                             const array<with_stack_entry>& with_stack)
    : as_function(owner), m_with_stack(with_stack), m_start_pc(start), m_length(0), m_is_function2(false),
      m_local_register_count(0), m_function2_flags(0)
{
    if (ab != nullptr)
    {
        m_action_buffer = *ab;
    }
    // as_s_function_call finds the function to run through this link.
    set_this_link(this);
}

void as_s_function::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_function::collect_alive_refs(pass, pending);
    // These scopes must be marked even when nothing but this function refers to them any more.
    for (int i = 0; i < m_with_stack.size(); ++i)
    {
        as_object* scope = m_with_stack[i].m_object.get_ptr();
        if (scope != nullptr && scope->get_gc_mark() != pass)
        {
            pending->push_back(scope);
        }
    }
}

void as_s_function::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_function::cut_own_refs(doomed, pending);
    for (int i = 0; i < m_with_stack.size(); ++i)
    {
        smart_ptr<as_object>& scope = m_with_stack[i].m_object;
        if (scope.get_ptr() == doomed)
        {
            scope = nullptr;
        }
        else if (scope != nullptr)
        {
            pending->push_back(scope);
        }
    }
}

void as_s_function::add_arg(int arg_register, const rt_string& name)
{
    arg_spec arg;
    arg.m_register = arg_register;
    arg.m_name = name;
    m_args.push_back(arg);
}

bool as_s_function::get_member(const rt_stringi& name, as_value* out)
{
    // Built-in function methods come first and so hide members of the same name.
    if (get_builtin(BUILTIN_FUNCTION_METHOD, name, out))
    {
        return true;
    }
    return as_function::get_member(name, out);
}

void as_s_function::operator()(const fn_call& fn)
{
    // Must come first, since the guard's destructor gives the level back on each return below. A
    // refused call answers undefined and leaves stack and locals alone.
    const script_call_depth depth(fn.m_name);
    if (!depth.entered())
    {
        if (fn.m_result != nullptr)
        {
            fn.m_result->set_undefined();
        }
        return;
    }
    // The body may drop the last other reference to this function, for instance by overwriting the
    // variable that holds it.
    const smart_ptr<as_function> self = this;

    // 1. The defining target stays alive for the call.
    const smart_ptr<as_object> target = m_target.get_ptr();

    // 2. The environment: the caller's, or the this object's own. 3. This.
    as_environment* env = nullptr;
    as_object* this_ptr = get_call_this(fn, &env);

    // 4. A function defined by a placed clip (or a root clip) runs in that clip's environment.
    if (target != nullptr && target->is(AS_CHARACTER))
    {
        character* ch = static_cast<character*>(target.get_ptr());
        // A clip counts as placed when its depth is not 0, and as a root when it has no parent and
        // its id is -1. Other characters leave the environment chosen above.
        if ((ch->get_depth() != 0 || (ch->get_parent() == nullptr && ch->get_id() == -1)) &&
            ch->get_environment() != nullptr)
        {
            env = ch->get_environment();
        }
    }
    as_environment fallback(get_player());
    if (env == nullptr)
    {
        env = &fallback;
    }
    const smart_ptr<as_object> hold_this = this_ptr;

    // 5. Frame barrier.
    const int frame_base = env->local_frames().size();
    // The size was taken before this nameless entry is added, so the final resize removes the
    // barrier together with the call's locals.
    env->add_local(rt_string(), as_value());

    const int nargs = fn.m_env != nullptr ? fn.m_nargs : 0;
    const int register_base = env->local_registers().size();
    const int outer_register_base = env->get_local_register_base();
    if (m_is_function2)
    {
        prepare_function2_frame(fn, env, this_ptr);
    }
    else
    {
        // 7. Named arguments, this and super.
        for (int i = 0; i < m_args.size() && i < nargs; ++i)
        {
            // Surplus arguments get no local, and neither does a declared argument that was not
            // passed.
            env->add_local(m_args[i].m_name, fn.arg(i));
        }
        env->set_local("this", as_value(this_ptr));
        if (fn.m_this_ptr != nullptr)
        {
            env->set_local("super", as_value(fn.m_this_ptr->get_proto()));
        }
    }

    // 8. Run the body.
    const int stack_size = env->stack_size();
    if (m_is_function2)
    {
        // The base is the register count from before the call's block was added, so the block
        // starts there.
        env->set_local_register_base(register_base);
    }
    m_action_buffer.execute(env, m_start_pc, m_length, fn.m_result, m_with_stack, m_is_function2);
    env->set_local_register_base(outer_register_base);

    // 9 - 11. Restore the stack, the frames and the registers.
    env->set_stack_size(stack_size);
    env->local_frames().resize(frame_base);
    if (m_is_function2)
    {
        env->local_registers().resize(register_base);
    }
}

void as_s_function::prepare_function2_frame(const fn_call& fn, as_environment* env, as_object* this_ptr)
{
    const int count = m_local_register_count;
    array<as_value>& registers = env->local_registers();
    // One entry more than the count, for the numbers 0 to count. With 10 entries in use and a
    // count of 3 the size becomes 14: register 0 sits at 13 and register 3 at 10, while a register
    // 4 would hit the caller's entry at 9.
    registers.resize(registers.size() + count + 1);
    // Register n is the entry at (size - 1 - n); numbers above the count lie outside the call's
    // block and are skipped.
    auto store = [&](int n, const as_value& value)
    {
        if (n >= 0 && n <= count)
        {
            registers[registers.size() - 1 - n] = value;
        }
    };

    const int nargs = fn.m_env != nullptr ? fn.m_nargs : 0;
    for (int i = 0; i < m_args.size() && i < nargs; ++i)
    {
        if (m_args[i].m_register == 0)
        {
            env->add_local(m_args[i].m_name, fn.arg(i));
        }
        else
        {
            store(m_args[i].m_register, fn.arg(i));
        }
    }

    const int flags = m_function2_flags;
    // Preloaded values take consecutive registers from 1 in the order this, arguments, super,
    // root, parent, global, and an unset flag leaves no gap: PRELOAD_THIS with PRELOAD_SUPER puts
    // this in 1 and super in 2. They are stored after the arguments and overwrite one declared for
    // the same register.
    int next = 1;
    const as_value this_value(this_ptr);
    if (flags & PRELOAD_THIS)
    {
        store(next++, this_value);
    }
    if ((flags & SUPPRESS_THIS) == 0)
    {
        env->set_local("this", this_value);
    }

    as_value arguments;
    // The array is built only when a register or a local will hold it, and it takes all passed
    // arguments, declared or not.
    if ((flags & SUPPRESS_ARGUMENTS) == 0 || (flags & PRELOAD_ARGUMENTS) != 0)
    {
        as_array* list = new (swf::MEMHINT_DEFAULT) as_array(env->get_player());
        arguments.set_as_object(list);
        for (int j = 0; j < nargs; ++j)
        {
            list->push(fn.arg(j));
        }
    }
    if (flags & PRELOAD_ARGUMENTS)
    {
        store(next++, arguments);
    }
    if ((flags & SUPPRESS_ARGUMENTS) == 0)
    {
        env->set_local("arguments", arguments);
    }

    // Without a this object there is no prototype to take: super stays undefined.
    as_value super_value;
    if (fn.m_this_ptr != nullptr)
    {
        super_value.set_as_object(fn.m_this_ptr->get_proto());
    }
    if (flags & PRELOAD_SUPER)
    {
        store(next++, super_value);
    }
    if ((flags & SUPPRESS_SUPER) == 0)
    {
        env->set_local("super", super_value);
    }

    if (flags & PRELOAD_ROOT)
    {
        player* owner = env->get_player();
        root* r = owner != nullptr ? owner->get_root() : nullptr;
        store(next++, as_value(r != nullptr ? static_cast<as_object*>(r->get_root_movie()) : nullptr));
    }
    if (flags & PRELOAD_PARENT)
    {
        store(next++, env->get_variable("_parent", array<with_stack_entry>()));
    }
    if (flags & PRELOAD_GLOBAL)
    {
        store(next++, as_value(get_global()));
    }
}

// Runs the function behind the this object's link, with the first argument as its this object and
// the remaining ones as its arguments.
void as_s_function_call(const fn_call& fn)
{
    if (fn.m_nargs < 1 || fn.m_env == nullptr || fn.m_this_ptr == nullptr)
    {
        return;
    }
    as_object* link = fn.m_this_ptr->get_this_link();
    if (link == nullptr)
    {
        return;
    }
    const as_value function(link);
    as_environment env(fn.m_env->get_player());
    // Pushed last to first. For call(obj, a, b), b goes to index 0 and a to index 1, the top;
    // call_method gets 2 arguments starting at index 1, so it reads a as argument 0 and b as
    // argument 1.
    for (int i = fn.m_nargs - 1; i >= 1; --i)
    {
        env.push(fn.arg(i));
    }
    const as_value this_value =
        fn.arg(0).is_object() ? fn.arg(0) : as_value(static_cast<as_object*>(nullptr));
    const as_value result =
        call_method(function, &env, this_value, fn.m_nargs - 1, env.get_top_index(), "call");
    if (fn.m_result != nullptr)
    {
        *fn.m_result = result;
    }
}

} // namespace flashrt
