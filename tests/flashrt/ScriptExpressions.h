#pragma once

#include "tools/swf/ActionAssembler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// Frame scripts written as small expression trees: each `expr` emits the actions that leave its
/// value on the stack, so a test reads close to the script it stands for. Statements append to an
/// assembler and answer it.
namespace script_expr
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

/// Code that leaves one value on the stack.
typedef std::function<void(ActionAssembler&)> expr;

inline expr str(const std::string& text)
{
    return [text](ActionAssembler& a) { a.push({PushItem::str(text)}); };
}
inline expr num(double value)
{
    return [value](ActionAssembler& a) { a.push({PushItem::f64(value)}); };
}
inline expr null_value()
{
    return [](ActionAssembler& a) { a.push({PushItem::null()}); };
}
inline expr var(const std::string& name)
{
    return [name](ActionAssembler& a) { a.push({PushItem::str(name)}).op(0x1C); };
}
/// object.name
inline expr get(const expr& object, const std::string& name)
{
    return [object, name](ActionAssembler& a)
    {
        object(a);
        a.push({PushItem::str(name)}).op(0x4E);
    };
}
/// left + right (strings concatenate).
inline expr plus(const expr& left, const expr& right)
{
    return [left, right](ActionAssembler& a)
    {
        left(a);
        right(a);
        a.op(0x47);
    };
}
/// A chain of `plus`.
inline expr cat(const std::vector<expr>& parts)
{
    expr joined = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i)
    {
        joined = plus(joined, parts[i]);
    }
    return joined;
}
inline void push_args(ActionAssembler& a, const std::vector<expr>& args)
{
    for (auto it = args.rbegin(); it != args.rend(); ++it)
    {
        (*it)(a);
    }
    a.push({PushItem::i32(static_cast<std::int32_t>(args.size()))});
}
/// name(args...)
inline expr call(const std::string& name, const std::vector<expr>& args = {})
{
    return [name, args](ActionAssembler& a)
    {
        push_args(a, args);
        a.push({PushItem::str(name)}).op(0x3D);
    };
}
/// object.method(args...)
inline expr call(const expr& object, const std::string& method, const std::vector<expr>& args = {})
{
    return [object, method, args](ActionAssembler& a)
    {
        push_args(a, args);
        object(a);
        a.push({PushItem::str(method)}).op(0x52);
    };
}
/// new cls(args...)
inline expr make(const std::string& cls, const std::vector<expr>& args = {})
{
    return [cls, args](ActionAssembler& a)
    {
        push_args(a, args);
        a.push({PushItem::str(cls)}).op(0x40);
    };
}
/// An anonymous function with named arguments.
inline expr function(const std::vector<std::string>& params, const ActionAssembler& body)
{
    return [params, body](ActionAssembler& a) { a.defineFunction("", params, body); };
}
/// A new empty object.
inline expr object()
{
    return [](ActionAssembler& a) { a.push({PushItem::i32(0)}).op(0x43); };
}

// Statements.
inline ActionAssembler& set(ActionAssembler& a, const std::string& name, const expr& value)
{
    a.push({PushItem::str(name)});
    value(a);
    return a.op(0x1D);
}
inline ActionAssembler& set(ActionAssembler& a, const expr& object, const std::string& name,
                            const expr& value)
{
    object(a);
    a.push({PushItem::str(name)});
    value(a);
    return a.op(0x4F);
}
inline ActionAssembler& trace(ActionAssembler& a, const expr& value)
{
    value(a);
    return a.op(0x26);
}
/// Evaluates and drops the result.
inline ActionAssembler& run(ActionAssembler& a, const expr& value)
{
    value(a);
    return a.op(0x17);
}
/// if (condition) { body }
inline ActionAssembler& when(ActionAssembler& a, const expr& condition, const ActionAssembler& body,
                             const std::string& label)
{
    condition(a);
    a.op(0x12); // not
    a.branchIfTrue(label);
    a.raw(body.bytes());
    return a.label(label);
}
inline expr equals(const expr& left, const expr& right)
{
    return [left, right](ActionAssembler& a)
    {
        left(a);
        right(a);
        a.op(0x49);
    };
}

inline expr undefined_value()
{
    return [](ActionAssembler& a) { a.push({PushItem::undef()}); };
}

inline expr boolean(bool value)
{
    return [value](ActionAssembler& a) { a.push({PushItem::boolean(value)}); };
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

/// `for (name in object) trace(name);`
inline ActionAssembler& trace_names(ActionAssembler& a, const expr& object, const std::string& loop)
{
    object(a);
    a.op(0x55);
    a.label(loop).op(0x4C).push({PushItem::null()}).op(0x49).branchIfTrue(loop + "_done").op(0x26).jump(loop);
    return a.label(loop + "_done").op(0x17);
}

} // namespace script_expr
