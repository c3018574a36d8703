#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/hash.h"
#include "flashrt/permanent_string_cache.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class bitmap_glyph_provider;
class character;
class character_def;
class edit_text_character;
class edit_text_character_def;
class glyph_provider;
class movie_def_impl;
class movie_definition_sub;
class player;
class root;
class sprite_instance;
class rt_file;
class rt_loadlib;

/// Players that share fonts and glyph caches. The context does not own its players and must
/// outlive them.
class player_context : public ref_counted
{
public:
    player_context();
    ~player_context() override;

    /// Device-font glyph source, owned (made with `new (swf::MEMHINT_DEFAULT)`); null until the
    /// front end installs one.
    glyph_provider* m_glyph_provider = nullptr;
    /// Bitmap-font glyph source, owned likewise; null until the front end installs one.
    bitmap_glyph_provider* m_bitmap_glyph_provider = nullptr;

    /// The players made with this context, in creation order.
    array<player*> m_players;
    /// Two words for the host. The front end keeps its initialisation parameter (the engine video
    /// driver) in the second.
    void* m_host_word[2];
    /// Movie definitions built with this context so far; each takes the value as its sequence number.
    int m_movie_definition_counter = 0;
};

/// The Stage object: answers "width" and "height" from the current movie and nothing else.
class as_stage : public as_object
{
public:
    explicit as_stage(player* owner);

    bool is(int class_id) const override { return class_id == AS_STAGE || as_object::is(class_id); }
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;
};

/// One ActionScript virtual machine: the global object, the Stage, the heap of collectable objects
/// with its collector, the interned strings, the current root and the working directory.
class player : public ref_counted
{
public:
    explicit player(player_context* context);
    ~player() override;

    /// The MovieClip constructor value every MovieClip instance takes as its constructor.
    const as_value& get_movieclip_ctor() const { return m_movieclip_ctor; }
    /// Fills the global object with the built-in classes and functions; run once by the constructor.
    void action_init();
    /// Passes a key transition to the global "Key" object; logged when there is none.
    void notify_key_object(int code, bool down);

    /// The movie parsed from `path`, read once and kept in the library (paths compare without
    /// regard to case); null with a log line when the file cannot be opened.
    movie_def_impl* create_movie(const char* path);
    /// A new root of the movie at `path` with one reference for the caller, or null.
    root* load_file(const char* path);
    /// Releases the library's definitions, reporting those still held elsewhere.
    void clear_library();
    int get_library_size() const { return m_library.size(); }

    as_object* get_global() const { return m_global.get_ptr(); }
    as_stage* get_stage() const { return m_stage.get_ptr(); }
    /// The current root while it lives; a dead link is forgotten.
    root* get_root() const;
    void set_root(root* r);
    /// Makes `r` the current root and keeps it alive: a root that a load made in place of the main
    /// movie has no other owner.
    void adopt_root(root* r);
    const char* get_workdir() const { return m_workdir.c_str(); }
    /// Copies the directory; null keeps the current one.
    void set_workdir(const char* dir);
    player_context* get_context() const { return m_context; }
    std::int64_t get_start_time() const { return m_start_time; }
    void* get_owner() const { return m_owner; }
    void set_owner(void* owner) { m_owner = owner; }
    bool is_render_caching_enabled() const { return m_render_caching_enabled; }
    void set_render_caching_enabled(bool enabled) { m_render_caching_enabled = enabled; }

    /// Called by every object built for this player: the heap keeps it alive until collected.
    void add_to_heap(as_object* object);
    int get_heap_size() const { return m_heap.size(); }
    int get_gc_pass() const { return m_gc_pass; }
    /// Starts a collection pass.
    void set_as_garbage() { ++m_gc_pass; }
    /// Marks from the global object and sweeps the heap, cutting the cycles of unmarked objects.
    void clear_garbage();
    /// Cuts every cycle and empties the heap.
    void clear_heap();

    /// The player's permanent copy of `s`.
    const rt_string* get_const_string(const rt_string& s);
    /// The same for a text of at most one byte, without making a string once it is known.
    const rt_string* get_one_byte_string(const char* text)
    {
        return m_permanent_strings.get_one_byte_string(text);
    }

    /// Strong references shared by every display list of the player: a list pushes a snapshot of
    /// its children on top and pops exactly those entries before it returns.
    array<smart_ptr<character>>& get_advance_stack() { return m_advance_stack; }
    /// Blend modes of the clips being drawn; a clip with a non-normal mode pushes it while its
    /// children draw, when the stack is empty.
    array<int>& get_blend_mode_stack() { return m_blend_mode_stack; }
    /// The "name=value,name=value" text the root applies before the first frame.
    const rt_string& get_flash_vars() const { return m_flash_vars; }
    void set_flash_vars(const rt_string& vars) { m_flash_vars = vars; }
    /// Set when an instance went into a reuse pool; the root clears it after each collection.
    bool has_unused_instances() const { return m_has_unused_instances; }
    void clear_unused_instances_flag() { m_has_unused_instances = false; }

    /// A MovieClip of `def`: the last pooled one made new with `recycle`, or a new one.
    sprite_instance* create_sprite_instance(movie_definition_sub* def, root* r, character* parent, int id);
    /// A plain display instance of `def`: a pooled one or a new one.
    character* create_generic_character(character_def* def, character* parent, int id);
    /// A text field of `def`: a pooled one made new with `recycle`, or a new one.
    edit_text_character* create_edit_text_character(edit_text_character_def* def, character* parent, int id);
    /// Takes an instance nothing else uses into the pool of its kind (MovieClips, plain characters
    /// and text fields, whose text is emptied first; other kinds are left alone): weak pointers to
    /// it read null, its members and the references it holds are dropped.
    void notify_unused_instance(character* ch);
    int get_edit_text_pool_size() const { return m_edit_text_pool.size(); }
    int get_sprite_pool_size() const { return m_sprite_pool.size(); }
    int get_character_pool_size() const { return m_character_pool.size(); }
    /// True while `object` is among the heap's references.
    bool is_in_heap(const as_object* object) const;

private:
    typedef hash<rt_stringi, smart_ptr<character_def>, stringi_hash_functor<rt_stringi>> movie_library;

    array<smart_ptr<as_object>> m_heap;
    permanent_string_cache m_permanent_strings;
    int m_gc_pass;
    smart_ptr<as_object> m_global;
    smart_ptr<as_stage> m_stage;
    std::int64_t m_start_time;
    mutable weak_ptr<root> m_current_root;
    /// The root `adopt_root` keeps alive; null when the host owns the current root.
    smart_ptr<root> m_adopted_root;
    rt_string m_workdir;
    movie_library m_library;
    /// Paths whose files are being parsed right now: a movie importing itself, directly or
    /// through others, is refused instead of being read again without end.
    array<rt_stringi> m_movies_being_read;
    /// The native MovieClip constructor, given to every MovieClip as its constructor.
    as_value m_movieclip_ctor;
    void* m_owner;
    bool m_render_caching_enabled;
    player_context* m_context;
    array<smart_ptr<character>> m_advance_stack;
    array<int> m_blend_mode_stack;
    rt_string m_flash_vars;
    bool m_has_unused_instances = false;
    array<smart_ptr<character>> m_sprite_pool;
    array<smart_ptr<character>> m_character_pool;
    array<smart_ptr<character>> m_edit_text_pool;
};

/// The process-wide permanent copy of `s`, for objects without a player.
const rt_string* get_static_string(const rt_string& s);
/// Frees every process-wide static string (part of `clear_standard_method_map`).
void clear_static_strings();

/// The host's file opener and fscommand handler.
typedef rt_file* (*file_opener_callback)(const char* path);
typedef void (*fscommand_callback)(character* target, const char* command, const char* arguments);
void register_file_opener_callback(file_opener_callback opener);
file_opener_callback get_file_opener_callback();
void register_fscommand_callback(fscommand_callback handler);
/// The host's rule for display objects without mouse handlers (whether a named clip acts as a
/// button). Without one, no such object takes mouse events.
typedef bool (*mouse_event_rule_callback)(character* ch);
void register_sprite_can_handle_mouse_event_callback(mouse_event_rule_callback rule);
/// The registered rule, or null.
mouse_event_rule_callback get_sprite_can_handle_mouse_event_callback();
bool sprite_can_handle_mouse_event(character* ch);
fscommand_callback get_fscommand_callback();
const char* get_flashrt_version();

/// Plug-in libraries by name; filled by the plug-in loader.
hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>>& get_shared_libs();
void clear_shared_libs();

/// Numbers of the standard member names; -1 for any other name.
typedef int as_standard_member;
enum
{
    M_X = 0,
    M_Y,
    M_XSCALE,
    M_YSCALE,
    M_CURRENTFRAME,
    M_TOTALFRAMES,
    M_ALPHA,
    M_VISIBLE,
    M_WIDTH,
    M_HEIGHT,
    M_ROTATION,
    M_TARGET,
    M_FRAMESLOADED,
    M_NAME,
    M_DROPTARGET,
    M_URL,
    M_HIGHQUALITY,
    M_FOCUSRECT,
    M_SOUNDBUFTIME,
    M_XMOUSE,
    M_YMOUSE,
    M_PARENT,
    M_TEXT,
    M_HTMLTEXT,
    M_TEXTWIDTH,
    M_TEXTHEIGHT,
    M_TEXTCOLOR,
    M_BORDER,
    M_MULTILINE,
    M_WORDWRAP,
    M_TYPE,
    M_BACKGROUNDCOLOR,
    M_THIS,
    MTHIS,
    M_ROOT,
    MDOT,
    MDOT2,
    M_LEVEL0,
    M_GLOBAL,
    MSTAGE,
    MENABLED,
    MTRANSFORM,
    MMATRIX,
    MCONCATENATEDMATRIX,
    MCOLORTRANSFORM,
    MCONCATENATEDCOLORTRANSFORM,
    AS_STANDARD_MEMBER_COUNT
};
as_standard_member get_standard_member(const rt_stringi& name);

/// Number of SWF property numbers (0 to 21) of the get-property and set-property instructions.
constexpr int PROPERTY_COUNT = 22;
/// The member of `obj` that property number `n` names; undefined (logged) for a number above 21.
as_value get_property(as_object* obj, int n);
/// Stores `value` in the member that property number `n` names; logged and ignored above 21.
void set_property(as_object* obj, int n, const as_value& value);
void clear_standard_property_map();

/// The classes whose methods live in the shared method maps.
enum builtin_object
{
    BUILTIN_OBJECT_METHOD = 0,
    BUILTIN_SPRITE_METHOD = 1,
    BUILTIN_NUMBER_METHOD = 2,
    BUILTIN_BOOLEAN_METHOD = 3,
    BUILTIN_STRING_METHOD = 4,
    BUILTIN_FUNCTION_METHOD = 5,
    BUILTIN_TEXTFIELD_METHOD = 6,
    BUILTIN_ARRAY_METHOD = 7,
    BUILTIN_COUNT = 8
};
/// True when the method map of `kind` holds `name`; the value is copied to *out when given.
bool get_builtin(builtin_object kind, const rt_stringi& name, as_value* out);
void standard_method_map_init();
/// Frees the method maps and the process-wide static strings.
void clear_standard_method_map();

} // namespace flashrt
