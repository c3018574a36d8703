#pragma once

// Calls of built-in methods made two ways from one description: as direct native calls through the
// standard method maps, and as assembled bytecode run by the interpreter whose trace goes to the log.

#include "ActionTestSupport.h"

#include "flashrt/as_array.h"

#include <string>
#include <vector>

namespace builtin_call
{

using action_test::ActionAssembler;
using action_test::PushItem;

/// A script value written in a test table: text, number, boolean, undefined, null, an array of
/// such values, or a variable of the main clip (functions defined by the test).
struct val
{
    enum kind
    {
        STR,
        NUM,
        BOOL,
        UNDEF,
        NUL,
        ARR,
        VAR
    };
    kind m_kind = UNDEF;
    std::string m_text;
    double m_number = 0;
    std::vector<val> m_items;
};

inline val S(const std::string& text)
{
    val v;
    v.m_kind = val::STR;
    v.m_text = text;
    return v;
}
inline val N(double number)
{
    val v;
    v.m_kind = val::NUM;
    v.m_number = number;
    return v;
}
inline val B(bool value)
{
    val v;
    v.m_kind = val::BOOL;
    v.m_number = value ? 1 : 0;
    return v;
}
inline val U()
{
    return val();
}
inline val Null()
{
    val v;
    v.m_kind = val::NUL;
    return v;
}
inline val A(const std::vector<val>& items)
{
    val v;
    v.m_kind = val::ARR;
    v.m_items = items;
    return v;
}
/// The value of the main clip's variable `name`.
inline val Var(const std::string& name)
{
    val v;
    v.m_kind = val::VAR;
    v.m_text = name;
    return v;
}

/// A value's text with its type visible: strings quoted, arrays in brackets with their elements
/// (to a depth of 4, so that an array holding itself ends).
inline std::string describe(const flashrt::as_value& v, int depth = 0)
{
    if (v.is_string())
    {
        return "'" + std::string(v.to_string()) + "'";
    }
    flashrt::as_object* o = v.to_object();
    if (o != nullptr && o->is(flashrt::AS_ARRAY))
    {
        const flashrt::as_array* a = static_cast<flashrt::as_array*>(o);
        if (depth == 4)
        {
            return "[...]";
        }
        std::string text = "[";
        for (int i = 0; i < a->size(); ++i)
        {
            text += (i > 0 ? "," : "") + describe(a->m_values[i], depth + 1);
        }
        return text + "]";
    }
    if (o != nullptr)
    {
        return o->is(flashrt::AS_FUNCTION) ? "function" : "object";
    }
    return script_test::text_of(v);
}

/// What one call gave: its result and its receiver afterwards, both described.
struct outcome
{
    std::string m_result;
    std::string m_receiver;
    bool operator==(const outcome& other) const
    {
        return m_result == other.m_result && m_receiver == other.m_receiver;
    }
};

inline std::ostream& operator<<(std::ostream& out, const outcome& o)
{
    return out << "{result " << o.m_result << ", receiver " << o.m_receiver << "}";
}

/// The action fixture with both ways of calling a method of a value.
class builtin_fixture : public action_test::action_fixture
{
protected:
    /// A new script value for `v`; arrays are new arrays of the player.
    flashrt::as_value make(const val& v)
    {
        switch (v.m_kind)
        {
        case val::STR:
            return flashrt::as_value(v.m_text.c_str());
        case val::NUM:
            return flashrt::as_value(v.m_number);
        case val::BOOL:
            return flashrt::as_value(v.m_number != 0);
        case val::NUL:
            return flashrt::as_value(static_cast<flashrt::as_object*>(nullptr));
        case val::ARR:
        {
            const flashrt::smart_ptr<flashrt::as_array> a =
                new (swf::MEMHINT_DEFAULT) flashrt::as_array(get_player());
            for (const val& item : v.m_items)
            {
                a->push(make(item));
            }
            return flashrt::as_value(a.get_ptr());
        }
        case val::VAR:
            return script_test::member(m_root.get_ptr(), v.m_text.c_str());
        default:
            return flashrt::as_value();
        }
    }

    /// Assembles the pushes that leave `v` on the stack.
    static void push(ActionAssembler& code, const val& v)
    {
        switch (v.m_kind)
        {
        case val::STR:
            code.push({PushItem::str(v.m_text)});
            break;
        case val::NUM:
            code.push({PushItem::f64(v.m_number)});
            break;
        case val::BOOL:
            code.push({PushItem::boolean(v.m_number != 0)});
            break;
        case val::NUL:
            code.push({PushItem::null()});
            break;
        case val::ARR:
            // The literal pops its elements from the top: the last is pushed first.
            for (auto it = v.m_items.rbegin(); it != v.m_items.rend(); ++it)
            {
                push(code, *it);
            }
            code.push({PushItem::f64(static_cast<double>(v.m_items.size()))}).op(0x42);
            break;
        case val::VAR:
            code.push({PushItem::str(v.m_text)}).op(0x1C);
            break;
        default:
            code.push({PushItem::undef()});
            break;
        }
    }

    /// Calls the native of `method` from the method map `kind` on a new value for `receiver`.
    outcome call_native(flashrt::builtin_object kind, const val& receiver, const char* method,
                        const std::vector<val>& args)
    {
        flashrt::as_value self = make(receiver);
        flashrt::as_value function;
        EXPECT_TRUE(flashrt::get_builtin(kind, flashrt::rt_stringi(method), &function)) << method;
        const int depth = m_env.stack_size();
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            m_env.push(make(*it));
        }
        flashrt::as_value result;
        if (function.to_function() != nullptr)
        {
            const flashrt::smart_ptr<flashrt::as_function> f = function.to_function();
            flashrt::fn_call fn(&result, self.to_object(), &self, &m_env, static_cast<int>(args.size()),
                                m_env.get_top_index(), method);
            (*f)(fn);
        }
        m_env.set_stack_size(depth);
        return {describe(result), describe(self)};
    }

    /// Runs `a = receiver; r = a.method(args); trace(r)` as bytecode in the main clip.
    outcome call_script(const val& receiver, const char* method, const std::vector<val>& args)
    {
        ActionAssembler code;
        code.push({PushItem::str("a")});
        push(code, receiver);
        code.op(0x1D).push({PushItem::str("r")});
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            push(code, *it);
        }
        code.push({PushItem::f64(static_cast<double>(args.size())), PushItem::str("a")})
            .op(0x1C)
            .push({PushItem::str(method)})
            .op(0x52)
            .op(0x1D)
            .push({PushItem::str("r")})
            .op(0x1C)
            .op(0x26);
        const size_t logged = log().size();
        run(code);
        const flashrt::as_value result = script_test::member(m_root.get_ptr(), "r");
        // The trace line is the converted text of the result.
        EXPECT_EQ(log().size(), logged + 1);
        if (log().size() == logged + 1)
        {
            EXPECT_EQ(log().back(), script_test::text_of(result) + "\n");
        }
        return {describe(result), describe(script_test::member(m_root.get_ptr(), "a"))};
    }
};

} // namespace builtin_call
