/*
 * Drives one running movie: it turns elapsed time into frames, draws them through the render
 * handler and converts between screen and movie coordinates. Time passed to advance() collects in
 * m_time_remainder and is spent frame by frame; the first frame also sets the movie up, and
 * display() requests it if it has not run yet. The viewport is the area drawn into, while the
 * display bounds say where the whole movie frame lies and may be larger or offset. A changed
 * viewport resets the bounds, so fitted bounds must be set after it. Many other calls simply
 * forward to the root movie or its definition.
 */
#include "flashrt/root.h"

#include "flashrt/as_key.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/point.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_random.h"
#include "flashrt/sprite_instance.h"

#include <cmath>

namespace flashrt
{

rt_mutex& flashrt_engine_mutex()
{
    // A function-local static is built on the first call, so the lock can also be used while other
    // globals are still being initialised.
    static rt_mutex s_mutex;
    return s_mutex;
}

root::root(player* owner, movie_def_impl* def) : m_def(def), m_player(owner)
{
    const int w = def != nullptr ? def->get_width_pixels() : 0;
    const int h = def != nullptr ? def->get_height_pixels() : 0;
    if (def != nullptr)
    {
        set_display_viewport(0, 0, w, h);
        const float rate = def->get_frame_rate();
        // A rate of 0 (or a damaged one) would make the frame time infinite: play at 1 fps.
        m_frame_time = rate > 0.0f && std::isfinite(1.0f / rate) ? 1.0f / rate : 1.0f;
    }
    if (owner != nullptr)
    {
        // Comes last, so the player receives a root whose viewport and frame time are already set.
        owner->set_root(this);
    }
}

root::~root()
{
    // The movie is released while this root still holds the definition it may have been made from.
    m_movie = nullptr;
    m_def = nullptr;
    m_player = nullptr;
    m_active_entity = nullptr;
}

void root::set_root_movie(character* movie)
{
    // The set-up in advance() runs once per root, since nothing resets m_loaded. A movie set after
    // the first frame is therefore advanced and drawn, but advance() does not run its init
    // actions, construct it or send it the load event.
    m_movie = movie;
}

movie_definition* root::get_movie_definition()
{
    return m_movie != nullptr ? m_movie->get_movie_definition() : nullptr;
}

int root::get_current_frame() const
{
    return m_movie != nullptr ? m_movie->get_current_frame() : -1;
}

bool root::goto_frame(int frame)
{
    return m_movie != nullptr && m_movie->goto_frame(frame);
}

void root::notify_key_event(player* owner, key::code code, bool down)
{
    if (owner != nullptr)
    {
        // Updated before the listeners run, so a key press handler that asks for the key's state
        // sees it as down.
        owner->notify_key_object(code, down);
    }
    if (down)
    {
        // The event carries the code in 8 bits, so only codes from 0 to 255 arrive unchanged.
        m_keypress_listeners.notify(event_id(event_id::KEY_PRESS, static_cast<std::uint8_t>(code)));
    }
}

void root::advance(float dt, bool catch_up)
{
    // Listeners and movie scripts run below and may drop the last outside reference to this root;
    // this one keeps it alive until the method returns.
    smart_ptr<root> hold(this);
    // Advance listeners get every step, including those too short to make a frame due.
    m_advance_listeners.advance(dt);
    m_time_remainder += dt;
    m_collection_countdown -= dt;
    // The remainder starts at 1 s, so for frame times up to 1 s the very first step already runs a
    // frame.
    if (!(m_time_remainder >= m_frame_time))
    {
        return;
    }
    // The number is discarded. The random sequence moves on once per call that reaches a frame,
    // however many frames are then caught up.
    rt_random::next_random();
    player* owner = m_player.get_ptr();
    if (!m_loaded)
    {
        // Must precede the loop, so that the variables are already members of the movie when its
        // init actions and constructor run.
        set_flash_vars(owner != nullptr ? owner->get_flash_vars() : rt_string());
    }
    while (m_frame_time <= m_time_remainder)
    {
        // Each pass takes its own reference: a script may replace the root movie during the frame,
        // and the old one must survive until the pass is over.
        smart_ptr<character> movie = m_movie;
        if (!m_loaded && movie != nullptr)
        {
            if (movie->is(AS_SPRITE))
            {
                static_cast<sprite_instance*>(movie.get_ptr())->do_init_actions();
            }
            movie->construct();
        }
        if (movie != nullptr)
        {
            // When catching up, each pass stands for one frame's time. Otherwise the single pass
            // gets the whole step, so that time-based work still sees all the time that went by.
            movie->advance(catch_up ? m_frame_time : dt);
        }
        if (!m_loaded)
        {
            // Set before the load event goes out, so a load handler that calls display() or
            // advance() does not start the set-up again. It is set even without a movie.
            m_loaded = true;
            if (movie != nullptr)
            {
                movie->on_event(event_id(event_id::LOAD));
            }
        }
        const float owed = m_time_remainder;
        m_time_remainder -= m_frame_time;
        if (!(m_time_remainder < owed))
        {
            // An infinite or vast step no longer counts down by a frame: the frames would never end
            // (and the remainder would turn NaN and stop the movie for good). The rest is dropped.
            log_error("root::advance: %g s owed cannot be counted in frames; dropped\n", owed);
            m_time_remainder = 0.0f;
            break;
        }
        if (!catch_up)
        {
            break;
        }
    }
    // The countdown starts at 0, so the first call that runs a frame also collects. Later
    // collections wait for a frame too, so they can come somewhat later than 2 s.
    if (m_collection_countdown <= 0.0f)
    {
        // Fetched again because the scripts just run may have ended the player, which is held only
        // weakly.
        owner = m_player.get_ptr();
        if (owner != nullptr)
        {
            // Mark and sweep: the two alive passes have to come between set_as_garbage() and
            // clear_garbage(), or objects still in use would count as garbage.
            owner->set_as_garbage();
            m_advance_listeners.alive();
            if (m_movie != nullptr)
            {
                m_movie->this_alive();
            }
            owner->clear_garbage();
            owner->clear_unused_instances_flag();
        }
        m_collection_countdown = 2.0f;
    }
    // Drops whole frames that were not run, so they do not pile up without catch-up. With a frame
    // time of 0.25 s, a remainder of 1.1 s falls to 0.85 s after one frame and to about 0.1 s
    // here.
    m_time_remainder = std::fmod(m_time_remainder, m_frame_time);
}

void root::display()
{
    smart_ptr<root> hold(this);
    if (m_movie == nullptr || !m_movie->get_visible())
    {
        return;
    }
    if (!m_loaded)
    {
        // The movie needs its first frame before it can be drawn. One second on top of the initial
        // remainder of 1 s is enough for frame times up to 2 s, and without catch-up at most one
        // frame runs.
        advance(1.0f, false);
    }
    begin_display();
    // Checked again because the advance above runs scripts that may have removed the movie.
    if (m_movie != nullptr)
    {
        m_movie->display();
    }
    end_display();
}

void root::begin_display()
{
    const rect frame = m_def != nullptr ? m_def->get_frame_size() : rect();
    point p0(frame.m_x_min, frame.m_y_min);
    // The two frame corners become the part of the movie, in twips, that fills the viewport. Take
    // a frame 11000 twips wide, a viewport 550 wide and bounds at x = -275 with width 1100: the
    // corners map to 2750 and 8250, the middle half of the frame.
    point p1(frame.m_x_max, frame.m_y_max);
    logical_to_screen(p0);
    logical_to_screen(p1);
    if (s_render_handler == nullptr)
    {
        return;
    }
    s_render_handler->set_blend_mode(blend_mode::BLEND_NORMAL);
    player* owner = m_player.get_ptr();
    s_render_handler->set_context(owner != nullptr ? owner->get_context() : nullptr);
    s_render_handler->begin_display(m_background_color, m_viewport_x0, m_viewport_y0, m_viewport_width,
                                    m_viewport_height, p0.m_x, p1.m_x, p0.m_y, p1.m_y);
}

void root::end_display()
{
    if (s_render_handler == nullptr)
    {
        return;
    }
    s_render_handler->end_display();
    // Cleared only after the handler has finished the frame, which may still need the player's
    // context.
    s_render_handler->set_context(nullptr);
}

void root::set_display_viewport(int x, int y, int w, int h)
{
    if (x == m_viewport_x0 && y == m_viewport_y0 && w == m_viewport_width && h == m_viewport_height)
    {
        return;
    }
    // The viewport fields must be stored before the bounds are set, because set_display_bounds()
    // reads them to publish the visible area.
    m_viewport_x0 = x;
    m_viewport_y0 = y;
    m_viewport_width = w;
    m_viewport_height = h;
    set_display_bounds(x, y, w, h, SCALE_STRETCH);
}

bool root::is_turned() const
{
    if (s_render_handler == nullptr)
    {
        return false;
    }
    const int orientation = s_render_handler->get_orientation();
    // A quarter turn either way swaps the axes, so callers pair the screen width with the frame
    // height. A half turn keeps the pairing and does not count.
    return orientation == render_handler::ORIENTATION_90 || orientation == render_handler::ORIENTATION_270;
}

bool root::frame_size(float* fw, float* fh)
{
    const rect frame = m_def != nullptr ? m_def->get_frame_size() : rect();
    *fw = (frame.m_x_max - frame.m_x_min) * 0.05f;
    *fh = (frame.m_y_max - frame.m_y_min) * 0.05f;
    // Callers divide by both sizes, so an empty frame has to stop them here. The negated test also
    // catches NaN.
    if (!(*fw > 0.0f) || !(*fh > 0.0f))
    {
        if (!m_empty_frame_logged)
        {
            log_error("root: the movie's frame is empty; display bounds and pixel scale stay as they are\n");
            m_empty_frame_logged = true;
        }
        return false;
    }
    return true;
}

void root::set_display_bounds(int x, int y, int w, int h, scale_mode mode)
{
    float fw = 0.0f;
    float fh = 0.0f;
    if (!frame_size(&fw, &fh))
    {
        return;
    }
    const bool turned = is_turned();
    // Screen pixels per movie pixel along each screen axis. For an unturned 550x400 frame in
    // 550x800, sx is 1 and sy is 2, so ratio is 2.
    const float sx = turned ? static_cast<float>(w) / fh : static_cast<float>(w) / fw;
    const float sy = turned ? static_cast<float>(h) / fw : static_cast<float>(h) / fh;
    const float ratio = sy / sx;
    if (mode == SCALE_FILL || mode == SCALE_SHOW_ALL)
    {
        // Both modes even out the two scales, fill by enlarging one side and show-all by shrinking
        // one. With ratio 2 in 550x800, fill widens to 1100 and moves x by -275, so the sides are
        // cut off; show-all cuts the height to 400 and moves y by 200, which leaves bars above and
        // below.
        const bool grow_width = mode == SCALE_FILL ? ratio >= 1.0f : ratio < 1.0f;
        if (grow_width)
        {
            const int w2 = static_cast<int>(ratio * static_cast<float>(w));
            x -= (w2 - w) / 2;
            w = w2;
        }
        else
        {
            const int h2 = static_cast<int>(static_cast<float>(h) / ratio);
            y -= (h2 - h) / 2;
            h = h2;
        }
    }
    if (x == m_display_x && y == m_display_y && w == m_display_width && h == m_display_height)
    {
        return;
    }
    m_display_x = x;
    m_display_y = y;
    m_display_width = w;
    m_display_height = h;
    // Computed again because fitting may have changed w or h. After a fit the two agree apart from
    // rounding; a stretch can leave them apart, and then the larger one counts.
    const float scale_a = turned ? static_cast<float>(w) / fh : static_cast<float>(w) / fw;
    const float scale_b = turned ? static_cast<float>(h) / fw : static_cast<float>(h) / fh;
    m_pixel_scale = scale_a > scale_b ? scale_a : scale_b;

    player* owner = m_player.get_ptr();
    if (owner == nullptr || owner->get_global() == nullptr)
    {
        return;
    }
    point p0(0.0f, 0.0f);
    point p1(static_cast<float>(m_viewport_x0 + m_viewport_width),
             static_cast<float>(m_viewport_y0 + m_viewport_height));
    // Gives scripts the visible area in movie pixels. With the viewport at x = 0 and 550 wide, and
    // bounds at -275 with width 1100 for a 550-pixel frame, xMin is 137.5 and xMax 412.5.
    screen_to_logical(p0);
    screen_to_logical(p1);
    as_object* viewport = new (swf::MEMHINT_DEFAULT) as_object(owner);
    viewport->set_member(rt_stringi("xMin"), as_value(p0.m_x));
    viewport->set_member(rt_stringi("yMin"), as_value(p0.m_y));
    viewport->set_member(rt_stringi("xMax"), as_value(p1.m_x));
    viewport->set_member(rt_stringi("yMax"), as_value(p1.m_y));
    owner->get_global()->set_member(rt_stringi("Viewport"), as_value(viewport));
}

void root::screen_to_logical(point& p)
{
    float fw = 0.0f;
    float fh = 0.0f;
    // Without a usable frame or bounds the point is left as it came, which avoids a division by
    // zero.
    if (!frame_size(&fw, &fh) || m_display_width == 0 || m_display_height == 0)
    {
        return;
    }
    const float bx = static_cast<float>(m_display_x);
    const float by = static_cast<float>(m_display_y);
    const float bw = static_cast<float>(m_display_width);
    const float bh = static_cast<float>(m_display_height);
    if (is_turned())
    {
        // The movie's x runs along the bounds' height: the bounds' y offset and height map it,
        // the x offset and width map y.
        const float x = (p.m_x - by) / (bh / fw);
        const float y = (p.m_y - bx) / (bw / fh);
        p.m_x = x;
        p.m_y = y;
    }
    else
    {
        // Takes off the bounds' offset, then divides by the scale. With bounds at -275 and 1100
        // wide for a 550-pixel frame, screen x 275 becomes 550 / 2 = 275.
        p.m_x = (p.m_x - bx) / (bw / fw);
        p.m_y = (p.m_y - by) / (bh / fh);
    }
}

void root::logical_to_screen(point& p)
{
    const rect frame = m_def != nullptr ? m_def->get_frame_size() : rect();
    const float frame_w = frame.m_x_max - frame.m_x_min;
    const float frame_h = frame.m_y_max - frame.m_y_min;
    if (m_display_width == 0 || m_display_height == 0)
    {
        return;
    }
    const float bx = static_cast<float>(m_display_x);
    const float by = static_cast<float>(m_display_y);
    const float bw = static_cast<float>(m_display_width);
    const float bh = static_cast<float>(m_display_height);
    const float vw = static_cast<float>(m_viewport_width);
    const float vh = static_cast<float>(m_viewport_height);
    if (is_turned())
    {
        // Both results are worked out before either is stored, and each axis uses the viewport and
        // bounds of the other screen axis, because the picture lies on its side.
        const float x = (vh / bh) * p.m_x - (by / bh) * frame_w;
        const float y = (vw / bw) * p.m_y - (bx / bw) * frame_h;
        p.m_x = x;
        p.m_y = y;
    }
    else
    {
        p.m_x = (vw / bw) * p.m_x - (bx / bw) * frame_w;
        p.m_y = (vh / bh) * p.m_y - (by / bh) * frame_h;
    }
}

void root::set_frame_rate(float fps)
{
    // Written as a negated range so that NaN is refused as well.
    if (!(fps >= 1.0f && fps <= 120.0f))
    {
        return;
    }
    m_frame_time = 1.0f / fps;
    if (m_def != nullptr)
    {
        // The definition is kept in step because get_movie_fps() and the constructor of a later
        // root read the rate from there.
        m_def->set_frame_rate(fps);
    }
}

void root::set_flash_vars(const rt_string& vars)
{
    if (m_movie == nullptr)
    {
        return;
    }
    const char* text = vars.c_str();
    const int length = vars.length();
    int pos = 0;
    while (pos < length)
    {
        // In "a=1,b=2" the first pass finds eq = 1 and end = 3, and the next starts at 4. The name
        // ends at the first '=', so "a=b=c" sets a to "b=c". Commas cannot be escaped and spaces
        // are kept.
        int eq = pos;
        while (eq < length && text[eq] != '=')
        {
            ++eq;
        }
        // A last piece without '=' is ignored; the pairs before it have already been set.
        if (eq >= length)
        {
            return;
        }
        int end = eq + 1;
        while (end < length && text[end] != ',')
        {
            ++end;
        }
        rt_string name;
        name.resize(eq - pos);
        for (int i = 0; i < eq - pos; ++i)
        {
            name.get_buffer()[i] = text[pos + i];
        }
        rt_string value;
        value.resize(end - eq - 1);
        for (int i = 0; i < end - eq - 1; ++i)
        {
            value.get_buffer()[i] = text[eq + 1 + i];
        }
        as_value v;
        v.set_rt_string(value);
        m_movie->set_member(rt_stringi(name), v);
        if (end >= length)
        {
            return;
        }
        pos = end + 1;
    }
}

void root::notify_mouse_state(int x, int y, int buttons)
{
    m_mouse_x = x;
    m_mouse_y = y;
    m_mouse_buttons = buttons;
}

void root::get_mouse_state(int* x, int* y, int* buttons)
{
    if (x != nullptr)
    {
        *x = m_mouse_x;
    }
    if (y != nullptr)
    {
        *y = m_mouse_y;
    }
    if (buttons != nullptr)
    {
        *buttons = m_mouse_buttons;
    }
}

void root::start_drag(character* ch, bool lock_center, bool bounded, const rect& bounds)
{
    m_drag_state.m_character = ch;
    m_drag_state.m_lock_center = lock_center;
    m_drag_state.m_bound = bounded;
    // A new drag must not reuse the origin recorded for the one before.
    m_drag_state.m_origin_set = false;
    m_drag_state.m_bound_x0 = bounds.m_x_min;
    m_drag_state.m_bound_y0 = bounds.m_y_min;
    m_drag_state.m_bound_x1 = bounds.m_x_max;
    m_drag_state.m_bound_y1 = bounds.m_y_max;
    // Flags the character and each of its ancestors up to the top. A null character skips the
    // loop.
    for (character* c = ch; c != nullptr; c = c->get_parent())
    {
        c->set_needs_advance(true);
    }
}

void root::get_viewport(int* x, int* y, int* w, int* h) const
{
    *x = m_viewport_x0;
    *y = m_viewport_y0;
    *w = m_viewport_width;
    *h = m_viewport_height;
}

void root::get_display_bounds(int* x, int* y, int* w, int* h) const
{
    *x = m_display_x;
    *y = m_display_y;
    *w = m_display_width;
    *h = m_display_height;
}

bool root::has_looped() const
{
    return m_movie != nullptr && m_movie->has_looped();
}

bool root::goto_labeled_frame(const rt_stringi& label)
{
    int frame = 0;
    if (m_def == nullptr || !m_def->get_labeled_frame(label, &frame) || m_movie == nullptr)
    {
        return false;
    }
    m_movie->goto_frame(frame);
    // True means that the label exists and there is a movie; the result of the jump itself is not
    // passed on.
    return true;
}

void root::set_play_state(character::play_state state)
{
    if (m_movie != nullptr)
    {
        m_movie->set_play_state(state);
    }
}

character::play_state root::get_play_state() const
{
    return m_movie != nullptr ? m_movie->get_play_state() : character::STOP;
}

void root::set_variable(const char* path, const char* value)
{
    if (m_movie != nullptr)
    {
        m_movie->set_variable(path, value);
    }
}

void root::set_variable(const char* path, const wchar_t* value)
{
    if (m_movie != nullptr)
    {
        m_movie->set_variable(path, value);
    }
}

const char* root::get_variable(const char* path) const
{
    // Without a movie this answers an empty string, whereas call_method_args() answers null, so
    // callers of the latter must check.
    return m_movie != nullptr ? m_movie->get_variable(path) : "";
}

const char* root::call_method(const char* name, const char* arg_format, ...)
{
    va_list args;
    va_start(args, arg_format);
    const char* result = call_method_args(name, arg_format, args);
    va_end(args);
    return result;
}

const char* root::call_method_args(const char* name, const char* arg_format, va_list args)
{
    return m_movie != nullptr ? m_movie->call_method_args(name, arg_format, args) : nullptr;
}

rt_string root::call_method(const char* name, as_value* args, int arg_count)
{
    return m_movie != nullptr ? m_movie->call_method(name, args, arg_count) : rt_string();
}

void root::set_visible(bool visible)
{
    if (m_movie != nullptr)
    {
        m_movie->set_visible(visible);
    }
}

bool root::get_visible() const
{
    return m_movie != nullptr && m_movie->get_visible();
}

void root::attach_display_callback(const char* path, display_callback callback, void* user)
{
    if (m_movie != nullptr && m_movie->is(AS_SPRITE))
    {
        // The cast is valid only because the type was tested first. For a root movie of another
        // kind the request is dropped silently.
        static_cast<sprite_instance*>(m_movie.get_ptr())->attach_display_callback(path, callback, user);
    }
}

int root::get_movie_version()
{
    return m_def != nullptr ? m_def->get_version() : 0;
}

int root::get_movie_width()
{
    // Taken from the definition's frame, not from the viewport. Twips are twentieths of a pixel,
    // so 11000 give 550; fractions are cut off.
    return m_def != nullptr
               ? static_cast<int>((m_def->get_frame_size().m_x_max - m_def->get_frame_size().m_x_min) * 0.05f)
               : 0;
}

int root::get_movie_height()
{
    return m_def != nullptr
               ? static_cast<int>((m_def->get_frame_size().m_y_max - m_def->get_frame_size().m_y_min) * 0.05f)
               : 0;
}

float root::get_movie_fps()
{
    return m_def != nullptr ? m_def->get_frame_rate() : 0.0f;
}

} // namespace flashrt
