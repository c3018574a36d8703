#include "flashrt/as_array.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/member_cache.h"

#include <cmath>

namespace flashrt
{
namespace action_run
{

namespace
{

/// A count taken from the stack, limited to the `available` entries present (negative gives 0).
int clamp_count(double value, int available)
{
    const int count = s32(value);
    if (count < 0)
    {
        return 0;
    }
    return count > available ? available : count;
}

void stamp(player* owner, as_object* object)
{
    if (owner != nullptr && object != nullptr)
    {
        object->set_gc_mark(owner->get_gc_pass());
    }
}

/// Builds an object of the script class `cls`: a new plain object given a prototype from the
/// class, called with this = the object (the result is dropped). `create_proto` records the class
/// as the object's constructor.
smart_ptr<as_object> construct_script_object(as_environment* env, as_function* cls, int nargs,
                                             const char* name)
{
    const smart_ptr<as_object> made = new (swf::MEMHINT_DEFAULT) as_object(env->get_player());
    as_object* proto = made->create_proto(as_value(cls));
    if (proto != nullptr)
    {
        proto->set_this_link(made.get_ptr());
    }
    call_method(as_value(cls), env, as_value(made.get_ptr()), nargs, env->get_top_index(), name);
    return made;
}

/// The object and permanent name of a member action's operands, when they are an object (not
/// null) and a pushed literal: the operands whose member place the look-up cache may know.
inline bool cacheable_operands(const as_value& object, const as_value& name, as_object** o,
                               const permanent_string** permanent)
{
    if (!object.is_object() || name.get_type() != as_value::SHARED_STRING)
    {
        return false;
    }
    *o = object.to_object();
    *permanent = permanent_string::of(name.to_rt_string());
    return *o != nullptr && *permanent != nullptr;
}

/// The get-member action when the cache does not know the member's place.
[[gnu::noinline]] void run_get_member_looked_up(run_state& r)
{
    as_environment* env = r.m_env;
    const as_value name = r.top(0);
    as_value result;
    if (r.top(1).is_object() && r.top(1).to_object() != nullptr)
    {
        const smart_ptr<as_object> o = r.top(1).to_object();
        r.top(1).set_undefined();
        if (name.is_number() && !std::isnan(name.to_number()))
        {
            o->get_member(s32(name.to_number()), &result);
        }
        else
        {
            // A pushed literal is a permanent string: it serves as the key itself, so that the
            // member table finds it by pointer. Other strings are copied into a key, and other
            // values are converted into a buffer made only then.
            const permanent_string* permanent =
                name.is_string() ? permanent_string::of(name.to_rt_string()) : nullptr;
            bool found;
            if (permanent != nullptr)
            {
                found = o->get_member(*permanent, &result);
                if (found)
                {
                    member_cache::remember(o.get_ptr(), *permanent);
                }
            }
            else if (name.is_string())
            {
                found = o->get_member(rt_stringi(name.to_rt_string()), &result);
            }
            else
            {
                rt_string buffer;
                found = o->get_member(rt_stringi(name.to_string(buffer)), &result);
            }
            if (!found)
            {
                as_value resolver;
                if (o->get_member(rt_stringi("__resolve"), &resolver) && resolver.is_function())
                {
                    env->push(name);
                    result = call_method(resolver, env, as_value(o.get_ptr()), 1, env->get_top_index(),
                                         "__resolve");
                    env->drop(1);
                }
            }
        }
    }
    else
    {
        const as_value b = r.top(1);
        as_value found;
        const permanent_string* permanent = permanent_string::of(name.to_rt_string());
        if (permanent != nullptr)
        {
            b.get_member(*permanent, &found);
        }
        else
        {
            b.get_member(rt_stringi(name.to_rt_string()), &found);
        }
        if (found.is_property())
        {
            found.get_property(b, &result);
        }
        else
        {
            result = found;
        }
    }
    r.replace(2, result);
}

} // namespace

void run_get_member(run_state& r)
{
    r.need(2);
    // A member whose place the cache knows is read without running anything, so the operands
    // can stay on the stack until the result replaces them.
    as_object* o = nullptr;
    const permanent_string* permanent = nullptr;
    if (cacheable_operands(r.top(1), r.top(0), &o, &permanent))
    {
        as_value result;
        if (member_cache::get(o, *permanent, &result))
        {
            r.replace(2, result);
            return;
        }
    }
    run_get_member_looked_up(r);
}

namespace
{

/// The set-member action when the cache cannot carry out the store.
[[gnu::noinline]] void run_set_member_looked_up(run_state& r)
{
    as_environment* env = r.m_env;
    const smart_ptr<as_object> o = r.top(2).to_object();
    if (o == nullptr)
    {
        env->drop(3);
        return;
    }
    // The operands leave the stack before the store, which may run scripts (setters, watches):
    // the value is copied, and so is the name unless it is a permanent string, which lives in
    // the player's table and can be kept by pointer.
    const as_value value = r.top(0);
    const as_value& name = r.top(1);
    if (name.is_number() && !std::isnan(name.to_number()))
    {
        const int index = s32(name.to_number());
        env->drop(3);
        o->set_member(index, value);
    }
    else if (const permanent_string* permanent = permanent_string::of(name.to_rt_string()))
    {
        env->drop(3);
        o->set_member(*permanent, value);
        member_cache::remember(o.get_ptr(), *permanent);
    }
    else
    {
        const rt_stringi key(name.to_rt_string());
        env->drop(3);
        o->set_member(key, value);
    }
}

} // namespace

void run_set_member(run_state& r)
{
    r.need(3);
    // A store the cache knows to go straight into the object's own slot, or into a clip's standard
    // property, runs nothing else.
    as_object* o = nullptr;
    const permanent_string* permanent = nullptr;
    if (cacheable_operands(r.top(2), r.top(1), &o, &permanent) && member_cache::set(o, *permanent, r.top(0)))
    {
        r.m_env->drop(3);
        return;
    }
    run_set_member_looked_up(r);
}

namespace
{

void run_delete(run_state& r)
{
    r.need(2);
    const rt_stringi name(r.top(0).to_rt_string());
    r.m_env->drop(1);
    bool deleted = false;
    const smart_ptr<as_object> o = r.top(0).to_object();
    if (o != nullptr && o->get_member(name, nullptr))
    {
        o->set_member(name, as_value());
        deleted = true;
    }
    r.replace(1, as_value(deleted));
}

void run_delete_all(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(1);
    const rt_string name(r.top(0).to_rt_string());
    bool deleted = false;
    if (!env->get_variable_raw(name, r.scopes()).is_undefined())
    {
        const int local = env->find_local(name, true);
        if (local >= 0)
        {
            env->local_frames()[local].m_value = as_value();
            deleted = true;
        }
        else if (env->get_member(rt_stringi(name), nullptr))
        {
            env->set_member(rt_stringi(name), as_value());
            deleted = true;
        }
    }
    r.replace(1, as_value(deleted));
}

void run_call_func(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(2);
    const as_value a = r.top(0);
    const int n = clamp_count(r.top(1).to_number(), env->stack_size() - 2);
    as_value this_value(static_cast<as_object*>(nullptr));
    as_value function = a;
    rt_string name("?");
    smart_ptr<as_object> saved_target;
    bool restore_target = false;
    if (a.is_string())
    {
        name = a.to_rt_string();
        int with_index = -1;
        function = env->get_variable(name, r.scopes(), &with_index);
        if (with_index >= 0 && with_index < r.m_scopes.size())
        {
            saved_target = env->get_target_object();
            restore_target = true;
            as_object* scope = r.m_scopes[with_index].m_object.get_ptr();
            if (cast_to<character>(scope) != nullptr)
            {
                env->set_target(scope);
            }
        }
        const smart_ptr<as_object> o = function.to_object();
        as_value ctor;
        if (o != nullptr && o->get_ctor(&ctor))
        {
            function = ctor;
            if (name == "super")
            {
                this_value = as_value(o.get_ptr());
                o->create_proto(ctor);
            }
        }
        if (!function.is_function())
        {
            log_error("error in call_function: '%s' is not a function\n", name.c_str());
        }
    }
    // The arguments lie below the name and the count; argument 0 is the topmost of them.
    const as_value result = call_method(function, env, this_value, n, env->get_top_index() - 2, name.c_str());
    env->drop(n + 1);
    r.replace(1, result);
    if (restore_target)
    {
        env->set_target(saved_target.get_ptr());
    }
}

/// The argument count of a call: a count that is already a whole number of the entries present is
/// taken as it is, anything else is clamped as every other count is.
int call_count(double value, int available)
{
    if (value >= 0 && value <= available)
    {
        return static_cast<int>(value);
    }
    return clamp_count(value, available);
}

/// The result of a call-method action whose object has no member `name` (`name_undefined`: the
/// name operand was undefined rather than a string): an empty name calls the object itself when it
/// is a function, else constructs it through its constructor; a missing named method is logged.
[[gnu::noinline]] as_value call_without_method(as_environment* env, int n, const rt_stringi& name,
                                               bool name_undefined, const as_value& b, int first_arg)
{
    as_value result;
    as_object* object = b.to_object();
    if (!name_undefined && name.length() > 0)
    {
        log_error("error: can't find method %s\n", name.c_str());
    }
    else if (object != nullptr)
    {
        const smart_ptr<as_object> hold = object;
        if (object->is(AS_FUNCTION))
        {
            result = call_method(b, env, as_value(object), n, first_arg, name.c_str());
        }
        else if (!object->has_this_link())
        {
            log_error("error: call_method can't call constructor 0x%p.%s\n", static_cast<void*>(object),
                      name.c_str());
        }
        else
        {
            as_value ctor;
            if (object->get_ctor(&ctor))
            {
                object->create_proto(ctor);
                result = call_method(ctor, env, as_value(object), n, first_arg, name.c_str());
            }
        }
    }
    return result;
}

/// Calls the method `name` of the value below the name (the stack holds the arguments, their count,
/// the object and the name) and leaves the result in place of all of them, relative to the stack as
/// the call left it. `name_undefined`: the name operand was undefined rather than a string.
void call_named_method(run_state& r, int n, const rt_stringi& name, bool name_undefined)
{
    as_environment* env = r.m_env;
    // A copy of the object's value keeps the object alive, and the value the call sees valid, while
    // the method runs and changes the stack.
    const as_value b = r.top(1);
    const int first_arg = env->get_top_index() - 3;
    as_value method;
    as_object* object = b.to_object();
    const permanent_string* permanent = object != nullptr ? permanent_string::of(name) : nullptr;
    bool found = permanent != nullptr && member_cache::get(object, *permanent, &method);
    if (!found)
    {
        found = object != nullptr ? object->get_member(name, &method) : b.get_member(name, &method);
        if (found && permanent != nullptr)
        {
            member_cache::remember(object, *permanent);
        }
    }
    if (found)
    {
        r.replace(n + 3, call_method(method, env, b, n, first_arg, name.c_str()));
    }
    else
    {
        r.replace(n + 3, call_without_method(env, n, name, name_undefined, b, first_arg));
    }
}

/// `call_named_method` for a name that is no permanent string: the name is copied first, as the
/// call may change the stack entry that holds it.
void call_copied_method(run_state& r, int n)
{
    const as_value& a = r.top(0);
    rt_stringi copied;
    if (a.is_string())
    {
        copied = a.to_rt_string();
    }
    call_named_method(r, n, copied, a.is_undefined());
}

} // namespace

void run_call_method(run_state& r)
{
    r.need(3);
    const int n = call_count(r.top(2).to_number(), r.m_env->stack_size() - 3);
    // A permanent method name (a pushed literal) is the lookup key itself; other names are copied.
    const as_value& a = r.top(0);
    const permanent_string* permanent = a.is_string() ? permanent_string::of(a.to_rt_string()) : nullptr;
    if (permanent != nullptr)
    {
        call_named_method(r, n, *permanent, false);
    }
    else
    {
        call_copied_method(r, n);
    }
}

namespace
{

void run_swfnew(run_state& r)
{
    as_environment* env = r.m_env;
    const as_value class_name = env->pop();
    const double count = env->pop().to_number();
    const int n = clamp_count(count, env->stack_size());
    rt_string buffer;
    const rt_string name(class_name.to_string(buffer));
    const as_value cls = env->get_variable(name, r.scopes());
    as_value made;
    as_object* cls_object = cls.to_object();
    if (as_c_function* native = cast_to<as_c_function>(cls_object))
    {
        const smart_ptr<as_c_function> hold = native;
        const as_value no_this(static_cast<as_object*>(nullptr));
        fn_call fn(&made, nullptr, &no_this, env, n, env->get_top_index(), "new");
        (*native)(fn);
    }
    else if (as_s_function* script = cast_to<as_s_function>(cls_object))
    {
        const smart_ptr<as_s_function> hold = script;
        const smart_ptr<as_object> object = construct_script_object(env, script, n, name.c_str());
        object->set_ctor(cls);
        made = as_value(object.get_ptr());
    }
    else
    {
        array<as_value> args;
        for (int i = 0; i < n; ++i)
        {
            args.push_back(env->top(i));
        }
        const smart_ptr<as_object> plugin =
            action_buffer::load_as_plugin(env->get_player(), class_name.to_rt_string(), args);
        if (plugin != nullptr)
        {
            made = as_value(plugin.get_ptr());
        }
        else
        {
            log_error("can't create object with unknown class '%s'\n", class_name.to_string());
        }
    }
    stamp(env->get_player(), made.to_object());
    env->drop(n);
    env->push(made);
}

void run_new_method(run_state& r)
{
    as_environment* env = r.m_env;
    const as_value a = env->pop();
    const as_value b = env->pop();
    const double count = env->pop().to_number();
    const int n = clamp_count(count, env->stack_size());
    smart_ptr<as_object> made;
    const as_value no_this(static_cast<as_object*>(nullptr));

    auto construct_with = [&](as_function* m)
    {
        const smart_ptr<as_function> hold = m;
        if (as_c_function* native = cast_to<as_c_function>(m))
        {
            as_value result;
            fn_call fn(&result, nullptr, &no_this, env, n, env->get_top_index(), "???");
            (*native)(fn);
            made = result.to_object();
        }
        else if (m->is(AS_S_FUNCTION))
        {
            made = construct_script_object(env, m, n, "???");
        }
    };
    as_object* a_object = a.to_object();
    as_function* m =
        cast_to<as_c_function>(a_object) != nullptr || cast_to<as_s_function>(a_object) != nullptr
            ? static_cast<as_function*>(a_object)
            : nullptr;
    if (m != nullptr)
    {
        construct_with(m);
    }
    else if (as_object* o = b.to_object())
    {
        as_value member;
        if (o->get_member(rt_stringi(a.to_rt_string()), &member) && member.to_function() != nullptr)
        {
            construct_with(member.to_function());
        }
    }
    stamp(env->get_player(), made.get_ptr());
    env->drop(n);
    env->push(as_value(made.get_ptr()));
}

void run_decl_obj(run_state& r)
{
    as_environment* env = r.m_env;
    const double count = env->pop().to_number();
    const int n = clamp_count(count, env->stack_size() / 2);
    const smart_ptr<as_object> made = new (swf::MEMHINT_DEFAULT) as_object(env->get_player());
    for (int i = 0; i < n; ++i)
    {
        made->set_member(rt_stringi(env->top(1).to_rt_string()), env->top(0));
        env->drop(2);
    }
    env->push(as_value(made.get_ptr()));
}

void run_extends(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(2);
    const smart_ptr<as_object> super_class = r.top(0).to_object();
    const smart_ptr<as_object> sub_class = r.top(1).to_object();
    env->drop(2);
    if (super_class == nullptr || sub_class == nullptr)
    {
        return;
    }
    as_value prototype;
    super_class->get_member(rt_stringi("prototype"), &prototype);
    const smart_ptr<as_object> made = new (swf::MEMHINT_DEFAULT) as_object(env->get_player());
    made->set_proto(prototype.to_object());
    made->set_ctor(as_value(super_class.get_ptr()));
    sub_class->set_member(rt_stringi("prototype"), as_value(made.get_ptr()));
}

} // namespace

void run_state::replace_any(int consumed, const as_value& value)
{
    if (consumed == 0)
    {
        m_env->push(value);
        return;
    }
    // Copies of long owned strings are paid for by their length.
    if (value.get_type() == as_value::OWNED_STRING)
    {
        charge_bytes(value.to_rt_string().length());
    }
    m_env->replace_top(consumed, value);
}

bool run_object_operator(run_state& r, int code)
{
    as_environment* env = r.m_env;
    switch (code)
    {
    case 0x4E:
        run_get_member(r);
        return true;
    case 0x4F:
        run_set_member(r);
        return true;
    case 0x3A:
        run_delete(r);
        return true;
    case 0x3B:
        run_delete_all(r);
        return true;
    case 0x46: // enumerate
    {
        const rt_string name(env->pop().to_rt_string());
        const as_value variable = env->get_variable(name, r.scopes());
        const smart_ptr<as_object> o = variable.to_object();
        action_buffer::enumerate(env, o.get_ptr());
        return true;
    }
    case 0x55: // enum_object
    {
        const smart_ptr<as_object> o = env->pop().to_object();
        action_buffer::enumerate(env, o.get_ptr());
        return true;
    }
    case 0x3D:
        run_call_func(r);
        return true;
    case 0x52:
        run_call_method(r);
        return true;
    case 0x40:
        run_swfnew(r);
        return true;
    case 0x53:
        run_new_method(r);
        return true;
    case 0x42: // decl_array
    {
        as_value made;
        const as_value no_this(static_cast<as_object*>(nullptr));
        fn_call fn(&made, nullptr, &no_this, env, -1, -1, "array");
        as_global_array_ctor(fn);
        env->push(made);
        return true;
    }
    case 0x43:
        run_decl_obj(r);
        return true;
    case 0x54: // is_inst_of
    {
        r.need(2);
        const bool result = r.top(1).is_instance_of(r.top(0).to_function());
        r.replace(2, as_value(result));
        return true;
    }
    case 0x2B: // cast_object
    {
        r.need(2);
        const smart_ptr<as_object> o = r.top(0).to_object();
        const as_function* f = r.top(1).to_function();
        const bool cast = o != nullptr && o->is_instance_of(f);
        r.replace(2, as_value(cast ? o.get_ptr() : nullptr));
        return true;
    }
    case 0x69:
        run_extends(r);
        return true;
    default:
        return false;
    }
}

} // namespace action_run
} // namespace flashrt
