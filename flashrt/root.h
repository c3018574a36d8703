#pragma once

#include "flashrt/character.h"
#include "flashrt/listener.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rgba.h"
#include "flashrt/smart_ptr.h"

#include <cstdarg>

namespace flashrt
{

class as_value;
class movie_def_impl;
class movie_definition;
class player;
class point;
class rt_string;
class rt_stringi;

namespace key
{
enum code : int;
}

/// How the movie's frame is fitted into the display bounds.
typedef int scale_mode;
enum
{
    SCALE_STRETCH = 0,
    SCALE_FILL = 1,
    SCALE_SHOW_ALL = 2
};

/// The stage of one running movie: its main-timeline clip, the player it runs in, frame timing,
/// the mapping between screen and movie coordinates, and the input state its characters share
/// (pointer, focus, the drag in progress).
class root : public ref_counted
{
public:
    /// Takes a reference to the definition, applies its pixel size as the viewport and becomes the
    /// player's current root. A null definition gives a root without frame (tests).
    root(player* owner, movie_def_impl* def);
    ~root() override;

    character* get_root_movie() const { return m_movie.get_ptr(); }
    void set_root_movie(character* movie);
    player* get_player() const { return m_player.get_ptr(); }
    movie_def_impl* get_movie_def() const { return m_def.get_ptr(); }
    movie_definition* get_movie_definition();
    int get_current_frame() const;
    bool goto_frame(int frame);

    /// Adds dt to the time remainder and runs whole frames (one at most without catch-up); the
    /// first frame also applies the flash variables, runs the init actions and constructs the movie.
    /// Collects the player's garbage every 2 s.
    void advance(float dt, bool catch_up);
    void display();
    void begin_display();
    void end_display();
    void set_display_viewport(int x, int y, int w, int h);
    void set_display_bounds(int x, int y, int w, int h, scale_mode mode);
    /// Screen pixels to movie pixels, in place.
    void screen_to_logical(point& p);
    /// Movie twips to the frame coordinates handed to the render handler.
    void logical_to_screen(point& p);
    /// 1 to 120 fps; other values are ignored.
    void set_frame_rate(float fps);
    /// "name=value,name=value": each pair becomes a string member of the root movie.
    void set_flash_vars(const rt_string& vars);
    void set_background_color(const rgba& color) { m_background_color = color; }
    float get_background_alpha() const { return m_background_color.m_a * 0.003921569f; }
    const rgba& get_background_color() const { return m_background_color; }

    // Input state.
    void notify_mouse_state(int x, int y, int buttons);
    /// A key went down or up: the player's `Key` object learns it first, then a key that went down
    /// is sent as a key press to the key listeners.
    void notify_key_event(player* owner, key::code code, bool down);
    void start_drag(character* ch, bool lock_center, bool bounded, const rect& bounds);
    void stop_drag() { m_drag_state.m_character = nullptr; }
    const character::drag_state& get_drag_state() const { return m_drag_state; }
    void set_drag_state(const character::drag_state& state) { m_drag_state = state; }
    void set_active_entity(character* ch) { m_active_entity = ch; }
    character* get_active_entity() const { return m_active_entity.get_ptr(); }
    /// Index (0-3) of the controller whose cursor the front end last applied; 0 until then.
    void set_active_controller(int index) { m_active_controller = index; }
    int get_active_controller() const { return m_active_controller; }

    listener& get_keypress_listeners() { return m_keypress_listeners; }
    listener& get_advance_listeners() { return m_advance_listeners; }
    void add_keypress_listener(character* ch) { m_keypress_listeners.add(ch); }
    void remove_keypress_listener(character* ch) { m_keypress_listeners.remove(ch); }

    bool is_loaded() const { return m_loaded; }
    float get_time_remainder() const { return m_time_remainder; }
    float get_frame_time() const { return m_frame_time; }
    float get_collection_countdown() const { return m_collection_countdown; }
    void get_viewport(int* x, int* y, int* w, int* h) const;
    void get_display_bounds(int* x, int* y, int* w, int* h) const;

    virtual void get_mouse_state(int* x, int* y, int* buttons);
    virtual float get_pixel_scale() const { return m_pixel_scale; }
    virtual bool has_looped() const;
    virtual bool goto_labeled_frame(const rt_stringi& label);
    virtual void set_play_state(character::play_state state);
    virtual character::play_state get_play_state() const;
    virtual void set_variable(const char* path, const char* value);
    virtual void set_variable(const char* path, const wchar_t* value);
    virtual const char* get_variable(const char* path) const;
    virtual const char* call_method(const char* name, const char* arg_format, ...);
    virtual const char* call_method_args(const char* name, const char* arg_format, va_list args);
    virtual rt_string call_method(const char* name, as_value* args, int arg_count);
    virtual void set_visible(bool visible);
    virtual bool get_visible() const;
    virtual void* get_userdata() { return m_userdata; }
    virtual void set_userdata(void* data) { m_userdata = data; }
    virtual void attach_display_callback(const char* path, display_callback callback, void* user);
    virtual int get_movie_version();
    virtual int get_movie_width();
    virtual int get_movie_height();
    virtual float get_movie_fps();

private:
    /// Movie frame size in pixels; false (logged once) when it is empty.
    bool frame_size(float* fw, float* fh);
    bool is_turned() const;

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<character> m_movie;
    int m_viewport_x0 = 0;
    int m_viewport_y0 = 0;
    int m_viewport_width = 1;
    int m_viewport_height = 1;
    int m_display_x = 0;
    int m_display_y = 0;
    int m_display_width = 0;
    int m_display_height = 0;
    float m_pixel_scale = 1.0f;
    rgba m_background_color{0, 0, 0, 255};
    int m_mouse_x = 0;
    int m_mouse_y = 0;
    int m_mouse_buttons = 0;
    void* m_userdata = nullptr;
    character::drag_state m_drag_state;
    bool m_loaded = false;
    bool m_empty_frame_logged = false;
    smart_ptr<character> m_active_entity;
    int m_active_controller = 0;
    float m_time_remainder = 1.0f;
    float m_frame_time = 1.0f;
    float m_collection_countdown = 0.0f;
    listener m_keypress_listeners;
    listener m_advance_listeners;
    weak_ptr<player> m_player;
};

/// The runtime's lock object; the runtime runs on one thread and locking it has no effect.
class rt_mutex
{
public:
    void lock() {}
    void unlock() {}
};
rt_mutex& flashrt_engine_mutex();

} // namespace flashrt
