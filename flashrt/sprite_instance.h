#pragma once

#include "flashrt/character.h"
#include "flashrt/display_list.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/movie_definition.h"

#include <cstdint>

namespace flashrt
{

class action_buffer;
class as_environment;
class canvas;
class as_function;
class as_transform;
class root;

/// A MovieClip: a playing instance of a sprite definition, or of the movie definition for the
/// main timeline. Owns its children's display list, a frame counter and play state, queues of
/// actions to run, per-frame scripts and an environment whose target is the clip.
class sprite_instance : public character
{
public:
    sprite_instance(player* owner, movie_definition_sub* def, root* r, character* parent, int id);
    ~sprite_instance() override;

    bool is(int class_id) const override
    {
        return class_id == AS_OBJECT || class_id == AS_CHARACTER || class_id == AS_SPRITE;
    }
    const char* _typeof() override { return "movieclip"; }

    // Frames, actions and goto.
    /// One frame of the clip and, through its display list, of its subtree.
    void advance(float delta_time) override;
    void execute_frame_tags(int frame, bool state_only) override;
    void execute_frame_tags_reverse(int frame);
    execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id) override;
    /// 0-based; stops the clip; false (nothing else changes) outside the timeline or for the
    /// current frame.
    bool goto_frame(int frame) override;
    /// A number counts from 1; other text is a label.
    bool goto_frame(const rt_string& target);
    bool goto_labeled_frame(const rt_stringi& label) override;
    void set_play_state(play_state state) override;
    play_state get_play_state() const override { return static_cast<play_state>(m_play_state); }
    int get_current_frame() const override { return m_current_frame; }
    int get_frame_count() const override;
    int get_loading_frame() const override;
    void construct() override;
    void add_action_buffer(action_buffer* a) override;
    void do_actions();
    void do_actions(const array<action_buffer*>& actions) override;
    void do_init_actions();
    void call_frame_actions(const as_value& frame_spec) override;
    void add_script(int frame, as_function* func);
    void set_frame_script(int frame);
    as_environment* get_environment() override;
    as_environment* peek_environment() const override { return m_as_environment; }

    // Members and events.
    bool get_member(const rt_stringi& name, as_value* out) override;
    bool set_member(const rt_stringi& name, const as_value& value) override;
    using character::get_member;
    using character::set_member;
    void notify_set_member(const rt_stringi& name, const as_value& value) override;
    bool describe_member(const permanent_string& name, member_site* site) override;
    bool on_event(const event_id& id) override;
    void enumerate(as_environment* env) override;
    bool has_keypress_event() override;
    bool can_handle_mouse_event() override;
    bool is_enabled() const override;
    const char* get_variable(const char* path) const override;
    void set_variable(const char* path, const char* value) override;
    void set_variable(const char* path, const wchar_t* value) override;
    rt_string call_method(const char* name, as_value* args, int nargs) override;
    const char* call_method_args(const char* name, const char* arg_format, va_list args) override;
    using character::call_method;
    void dump(rt_string& indent) override;
    using character::dump;

    // Children and clones.
    character* add_display_object(std::uint16_t character_id, const rt_string& name,
                                  const array<swf_event*>& events, int depth, bool replace, const cxform* cx,
                                  const matrix* mat, const effect* eff, float ratio,
                                  std::uint16_t clip_depth) override;
    void move_display_object(int depth, const cxform* cx, const matrix* mat, const effect* eff, float ratio,
                             std::uint16_t clip_depth) override;
    void replace_display_object(std::uint16_t character_id, const char* name, int depth, const cxform* cx,
                                const matrix* mat, const effect* eff, float ratio,
                                std::uint16_t clip_depth) override;
    void replace_display_object(character* ch, const char* name, int depth, const cxform* cx,
                                const matrix* mat, const effect* eff, float ratio,
                                std::uint16_t clip_depth) override;
    void remove_display_object(int depth, int id) override;
    void remove_display_object(character* ch) override;
    void remove_display_object(const rt_string& name) override;
    void clear_display_objects() override;
    int get_highest_depth() const { return m_display_list.get_highest_depth(); }
    /// An exported sprite as a new child (id -1), advanced once before it is answered.
    character* attach_movie(const rt_string& export_name, const rt_string& new_name, int depth);
    /// A new empty one-frame clip (id 0), not advanced.
    character* add_empty_movieclip(const char* name, int depth);
    /// A new input text field of `width` × `height` pixels at (`x`, `y`) pixels, named and placed at
    /// `depth`; not advanced.
    character* create_text_field(const char* name, int depth, int x, int y, int width, int height);
    character* clone_display_object(const rt_string& new_name, int depth) override;
    /// The clip's drawing canvas, made on first use (with a child showing it at the highest depth,
    /// identity transforms); null when the drawing child does not hold a canvas.
    canvas* get_canvas();
    /// Removes the drawing canvas from the display list and forgets it; the next drawing call
    /// makes a fresh one. Without a canvas nothing happens.
    void clear_canvas();
    /// The clip's own Transform ("transform" member), made on first use and kept.
    as_transform* get_transform();
    character* replace_me(character_def* def) override;
    character* replace_me(movie_definition* def) override;
    void recycle(character* parent, int id) override;

    // Picking, bounds and drawing.
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override;
    bool hit_test(float x, float y, bool shape_flag);
    bool hit_test(character* other);
    void get_bound(rect* bound) override;
    void display() override;
    void update_world_matrix() override;
    void update_world_cxform() override;
    void attach_display_callback(const char* path, display_callback callback, void* user);
    using character::attach_display_callback;

    // Dragging and what the clip forwards to its definition or root.
    void get_drag_state(drag_state* state) override;
    void set_drag_state(const drag_state& state) override;
    void stop_drag() override;
    character_def* find_exported_resource(const rt_string& name) override;
    void get_mouse_state(int* x, int* y, int* buttons) override;
    float get_pixel_scale() const override;
    character* get_root_movie() override;
    float get_background_alpha() const override;
    void set_background_color(const rgba& color) override;
    void set_fps(float fps);
    int get_file_bytes() const;
    int get_loaded_bytes() const;
    movie_definition* get_movie_definition() override { return m_def.get_ptr(); }
    character_def* get_character_def() override { return m_def.get_ptr(); }

    root* get_root() const override { return m_root; }
    void set_root(root* r) { m_root = r; }
    movie_definition_sub* get_definition() const { return m_def.get_ptr(); }
    void set_definition(movie_definition_sub* def) { m_def = def; }
    display_list& get_display_list() { return m_display_list; }
    bool has_advanced_once() const { return m_advanced_once; }
    void child_name_changing(character* child) override { m_display_list.unindex_name(child); }
    void child_name_changed(character* child) override { m_display_list.index_name(child); }

    /// Sets the needs-advance flag of `ch` and of every living ancestor.
    static void set_needs_advance_up(character* ch);

protected:
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;

private:
    /// The clip's own standard members (`_currentframe`, `_totalframes`, `_framesloaded`,
    /// `enabled`, `transform`) read after every other look-up; false for other names.
    bool get_clip_property(const rt_stringi& name, as_value* out);
    struct init_actions
    {
        array<action_buffer*> m_buffers;
        array<bool> m_done;
    };
    typedef hash<int, smart_ptr<as_function>, fixed_size_hash<int>> frame_script_table;

    /// Runs the buffers of `queue` taken as a snapshot (the queue is emptied first).
    void run_snapshot(array<action_buffer*>* queue);
    void release_frame_scripts();

    // Display and advance read these first.
    display_list m_display_list;
    int m_current_frame;
    std::int8_t m_play_state;
    bool m_on_event_enterframe;
    bool m_enabled;
    bool m_constructed;
    bool m_advanced_once;
    smart_ptr<movie_definition_sub> m_def;
    root* m_root;
    array<action_buffer*> m_action_list;
    array<action_buffer*> m_goto_frame_action_list;
    init_actions* m_init_actions;
    as_environment* m_as_environment;
    smart_ptr<character> m_canvas;
    smart_ptr<as_transform> m_transform;
    frame_script_table* m_frame_scripts;
    smart_ptr<as_function> m_frame_script;
};

} // namespace flashrt
