#pragma once

#include "MovieTestSupport.h"

#include "flashrt/rt_file.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace library_test
{

using testsupport::ActionAssembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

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

/// Movie files in memory, opened through the player's file opener.
class memory_movies
{
public:
    memory_movies() : m_previous(flashrt::get_file_opener_callback())
    {
        files().clear();
        flashrt::register_file_opener_callback(&memory_movies::open);
    }
    ~memory_movies() { flashrt::register_file_opener_callback(m_previous); }

    static std::map<std::string, std::vector<std::uint8_t>>& files()
    {
        static std::map<std::string, std::vector<std::uint8_t>> s_files;
        return s_files;
    }

private:
    static flashrt::rt_file* open(const char* path)
    {
        auto it = files().find(path);
        return it != files().end() ? testsupport::makeOwnedMemoryFile(it->second) : nullptr;
    }

    flashrt::file_opener_callback m_previous;
};

/// The bytes of a 480 × 320 pixel, 30 fps movie of `frames` frames whose tags are `tags` (End
/// appended).
inline std::vector<std::uint8_t> movie_file(const SwfWriter& tags, std::uint16_t frames = 1)
{
    SwfWriter body = tags;
    testsupport::writeEnd(body);
    testsupport::SwfHeader header;
    header.frameCount = frames;
    header.frameXMax = 480 * 20;
    header.frameYMax = 320 * 20;
    return SwfWriter::makeMovie(header, body.bytes(), false);
}

/// Defines `id` as a sprite of one empty frame.
inline void write_empty_sprite(SwfWriter& w, std::uint16_t id)
{
    SwfWriter empty;
    testsupport::writeShowFrame(empty);
    testsupport::writeEnd(empty);
    testsupport::writeDefineSprite(w, id, 1, empty.bytes());
}

/// A movie fixture that plays scripts from files in memory and reads what they trace.
class library_fixture : public movie_test::movie_fixture
{
protected:
    /// Files `tags` (with a ShowFrame and the End appended) under `name`, plays it and runs its
    /// first frame; the log then holds what that frame traced. The player reads a path once.
    flashrt::root* play(SwfWriter tags, const std::string& name = "main.swf")
    {
        testsupport::writeShowFrame(tags);
        memory_movies::files()[name] = movie_file(tags);
        // Bitmaps are filed as characters too, as a shape that shows them would be, so that
        // place tags can show them (as `movie_fixture::load` does).
        flashrt::movie_def_impl* def = get_player()->create_movie(name.c_str());
        for (int id = 1; def != nullptr && id < 64; ++id)
        {
            if (def->get_bitmap_character(id) != nullptr && def->get_character_def(id) == nullptr)
            {
                def->add_character(id, def->get_bitmap_character(id));
            }
        }
        m_root = get_player()->load_file(name.c_str());
        script_test::log_capture::lines().clear();
        if (m_root != nullptr)
        {
            m_root->advance(1.0f / 30.0f, false);
        }
        return m_root.get_ptr();
    }
    /// A movie whose first frame runs `script`.
    flashrt::root* play_script(ActionAssembler script)
    {
        script.end();
        SwfWriter w;
        testsupport::writeDoAction(w, script.bytes());
        return play(w);
    }
    /// One more frame; returns what it traced.
    std::vector<std::string> next_frame()
    {
        script_test::log_capture::lines().clear();
        m_root->advance(1.0f / 30.0f, false);
        return traced();
    }
    const std::vector<std::string>& traced() const { return script_test::log_capture::lines(); }

    memory_movies m_movies;
    flashrt::smart_ptr<flashrt::root> m_root;
};

} // namespace library_test
