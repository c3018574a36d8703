/*
 * Loads a SWF movie from a file and keeps what its tags define. Reading checks the header, sets up
 * a reader for plain or deflated data, sizes the per-frame lists and runs the tag loop, in which
 * registered loaders are handed this object to store their results. Frame tags are filed under the
 * frame being loaded, while characters, fonts, bitmaps and sounds are kept by id. Loaders have to
 * be registered before reading, as a tag without one is passed over with a log message. Afterwards
 * the getters serve look-ups, and create_root or create_instance makes a movie instance from the
 * definition.
 */
#include "flashrt/movie_def_impl.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/execute_tag.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_avm2.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/font.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"
#include "flashrt/sound.h"
#include "flashrt/sprite_instance.h"
#include "flashrt/rt_file.h"
#include "flashrt/stream.h"
#include "flashrt/zlib_adapter.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace flashrt
{

namespace
{

typedef hash<int, loader_function, fixed_size_hash<int>> loader_table;

// A function-local static is made at first use, so loaders can be registered even while other
// static objects are still being set up.
loader_table& tag_loaders()
{
    static loader_table s_tag_loaders;
    return s_tag_loaders;
}

const array<execute_tag*>& empty_tag_list()
{
    static const array<execute_tag*> s_empty;
    return s_empty;
}

// Destroys the tags but leaves their pointers in the lists, so the caller must not use the entries
// afterwards and has to empty the lists.
void delete_tags(array<array<execute_tag*>>& lists)
{
    for (int frame = 0; frame < lists.size(); ++frame)
    {
        for (int i = 0; i < lists[frame].size(); ++i)
        {
            movie_definition_sub::destroy_tag(lists[frame][i]);
        }
    }
}

// Lowest byte first: 46 57 53 0A gives 0x0A535746. A short read leaves missing bytes at 0 and
// clears the flag, which later good reads do not set again, so one test after several reads is
// enough.
std::uint32_t read_le32(rt_file* in, bool* complete)
{
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    *complete = in->read_bytes(bytes, 4) == 4 && *complete;
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

/// The position just after the last byte of `in`, or -1 when the file cannot seek to its end.
/// The position is put back to `resume`.
std::int64_t end_of_file(rt_file* in, int resume)
{
    if (in->go_to_end() != 0)
    {
        in->set_position(resume);
        return -1;
    }
    const std::int64_t end = in->get_position();
    in->set_position(resume);
    return end;
}

} // namespace

void register_tag_loader(int tag_type, loader_function loader)
{
    tag_loaders().add(tag_type, loader);
}

bool get_tag_loader(int tag_type, loader_function* out)
{
    return tag_loaders().get(tag_type, out);
}

bool is_tag_loaders_initialized()
{
    // Asking also makes room for 96 entries, so registrations that follow an answer of false find
    // the space ready.
    tag_loaders().reserve(96);
    return tag_loaders().size() > 0;
}

void clears_tag_loaders()
{
    tag_loaders().clear();
}

movie_def_impl::movie_def_impl(player* owner, int create_bitmaps, int create_font_shapes)
    : movie_definition_sub(owner), m_create_bitmaps(create_bitmaps), m_create_font_shapes(create_font_shapes),
      m_frame_rate(30.0f), m_version(0), m_loaded_bytes(0), m_str(nullptr), m_file_length(0),
      m_zlib_in(nullptr), m_origin_in(nullptr), m_has_init_actions(false), m_dropped_frame_tags_logged(false),
      m_sequence_number(0)
{
    std::memset(m_debug_id, 0, sizeof(m_debug_id));
    player_context* context = owner != nullptr ? owner->get_context() : nullptr;
    if (context != nullptr)
    {
        // Takes the counter's present value and moves it on, so the next definition made in this
        // context gets another number. Without a player or context the number stays 0.
        m_sequence_number = context->m_movie_definition_counter++;
    }
}

movie_def_impl::~movie_def_impl()
{
    m_stop_loading = true;
    // Tags are destroyed while the characters, fonts and sounds they may refer to are still held;
    // those tables are cleared further down.
    delete_tags(m_playlist);
    delete_tags(m_init_action_list);
    m_frame_labels.clear();
    m_scenes.clear();
    m_symbol_classes.clear();
    m_abc = nullptr;
    m_abc_name = rt_string();
    m_bitmap_list.resize(0);
    m_bitmap_list.release_buffer();
    m_imported_movies.resize(0);
    m_imported_movies.release_buffer();
    m_imports.resize(0);
    m_imports.release_buffer();
    m_exports.clear();
    m_named_frames.clear();
    m_init_action_list.resize(0);
    m_init_action_list.release_buffer();
    m_playlist.resize(0);
    m_playlist.release_buffer();
    m_sound_samples.clear();
    m_bitmap_characters.clear();
    m_fonts.clear();
    m_characters.clear();
    // A definition destroyed while loading (never in practice) still frees its readers.
    end_loading();
}

int movie_def_impl::get_width_pixels() const
{
    // There are 20 twips to a pixel, and part of a pixel counts as a whole one: 11000 twips give
    // 550, 11010 give 551.
    return static_cast<int>(std::ceil((m_frame_size.m_x_max - m_frame_size.m_x_min) * 0.05f));
}

int movie_def_impl::get_height_pixels() const
{
    return static_cast<int>(std::ceil((m_frame_size.m_y_max - m_frame_size.m_y_min) * 0.05f));
}

bitmap_info* movie_def_impl::get_bitmap_info(int i) const
{
    return i >= 0 && i < m_bitmap_list.size() ? m_bitmap_list[i].get_ptr() : nullptr;
}

void movie_def_impl::read(rt_file* in)
{
    // This object owns the file from here on and destroys it whether the header is rejected or
    // loading runs to its end.
    m_origin_in = in;
    const int start = in->get_position();
    bool complete = true;
    const std::uint32_t header = read_le32(in, &complete);
    const std::uint32_t length = read_le32(in, &complete);
    // The file starts with three signature letters and then the version, so the version lands in
    // the top byte and the letters in the lower three.
    m_version = static_cast<int>(header >> 24);
    // In plain data, positions are those of the file itself, so a movie of 5000 bytes that begins
    // at byte 100 ends at 5100. The compressed case replaces this value below.
    m_file_length = static_cast<std::int64_t>(start) + length;

    const std::uint32_t signature = header & 0x00FFFFFFu;
    const std::uint32_t fws = 'F' | ('W' << 8) | ('S' << 16);
    const std::uint32_t cws = 'C' | ('W' << 8) | ('S' << 16);
    if (!complete || (signature != fws && signature != cws))
    {
        log_error("flashrt::movie_def_impl::read() -- file does not start with a SWF header!\n");
        // The file was handed over: close it even though nothing is read from it.
        destruct(m_origin_in);
        m_origin_in = nullptr;
        m_file_length = 0;
        return;
    }
    const bool compressed = signature == cws;
    // Measured before the body reader is made: the inflater and the read buffer start from the
    // origin's position.
    const std::int64_t file_end = end_of_file(in, start + 8);
    if (file_end >= 0 && in->get_position() != start + 8)
    {
        log_error("flashrt::movie_def_impl::read() -- the file cannot seek back after measuring it\n");
        destruct(m_origin_in);
        m_origin_in = nullptr;
        m_file_length = 0;
        return;
    }
    if (compressed)
    {
        // Positions of the inflated body count from 0 right after the 8-byte header; a length
        // below 8 leaves no body.
        m_file_length = length >= 8 ? static_cast<std::int64_t>(length) - 8 : 0;
        m_zlib_in = zlib_adapter::make_inflater(in);
    }
    else
    {
        m_zlib_in = get_buffered_file(in);
    }
    m_str = new (swf::MEMHINT_DEFAULT) stream(m_zlib_in, compressed);
    if (file_end >= 0)
    {
        // A tag's length is only a claim: it is cut at the bytes that can exist. Positions of an
        // inflated body count from 0 after the header, and deflate expands at most 1032 to 1.
        const std::int64_t body = file_end - (start + 8) > 0 ? file_end - (start + 8) : 0;
        // With the movie at the start of a 108-byte file, a compressed body of 100 bytes gets a
        // limit of 103200, and a plain one gets 108. Larger results are capped at INT_MAX.
        const std::int64_t data_end = compressed ? body * 1032 : file_end;
        m_str->set_data_end(data_end < INT_MAX ? static_cast<int>(data_end) : INT_MAX);
    }

    m_frame_size.read(m_str);
    // Fixed point with 8 fraction bits: 0x1800 gives 24 frames per second.
    m_frame_rate = static_cast<float>(m_str->read_u16()) / 256.0f;
    m_frame_count = m_str->read_u16();
    if (m_frame_count == 0)
    {
        // Gives the lists below at least one frame in which tags can be filed.
        m_frame_count = 1;
    }
    // Both lists need their final size before the tags are read, since add_execute_tag and
    // add_init_action drop what falls beyond it.
    m_playlist.resize(m_frame_count);
    m_init_action_list.resize(m_frame_count);

    read_tags();
}

void movie_def_impl::read_tags()
{
    // The cast makes a position that is negative as an int count as one above 2 GB, not as one
    // below the file length.
    while (static_cast<std::int64_t>(static_cast<std::uint32_t>(m_str->get_position())) < m_file_length &&
           !m_stop_loading)
    {
        const int tag_type = m_str->open_tag();
        if (tag_type == 1)
        {
            // Tag 1 ends a frame: tags read before it were filed under the old index, those after
            // it go to the next.
            ++m_loading_frame;
        }
        else
        {
            loader_function loader = nullptr;
            if (get_tag_loader(tag_type, &loader))
            {
                loader(m_str, tag_type, this);
            }
            else
            {
                log_msg("*** no tag loader for type %d\n", tag_type);
            }
        }
        // Tags without a loader are closed as well, before the next one is opened.
        m_str->close_tag();
        if (tag_type == 0)
        {
            if (m_str->get_position() != m_file_length)
            {
                log_msg(
                    "warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n");
                // The early End tag itself is not counted as loaded.
                break;
            }
        }
        m_loaded_bytes = m_str->get_position();
        // A body cut short delivers nothing more; stop instead of reading zeros up to the length.
        if (m_str->is_at_end())
        {
            break;
        }
    }
    end_loading();
}

void movie_def_impl::end_loading()
{
    // The body reader goes first: an inflater hands its unused input back to the origin file.
    destruct(m_zlib_in);
    // The destructor calls this method again after a finished load, so the pointers are nulled to
    // keep the readers from being freed twice.
    m_zlib_in = nullptr;
    destruct(m_str);
    m_str = nullptr;
    destruct(m_origin_in);
    m_origin_in = nullptr;
}

const array<execute_tag*>& movie_def_impl::get_playlist(int frame)
{
    if (frame < 0 || frame >= m_playlist.size())
    {
        return empty_tag_list();
    }
    return m_playlist[frame];
}

const array<execute_tag*>* movie_def_impl::get_init_actions(int frame)
{
    if (frame < 0 || frame >= m_init_action_list.size())
    {
        return &empty_tag_list();
    }
    return &m_init_action_list[frame];
}

// Takes over the tag, which is either kept until the destructor runs or destroyed here. With a
// header of 3 frames, indexes 0 to 2 have a list and a tag at index 3 is dropped.
void movie_def_impl::add_execute_tag(execute_tag* tag)
{
    if (m_loading_frame >= m_playlist.size())
    {
        // The flag is shared with add_init_action, so a movie logs this once, whichever kind
        // overflows first.
        if (!m_dropped_frame_tags_logged)
        {
            log_error("movie_def_impl: frame tags beyond the header's %d frames are dropped\n",
                      m_frame_count);
            m_dropped_frame_tags_logged = true;
        }
        destroy_tag(tag);
        return;
    }
    m_playlist[m_loading_frame].push_back(tag);
}

void movie_def_impl::add_init_action(int /*sprite_id*/, execute_tag* tag)
{
    if (m_loading_frame >= m_init_action_list.size())
    {
        if (!m_dropped_frame_tags_logged)
        {
            log_error("movie_def_impl: frame tags beyond the header's %d frames are dropped\n",
                      m_frame_count);
            m_dropped_frame_tags_logged = true;
        }
        destroy_tag(tag);
        return;
    }
    m_init_action_list[m_loading_frame].push_back(tag);
    // Set only for an action that was kept; one dropped above does not count.
    m_has_init_actions = true;
}

void movie_def_impl::add_frame_name(const char* name)
{
    player* owner = get_player();
    if (owner == nullptr)
    {
        return;
    }
    // The table stores a pointer, so the name goes through the player's permanent strings; a
    // pointer to the temporary would dangle after this statement.
    const rt_string* label = owner->get_const_string(rt_string(name));
    // A label given twice answers the later frame.
    m_named_frames.set(stringi_pointer(label), m_loading_frame);
}

// A null frame lets a caller ask only whether the label exists. When the label is unknown, the
// target is left untouched.
bool movie_def_impl::get_labeled_frame(const rt_stringi& label, int* frame)
{
    int found = 0;
    if (!m_named_frames.get(stringi_pointer(&label), &found))
    {
        return false;
    }
    if (frame != nullptr)
    {
        *frame = found;
    }
    return true;
}

// An unknown id gives null. The result carries no reference of its own: it stays valid while
// m_characters or another holder keeps the character, so a caller that stores it should take one.
character_def* movie_def_impl::get_character_def(int id)
{
    smart_ptr<character_def> found;
    return m_characters.get(id, &found) ? found.get_ptr() : nullptr;
}

void movie_def_impl::add_character(int id, character_def* c)
{
    // An id defined twice replaces its entry: with two entries of one key the table's growth
    // re-adds them in slot order, after which a lookup could find the earlier definition.
    m_characters.set(id, c);
}

character_def* movie_def_impl::get_exported_resource(const rt_string& symbol)
{
    smart_ptr<character_def> found;
    return m_exports.get(rt_stringi(symbol), &found) ? found.get_ptr() : nullptr;
}

void movie_def_impl::export_resource(const rt_string& symbol, character_def* c)
{
    // The key is built as in get_exported_resource, and a symbol exported twice answers the later
    // character.
    m_exports.set(rt_stringi(symbol), c);
}

void movie_def_impl::add_import(const rt_string& source_url, int id, const rt_string& symbol)
{
    m_imports.push_back(import_info{source_url, id, symbol});
}

void movie_def_impl::visit_imported_movies(import_visitor* visitor)
{
    // Several symbols may come from one movie: sources a, b, a are visited as a, b, in order of
    // first appearance.
    hash<rt_stringi, bool, stringi_hash_functor<rt_stringi>> visited;
    for (int i = 0; i < m_imports.size(); ++i)
    {
        const rt_stringi url(m_imports[i].m_source_url);
        if (!visited.get(url, nullptr))
        {
            visited.add(url, true);
            visitor->visit(m_imports[i].m_source_url.c_str());
        }
    }
}

void movie_def_impl::add_bitmap_info(bitmap_info* b)
{
    m_bitmap_list.push_back(smart_ptr<bitmap_info>(b));
}

bitmap_character_def* movie_def_impl::get_bitmap_character(int id)
{
    smart_ptr<bitmap_character_def> found;
    return m_bitmap_characters.get(id, &found) ? found.get_ptr() : nullptr;
}

void movie_def_impl::add_bitmap_character(int id, bitmap_character_def* c)
{
    // Redefining an id replaces the character but appends another bitmap info, so positions in
    // m_bitmap_list are not character ids.
    m_bitmap_characters.set(id, c);
    add_bitmap_info(c->get_bitmap_info());
}

sound_sample* movie_def_impl::get_sound_sample(int id)
{
    smart_ptr<sound_sample> found;
    return m_sound_samples.get(id, &found) ? found.get_ptr() : nullptr;
}

void movie_def_impl::add_sound_sample(int id, sound_sample* s)
{
    m_sound_samples.set(id, s);
}

void movie_def_impl::add_font(int id, font* f)
{
    // Replaces an entry of the same id, as `add_character` does.
    m_fonts.set(id, f);
}

font* movie_def_impl::get_font(int id)
{
    smart_ptr<font> found;
    return m_fonts.get(id, &found) ? found.get_ptr() : nullptr;
}

root* movie_def_impl::create_root()
{
    // Without a player the movie is created directly, and the version string comes from the static
    // strings instead of the player's.
    player* owner = get_player();
    // Both start without references: the root takes the movie's, the caller the root's.
    root* r = new (swf::MEMHINT_DEFAULT) root(owner, this);
    sprite_instance* movie = nullptr;
    if (owner != nullptr)
    {
        movie = owner->create_sprite_instance(this, r, nullptr, -1);
    }
    else
    {
        movie = new (swf::MEMHINT_DEFAULT) sprite_instance(nullptr, this, r, nullptr, -1);
    }
    const rt_string version(get_flashrt_version());
    const rt_string* interned =
        owner != nullptr ? owner->get_const_string(version) : get_static_string(version);
    as_value value;
    value.set_rt_string(*interned);
    movie->set_member(rt_stringi("$version"), value);
    r->set_root_movie(movie);
    return r;
}

root* movie_def_impl::create_instance()
{
    root* r = create_root();
    if (character* movie = r->get_root_movie())
    {
        // Runs the tags of frame 0 at once, when the movie is already attached to its root.
        movie->execute_frame_tags(0, false);
    }
    return r;
}

void movie_def_impl::add_symbol_class(int id, const rt_string& class_name)
{
    m_symbol_classes.add(id, class_name);
}

void movie_def_impl::add_abc(rt_string& name, abc_def* abc)
{
    m_abc = abc;
    m_abc_name = name;
}

// Sets the traits of the instance record as members on the character and returns the class
// constructor without calling it. A character with no entry in the symbol table gives null without
// a message; a missing instance record is logged first.
as_function* movie_def_impl::instanciate_class(character* ch) const
{
    int id = ch->get_id();
    if (id == -1)
    {
        // The id -1 is looked up as 0, the entry SWF uses for the main timeline's class.
        id = 0;
    }
    rt_string class_name;
    if (!m_symbol_classes.get(id, &class_name))
    {
        return nullptr;
    }
    const abc_def* abc = m_abc.get_ptr();
    if (abc == nullptr || id < 0 || id >= abc->m_instance.size())
    {
        log_error(
            "movie_def_impl::instanciate_class() -- class '%s' of character %d has no instance record\n",
            class_name.c_str(), id);
        return nullptr;
    }
    const instance_info* instance = abc->m_instance[id].get_ptr();
    for (int i = 0; i < instance->m_trait.size(); ++i)
    {
        const traits_info* trait = instance->m_trait[i].get_ptr();
        as_value value;
        switch (trait->m_kind)
        {
        case traits_info::TRAIT_SLOT:
        case traits_info::TRAIT_CONST:
            value.set_double(0);
            break;
        case traits_info::TRAIT_METHOD:
        case traits_info::TRAIT_GETTER:
        case traits_info::TRAIT_SETTER:
            // A method index outside the table leaves the member undefined.
            if (as_3_function* method = abc->get_method(trait->m_type_name))
            {
                value.set_as_object(method);
            }
            break;
        default:
            break;
        }
        // Runs for each trait, so a kind the switch does not handle still sets the member, with an
        // undefined value.
        ch->set_member(rt_stringi(abc->get_multiname_name(trait->m_name)), value);
    }
    return abc->get_class_constructor(class_name);
}

void movie_def_impl::add_scene(int frame, const rt_string& name)
{
    m_scenes.add(frame, name);
}

void movie_def_impl::add_frame_label(int frame, const rt_string& label)
{
    m_frame_labels.add(frame, label);
}

} // namespace flashrt
