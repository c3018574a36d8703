#pragma once

#include "MovieTestSupport.h"

#include <functional>
#include <string>
#include <vector>

/// Frame scripts written as small expression trees: each `expr` emits the actions that leave
/// its value on the stack, so a test reads close to the script it stands for.
namespace class_script
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

typedef std::function<void(ActionAssembler&)> expr;

inline expr num(double value)
{
    return [value](ActionAssembler& a) { a.push({PushItem::f64(value)}); };
}

inline expr str(const std::string& text)
{
    return [text](ActionAssembler& a) { a.push({PushItem::str(text)}); };
}

inline expr null_value()
{
    return [](ActionAssembler& a) { a.push({PushItem::null()}); };
}

inline expr undefined_value()
{
    return [](ActionAssembler& a) { a.push({PushItem::undef()}); };
}

inline expr boolean(bool value)
{
    return [value](ActionAssembler& a) { a.push({PushItem::boolean(value)}); };
}

/// The variable `name` (GetVariable).
inline expr var(const std::string& name)
{
    return [name](ActionAssembler& a) { a.push({PushItem::str(name)}).op(0x1C); };
}

/// `object.name` (GetMember).
inline expr get(const expr& object, const std::string& name)
{
    return [object, name](ActionAssembler& a)
    {
        object(a);
        a.push({PushItem::str(name)}).op(0x4E);
    };
}

/// Pushes the arguments last first and then their count, as calls expect them.
inline void push_args(ActionAssembler& a, const std::vector<expr>& args)
{
    for (auto it = args.rbegin(); it != args.rend(); ++it)
    {
        (*it)(a);
    }
    a.push({PushItem::i32(static_cast<std::int32_t>(args.size()))});
}

/// `object.method(args…)` (CallMethod).
inline expr call(const expr& object, const std::string& method, const std::vector<expr>& args = {})
{
    return [object, method, args](ActionAssembler& a)
    {
        push_args(a, args);
        object(a);
        a.push({PushItem::str(method)}).op(0x52);
    };
}

/// `name(args…)` (CallFunction).
inline expr call_function(const std::string& name, const std::vector<expr>& args = {})
{
    return [name, args](ActionAssembler& a)
    {
        push_args(a, args);
        a.push({PushItem::str(name)}).op(0x3D);
    };
}

/// `new name(args…)` of a global class (NewObject).
inline expr make(const std::string& name, const std::vector<expr>& args = {})
{
    return [name, args](ActionAssembler& a)
    {
        push_args(a, args);
        a.push({PushItem::str(name)}).op(0x40);
    };
}

/// `new object.name(args…)`, e.g. a class of a package (NewMethod).
inline expr make_member(const expr& object, const std::string& name, const std::vector<expr>& args = {})
{
    return [object, name, args](ActionAssembler& a)
    {
        push_args(a, args);
        object(a);
        a.push({PushItem::str(name)}).op(0x53);
    };
}

/// `new flash.geom.name(args…)`.
inline expr make_geom(const std::string& name, const std::vector<expr>& args = {})
{
    return make_member(get(var("flash"), "geom"), name, args);
}

/// `typeof value`.
inline expr type_of(const expr& value)
{
    return [value](ActionAssembler& a)
    {
        value(a);
        a.op(0x44);
    };
}

/// `String(value)`.
inline expr text(const expr& value)
{
    return [value](ActionAssembler& a)
    {
        value(a);
        a.op(0x4B);
    };
}

/// `name = value;`
inline void set_var(ActionAssembler& a, const std::string& name, const expr& value)
{
    a.push({PushItem::str(name)});
    value(a);
    a.op(0x1D);
}

/// `object.name = value;`
inline void set(ActionAssembler& a, const expr& object, const std::string& name, const expr& value)
{
    object(a);
    a.push({PushItem::str(name)});
    value(a);
    a.op(0x4F);
}

/// `trace(value);`
inline void trace(ActionAssembler& a, const expr& value)
{
    value(a);
    a.op(0x26);
}

/// `value;` (evaluated, then dropped).
inline void run(ActionAssembler& a, const expr& value)
{
    value(a);
    a.op(0x17);
}

/// `for (name in object) trace(name);`
inline void trace_names(ActionAssembler& a, const expr& object, const std::string& loop)
{
    object(a);
    a.op(0x55);
    a.label(loop).op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue(loop + "_done").op(0x26).jump(loop);
    a.label(loop + "_done").op(0x17);
}

/// Expects member `name` of `holder` to be a native function running `entry`.
inline void expect_native(flashrt::as_object* holder, const char* name, flashrt::as_c_function_ptr entry)
{
    const flashrt::as_value v = script_test::member(holder, name);
    ASSERT_TRUE(v.to_object() != nullptr && v.to_object()->is(flashrt::AS_C_FUNCTION)) << name;
    EXPECT_EQ(static_cast<flashrt::as_c_function*>(v.to_object())->m_func, entry) << name;
}

/// A writer movie whose first frame runs one script, traced through the log callback.
class script_fixture : public movie_test::movie_fixture
{
protected:
    /// Builds the movie of `tags` followed by a frame running `script`, lets `prepare` change the
    /// loaded definition, then plays the frame. The answer is every log line of the frame.
    std::vector<std::string> play(const ActionAssembler& script, const testsupport::SwfWriter& tags = {},
                                  const std::function<void(flashrt::movie_def_impl*)>& prepare = {})
    {
        ActionAssembler closed = script;
        closed.end();
        testsupport::SwfWriter w = tags;
        testsupport::writeDoAction(w, closed.bytes());
        testsupport::writeShowFrame(w);
        m_def = load(w);
        if (prepare)
        {
            prepare(m_def.get_ptr());
        }
        m_root = m_def->create_instance();
        script_test::log_capture::lines().clear();
        m_root->get_root_movie()->advance(1.0f);
        return script_test::log_capture::lines();
    }

    /// A variable the script left on the main timeline.
    flashrt::as_value variable(const char* name) const
    {
        return script_test::member(m_root->get_root_movie(), name);
    }

    flashrt::smart_ptr<flashrt::movie_def_impl> m_def;
    flashrt::smart_ptr<flashrt::root> m_root;
};

/// Each text with the newline that trace ends its line with.
inline std::vector<std::string> lines(std::initializer_list<const char*> texts)
{
    std::vector<std::string> out;
    for (const char* t : texts)
    {
        out.push_back(std::string(t) + "\n");
    }
    return out;
}

} // namespace class_script
