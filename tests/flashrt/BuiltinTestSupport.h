#pragma once

#include "ActionTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace builtin_test
{

using action_test::ActionAssembler;
using action_test::PushItem;

/// A plain argument or this value of a case: a number, a string, a boolean, undefined or null.
struct arg
{
    enum kind
    {
        NUMBER,
        STRING,
        BOOLEAN,
        UNDEFINED,
        NULL_VALUE
    };
    kind m_kind = UNDEFINED;
    double m_number = 0;
    std::string m_text;
    bool m_bool = false;

    flashrt::as_value value() const
    {
        switch (m_kind)
        {
        case NUMBER:
            return flashrt::as_value(m_number);
        case STRING:
            return flashrt::as_value(m_text.c_str());
        case BOOLEAN:
            return flashrt::as_value(m_bool);
        case NULL_VALUE:
            return flashrt::as_value(static_cast<flashrt::as_object*>(nullptr));
        default:
            return flashrt::as_value();
        }
    }

    PushItem push() const
    {
        switch (m_kind)
        {
        case NUMBER:
            return PushItem::f64(m_number);
        case STRING:
            return PushItem::str(m_text);
        case BOOLEAN:
            return PushItem::boolean(m_bool);
        case NULL_VALUE:
            return PushItem::null();
        default:
            return PushItem::undef();
        }
    }
};

inline arg num(double n)
{
    arg a;
    a.m_kind = arg::NUMBER;
    a.m_number = n;
    return a;
}

inline arg str(const char* text)
{
    arg a;
    a.m_kind = arg::STRING;
    a.m_text = text;
    return a;
}

inline arg boolean(bool b)
{
    arg a;
    a.m_kind = arg::BOOLEAN;
    a.m_bool = b;
    return a;
}

inline arg undef()
{
    return arg();
}

inline arg null_arg()
{
    arg a;
    a.m_kind = arg::NULL_VALUE;
    return a;
}

/// Where a case's function is found by a script.
enum call_site
{
    GLOBAL_FUNCTION, ///< a global function called by name
    MATH_METHOD,     ///< a method of the Math object
    VALUE_METHOD     ///< a method read from the this value
};

/// One call of a native: what a script calls, with which this value and arguments, and the text
/// of the result as `trace` writes it (without the line break).
struct native_case
{
    const char* m_label;
    flashrt::as_c_function_ptr m_native;
    call_site m_site;
    const char* m_name;
    arg m_this;
    std::vector<arg> m_args;
    std::string m_expected;
};

/// The action fixture with calls of natives both directly and through assembled bytecode.
class builtin_fixture : public action_test::action_fixture
{
protected:
    /// Calls `native` directly with `self` and `args` on the fixture's environment.
    flashrt::as_value call(flashrt::as_c_function_ptr native, const flashrt::as_value& self,
                           const std::vector<flashrt::as_value>& args)
    {
        const int depth = m_env.stack_size();
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i)
        {
            m_env.push(args[static_cast<std::size_t>(i)]);
        }
        flashrt::as_value result;
        flashrt::fn_call fn(&result, self.to_object(), &self, &m_env, static_cast<int>(args.size()),
                            m_env.get_top_index(), "test");
        native(fn);
        m_env.set_stack_size(depth);
        return result;
    }

    flashrt::as_value call(flashrt::as_c_function_ptr native, const std::vector<flashrt::as_value>& args)
    {
        return call(native, flashrt::as_value(), args);
    }

    /// The case's result text from a direct call.
    std::string direct_text(const native_case& c)
    {
        std::vector<flashrt::as_value> args;
        for (const arg& a : c.m_args)
        {
            args.push_back(a.value());
        }
        return script_test::text_of(call(c.m_native, c.m_this.value(), args));
    }

    /// Appends the actions of the case's call to `a`, leaving its result on the stack.
    static void assemble_call(ActionAssembler& a, const native_case& c)
    {
        std::vector<PushItem> items;
        for (auto it = c.m_args.rbegin(); it != c.m_args.rend(); ++it)
        {
            items.push_back(it->push());
        }
        items.push_back(PushItem::i32(static_cast<std::int32_t>(c.m_args.size())));
        switch (c.m_site)
        {
        case GLOBAL_FUNCTION:
            items.push_back(PushItem::str(c.m_name));
            a.push(items).op(0x3D);
            break;
        case MATH_METHOD:
            items.push_back(PushItem::str("Math"));
            a.push(items).op(0x1C).push({PushItem::str(c.m_name)}).op(0x52);
            break;
        case VALUE_METHOD:
            items.push_back(c.m_this.push());
            items.push_back(PushItem::str(c.m_name));
            a.push(items).op(0x52);
            break;
        }
    }

    /// The case's result text from a script that traces it.
    std::string script_text(const native_case& c)
    {
        ActionAssembler a;
        assemble_call(a, c);
        a.op(0x26);
        script_test::log_capture::lines().clear();
        run(a);
        const std::vector<std::string>& lines = script_test::log_capture::lines();
        // The traced line is the last one; a native may have logged before it.
        if (lines.empty())
        {
            return "<no trace>";
        }
        const std::string& line = lines.back();
        return line.size() > 0 && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
    }

    /// Runs every case both ways and compares the texts.
    void check_cases(const std::vector<native_case>& cases)
    {
        for (const native_case& c : cases)
        {
            SCOPED_TRACE(c.m_label);
            EXPECT_EQ(direct_text(c), c.m_expected) << "direct call";
            EXPECT_EQ(script_text(c), c.m_expected) << "script";
        }
    }
};

} // namespace builtin_test
