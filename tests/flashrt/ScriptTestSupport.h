#pragma once

#include "flashrt/character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace script_test
{

/// Collects the runtime's log lines for the duration of a test.
class log_capture
{
public:
    log_capture()
    {
        lines().clear();
        flashrt::register_log_callback(&log_capture::receive);
    }
    ~log_capture() { flashrt::register_log_callback(&flashrt::standard_logger); }

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> s_lines;
        return s_lines;
    }

private:
    static void receive(bool /*error*/, const char* message) { lines().push_back(message); }
};

/// A display clip whose children are its named members; records display-list requests.
class test_clip : public flashrt::character
{
public:
    test_clip(flashrt::player* owner, test_clip* parent, const char* name)
        : flashrt::character(owner, parent, -1, KIND_SPRITE)
    {
        set_name(flashrt::rt_string(name));
        if (parent != nullptr)
        {
            parent->set_member(flashrt::rt_stringi(name), flashrt::as_value(this));
        }
    }

    void remove_display_object(flashrt::character* ch) override { removed.push_back(ch); }
    void clear_display_objects() override { ++cleared; }
    /// A clip without a parent is the main timeline of its movie.
    flashrt::character* get_root_movie() override
    {
        return get_parent() != nullptr ? flashrt::character::get_root_movie() : this;
    }

    flashrt::as_environment* get_environment() override { return own_env; }

    std::vector<flashrt::character*> removed;
    int cleared = 0;
    flashrt::as_environment* own_env = nullptr;
};

/// A root of a fixed frame size.
class test_root : public flashrt::root
{
public:
    test_root(flashrt::player* owner, int width, int height)
        : flashrt::root(owner, nullptr), m_width(width), m_height(height)
    {
    }
    int get_movie_width() override { return m_width; }
    int get_movie_height() override { return m_height; }

private:
    int m_width;
    int m_height;
};

/// One player of one context, with the standard method maps built.
class player_test : public ::testing::Test
{
protected:
    player_test()
    {
        flashrt::standard_method_map_init();
        m_player = new (swf::MEMHINT_DEFAULT) flashrt::player(&m_context);
    }
    ~player_test() override
    {
        m_player = nullptr;
        flashrt::clear_standard_method_map();
        flashrt::clear_standard_property_map();
        flashrt::clear_standard_fnames();
    }

    flashrt::player* get_player() const { return m_player.get_ptr(); }

    /// A new plain object of the player, held by the returned pointer.
    flashrt::smart_ptr<flashrt::as_object> make_object()
    {
        return new (swf::MEMHINT_DEFAULT) flashrt::as_object(m_player.get_ptr());
    }

    flashrt::smart_ptr<flashrt::as_c_function> make_native(flashrt::as_c_function_ptr entry)
    {
        return new (swf::MEMHINT_DEFAULT) flashrt::as_c_function(m_player.get_ptr(), entry);
    }

    flashrt::player_context m_context;
    flashrt::smart_ptr<flashrt::player> m_player;
};

inline std::string text_of(const flashrt::as_value& v)
{
    flashrt::rt_string buffer;
    return v.to_string(buffer).c_str();
}

inline flashrt::as_value member(flashrt::as_object* o, const char* name)
{
    flashrt::as_value v;
    o->get_member(flashrt::rt_stringi(name), &v);
    return v;
}

} // namespace script_test
