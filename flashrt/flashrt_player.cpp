/*
 * Sets up and tears down a script player: its global object, its stage, its cache of movie
 * definitions and its current root. The constructor builds the global object, fills it through
 * `action_init`, then enlists the player in the shared `player_context`. Loading runs from
 * `load_file` through `create_movie`, which opens the path with the registered file opener, reads
 * a definition and caches it, and then to a root instance made from that definition. The opener,
 * the fscommand handler and the shared library table are process-wide, so all players use the same
 * ones, and an opener must be registered before the first uncached movie is requested.
 */
#include "flashrt/flashrt_player.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/glyph_provider.h"

#include "flashrt/as_array.h"
#include "flashrt/as_boolean.h"
#include "flashrt/as_broadcaster.h"
#include "flashrt/as_color.h"
#include "flashrt/as_date.h"
#include "flashrt/as_flash.h"
#include "flashrt/as_global.h"
#include "flashrt/as_key.h"
#include "flashrt/as_math.h"
#include "flashrt/as_mcloader.h"
#include "flashrt/as_netconnection.h"
#include "flashrt/as_netstream.h"
#include "flashrt/as_number.h"
#include "flashrt/as_selection.h"
#include "flashrt/as_sound.h"
#include "flashrt/as_string.h"
#include "flashrt/as_textformat.h"
#include "flashrt/character_def.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_as_sprite.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/root.h"
#include "flashrt/rt_file.h"
#include "flashrt/tag_loaders.h"

#include <cstdio>
#include "flashrt/rt_loadlib.h"
#include "flashrt/rt_random.h"
#include "flashrt/rt_timer.h"

namespace flashrt
{

namespace
{

// Both stay null until registered, and a later registration replaces the earlier one for every
// player.
file_opener_callback s_file_opener = nullptr;
fscommand_callback s_fscommand = nullptr;

hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>>& shared_libs()
{
    // Built on the first call, so it is usable even from code that runs during static
    // initialization.
    static hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>> s_libs;
    return s_libs;
}

} // namespace

void register_file_opener_callback(file_opener_callback opener)
{
    s_file_opener = opener;
}

file_opener_callback get_file_opener_callback()
{
    return s_file_opener;
}

void register_fscommand_callback(fscommand_callback handler)
{
    s_fscommand = handler;
}

fscommand_callback get_fscommand_callback()
{
    return s_fscommand;
}

const char* get_flashrt_version()
{
    return "LINUX";
}

hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>>& get_shared_libs()
{
    return shared_libs();
}

// Destroys each library object before emptying the table, so pointers obtained earlier through
// `get_shared_libs` dangle afterwards.
void clear_shared_libs()
{
    auto& libs = shared_libs();
    for (auto it = libs.begin(); it != libs.end(); ++it)
    {
        destruct(it->second);
    }
    libs.clear();
}

player_context::player_context()
{
    m_host_word[0] = nullptr;
    m_host_word[1] = nullptr;
}

// Only the list's buffer is released here, not the players in it. Each player's destructor still
// reaches into `m_players`, so the context must outlive its players.
player_context::~player_context()
{
    destruct(m_glyph_provider);
    destruct(m_bitmap_glyph_provider);
    m_players.release_buffer();
}

as_stage::as_stage(player* owner) : as_object(owner) {}

// Answers just "width" and "height", in any letter case, and measures them from the current root
// at each call. The member table is not consulted, so other names give false. A null `out` turns
// the call into an existence test.
bool as_stage::get_member(const rt_stringi& name, as_value* out)
{
    const bool width = rt_string::stricmp(name.c_str(), "width") == 0;
    if (!width && rt_string::stricmp(name.c_str(), "height") != 0)
    {
        return false;
    }
    // Without a current movie there is no frame to measure.
    player* owner = get_player();
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (r == nullptr)
    {
        return false;
    }
    if (out != nullptr)
    {
        out->set_double(width ? r->get_movie_width() : r->get_movie_height());
    }
    return true;
}

player::player(player_context* context)
    : m_gc_pass(1), m_start_time(0), m_owner(nullptr), m_render_caching_enabled(false), m_context(context)
{
    // The global object and the MovieClip constructor must exist before `action_init`, which fills
    // the first and publishes the second.
    m_global = new (swf::MEMHINT_DEFAULT) as_object(this);
    m_stage = new (swf::MEMHINT_DEFAULT) as_stage(this);
    m_stage->set_member("width", as_value(1));
    m_stage->set_member("height", as_value(1));
    m_movieclip_ctor = as_value(new (swf::MEMHINT_DEFAULT) as_c_function(this, &as_global_movieclip_ctor));
    action_init();
    m_context->m_players.push_back(this);
    // The low byte of the system time selects 0 to 255 draws to discard, so the random sequence
    // varies between starts. A time ending in 0x34, for example, skips 52 numbers.
    const int steps = static_cast<int>(rt_timer::get_systime() & 0xFF);
    for (int i = 0; i < steps; ++i)
    {
        rt_random::next_random();
    }
}

namespace
{

// Goes through `builtin_member`, so the function is flagged `DONT_ENUM` and a script enumerating
// the globals does not see it.
void add_native(as_object* global, player* owner, const char* name, as_c_function_ptr func)
{
    global->builtin_member(name, as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, func)));
}

} // namespace

void player::action_init()
{
    m_start_time = static_cast<std::int64_t>(rt_timer::get_ticks());
    m_global->set_gc_mark(m_gc_pass);
    // The 29 members added below fit in this reservation, so the table need not grow while it is
    // filled. Raise the number when adding more than three.
    m_global->reserve_members(32);
    as_object* global = m_global.get_ptr();
    // The globals in their fixed order.
    add_native(global, this, "trace", &as_global_trace);
    add_native(global, this, "Object", &as_global_object_ctor);
    add_native(global, this, "Sound", &as_global_sound_ctor);
    global->builtin_member("Array", as_value(array_init(this)));
    global->builtin_member("MovieClip", m_movieclip_ctor);
    add_native(global, this, "TextField", &as_global_textfield_ctor);
    add_native(global, this, "TextFormat", &as_global_textformat_ctor);
    add_native(global, this, "MovieClipLoader", &as_global_mcloader_ctor);
    add_native(global, this, "String", &as_global_string_ctor);
    add_native(global, this, "Number", &as_global_number_ctor);
    add_native(global, this, "Boolean", &as_global_boolean_ctor);
    add_native(global, this, "Color", &as_global_color_ctor);
    add_native(global, this, "Date", &as_global_date_ctor);
    global->builtin_member("Selection", as_value(selection_init(this)));
    add_native(global, this, "ASSetPropFlags", &as_global_assetpropflags);
    add_native(global, this, "NetStream", &as_global_netstream_ctor);
    add_native(global, this, "NetConnection", &as_global_netconnection_ctor);
    // Member names are compared without regard to case, so a script's "Math" finds this entry too.
    global->builtin_member("math", as_value(math_init(this)));
    global->builtin_member("Key", as_value(key_init(this)));
    global->builtin_member("AsBroadcaster", as_value(broadcaster_init(this)));
    global->builtin_member("flash", as_value(flash_init(this)));
    add_native(global, this, "setInterval", &as_global_setinterval);
    add_native(global, this, "clearInterval", &as_global_clearinterval);
    add_native(global, this, "getVersion", &as_global_get_version);
    add_native(global, this, "parseFloat", &as_global_parse_float);
    add_native(global, this, "parseInt", &as_global_parse_int);
    add_native(global, this, "isNaN", &as_global_isnan);
    as_value version;
    // Takes the interned copy of the text, because the temporary string is gone at the end of this
    // statement.
    version.set_rt_string(*get_const_string(rt_string("flashRT")));
    global->builtin_member("$version", version);
    add_native(global, this, "getActiveController", &as_global_get_active_controller);
}

player::~player()
{
    // An adopted root goes first, while everything its clips use is still here.
    m_adopted_root = nullptr;
    m_sprite_pool.release_buffer();
    m_character_pool.release_buffer();
    m_edit_text_pool.release_buffer();
    // The player drops its own references to script objects before `clear_heap` runs.
    m_movieclip_ctor.set_undefined();
    m_current_root = nullptr;
    m_global = nullptr;
    array<player*>& players = m_context->m_players;
    // The constructor enlisted this player once, so the search can stop at the first match, which
    // also avoids going on with shifted indexes.
    for (int i = 0; i < players.size(); ++i)
    {
        if (players[i] == this)
        {
            players.remove(i);
            break;
        }
    }
    // The heap goes before the library, because `clear_library` reports definitions that are still
    // referenced and heap objects may be holding some.
    clear_heap();
    clear_library();
}

void player::notify_key_object(int code, bool down)
{
    as_value key;
    // A script can replace the "Key" global, so the class id is checked before the downcast below.
    // With anything else there, the key event is logged and dropped.
    if (m_global != nullptr && m_global->get_member("Key", &key) && key.to_object() != nullptr &&
        key.to_object()->is(AS_KEY))
    {
        as_key* k = static_cast<as_key*>(key.to_object());
        if (down)
        {
            k->set_key_down(code);
        }
        else
        {
            k->set_key_up(code);
        }
        return;
    }
    log_error("flashrt::notify_key_event(): no Key built-in\n");
}

// Returns the cached definition for a path or reads it once. Keys ignore case, so "Intro.swf" and
// "intro.swf" share one entry, and a null path counts as "". The result is a borrowed pointer kept
// alive by the library; a caller that needs it past `clear_library` must hold its own reference.
movie_def_impl* player::create_movie(const char* path)
{
    const rt_stringi key(path != nullptr ? path : "");
    smart_ptr<character_def> cached;
    if (m_library.get(key, &cached))
    {
        return static_cast<movie_def_impl*>(cached.get_ptr());
    }
    // A definition enters the library only after its read ends, so the cache cannot stop a cycle.
    // If reading a requests b, and b requests a again, the list holds a and b, and the third
    // request gets null instead of recursing without end.
    for (int i = 0; i < m_movies_being_read.size(); ++i)
    {
        if (m_movies_being_read[i] == key)
        {
            log_error("error: '%s' is still being read; can't create movie.\n", key.c_str());
            return nullptr;
        }
    }
    file_opener_callback opener = get_file_opener_callback();
    if (opener == nullptr)
    {
        log_error("error: no file opener function; can't create movie.\tSee "
                  "flashrt::register_file_opener_callback\n");
        return nullptr;
    }
    rt_file* in = opener(key.c_str());
    if (in == nullptr)
    {
        log_error("failed to open '%s'; can't create movie.\n", key.c_str());
        return nullptr;
    }
    if (in->get_error() != 0)
    {
        log_error("error: file opener can't open '%s'\n", key.c_str());
        destruct(in);
        return nullptr;
    }
    ensure_loaders_registered();
    // The local reference keeps the definition alive during `read`, when the library does not hold
    // it yet.
    smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(this, 0, 1);
    // A file that is not a movie leaves the definition empty; it is kept like any other.
    m_movies_being_read.push_back(key);
    def->read(in);
    // Nested calls push and pop in pairs, so the last entry is this call's own key again.
    m_movies_being_read.pop_back();
    m_library.add(key, smart_ptr<character_def>(def.get_ptr()));
    return def.get_ptr();
}

// Loading a path twice reuses the cached definition but asks it for an instance each time. This
// method does not make the root current; `set_root` or `adopt_root` does that.
root* player::load_file(const char* path)
{
    movie_def_impl* def = create_movie(path);
    if (def == nullptr)
    {
        std::fprintf(stderr, "error: can't create a movie from '%s'\n", path != nullptr ? path : "");
        return nullptr;
    }
    root* r = def->create_instance();
    if (r == nullptr)
    {
        std::fprintf(stderr, "error: can't create movie instance\n");
        return nullptr;
    }
    return r;
}

void player::clear_library()
{
    for (auto it = m_library.begin(); it != m_library.end(); ++it)
    {
        character_def* def = it->second.get_ptr();
        // The library itself accounts for one reference, so a count of 2 means one other holder
        // remains. Such a definition is only reported: clearing the table drops the library's
        // share, and the object lives on until its last holder lets go.
        if (def != nullptr && def->get_ref_count() > 1)
        {
            std::printf("memory leaks is found out: on exit movie_definition_sub ref_count > 1\n");
            std::printf("this = 0x%p, ref_count = %d\n", static_cast<void*>(def), def->get_ref_count());
        }
    }
    m_library.clear();
}

root* player::get_root() const
{
    return m_current_root.get_ptr();
}

void player::set_root(root* r)
{
    m_current_root = r;
}

// Unlike `set_root`, also stores the root in `m_adopted_root`, which the destructor releases
// before anything else. A later `set_root` changes the current root but leaves the adopted one in
// place.
void player::adopt_root(root* r)
{
    m_adopted_root = r;
    m_current_root = r;
}

// A null `dir` keeps the previous directory.
void player::set_workdir(const char* dir)
{
    if (dir != nullptr)
    {
        m_workdir = dir;
    }
}

} // namespace flashrt
