#pragma once

#include "flashrt/cxform.h"
#include "flashrt/effect.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/matrix.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdarg>
#include <cstdint>

namespace flashrt
{

class action_buffer;
class character;
class character_def;
class execute_tag;
class movie_definition;
class rect;
class rgba;
struct swf_event;

/// What a display callback receives: the character and copies of its world transforms.
struct render_state
{
    character* m_character;
    matrix m_world_matrix;
    cxform m_world_cxform;
};

typedef void (*display_callback)(render_state& state, void* user);

/// Base of every display object of a running movie: an ActionScript object placed in its parent's
/// display list under a name and a depth.
///
/// The matrix, colour transform and effect pointers refer to shared read-only values (the identity
/// values, or values that the movie definition keeps alive) until the character gets a value of its
/// own: then the value is written into the character's custom block, allocated on first need.
class character : public as_object
{
public:
    /// The kinds of display instance.
    enum
    {
        KIND_BUTTON = 1,
        KIND_SPRITE = 2,
        KIND_GENERIC = 3,
        KIND_EDIT_TEXT = 32
    };

    enum play_state
    {
        PLAY = 0,
        STOP = 1
    };

    /// The one drag in progress. Bounds are pixels of the parent's space, the grab offset twips.
    struct drag_state
    {
        character* m_character = nullptr;
        bool m_origin_set = false;
        bool m_lock_center = false;
        bool m_bound = false;
        float m_bound_x0 = 0.0f;
        float m_bound_y0 = 0.0f;
        float m_bound_x1 = 1.0f;
        float m_bound_y1 = 1.0f;
        float m_origin_offset_x = 0.0f;
        float m_origin_offset_y = 0.0f;
    };

    /// The per-character values that differ from the shared ones; one allocation.
    struct custom
    {
        cxform m_cxform;
        matrix m_matrix;
        effect m_effect;
        rt_string m_name;
        display_callback m_display_callback = nullptr;
        void* m_display_callback_user_ptr = nullptr;
    };

    character(player* owner, character* parent, int id, int kind);
    ~character() override;

    // Script object.
    bool is(int class_id) const override { return class_id == AS_OBJECT || class_id == AS_CHARACTER; }
    /// The standard properties (`_x`, `_alpha`, `_name` …); any other name is an ordinary member.
    bool set_member(const rt_stringi& name, const as_value& value) override;
    /// Own members first, then the standard properties.
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;
    /// The value `get_member` gives for the standard member number `index` (0 and up) once no
    /// member of that name is found: false when the character has no such property.
    bool get_standard_value(int index, as_value* out);
    using as_object::set_member;
    /// Clears the needs-advance flag.
    void advance(float dt) override;

    // Display interface; the base behaviours are neutral and the subclasses override them.
    /// Re-initialises a pooled character for a new parent and id; the custom block stays.
    virtual void recycle(character* parent, int id);
    virtual character* get_topmost_mouse_entity(float x, float y);
    virtual bool hit_test(float x, float y);
    /// Mouse position in movie pixels; asks the parent.
    virtual void get_mouse_state(int* x, int* y, int* buttons);
    virtual bool get_track_as_menu() const { return false; }
    virtual float get_pixel_scale() const { return 1.0f; }
    virtual character_def* get_character(int /*id*/) { return nullptr; }
    virtual movie_definition* get_movie_definition();
    virtual character_def* find_exported_resource(const rt_string& symbol);
    /// Passes its arguments on to `call_method_args`.
    virtual const char* call_method(const char* name, const char* arg_format, ...);
    virtual const char* call_method_args(const char* name, const char* arg_format, va_list args);
    virtual rt_string call_method(const char* name, as_value* args, int arg_count);
    virtual void set_play_state(play_state /*state*/) {}
    virtual play_state get_play_state() const { return STOP; }
    virtual bool goto_labeled_frame(const rt_stringi& /*label*/) { return false; }
    virtual execute_tag* find_previous_replace_or_add_tag(int /*frame*/, int /*depth*/, int /*id*/)
    {
        return nullptr;
    }
    virtual void clear_display_objects() {}
    virtual void remove_display_object(character* /*ch*/) {}
    virtual character* replace_me(character_def* /*def*/) { return nullptr; }
    virtual character* replace_me(movie_definition* /*def*/) { return nullptr; }
    virtual character* add_display_object(std::uint16_t character_id, const rt_string& name,
                                          const array<swf_event*>& events, int depth,
                                          bool replace_if_depth_is_occupied, const cxform* color_transform,
                                          const matrix* mat, const effect* eff, float ratio,
                                          std::uint16_t clip_depth);
    virtual void move_display_object(int depth, const cxform* color_transform, const matrix* mat,
                                     const effect* eff, float ratio, std::uint16_t clip_depth);
    virtual void replace_display_object(std::uint16_t character_id, const char* name, int depth,
                                        const cxform* color_transform, const matrix* mat, const effect* eff,
                                        float ratio, std::uint16_t clip_depth);
    virtual void replace_display_object(character* ch, const char* name, int depth,
                                        const cxform* color_transform, const matrix* mat, const effect* eff,
                                        float ratio, std::uint16_t clip_depth);
    virtual void remove_display_object(int depth, int id);
    virtual void execute_frame_tags(int /*frame*/, bool /*state_only*/) {}
    virtual void add_action_buffer(action_buffer* /*a*/) {}
    virtual void do_actions(const array<action_buffer*>& /*actions*/) {}
    virtual character* clone_display_object(const rt_string& /*new_name*/, int /*depth*/) { return nullptr; }
    virtual void remove_display_object(const rt_string& /*name*/) {}
    /// The drag in progress; asks the parent.
    virtual void get_drag_state(drag_state* state);
    virtual void set_drag_state(const drag_state& /*state*/) {}
    virtual void stop_drag() {}
    virtual void call_frame_actions(const as_value& /*frame*/) {}
    virtual void set_background_color(const rgba& /*color*/) {}
    virtual void set_background_alpha(float /*alpha*/) {}
    virtual float get_background_alpha() const { return 1.0f; }
    virtual void set_display_viewport(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    virtual void set_display_bounds(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    virtual void* get_userdata() { return nullptr; }
    virtual void set_userdata(void* /*data*/) {}
    virtual void set_variable(const char* /*path*/, const char* /*value*/) {}
    virtual void set_variable(const char* /*path*/, const wchar_t* /*value*/) {}
    virtual const char* get_variable(const char* /*path*/) const { return ""; }
    virtual void attach_display_callback(const char* /*path*/, void (* /*callback*/)(void*), void* /*user*/)
    {
    }
    /// Recomputes the cached world matrix from the parent's and clears the dirty flag.
    virtual void update_world_matrix();
    /// Recomputes the cached world colour transform from the parent's and clears the dirty flag.
    virtual void update_world_cxform();
    virtual void display() {}
    /// Height and width of `get_bound` in twips; 0 below the smallest positive normal float.
    virtual float get_height();
    virtual float get_width();
    /// The definition's bound transformed by the local matrix (parent space, twips).
    virtual void get_bound(rect* bound);
    virtual character_def* get_character_def() { return nullptr; }
    /// The main-timeline clip of the character's movie: the parent's, null without a parent.
    virtual character* get_root_movie();
    virtual int get_current_frame() const { return -1; }
    virtual int get_frame_count() const { return -1; }
    virtual int get_loading_frame() const { return -1; }
    virtual bool has_looped() const { return false; }
    virtual void construct() {}
    virtual bool goto_frame(int /*frame*/) { return false; }
    virtual bool get_accept_anim_moves() const { return true; }
    /// Stores the callback that runs after the character's own content is drawn.
    virtual void set_display_callback(display_callback callback, void* user);
    virtual bool has_keypress_event() { return false; }
    virtual bool can_handle_mouse_event() { return false; }
    virtual int get_movie_version() { return 0; }
    virtual int get_movie_width() { return 0; }
    virtual int get_movie_height() { return 0; }
    virtual float get_movie_fps() { return 0.0f; }
    virtual bool is_enabled() const { return true; }
    /// Called by a child around a change of its name (a MovieClip keeps its name index in step).
    virtual void child_name_changing(character* /*child*/) {}
    virtual void child_name_changed(character* /*child*/) {}
    /// The character's own script environment when it has made one; never creates it.
    virtual as_environment* peek_environment() const { return nullptr; }

    // Placement state.
    /// The parent when it lives; a dead link is cleared.
    character* get_parent() const;
    void set_parent(character* parent) { m_parent = parent; }
    const rt_string& get_name() const { return *m_name; }
    /// Refers to a permanent name; copies any other into the custom block.
    void set_name(const rt_string& name);
    int get_id() const { return m_id; }
    std::uint16_t get_depth() const { return m_depth; }
    void set_depth(std::uint16_t depth) { m_depth = depth; }
    float get_ratio() const { return m_ratio; }
    void set_ratio(float ratio) { m_ratio = ratio; }
    std::uint16_t get_clip_depth() const { return m_clip_depth; }
    void set_clip_depth(std::uint16_t depth) { m_clip_depth = depth; }
    std::int8_t get_kind() const { return m_kind; }
    bool get_visible() const { return m_visible; }
    void set_visible(bool visible) { m_visible = visible; }
    bool get_needs_advance() const { return m_need_advance; }
    void set_needs_advance(bool needs) { m_need_advance = needs; }
    bool has_mouse_handler() const { return m_has_mouse_handler; }
    void set_has_mouse_handler(bool has) { m_has_mouse_handler = has; }

    const matrix& get_matrix() const { return *m_matrix; }
    const cxform& get_cxform() const { return *m_cxform; }
    const effect& get_effect() const { return *m_effect; }
    const matrix* get_matrix_pointer() const { return m_matrix; }
    const cxform* get_cxform_pointer() const { return m_cxform; }
    const effect* get_effect_pointer() const { return m_effect; }
    /// Gives the character a value of its own (written into the custom block) and marks the world
    /// transform dirty.
    void set_matrix(const matrix& m);
    void set_cxform(const cxform& cx);
    void set_effect(const effect& e);
    /// Points at a shared value that outlives the character; marks the world transform dirty when the
    /// pointer changes.
    void point_at_matrix(const matrix* m);
    void point_at_cxform(const cxform* cx);
    void point_at_effect(const effect* e);
    const custom* get_custom() const { return m_custom; }
    bool is_world_matrix_dirty() const { return m_world_matrix_dirty; }
    bool is_world_cxform_dirty() const { return m_world_cxform_dirty; }
    void set_world_matrix_dirty() { m_world_matrix_dirty = true; }
    void set_world_cxform_dirty() { m_world_cxform_dirty = true; }

    /// The cached world transforms, brought up to date from the highest dirty ancestor.
    const matrix& get_world_matrix();
    const cxform& get_world_cxform();
    /// The cached world transforms as they stand. Drawing uses them: a clip brings its own and
    /// its subtree's up to date before its children draw.
    const matrix& get_cached_world_matrix() const { return m_world_matrix; }
    const cxform& get_cached_world_cxform() const { return m_world_cxform; }

    /// One step of the drag in progress when this character is the one dragged.
    void do_mouse_drag();
    /// Runs the display callback between the render handler's callback brackets.
    void do_display_callback();
    bool has_display_callback() const
    {
        return m_custom != nullptr && m_custom->m_display_callback != nullptr;
    }

    /// The shared empty name of unnamed characters.
    static const rt_string& empty_name();

protected:
    custom* ensure_custom();

    // The fields every frame reads (drawing, advancing, depth search) share the first cache line.
    int m_id;
    float m_ratio;
    std::uint16_t m_depth;
    std::uint16_t m_clip_depth;
    std::int8_t m_kind;
    bool m_world_matrix_dirty;
    bool m_world_cxform_dirty;
    bool m_visible;
    bool m_has_mouse_handler;
    bool m_need_advance;
    const cxform* m_cxform;
    const effect* m_effect;
    mutable weak_ptr<character> m_parent;
    const rt_string* m_name;
    const matrix* m_matrix;
    custom* m_custom;
    cxform m_world_cxform;
    matrix m_world_matrix;

    /// The standard member number of `name` (-1 for none); a permanent name answers from what it
    /// remembers, without a call.
    static int standard_member(const rt_stringi& name)
    {
        const permanent_string* permanent = permanent_string::of(name);
        return permanent != nullptr && permanent->m_standard_member != permanent_string::UNKNOWN_MEMBER
                   ? permanent->m_standard_member
                   : look_up_standard_member(name);
    }

    /// `set_member` for a name whose standard member number the caller has looked up: a standard
    /// property takes the value, any other name becomes a member.
    bool set_member_numbered(int index, const rt_stringi& name, const as_value& value)
    {
        return set_standard_property(index, value) || as_object::set_member(name, value);
    }

private:
    friend class member_cache;

    static int look_up_standard_member(const rt_stringi& name);
    /// The number-valued properties read from the matrix and colour transform (`_x`, `_y`,
    /// `_xscale`, `_yscale`, `_alpha`, `_rotation`); false for any other number.
    bool get_transform_property(int index, double* out);
    bool get_standard_property(int index, as_value* out);
    /// `get_standard_property` into a value of its own, then assigned to *out (when not null).
    bool copy_standard_property(int index, as_value* out);
    bool set_standard_property(int index, const as_value& value);
    void get_target_path(as_value* out);
};

/// Deepest chain of characters a movie's timeline or button records may build below the root.
constexpr int MAX_CHARACTER_NESTING = 256;

/// True (with a log line) when an instance of `def` must not be created as a child of `parent`:
/// `def` is already the definition of `parent` or one of its ancestors while that one is still
/// being built (a button, or a clip that has not advanced yet: a sprite or button that contains
/// itself in its first frame would create children without end), or the chain is
/// MAX_CHARACTER_NESTING deep.
bool character_nesting_refused(character* parent, const character_def* def, int id);

} // namespace flashrt
