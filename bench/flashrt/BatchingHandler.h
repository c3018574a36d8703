/*
 * Gives the player a renderer whose cost is only the vertex work. draw_mesh_strip() and
 * draw_bitmap() transform points and write them into m_vertices, a ring that m_next walks and that
 * is never flushed. Strips use the matrix and fill colour left by earlier set_matrix() and
 * fill_style_color() calls, while bitmaps bring their own. The remaining drawing and state calls
 * do nothing, and the bitmap factories hand out placeholders of a fixed size.
 */
#pragma once

// The render handler of the Flash benchmarks: it does with each draw call what a batching handler
// does (vertices through the matrix into a buffer) and nothing else.

#include "flashrt/flashrt_alloc.h"
#include "flashrt/matrix.h"
#include "flashrt/membuf.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"

#include <cstdint>

namespace bench_flash
{

// Holds no pixels and reports 8 × 8 whatever size was asked for, which matches the bitmap in the
// clip benchmark's movie.
class fixed_bitmap : public flashrt::bitmap_info
{
public:
    int get_width() const override { return 8; }
    int get_height() const override { return 8; }
};

/// A render handler that does what a batching handler does with a bitmap (the quad's four corners
/// through the matrix, with their texture coordinates and colour, into a vertex buffer) and with a
/// triangle strip.
class counting_handler : public flashrt::render_handler
{
public:
    flashrt::bitmap_info* create_bitmap_info_empty() override { return make(); }
    flashrt::bitmap_info* create_bitmap_info_alpha(int, int, unsigned char*) override { return make(); }
    flashrt::bitmap_info* create_bitmap_info_rgb(flashrt::image_rgb*) override { return make(); }
    flashrt::bitmap_info* create_bitmap_info_rgba(flashrt::image_rgba*) override { return make(); }
    flashrt::bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture*) override { return make(); }
    flashrt::bitmap_info* create_bitmap_info_native(int, int, const flashrt::membuf* data) override
    {
        // The call takes over data and destroys it at once, as no pixels are kept; the caller must
        // not use it afterwards.
        flashrt::destruct(data);
        return make();
    }
    flashrt::bitmap_info* create_bitmap_info_target(int, int) override { return make(); }
    // No video support: callers get null and have to cope with it.
    video_handler* create_video_handler() override { return nullptr; }
    void begin_display(flashrt::rgba, int, int, int, int, float, float, float, float) override {}
    void end_display() override {}
    void set_blend_mode(flashrt::blend_mode::id) override {}
    void set_target(flashrt::bitmap_info*) override {}
    void clear_frame_buffer() override {}
    void read_frame_buffer(int, int, int, int, unsigned char*) override {}
    void set_wire_frame(bool) override {}
    void set_buffer_capacity(buffer_mode, int) override {}
    void set_context(flashrt::player_context*) override {}
    // Keeps a copy, so the caller's matrix need not outlive the call.
    void set_matrix(const flashrt::matrix& m) override { m_matrix = m; }
    void set_cxform(const flashrt::cxform&) override {}
    /// The strip's corners through the current matrix into the vertex buffer, as a batching handler
    /// would take them.
    void draw_mesh_strip(const void* coords, int vertex_count) override
    {
        // Read as packed x, y pairs, so coords must hold 2 × vertex_count floats. A count of zero
        // writes nothing but still counts as a draw.
        const float* xy = static_cast<const float*>(coords);
        const flashrt::matrix& m = m_matrix;
        for (int i = 0; i < vertex_count; ++i)
        {
            vertex& v = m_vertices[m_next];
            // Column 2 is the translation. With a first row of {2, 0, 100}, the point (5, 7) gets
            // x = 2 × 5 + 0 × 7 + 100 = 110.
            v.x = m.m_[0][0] * xy[i * 2] + m.m_[0][1] * xy[i * 2 + 1] + m.m_[0][2];
            v.y = m.m_[1][0] * xy[i * 2] + m.m_[1][1] * xy[i * 2 + 1] + m.m_[1][2];
            v.u = 0.0f;
            v.v = 0.0f;
            v.color = m_fill;
            // Wraps from 4095 to 0, so m_next is always a valid index; older vertices are simply
            // overwritten.
            m_next = (m_next + 1) % VERTICES;
        }
        ++m_draws;
    }
    void draw_triangle_list(const void*, int, const unsigned short*, int) override {}
    void draw_line_strip(const void*, int) override {}
    void draw(flashrt::render_cache*, flashrt::character*) override {}
    void fill_style_disable(int) override {}
    void fill_style_color(int, const flashrt::rgba& color) override
    {
        // Red goes in the lowest byte and alpha in the highest: (1, 2, 3, 255) becomes 0xFF030201.
        // Alpha is widened first because 255 << 24 does not fit a signed 32-bit int.
        m_fill = static_cast<std::uint32_t>(color.m_r) | (color.m_g << 8) | (color.m_b << 16) |
                 (static_cast<std::uint32_t>(color.m_a) << 24);
    }
    // Leaves m_fill alone, so a strip drawn after this still takes the last plain colour.
    void fill_style_bitmap(int, flashrt::bitmap_info*, const flashrt::matrix&, bitmap_wrap_mode) override {}
    void line_style_disable() override {}
    void line_style_color(flashrt::rgba) override {}
    void line_style_width(float) override {}
    void draw_bitmap(const flashrt::matrix& m, flashrt::bitmap_info*, const flashrt::rect& coords,
                     const flashrt::rect& uv, flashrt::rgba color) override
    {
        // Corners in strip order: (min, min), (max, min), (min, max), (max, max). The texture
        // arrays follow the same order, so index i must mean the same corner in all four.
        const float xs[4] = {coords.m_x_min, coords.m_x_max, coords.m_x_min, coords.m_x_max};
        const float ys[4] = {coords.m_y_min, coords.m_y_min, coords.m_y_max, coords.m_y_max};
        const float us[4] = {uv.m_x_min, uv.m_x_max, uv.m_x_min, uv.m_x_max};
        const float vs[4] = {uv.m_y_min, uv.m_y_min, uv.m_y_max, uv.m_y_max};
        const std::uint32_t packed = static_cast<std::uint32_t>(color.m_r) | (color.m_g << 8) |
                                     (color.m_b << 16) | (static_cast<std::uint32_t>(color.m_a) << 24);
        for (int i = 0; i < 4; ++i)
        {
            vertex& v = m_vertices[m_next];
            // Uses the matrix passed in, not m_matrix, which stays as it was for later strips.
            v.x = m.m_[0][0] * xs[i] + m.m_[0][1] * ys[i] + m.m_[0][2];
            v.y = m.m_[1][0] * xs[i] + m.m_[1][1] * ys[i] + m.m_[1][2];
            v.u = us[i];
            v.v = vs[i];
            v.color = packed;
            m_next = (m_next + 1) % VERTICES;
        }
        ++m_draws;
    }
    void set_antialiased(bool) override {}
    void begin_submit_mask() override {}
    void end_submit_mask() override {}
    void disable_mask() override {}
    // Claims that everything is visible, so no caller skips a draw on the strength of this answer.
    bool is_visible(const flashrt::rect&) override { return true; }
    void open() override {}

    struct vertex
    {
        float x, y, u, v;
        std::uint32_t color;
    };
    static const int VERTICES = 4096;
    // Public, so that a benchmark can pass it to DoNotOptimize and keep the writes from being
    // removed.
    vertex m_vertices[VERTICES];
    int m_next = 0;
    flashrt::matrix m_matrix;
    // Zero, which is transparent black, until the first fill_style_color().
    std::uint32_t m_fill = 0;
    long m_draws = 0;

private:
    // Returns a new object on each call; the caller takes it into its own reference counting.
    static flashrt::bitmap_info* make() { return new (swf::MEMHINT_DEFAULT) fixed_bitmap(); }
};

} // namespace bench_flash
