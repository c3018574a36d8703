/*
 * Reads the bodies of the smaller SWF tags, files what they hold in the movie definition being
 * loaded, and fills the table that maps tag codes to loader functions. Registration has to come
 * first; after that a loader is given the stream inside its open tag, the tag code and the
 * definition. A loader may leave bytes unread, because closing the tag moves the stream to the
 * tag's end. Export files a definition's objects under names, and import fetches objects by such
 * names from another movie. The background colour becomes an execute tag instead, which acts on a
 * clip only when it is run. Zlib data inside a tag is unpacked into a caller's buffer, piece by
 * piece.
 */
#include "flashrt/tag_loaders.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/button.h"
#include "flashrt/character.h"
#include "flashrt/do_action.h"
#include "flashrt/edit_text_character_def.h"
#include "flashrt/flashrt_abc.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/font.h"
#include "flashrt/morph2_character_def.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/place_object_2.h"
#include "flashrt/remove_object_2.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_string.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/sound.h"
#include "flashrt/sprite_definition.h"
#include "flashrt/stream.h"
#include "flashrt/text_character_def.h"

#include <zlib.h>

namespace flashrt
{

namespace
{

bool s_verbose_parse = false;

} // namespace

// Only red, green and blue come from the tag; the alpha is filled in from the clip when the tag is
// executed.
void set_background_color::read(stream* in)
{
    m_color.read_rgb(in);
}

void set_background_color::execute(character* m)
{
    const float alpha = m->get_background_alpha();
    // Adding 0.5 before the truncating cast rounds to nearest: alpha 0.5 gives 127.5 + 0.5 = 128,
    // and 1.0 gives 255.5, cut to 255. The result fits the byte only for an alpha from 0 to 1.
    m_color.m_a = static_cast<std::uint8_t>(static_cast<int>(alpha * 255.0f + 0.5f));
    m->set_background_color(m_color);
}

bool get_verbose_parse()
{
    return s_verbose_parse;
}

void execute_actions(as_environment* env, const array<action_buffer*>& actions)
{
    // The size is read again on each pass, so a buffer appended to the array while an earlier one
    // runs is executed too.
    for (int i = 0; i < actions.size(); ++i)
    {
        actions[i]->execute(env);
    }
}

void inflate_wrapper(stream* in, void* buffer, int buffer_bytes)
{
    // Zeroed fields matter here: null allocator pointers make zlib use its default allocator, and
    // an input count of zero makes the loop fetch the first piece before it calls inflate.
    z_stream d_stream = {};
    d_stream.next_out = static_cast<Bytef*>(buffer);
    // A negative size becomes 0; cast straight to unsigned it would claim a huge buffer.
    d_stream.avail_out = static_cast<uInt>(buffer_bytes > 0 ? buffer_bytes : 0);
    // The function behind zlib's inflateInit macro. It checks the first character of the version
    // text and the structure size against the library's own, and fails when they differ.
    int err = inflateInit_(&d_stream, "1.2.3", static_cast<int>(sizeof(z_stream)));
    if (err != Z_OK)
    {
        log_error("error: inflate_wrapper() inflateInit() returned %d\n", err);
        return;
    }
    // The compressed bytes are taken in pieces from the open tag and never past its end, so that a
    // stream that runs on is not fed the tags that follow. Bytes left in the tag after the stream's
    // end are skipped by the tag loop.
    std::uint8_t piece[512];
    bool ended = false;
    for (;;)
    {
        // New input is fetched only once zlib has used up the last piece, since refilling earlier
        // would overwrite bytes it has not read yet.
        if (d_stream.avail_in == 0)
        {
            // With no tag open the end position equals the current one, so nothing is left and the
            // loop stops. With 1200 bytes left, the pieces are 512, 512 and 176 bytes.
            const int left = in->get_tag_end_position() - in->get_position();
            const int want = left < static_cast<int>(sizeof(piece)) ? left : static_cast<int>(sizeof(piece));
            // The count of bytes that really arrived is used, not the count asked for, so the
            // zeros that pad a short read are never handed to zlib as data.
            const int got = want > 0 ? in->read_aligned_bytes(piece, want) : 0;
            if (got <= 0)
            {
                break;
            }
            d_stream.next_in = piece;
            d_stream.avail_in = static_cast<uInt>(got);
        }
        // A full buffer with compressed data still to come makes no progress: Z_BUF_ERROR.
        err = inflate(&d_stream, Z_SYNC_FLUSH);
        if (err == Z_STREAM_END)
        {
            ended = true;
            break;
        }
        if (err != Z_OK)
        {
            log_error("error: inflate_wrapper() inflate() returned %d\n", err);
            break;
        }
    }
    // err is still Z_OK only when the loop stopped for lack of input; a failed inflate was logged
    // inside the loop. An empty tag also ends here, with the Z_OK left by the initialisation.
    if (!ended && err == Z_OK)
    {
        // The tag ends inside the stream: what was inflated stays, the rest of the buffer as it was.
        log_error("error: inflate_wrapper() -- the zlib data ends before the end of its stream\n");
    }
    // Needed after each successful initialisation, whether or not the data was good, because it
    // frees zlib's internal state.
    err = inflateEnd(&d_stream);
    if (err != Z_OK)
    {
        log_error("error: inflate_wrapper() inflateEnd() return %d\n", err);
    }
}

// Reading nothing is enough to ignore a tag, since closing it skips the body.
void null_loader(stream*, int, movie_definition_sub*) {}

void end_loader(stream*, int, movie_definition_sub*) {}

void jpeg_tables_loader(stream*, int, movie_definition_sub*) {}

void set_background_color_loader(stream* in, int, movie_definition_sub* m)
{
    // Placement new builds the tag in memory obtained from the definition, so it must not be
    // released with delete.
    set_background_color* tag = new (m->allocate_tag(sizeof(set_background_color))) set_background_color();
    tag->read(in);
    m->add_execute_tag(tag);
}

void frame_label_loader(stream* in, int, movie_definition_sub* m)
{
    rt_string name;
    in->read_string(&name);
    m->add_frame_name(name.c_str());
}

namespace
{

/// The movie a movie imports from, as the player makes it; null for a path that lies outside the
/// data folder (the url is the movie's choice), logged when `report` is set.
movie_def_impl* import_source(player* owner, const rt_string& path, bool report)
{
    // The check comes before create_movie, so a refused path never reaches the player.
    if (as_environment::is_outside_data_folder(path.c_str()))
    {
        if (report)
        {
            log_error("import: refusing '%s', which lies outside the data folder\n", path.c_str());
        }
        return nullptr;
    }
    return owner->create_movie(path.c_str());
}

} // namespace

// Tries the url as written, then joined to the working directory, and files the objects found
// under this movie's own ids. If neither path gives a source, the entries stay unread and the tag
// is skipped.
void import_loader(stream* in, int, movie_definition_sub* m)
{
    rt_string url;
    in->read_string(&url);
    const int count = in->read_u16();
    player* owner = m->get_player();
    if (owner == nullptr)
    {
        log_error("can't import movie from url %s\n", url.c_str());
        return;
    }
    // A first path that leaves the data folder is reported only when no second attempt follows.
    const bool second_attempt = owner->get_workdir()[0] != 0;
    movie_def_impl* source = import_source(owner, url, !second_attempt);
    if (source == nullptr && second_attempt)
    {
        // The two parts are joined without adding a separator, so the directory has to bring its
        // own: "assets/" and "ui.swf" give "assets/ui.swf".
        rt_string joined(owner->get_workdir());
        joined += url;
        source = import_source(owner, joined, true);
    }
    if (source == nullptr)
    {
        log_error("can't import movie from url %s\n", url.c_str());
        return;
    }
    // The source stays in the player's library, which keeps what is filed here alive too.
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        // Id and name are both read before the lookup, so an unknown symbol can be passed over
        // with the stream already at the next entry.
        const int id = in->read_u16();
        rt_string symbol;
        in->read_string(&symbol);
        character_def* resource = source->get_exported_resource(symbol);
        if (resource == nullptr)
        {
            continue;
        }
        // Fonts are tested first because a font is a character_def as well, which the cast relies
        // on; the general branch could otherwise file it as an ordinary character.
        if (resource->is(AS_FONT))
        {
            m->add_font(id, static_cast<font*>(resource));
        }
        else if (resource->is(AS_CHARACTER_DEF))
        {
            m->add_character(id, resource);
        }
    }
}

// Looks each id up as a font, then a character, a bitmap and a sound; the first match is exported
// under the name. The objects must therefore have been defined before this tag is read.
void export_loader(stream* in, int, movie_definition_sub* m)
{
    const int count = in->read_u16();
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        const int id = in->read_u16();
        rt_string symbol;
        // Read before the lookups so that an id that matches nothing still leaves the stream at
        // the next entry.
        in->read_string(&symbol);
        if (font* f = m->get_font(id))
        {
            m->export_resource(symbol, f);
        }
        else if (character_def* def = m->get_character_def(id))
        {
            m->export_resource(symbol, def);
        }
        else if (bitmap_character_def* bitmap = m->get_bitmap_character(id))
        {
            m->export_resource(symbol, bitmap);
            // The bitmap keeps the name so that a host can find it again later (a picture
            // fetched at run time replacing it); the texture substituted next keeps it too.
            if (bitmap_info* bi = bitmap->get_bitmap_info())
            {
                bi->set_name(symbol);
            }
            substitute_bitmap_character(symbol, bitmap, m);
        }
        else if (sound_sample* sound = m->get_sound_sample(id))
        {
            m->export_resource(symbol, sound);
        }
        else
        {
            log_error("export error: don't know how to export resource '%s'\n", symbol.c_str());
        }
    }
}

void define_enable_debugger_loader(stream* in, int tag_type, movie_definition_sub*)
{
    // Tag 64 has a 16-bit field ahead of the string, tag 58 does not. Without this read the string
    // would start two bytes early.
    if (tag_type == 64)
    {
        in->read_u16();
    }
    rt_string password;
    in->read_string(&password);
}

void define_video_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u16();
}

void video_loader(stream* in, int, movie_definition_sub* m)
{
    m->get_character_def(in->read_u16());
}

void define_debug_id_loader(stream* in, int, movie_definition_sub* m)
{
    // Guards the downcast below: only a movie_def_impl has the id buffer, and for other
    // definitions the tag is skipped.
    if (!m->is(AS_MOVIE_DEF_IMPL))
    {
        return;
    }
    // Read through the stream, that is through the inflater of a compressed movie, and within the
    // tag.
    std::uint8_t* id = static_cast<movie_def_impl*>(m)->get_debug_id();
    // The buffer must hold 16 bytes. If the tag is shorter, the remaining bytes are set to zero,
    // because reads past its end answer zero.
    for (int i = 0; i < 16; ++i)
    {
        id[i] = in->read_u8();
    }
}

void define_tabindex_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u16();
    in->read_u16();
}

void define_file_attribute_loader(stream* in, int, movie_definition_sub* m)
{
    // The flags are in the first byte, and the 24 bits after it are read and dropped. A first byte
    // of 0x18 sets the three fields below, while 0x08 sets only m_is_as3.
    const int flags = in->read_u8();
    in->read_uint(24);
    m->m_is_as3 = (flags & 0x08) != 0;
    m->m_has_metadata = (flags & 0x10) != 0;
    m->m_has_metadata2 = (flags & 0x10) != 0;
}

// Reads just the id; the text object parses the rest itself, using the tag type. The text must
// already be defined, otherwise the rest of the tag is skipped.
void define_csm_textsetting_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    character_def* text = m->get_character_def(id);
    if (text == nullptr)
    {
        log_error("define_csm_textsetting_loader: can't find text w/ id %d\n", id);
        return;
    }
    text->csm_textsetting(in, tag_type);
}

void symbol_class_loader(stream* in, int, movie_definition_sub* m)
{
    const int count = in->read_u16();
    // Each entry is at least a u16 id and the zero ending its name. Reads past the tag answer
    // zeros, so a count the tag cannot hold would add that many empty names.
    const std::int64_t left = static_cast<std::int64_t>(in->get_tag_end_position()) - in->get_position();
    // For a count of 5 with 12 bytes left, 15 > 12, so the tag is rejected whole and the log names
    // 4 as the most it could hold.
    if (3 * static_cast<std::int64_t>(count) > left)
    {
        log_error("SymbolClass: %d symbols claimed, the tag holds at most %lld\n", count,
                  static_cast<long long>(left > 0 ? left / 3 : 0));
        return;
    }
    for (int i = 0; i < count && !in->is_at_end(); ++i)
    {
        const int id = in->read_u16();
        rt_string name;
        in->read_string(&name);
        m->add_symbol_class(id, name);
    }
}

void define_metadata_loader(stream* in, int, movie_definition_sub*)
{
    rt_string metadata;
    in->read_string(&metadata);
}

// Two lists follow each other with no marker between them, so each scene entry must be read
// completely for the label count to be found.
void define_scene_loader(stream* in, int, movie_definition_sub* m)
{
    // Counts and frames are variable-length: the bytes 0xAC 0x02 give 44 + 2 * 128 = 300. A
    // damaged count can reach the 32-bit maximum, so the loop also stops once the input has run
    // out.
    const std::uint32_t scenes = in->read_vu32();
    for (std::uint32_t i = 0; i < scenes && !in->is_at_end(); ++i)
    {
        const int frame = static_cast<int>(in->read_vu32());
        rt_string name;
        in->read_string(&name);
        m->add_scene(frame, name);
    }
    const std::uint32_t labels = in->read_vu32();
    for (std::uint32_t i = 0; i < labels && !in->is_at_end(); ++i)
    {
        const int frame = static_cast<int>(in->read_vu32());
        rt_string label;
        in->read_string(&label);
        m->add_frame_label(frame, label);
    }
}

// Fills the table once; later calls return at the guard. Several codes may share a loader, which
// can tell them apart by the tag type it receives, as 58 and 64 do.
void ensure_loaders_registered()
{
    if (is_tag_loaders_initialized())
    {
        return;
    }
    register_tag_loader(10, define_font_loader);
    register_tag_loader(48, define_font_loader);
    register_tag_loader(75, define_font_loader);
    register_tag_loader(13, define_font_info_loader);
    register_tag_loader(62, define_font_info_loader);
    register_tag_loader(73, define_font_alignzones);
    register_tag_loader(88, define_font_name_loader);
    register_tag_loader(0, end_loader);
    register_tag_loader(2, define_shape_loader);
    register_tag_loader(22, define_shape_loader);
    register_tag_loader(32, define_shape_loader);
    register_tag_loader(83, define_shape_loader);
    register_tag_loader(46, define_shape_morph_loader);
    register_tag_loader(84, define_shape_morph_loader);
    register_tag_loader(6, define_bits_jpeg_loader);
    register_tag_loader(7, button_character_loader);
    register_tag_loader(14, define_sound_loader);
    register_tag_loader(15, start_sound_loader);
    register_tag_loader(17, button_sound_loader);
    register_tag_loader(18, sound_stream_head_loader);
    register_tag_loader(19, sound_stream_block_loader);
    register_tag_loader(20, define_bits_lossless_2_loader);
    register_tag_loader(21, define_bits_jpeg2_loader);
    register_tag_loader(34, button_character_loader);
    register_tag_loader(35, define_bits_jpeg3_loader);
    register_tag_loader(36, define_bits_lossless_2_loader);
    register_tag_loader(39, sprite_loader);
    register_tag_loader(45, sound_stream_head_loader);
    register_tag_loader(200, define_native_image_loader);
    register_tag_loader(11, define_text_loader);
    register_tag_loader(33, define_text_loader);
    register_tag_loader(37, define_edit_text_loader);
    register_tag_loader(4, place_object_2_loader);
    register_tag_loader(26, place_object_2_loader);
    register_tag_loader(70, place_object_2_loader);
    register_tag_loader(5, remove_object_2_loader);
    register_tag_loader(28, remove_object_2_loader);
    register_tag_loader(12, do_action_loader);
    register_tag_loader(59, do_init_action_loader);
    // This loader and those for codes 0 and 24 have empty bodies, so the contents of such tags are
    // passed over.
    register_tag_loader(8, jpeg_tables_loader);
    register_tag_loader(9, set_background_color_loader);
    register_tag_loader(24, null_loader);
    register_tag_loader(43, frame_label_loader);
    register_tag_loader(56, export_loader);
    register_tag_loader(57, import_loader);
    register_tag_loader(58, define_enable_debugger_loader);
    register_tag_loader(60, define_video_loader);
    register_tag_loader(61, video_loader);
    register_tag_loader(63, define_debug_id_loader);
    register_tag_loader(64, define_enable_debugger_loader);
    register_tag_loader(66, define_tabindex_loader);
    register_tag_loader(69, define_file_attribute_loader);
    register_tag_loader(74, define_csm_textsetting_loader);
    register_tag_loader(76, symbol_class_loader);
    register_tag_loader(77, define_metadata_loader);
    register_tag_loader(82, define_abc_loader);
    register_tag_loader(86, define_scene_loader);
}

} // namespace flashrt
