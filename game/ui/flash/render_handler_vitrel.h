#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/rect.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SDriverRenderState.h"
#include "flashrt/cxform.h"
#include "flashrt/matrix.h"
#include "flashrt/point.h"
#include "flashrt/render_handler.h"
#include "flashrt/triangle_intersector.h"
#include "game/ui/flash/BufferedRenderer.h"
#include "game/ui/flash/bitmap_info_ogl.h"

#include <vector>

namespace vitrel
{
namespace video
{
class CMaterialRenderer;
} // namespace video
} // namespace vitrel

namespace flashrt
{

/// The Flash runtime's drawing interface on the engine's OpenGL ES 2 driver. Positions stay in
/// twips; the view transform set by `begin_display` maps the movie's frame rectangle onto the
/// viewport. Every draw but lines goes through the embedded batcher; masks use the depth buffer
/// and blend modes the materials of "flashrt_effects.vdae". One per process, main thread only.
class render_handler_vitrel : public render_handler
{
public:
    /// How a fill or line draws: mode 0 disabled, 1 solid colour, 2 bitmap repeating, 3 bitmap
    /// clamped to its edge. The bitmap is not held.
    struct style
    {
        int m_mode = 0;
        rgba m_color = rgba(255, 255, 255, 255);
        bitmap_info* m_bitmap = nullptr;
        matrix m_bitmap_matrix;
        float m_width = 0.0f;
    };

    /// Holds one reference on `driver` (never null) and loads the blend-mode materials from the
    /// effect "_1_-_Default-fx" of "flashrt_effects.vdae".
    explicit render_handler_vitrel(vitrel::video::IVideoDriver* driver);
    ~render_handler_vitrel() override;
    render_handler_vitrel(const render_handler_vitrel&) = delete;
    render_handler_vitrel& operator=(const render_handler_vitrel&) = delete;

    bitmap_info* create_bitmap_info_empty() override;
    bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) override;
    bitmap_info* create_bitmap_info_rgb(image_rgb* image) override;
    bitmap_info* create_bitmap_info_rgba(image_rgba* image) override;
    bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture* texture) override;
    bitmap_info* create_bitmap_info_native(int width, int height, const membuf* data) override;
    bitmap_info* create_bitmap_info_target(int width, int height) override;
    video_handler* create_video_handler() override { return nullptr; }

    void begin_display(rgba background_color, int viewport_x0, int viewport_y0, int viewport_width,
                       int viewport_height, float x0, float x1, float y0, float y1) override;
    void end_display() override;
    void set_blend_mode(blend_mode::id mode) override;
    void set_target(bitmap_info* target) override;
    void clear_frame_buffer() override {}
    void read_frame_buffer(int, int, int, int, unsigned char*) override {}
    void set_wire_frame(bool on) override { m_renderer.setWireFrame(on); }
    void set_buffer_capacity(buffer_mode mode, int capacity) override;
    void set_context(player_context* context) override;
    void set_matrix(const matrix& m) override { m_matrix = m; }
    void set_cxform(const cxform& cx) override { m_cxform = cx; }
    void draw_mesh_strip(const void* coords, int vertex_count) override;
    void draw_triangle_list(const void* coords, int vertex_count, const unsigned short* indices,
                            int index_count) override;
    void draw_line_strip(const void* coords, int vertex_count) override;
    void draw(render_cache* cache, character* ch) override;
    void fill_style_disable(int fill_side) override;
    void fill_style_color(int fill_side, const rgba& color) override;
    void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wrap) override;
    void line_style_disable() override { m_line_style.m_mode = 0; }
    void line_style_color(rgba color) override;
    void line_style_width(float width) override { m_line_style.m_width = width; }
    void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv_coords,
                     rgba color) override;
    void set_antialiased(bool) override {}
    void begin_submit_mask() override;
    void end_submit_mask() override;
    void disable_mask() override;
    void flush() override { m_renderer.flush(); }
    bool is_visible(const rect& bound) override;
    void open() override {}
    void reset() override;
    orientation_mode get_orientation() override { return ORIENTATION_0; }
    void begin_display_callback() override;
    void end_display_callback() override;
    void recreate_no_bitmap() override;

    /// Takes the vertices (`n` of them, in the scratch array) for nested mask clipping while a
    /// mask is being submitted; non-zero when they were taken and must not be queued.
    int process_mask_intersection(const Vertex* vertices, int n, const std::uint16_t* indices, int m,
                                  vitrel::video::E_PRIMITIVE_TYPE primitive);

    BufferedRenderer& get_renderer() { return m_renderer; }
    bitmap_info_ogl& get_white_bitmap() { return m_white; }
    int get_mask_level() const { return m_mask_level; }
    float get_mask_depth() const { return m_mask_depth; }
    /// The clip triangles (three points each) of mask level `level` (1-based); empty when none.
    const std::vector<point>& get_clip_list(int level) const;
    const style& get_fill_style(int side) const { return m_fill_styles[side == 1 ? 1 : 0]; }
    const style& get_line_style() const { return m_line_style; }
    float get_frame_width() const { return m_frame_width; }
    float get_frame_height() const { return m_frame_height; }

private:
    void draw_mesh_primitive(vitrel::video::E_PRIMITIVE_TYPE primitive, const void* coords, int n,
                             const std::uint16_t* indices, int m);
    /// Grows the scratch array to at least `n` vertices and points the own buffer at it.
    void reserve_scratch(int n);
    /// Queues the clip triangles of `level` as white triangles at the current mask depth.
    void queue_clip_triangles(int level);
    /// Sets the Flash projection, view and world transforms on the driver.
    void apply_flash_transforms();
    float snap(float twips) const;
    /// Clears the frame's depth buffer the first time something may read it (a mask, a display
    /// callback, a switch of render target); a frame without any draws no depth at all.
    void clear_depth_if_pending();
    /// Lays out the white bitmap and tells the batcher its texture is the one of solid fills.
    void layout_white();

    /// Held: released after everything else the handler owns.
    boost::intrusive_ptr<vitrel::video::IVideoDriver> m_driver;
    player_context* m_context = nullptr;
    vitrel::video::detail::driver::SRenderState m_saved_state;
    vitrel::core::CMatrix4<float> m_saved_projection;
    vitrel::core::CMatrix4<float> m_saved_view;
    vitrel::core::CMatrix4<float> m_saved_world;
    vitrel::core::rect<int> m_saved_viewport;
    vitrel::core::CMatrix4<float> m_flash_projection;
    vitrel::core::CMatrix4<float> m_flash_view;
    vitrel::core::CMatrix4<float> m_flash_world;
    BufferedRenderer m_renderer;
    bool m_saved_batching = false;
    float m_frame_width = 0.0f;
    float m_frame_height = 0.0f;
    /// Set by a `begin_display` whose frame rectangle has no area: the frame draws nothing.
    bool m_frame_empty = false;
    /// Set by `begin_display`: the depth buffer is still to be cleared for this frame.
    bool m_depth_clear_pending = false;
    /// One entry per `set_target` not yet undone: whether it pushed a render target, so that the
    /// matching `set_target(null)` pops only what it pushed.
    std::vector<bool> m_target_pushes;
    matrix m_matrix;
    cxform m_cxform;
    int m_mask_level = 0;
    float m_mask_depth = 0.0f;
    /// Entry k − 1 holds the clip triangles of mask level k.
    std::vector<std::vector<point>> m_clip_lists;
    /// The triangles of the shape being offered for mask clipping, and the intersector's output.
    std::vector<point> m_scratch_clip;
    array<point> m_intersection;
    triangle_intersector m_intersector;
    int m_scratch_capacity = 0;
    array<Vertex> m_scratch;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    bitmap_info_ogl m_white;
    style m_fill_styles[2];
    style m_line_style;
};

} // namespace flashrt
