#pragma once

#include "RecordingRenderHandler.h"
#include "ScriptTestSupport.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"
#include "flashrt/tag_loaders.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/ActionAssembler.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfWriter.h"

#include <string>
#include <vector>

namespace movie_test
{

using testsupport::ActionAssembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

/// Texts handed to the script function `note`, in call order.
inline std::vector<std::string>& notes()
{
    static std::vector<std::string> s_notes;
    return s_notes;
}

inline void note_native(const flashrt::fn_call& fn)
{
    notes().push_back(fn.m_nargs > 0 ? script_test::text_of(fn.arg(0)) : std::string("<call>"));
}

/// Actions that call `note(text)` and drop its result.
inline ActionAssembler& note_call(ActionAssembler& a, const std::string& text)
{
    a.push({PushItem::str(text), PushItem::i32(1), PushItem::str("note")});
    a.op(0x3D);
    a.op(0x17);
    return a;
}

inline std::vector<std::uint8_t> note_actions(const std::string& text)
{
    ActionAssembler a;
    note_call(a, text);
    a.end();
    return a.bytes();
}

/// A DefineBitsLossless2 of `width` × `height` opaque white pixels.
inline void write_bitmap(SwfWriter& w, std::uint16_t id, std::uint16_t width = 1, std::uint16_t height = 1)
{
    testsupport::writeLosslessFromRgba(
        w, 36, id, width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255));
}

/// PlaceObject2 of a character at a depth, with an optional name and translation (twips).
inline void place(SwfWriter& w, std::uint16_t id, std::uint16_t depth, const std::string& name = "",
                  int tx = 0, int ty = 0, bool move = false, std::vector<std::uint8_t> clip_actions = {})
{
    testsupport::SwfPlaceRecord r;
    r.depth = depth;
    r.hasCharacter = id != 0;
    r.characterId = id;
    r.move = move;
    r.hasName = !name.empty();
    r.name = name;
    r.hasMatrix = tx != 0 || ty != 0;
    r.matrix.translateX = tx;
    r.matrix.translateY = ty;
    r.clipActions = std::move(clip_actions);
    testsupport::writePlaceObject2(w, r);
}

/// A player with a global `note`, loaders registered, a log capture and a recording handler.
class movie_fixture : public script_test::player_test
{
protected:
    movie_fixture()
    {
        flashrt::ensure_loaders_registered();
        notes().clear();
        m_note = make_native(&note_native);
        get_player()->get_global()->set_member(flashrt::rt_stringi("note"),
                                               flashrt::as_value(m_note.get_ptr()));
    }

    /// A definition read from a movie of `tags` (the End tag is appended). Place tags find only
    /// the character dictionary; bitmaps (the one drawable kind of these tests) are also filed
    /// there, as a shape that shows them would be.
    flashrt::smart_ptr<flashrt::movie_def_impl> load(const SwfWriter& tags, bool compressed = false,
                                                     std::uint16_t frames = 1, int create_bitmaps = 0)
    {
        SwfWriter body = tags;
        testsupport::writeEnd(body);
        testsupport::SwfHeader header;
        header.frameCount = frames;
        header.frameXMax = 480 * 20;
        header.frameYMax = 320 * 20;
        flashrt::smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(get_player(), create_bitmaps, 1);
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, body.bytes(), compressed)));
        for (int id = 1; id < 64; ++id)
        {
            if (def->get_bitmap_character(id) != nullptr && def->get_character_def(id) == nullptr)
            {
                def->add_character(id, def->get_bitmap_character(id));
            }
        }
        return def;
    }

    bool logged(const std::string& line) const
    {
        for (const std::string& l : script_test::log_capture::lines())
        {
            if (l == line)
            {
                return true;
            }
        }
        return false;
    }
    int count_logged(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : script_test::log_capture::lines())
        {
            n += l == line ? 1 : 0;
        }
        return n;
    }

    script_test::log_capture m_capture;
    render_test::installed_handler m_handler;
    flashrt::smart_ptr<flashrt::as_c_function> m_note;
};

} // namespace movie_test
