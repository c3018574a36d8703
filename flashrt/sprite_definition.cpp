/*
 * Builds the timeline of a sprite from its tag body and answers queries about it. The loader
 * function creates the definition, lets it parse itself and hands it to the containing movie.
 * During parsing, the nested tag loaders receive the sprite as their target, so their tags and
 * labels come back through its add methods and are filed under the current loading frame, which
 * each ShowFrame advances. Dictionary lookups are forwarded to the owning movie, while definitions
 * offered to the sprite are logged and released.
 */
#include "flashrt/sprite_definition.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/execute_tag.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/font.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/sound.h"
#include "flashrt/sprite_instance.h"
#include "flashrt/stream.h"

namespace flashrt
{

namespace
{

const array<execute_tag*>& empty_tag_list()
{
    // Shared and static because get_playlist returns a reference, which must outlive the call.
    static const array<execute_tag*> s_empty;
    return s_empty;
}

/// Releases a definition nobody keeps (a refused one starts without references).
template <class T>
void release_refused(T* def)
{
    // A count of 0 goes to 1 here and back to 0 at the end of the scope, which frees the object;
    // one that is also held elsewhere survives.
    smart_ptr<T> hold(def);
}

} // namespace

sprite_definition::sprite_definition(player* owner, movie_definition_sub* owning_movie)
    : movie_definition_sub(owner), m_owning_movie(owning_movie), m_named_frames(nullptr),
      m_dropped_frame_tags_logged(false)
{
    if (owning_movie == nullptr)
    {
        // The single list has index 0, so with the loading frame at 1 add_execute_tag drops
        // whatever is added later.
        m_loading_frame = 1;
        m_frame_count = 1;
        m_playlist.resize(1);
        m_playlist[0].push_back(new (allocate_tag(sizeof(execute_tag))) execute_tag());
    }
}

sprite_definition::~sprite_definition()
{
    m_stop_loading = true;
    for (int frame = 0; frame < m_playlist.size(); ++frame)
    {
        for (int i = 0; i < m_playlist[frame].size(); ++i)
        {
            // The playlist owns its tags. They live in memory from allocate_tag, so they go
            // through destroy_tag rather than a plain delete.
            destroy_tag(m_playlist[frame][i]);
        }
    }
    destruct(m_named_frames);
    m_named_frames = nullptr;
    m_playlist.release_buffer();
}

void sprite_definition::read(stream* in)
{
    // Taken before the loop opens nested tags, while the sprite's own tag is still the open one.
    const int tag_end = in->get_tag_end_position();
    m_frame_count = in->read_u16();
    if (m_frame_count == 0)
    {
        m_frame_count = 1;
    }
    // Each frame ends with a two-byte ShowFrame, so frames past what the tag's bytes can reach hold
    // no tags: they get no list (a declared count of 65535 in a tiny tag must not allocate per frame).
    const int reachable = (tag_end - in->get_position()) / 2 + 1;
    // With 10 bytes left, reachable is 10 / 2 + 1 = 6: a declared count of 65535 gets 6 lists, a
    // count of 3 gets 3. The extra one is for tags after the last ShowFrame. m_frame_count keeps
    // the declared number.
    m_playlist.resize(m_frame_count < reachable ? m_frame_count : reachable);
    while (in->get_position() < tag_end && !m_stop_loading && !in->is_at_end())
    {
        const int tag_type = in->open_tag();
        if (tag_type == 1)
        {
            // Not checked against the list count here; add_execute_tag does that when a tag
            // arrives.
            ++m_loading_frame;
        }
        else
        {
            loader_function loader = nullptr;
            if (get_tag_loader(tag_type, &loader))
            {
                loader(in, tag_type, this);
            }
            else
            {
                log_msg("*** no tag loader for type %d\n", tag_type);
            }
        }
        // Runs for unknown tags too, and skips whatever a loader left unread, so the next open_tag
        // starts at a tag header.
        in->close_tag();
    }
}

character* sprite_definition::create_character_instance(character* parent, int id)
{
    player* owner = get_player();
    root* r = parent != nullptr ? parent->get_root() : nullptr;
    if (owner == nullptr)
    {
        return new (swf::MEMHINT_DEFAULT) sprite_instance(nullptr, this, r, parent, id);
    }
    return owner->create_sprite_instance(this, r, parent, id);
}

int sprite_definition::get_version() const
{
    return m_owning_movie != nullptr ? m_owning_movie->get_version() : 0;
}

float sprite_definition::get_frame_rate() const
{
    return m_owning_movie != nullptr ? m_owning_movie->get_frame_rate() : 0.0f;
}

const array<execute_tag*>& sprite_definition::get_playlist(int frame)
{
    // Also covers frames below m_frame_count that got no list in read; they play as frames without
    // tags.
    if (frame < 0 || frame >= m_playlist.size())
    {
        return empty_tag_list();
    }
    return m_playlist[frame];
}

character_def* sprite_definition::get_exported_resource(const rt_string& symbol)
{
    return m_owning_movie != nullptr ? m_owning_movie->get_exported_resource(symbol) : nullptr;
}

character_def* sprite_definition::get_character_def(int id)
{
    return m_owning_movie != nullptr ? m_owning_movie->get_character_def(id) : nullptr;
}

bitmap_character_def* sprite_definition::get_bitmap_character(int id)
{
    return m_owning_movie != nullptr ? m_owning_movie->get_bitmap_character(id) : nullptr;
}

sound_sample* sprite_definition::get_sound_sample(int id)
{
    return m_owning_movie != nullptr ? m_owning_movie->get_sound_sample(id) : nullptr;
}

bool sprite_definition::get_labeled_frame(const rt_stringi& label, int* frame)
{
    if (m_named_frames == nullptr)
    {
        return false;
    }
    // A local result leaves the caller's frame untouched when the label is missing.
    int found = 0;
    if (!m_named_frames->get(stringi_pointer(&label), &found))
    {
        return false;
    }
    // Callers may pass null to ask only whether the label exists.
    if (frame != nullptr)
    {
        *frame = found;
    }
    return true;
}

void sprite_definition::add_character(int, character_def* c)
{
    log_error("add_character tag appears in sprite tags!\n");
    release_refused(c);
}

void sprite_definition::add_font(int, font* f)
{
    log_error("add_font tag appears in sprite tags!\n");
    release_refused(f);
}

font* sprite_definition::get_font(int id)
{
    return m_owning_movie != nullptr ? m_owning_movie->get_font(id) : nullptr;
}

void sprite_definition::add_bitmap_character(int, bitmap_character_def* c)
{
    log_error("add_bc appears in sprite tags!\n");
    release_refused(c);
}

void sprite_definition::add_sound_sample(int, sound_sample* s)
{
    log_error("add sam appears in sprite tags!\n");
    release_refused(s);
}

void sprite_definition::export_resource(const rt_string&, character_def*)
{
    // The definition stays with the movie's dictionary that holds it.
    log_error("can't export from sprite\n");
}

void sprite_definition::add_init_action(int, execute_tag* tag)
{
    log_error("sprite_definition::add_init_action called!  Ignored.\n");
    destroy_tag(tag);
}

void sprite_definition::add_execute_tag(execute_tag* tag)
{
    if (m_loading_frame < 0 || m_loading_frame >= m_playlist.size())
    {
        if (!m_dropped_frame_tags_logged)
        {
            log_error("sprite_definition: frame tags beyond the sprite's %d frames are dropped\n",
                      m_frame_count);
            m_dropped_frame_tags_logged = true;
        }
        // The call takes over the tag even when it is dropped, so it has to be destroyed here.
        destroy_tag(tag);
        return;
    }
    m_playlist[m_loading_frame].push_back(tag);
}

void sprite_definition::add_frame_name(const char* name)
{
    player* owner = get_player();
    if (owner == nullptr || name == nullptr)
    {
        return;
    }
    // The table keeps a pointer to its key, so it needs the player's string; the temporary built
    // from name is gone after this statement.
    const rt_string* label = owner->get_const_string(rt_string(name));
    if (m_named_frames == nullptr)
    {
        m_named_frames = new (swf::MEMHINT_DEFAULT)
            hash<stringi_pointer, int, string_pointer_hash_functor<stringi_pointer>>();
    }
    int old_frame = 0;
    if (m_named_frames->get(stringi_pointer(label), &old_frame))
    {
        log_error("add_frame_name(%d, '%s') -- frame name already assigned to frame %d; overriding\n",
                  m_loading_frame, name, old_frame);
    }
    // A repeated label ends up at the later frame.
    m_named_frames->set(stringi_pointer(label), m_loading_frame);
}

void sprite_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    sprite_definition* def = new (swf::MEMHINT_DEFAULT) sprite_definition(m->get_player(), m);
    // Keeps the definition alive through read and add_character. If m is itself a sprite, it
    // refuses the definition: the count goes from 1 to 2 and back to 1 there, and the definition
    // is freed when this holder goes.
    smart_ptr<sprite_definition> hold(def);
    def->read(in);
    m->add_character(id, def);
}

} // namespace flashrt
