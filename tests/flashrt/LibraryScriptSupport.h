#pragma once

#include "MovieTestSupport.h"
#include "ScriptExpressions.h"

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

using namespace script_expr;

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
