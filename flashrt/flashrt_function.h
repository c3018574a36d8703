#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_object.h"

#include <cstdint>

namespace flashrt
{

/// One call: where the result goes, what the call is made on, the caller's environment whose stack
/// holds the arguments (argument i at `m_first_arg_bottom_index` - i) and the name it was called by.
struct fn_call
{
    fn_call(as_value* result, as_object* this_ptr, const as_value* this_value, as_environment* env, int nargs,
            int first_arg_bottom_index, const char* name)
        : m_result(result), m_this_ptr(this_ptr), m_this_value(this_value), m_env(env), m_nargs(nargs),
          m_first_arg_bottom_index(first_arg_bottom_index), m_name(name)
    {
    }

    /// Argument `n` (0 is the first) on the caller's stack; undefined for an argument the call does
    /// not have, so a native never reads stack slots beyond its own arguments.
    const as_value& arg(int n) const
    {
        if (n < 0 || n >= m_nargs)
            return s_undefined_arg;
        return m_env->bottom(m_first_arg_bottom_index - n);
    }

    static const as_value s_undefined_arg;

    as_value* m_result;
    as_object* m_this_ptr;
    const as_value* m_this_value;
    as_environment* m_env;
    int m_nargs;
    int m_first_arg_bottom_index;
    const char* m_name;
};

/// Anything scripts can call: an object with a prototype object and a call operator.
class as_function : public as_object
{
public:
    explicit as_function(player* owner);
    ~as_function() override;

    bool is(int class_id) const override { return class_id == AS_FUNCTION || as_object::is(class_id); }
    /// "<function 0x...>" in one process-wide buffer, valid until the next call.
    const char* to_string() override;
    const char* _typeof() override { return "function"; }
    bool set_member(const rt_stringi& name, const as_value& value) override;
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;

    virtual void operator()(const fn_call& fn) = 0;

    as_object* get_prototype() const { return m_prototype.get_ptr(); }

protected:
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;

    smart_ptr<as_object> m_prototype;
};

/// A native function.
class as_c_function : public as_function
{
public:
    as_c_function(player* owner, as_c_function_ptr func);

    bool is(int class_id) const override { return class_id == AS_C_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    as_c_function_ptr m_func;
};

/// A function defined by a script: a byte range of a shared action buffer plus its definition.
class as_s_function : public as_function
{
public:
    /// A declared argument: register number (0: a named local) and name.
    struct arg_spec
    {
        arg_spec() : m_register(0) {}
        int m_register;
        rt_string m_name;
    };

    enum function2_flag
    {
        PRELOAD_THIS = 0x0001,
        SUPPRESS_THIS = 0x0002,
        PRELOAD_ARGUMENTS = 0x0004,
        SUPPRESS_ARGUMENTS = 0x0008,
        PRELOAD_SUPER = 0x0010,
        SUPPRESS_SUPER = 0x0020,
        PRELOAD_ROOT = 0x0040,
        PRELOAD_PARENT = 0x0080,
        PRELOAD_GLOBAL = 0x0100
    };

    /// Script calls nest at most this deep; a deeper call is refused.
    static constexpr int MAX_CALL_DEPTH = 256;

    as_s_function(player* owner, const action_buffer* ab, int start,
                  const array<with_stack_entry>& with_stack);

    bool is(int class_id) const override { return class_id == AS_S_FUNCTION || as_function::is(class_id); }
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_function::get_member;
    void operator()(const fn_call& fn) override;

    void set_length(int length) { m_length = length; }
    void add_arg(int arg_register, const rt_string& name);
    void set_is_function2() { m_is_function2 = true; }
    void set_local_register_count(std::uint8_t count) { m_local_register_count = count; }
    void set_function2_flags(std::uint16_t flags) { m_function2_flags = flags; }
    void set_target(as_object* target) { m_target = target; }

    action_buffer m_action_buffer;
    array<with_stack_entry> m_with_stack;
    int m_start_pc;
    int m_length;
    array<arg_spec> m_args;
    bool m_is_function2;
    std::uint8_t m_local_register_count;
    std::uint16_t m_function2_flags;
    weak_ptr<as_object> m_target;

protected:
    /// The objects of the defining with-stack are references of the function as well.
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;

private:
    void prepare_function2_frame(const fn_call& fn, as_environment* env, as_object* this_ptr);
};

/// Where a script function runs: *env becomes the this object's own environment, else the caller's;
/// the answer is the live target of the this object's this-link, else the this object, else the
/// environment's target.
as_object* get_call_this(const fn_call& fn, as_environment** env);

/// One level of nested script calls while it lives. Calls nest at most
/// `as_s_function::MAX_CALL_DEPTH` deep: a level beyond that is not entered (`entered()` is false)
/// and the refusal is logged once per outermost call.
class script_call_depth
{
public:
    explicit script_call_depth(const char* name);
    script_call_depth(const script_call_depth&) = delete;
    script_call_depth& operator=(const script_call_depth&) = delete;
    ~script_call_depth();

    bool entered() const { return m_entered; }

private:
    bool m_entered;
};

/// The "call" method of script functions.
void as_s_function_call(const fn_call& fn);

} // namespace flashrt
