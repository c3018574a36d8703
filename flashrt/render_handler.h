#pragma once

#include "flashrt/ref_counted.h"
#include "flashrt/rgba.h"
#include "flashrt/rt_string.h"

namespace vitrel
{
namespace video
{
class ITexture;
} // namespace video
} // namespace vitrel

namespace flashrt
{

class character;
class cxform;
class image_rgb;
class image_rgba;
class matrix;
class membuf;
class player_context;
class rect;
class render_cache;

/// How a character's pixels combine with what is below them.
namespace blend_mode
{
enum id
{
    BLEND_NORMAL = 0,
    BLEND_LAYER,
    BLEND_MULTIPLY,
    BLEND_SCREEN,
    BLEND_LIGHTEN,
    BLEND_DARKEN,
    BLEND_DIFFERENCE,
    BLEND_ADD,
    BLEND_SUBTRACT,
    BLEND_INVERT,
    BLEND_ALPHA,
    BLEND_ERASE,
    BLEND_OVERLAY,
    BLEND_HARDLIGHT
};
} // namespace blend_mode

/// A bitmap or texture made by the render handler and shared through `smart_ptr`. The base holds
/// only the export name: every other operation does nothing, sizes are 0 and `lock` gives null.
class bitmap_info : public ref_counted
{
public:
    /// Texture filters, mapped one to one onto the engine's.
    enum filter_mode
    {
        FILTER_0 = 0,
        FILTER_1,
        FILTER_2,
        FILTER_3,
        FILTER_4,
        FILTER_5
    };

    ~bitmap_info() override;

    /// Creates the GPU texture from pending pixel data.
    virtual void layout() {}
    virtual void unlayout() {}
    virtual void activate() {}
    virtual void set_writable() {}
    /// Maps the pixels for writing; null when the bitmap has none.
    virtual unsigned char* lock() { return nullptr; }
    virtual void unlock() {}
    /// Replaces the texture and the nominal size.
    virtual void set_texture(vitrel::video::ITexture* /*texture*/, int /*width*/, int /*height*/) {}
    /// Nominal size in pixels.
    virtual int get_width() const { return 0; }
    virtual int get_height() const { return 0; }
    virtual void set_min_filter(filter_mode /*mode*/) {}
    virtual void set_mag_filter(filter_mode /*mode*/) {}
    virtual bool is_layout() const { return false; }
    /// Size of the storage actually allocated (may exceed the nominal size).
    virtual int get_internal_width() const { return get_width(); }
    virtual int get_internal_height() const { return get_height(); }
    /// The name the movie exports the bitmap under, empty for a bitmap no movie exports. Hosts
    /// find the bitmaps they replace with textures of their own by it; replacing the texture keeps
    /// the name.
    virtual rt_string get_name() const { return m_name; }
    /// Records the export name; the runtime sets it while it loads the exporting movie.
    void set_name(const rt_string& name) { m_name = name; }

private:
    rt_string m_name;
};

/// The one renderer the runtime draws through; the host implements it on its video driver. Every
/// coordinate the runtime passes is in twips. `fill_side` is 0 in every call the runtime makes.
class render_handler
{
public:
    enum bitmap_wrap_mode
    {
        WRAP_REPEAT = 0,
        WRAP_CLAMP = 1
    };

    enum cursor_type
    {
        SYSTEM_CURSOR = 0,
        ACTIVE_CURSOR = 1
    };

    /// 0 and 2 keep the screen axes, 1 and 3 swap them.
    enum orientation_mode
    {
        ORIENTATION_0 = 0,
        ORIENTATION_90 = 1,
        ORIENTATION_180 = 2,
        ORIENTATION_270 = 3
    };

    /// Kinds of buffer whose capacity `set_buffer_capacity` sets; the runtime never calls it.
    enum buffer_mode
    {
        BUFFER_VERTEX = 0,
        BUFFER_INDEX = 1
    };

    class video_handler;

    render_handler() : snap_to_pixels(true) {}
    virtual ~render_handler();

    virtual bitmap_info* create_bitmap_info_empty() = 0;
    /// `data` holds `width`·`height` alpha bytes, or is null for a bitmap filled later by `lock`.
    virtual bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) = 0;
    virtual bitmap_info* create_bitmap_info_rgb(image_rgb* image) = 0;
    virtual bitmap_info* create_bitmap_info_rgba(image_rgba* image) = 0;
    /// Wraps an existing engine texture and keeps it alive.
    virtual bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture* texture) = 0;
    /// Pixel data already in the host's format. The handler takes the buffer over (the bitmap keeps
    /// it as its texture's source data) and frees it with `destruct`.
    virtual bitmap_info* create_bitmap_info_native(int width, int height, const membuf* data) = 0;
    virtual bitmap_info* create_bitmap_info_target(int width, int height) = 0;
    virtual video_handler* create_video_handler() = 0;

    /// Starts a frame. The viewport is in screen pixels; x0, x1, y0, y1 are the corners of the
    /// movie's frame rectangle.
    virtual void begin_display(rgba background_color, int viewport_x0, int viewport_y0, int viewport_width,
                               int viewport_height, float x0, float x1, float y0, float y1) = 0;
    virtual void end_display() = 0;
    virtual void set_blend_mode(blend_mode::id mode) = 0;
    virtual void set_target(bitmap_info* target) = 0;
    virtual void clear_frame_buffer() = 0;
    virtual void read_frame_buffer(int x, int y, int width, int height, unsigned char* buffer) = 0;
    virtual void set_wire_frame(bool on) = 0;
    virtual void set_buffer_capacity(buffer_mode mode, int capacity) = 0;
    virtual void set_context(player_context* context) = 0;
    virtual void set_matrix(const matrix& m) = 0;
    virtual void set_cxform(const cxform& cx) = 0;
    /// `coords` holds `vertex_count` pairs of 32-bit floats forming one triangle strip.
    virtual void draw_mesh_strip(const void* coords, int vertex_count) = 0;
    virtual void draw_triangle_list(const void* coords, int vertex_count, const unsigned short* indices,
                                    int index_count) = 0;
    virtual void draw_line_strip(const void* coords, int vertex_count) = 0;
    virtual void draw(render_cache* cache, character* ch) = 0;
    virtual void fill_style_disable(int fill_side) = 0;
    virtual void fill_style_color(int fill_side, const rgba& color) = 0;
    /// The matrix maps twips to texture coordinates.
    virtual void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m,
                                   bitmap_wrap_mode wrap) = 0;
    virtual void line_style_disable() = 0;
    virtual void line_style_color(rgba color) = 0;
    virtual void line_style_width(float width) = 0;
    /// One textured quad; with `snap_to_pixels` the handler rounds its corners to whole pixels
    /// (see `snap_twips`).
    virtual void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv_coords,
                             rgba color) = 0;
    virtual void set_antialiased(bool on) = 0;
    virtual void begin_submit_mask() = 0;
    virtual void end_submit_mask() = 0;
    virtual void disable_mask() = 0;
    /// Issues pending batched draws; called before a texture's pixels change.
    virtual void flush() {}
    virtual void set_cursor(cursor_type /*cursor*/) {}
    virtual bool is_visible(const rect& bound) = 0;
    virtual void open() = 0;
    virtual void reset() {}
    virtual void set_orientation(orientation_mode /*mode*/) {}
    virtual orientation_mode get_orientation() { return ORIENTATION_0; }
    virtual void begin_display_callback() {}
    virtual void end_display_callback() {}
    /// Called after the graphics context was lost and made again.
    virtual void recreate_no_bitmap() {}

    /// A vertex position in twips rounded to a whole pixel the way `draw_bitmap` snaps: truncated,
    /// 10 added, then divided by 20 and multiplied by 20 in integers.
    static int snap_twips(float twips) { return (static_cast<int>(twips) + 10) / 20 * 20; }

    bool snap_to_pixels;
};

/// The installed handler; null until the host installs one. Every draw call is skipped while null.
extern render_handler* s_render_handler;

/// Made by the host on its video driver (allocated through the runtime's allocation hook); the
/// runtime only declares it.
render_handler* create_render_handler_vitrel(void* driver);

namespace render
{

/// The placeholder bitmap made when no handler is installed: size 0, no texture, `lock` null.
class bogus_bi : public bitmap_info
{
public:
    ~bogus_bi() override;
};

// Each forwards to the installed handler's operation of the same name, or, without a handler,
// returns a new `bogus_bi` whose reference the caller takes.
bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data);
bitmap_info* create_bitmap_info_rgb(image_rgb* image);
bitmap_info* create_bitmap_info_rgba(image_rgba* image);
bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture* texture);
/// Hands `data` over to the handler; without one the buffer is freed here.
bitmap_info* create_bitmap_info_native(int width, int height, const membuf* data);
/// With a handler a 2×2 alpha bitmap with the bytes 255, 0, 0, 0.
bitmap_info* create_bitmap_info_empty();

} // namespace render

} // namespace flashrt
