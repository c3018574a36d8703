/*
 * Replaces the renderer in tests with objects that remember what they were asked to do. State
 * setters store their arguments in the current_ fields, and a strip draw copies those fields next
 * to its vertices, so a test can check the state that was in force at that draw. Creation requests
 * go through one helper that adds a text line to the call list and returns a bitmap whose size and
 * pixels can be inspected. Nothing is recorded until the handler is reachable through the global
 * handler pointer, which the installer at the end sets and clears.
 */
#pragma once

#include "flashrt/cxform.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/image.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "flashrt/membuf.h"
#include "flashrt/render_handler.h"

#include <string>
#include <vector>

namespace render_test
{

/// A bitmap that remembers how it was made.
class recorded_bitmap : public flashrt::bitmap_info
{
public:
    recorded_bitmap(int width, int height, const unsigned char* data) : m_width(width), m_height(height)
    {
        // The constructor assumes one byte per pixel, so a 3 by 2 bitmap copies 6 bytes. With null
        // data the pixel vector stays empty until lock() or a factory fills it.
        if (data != nullptr)
        {
            m_pixels.assign(data, data + width * height);
        }
    }
    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    void set_texture(vitrel::video::ITexture* texture, int width, int height) override
    {
        // The size changes here but the pixel vector does not; the next lock() brings it in line.
        m_texture = texture;
        m_width = width;
        m_height = height;
    }

    /// Maps the pixels (width × height × bytes per pixel) and counts the calls.
    unsigned char* lock() override
    {
        // Widening the first factor makes the whole product a std::size_t. resize() keeps bytes
        // already stored and adds zeros for new ones, so pixels written under an earlier lock
        // survive when the size is unchanged. A 2 by 2 bitmap at 4 bytes per pixel maps 16 bytes.
        // The returned pointer is good until the vector is next reallocated.
        m_pixels.resize(static_cast<std::size_t>(m_width) * m_height * m_bytes_per_pixel);
        ++m_locks;
        return m_pixels.data();
    }
    void unlock() override { ++m_unlocks; }
    void set_writable() override { m_writable = true; }

    vitrel::video::ITexture* m_texture = nullptr;
    // Stays 1 for alpha and other plain bitmaps; note_image() raises it to 3 or 4, which changes
    // how much lock() maps.
    int m_bytes_per_pixel = 1;
    int m_locks = 0;
    int m_unlocks = 0;
    bool m_writable = false;

    int m_width;
    int m_height;
    std::vector<unsigned char> m_pixels;
};

/// A render handler that writes every call it receives into a list of lines.
class recording_render_handler : public flashrt::render_handler
{
public:
    struct drawn_bitmap
    {
        flashrt::matrix m;
        // Borrowed pointer: the record adds no reference, so a test may follow it only while
        // something else keeps the bitmap alive.
        flashrt::bitmap_info* bi;
        flashrt::rect coords;
        flashrt::rect uv;
        flashrt::rgba color;
    };

    /// One triangle strip or line strip with the state it was drawn in.
    struct drawn_strip
    {
        bool line;
        // Two floats per vertex, x and y in turn, copied out of the caller's buffer.
        std::vector<float> coords;
        flashrt::matrix m;
        flashrt::cxform cx;
        flashrt::rgba fill_color;
        flashrt::bitmap_info* fill_bitmap; // null for a solid fill
        flashrt::matrix fill_matrix;
        int wrap;
        flashrt::rgba line_color;
        float line_width;
    };

    // Holds creation, display, matrix, draw and mask calls in the order they arrive. Fill and line
    // style changes add no line here; they show up only through the current_ fields and the
    // strips.
    std::vector<std::string> calls;
    std::vector<drawn_bitmap> bitmaps;
    std::vector<drawn_strip> strips;
    flashrt::matrix current_matrix;
    flashrt::cxform current_cxform;
    flashrt::rgba current_fill_color;
    flashrt::bitmap_info* current_fill_bitmap = nullptr;
    flashrt::matrix current_fill_matrix;
    // The value -1 marks that no bitmap fill is set, and fill_style_color() puts it back.
    int current_wrap = -1;
    flashrt::rgba current_line_color;
    float current_line_width = 0.0f;
    orientation_mode orientation = ORIENTATION_0;
    int viewport[4] = {0, 0, 0, 0};
    float corners[4] = {0, 0, 0, 0};
    orientation_mode get_orientation() override { return orientation; }

    flashrt::bitmap_info* create_bitmap_info_empty() override { return note("empty", 0, 0, nullptr); }
    flashrt::bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) override
    {
        return note("alpha", width, height, data);
    }
    flashrt::bitmap_info* create_bitmap_info_rgb(flashrt::image_rgb* image) override
    {
        return note_image("rgb", image, 3);
    }
    flashrt::bitmap_info* create_bitmap_info_rgba(flashrt::image_rgba* image) override
    {
        return note_image("rgba", image, 4);
    }
    flashrt::bitmap_info* create_bitmap_info_texture(vitrel::video::ITexture*) override
    {
        // The texture pointer is not kept; the result is a 1 by 1 bitmap without pixels.
        return note("texture", 1, 1, nullptr);
    }
    flashrt::bitmap_info* create_bitmap_info_native(int width, int height,
                                                    const flashrt::membuf* data) override
    {
        flashrt::bitmap_info* bi = note("native", width, height, nullptr);
        if (data != nullptr)
        {
            // The downcast holds because note() creates nothing but recorded_bitmap objects. The
            // whole buffer is taken by its own size, not by width times height, since native data
            // need not be one byte per pixel.
            static_cast<recorded_bitmap*>(bi)->m_pixels.assign(data->data(), data->data() + data->size());
        }
        // The handler takes over the buffer passed in and destroys it here, so the copy above has
        // to come first and the caller must not use it afterwards. This line is also reached when
        // data is null.
        flashrt::destruct(data);
        return bi;
    }
    flashrt::bitmap_info* create_bitmap_info_target(int width, int height) override
    {
        return note("target", width, height, nullptr);
    }
    video_handler* create_video_handler() override { return nullptr; }
    void begin_display(flashrt::rgba, int vx, int vy, int vw, int vh, float x0, float x1, float y0,
                       float y1) override
    {
        calls.push_back("begin_display");
        viewport[0] = vx;
        viewport[1] = vy;
        viewport[2] = vw;
        viewport[3] = vh;
        // The order is both x values and then both y values, not two corner points.
        corners[0] = x0;
        corners[1] = x1;
        corners[2] = y0;
        corners[3] = y1;
    }
    void end_display() override { calls.push_back("end_display"); }
    void set_blend_mode(flashrt::blend_mode::id mode) override
    {
        // The mode is written as its enum number, so expected lines must contain the number and
        // not a name.
        calls.push_back("set_blend_mode " + std::to_string(mode));
    }
    void set_target(flashrt::bitmap_info*) override {}
    void clear_frame_buffer() override {}
    void read_frame_buffer(int, int, int, int, unsigned char*) override {}
    void set_wire_frame(bool) override {}
    void set_buffer_capacity(buffer_mode, int) override {}
    void set_context(flashrt::player_context*) override {}
    void set_matrix(const flashrt::matrix& m) override
    {
        calls.push_back("set_matrix");
        current_matrix = m;
    }
    void set_cxform(const flashrt::cxform& cx) override
    {
        calls.push_back("set_cxform");
        current_cxform = cx;
    }
    void draw_mesh_strip(const void* coords, int vertex_count) override
    {
        calls.push_back("draw_mesh_strip");
        record_strip(false, coords, vertex_count);
    }
    // Triangle lists leave no trace, neither in the call list nor in the strips.
    void draw_triangle_list(const void*, int, const unsigned short*, int) override {}
    void draw_line_strip(const void* coords, int vertex_count) override
    {
        calls.push_back("draw_line_strip");
        record_strip(true, coords, vertex_count);
    }
    void draw(flashrt::render_cache*, flashrt::character*) override {}
    // Disabling a fill changes nothing here, so a following strip still reports the fill set
    // before it.
    void fill_style_disable(int) override {}
    void fill_style_color(int, const flashrt::rgba& color) override
    {
        current_fill_color = color;
        // Clearing the bitmap is what makes later strips read as solid. The fill matrix keeps its
        // old value, so it means something only when the fill bitmap is not null. The fill side
        // argument is ignored: the last call wins for either side.
        current_fill_bitmap = nullptr;
        current_wrap = -1;
    }
    void fill_style_bitmap(int, flashrt::bitmap_info* bi, const flashrt::matrix& m,
                           bitmap_wrap_mode wrap) override
    {
        current_fill_bitmap = bi;
        current_fill_matrix = m;
        current_wrap = wrap;
    }
    void line_style_disable() override {}
    void line_style_color(flashrt::rgba color) override { current_line_color = color; }
    void line_style_width(float width) override { current_line_width = width; }
    void draw_bitmap(const flashrt::matrix& m, flashrt::bitmap_info* bi, const flashrt::rect& coords,
                     const flashrt::rect& uv, flashrt::rgba color) override
    {
        calls.push_back("draw_bitmap");
        bitmaps.push_back({m, bi, coords, uv, color});
    }
    void set_antialiased(bool) override {}
    void begin_submit_mask() override { calls.push_back("begin_submit_mask"); }
    void end_submit_mask() override { calls.push_back("end_submit_mask"); }
    void disable_mask() override { calls.push_back("disable_mask"); }
    // Reporting everything as visible keeps callers from skipping draws that a test wants to see.
    bool is_visible(const flashrt::rect&) override { return true; }
    void open() override {}
    void begin_display_callback() override { calls.push_back("begin_display_callback"); }
    void end_display_callback() override { calls.push_back("end_display_callback"); }

private:
    // Takes a snapshot of the current state, so changes made after the draw do not alter strips
    // already stored.
    void record_strip(bool line, const void* coords, int vertex_count)
    {
        // The untyped buffer is read as floats and must hold vertex_count times 2 of them; 3
        // vertices give 6 values.
        const float* values = static_cast<const float*>(coords);
        drawn_strip strip{line,
                          std::vector<float>(values, values + vertex_count * 2),
                          current_matrix,
                          current_cxform,
                          current_fill_color,
                          current_fill_bitmap,
                          current_fill_matrix,
                          current_wrap,
                          current_line_color,
                          current_line_width};
        strips.push_back(strip);
    }

    flashrt::bitmap_info* note_image(const char* what, flashrt::image_base* image, int bytes_per_pixel)
    {
        if (image == nullptr)
        {
            // A null image still counts as a request and yields a 1 by 1 bitmap with no pixels.
            return note(what, 1, 1, nullptr);
        }
        recorded_bitmap* bi =
            static_cast<recorded_bitmap*>(note(what, image->m_width, image->m_height, nullptr));
        // Has to be set after creation, because the constructor knows only the one-byte layout.
        bi->m_bytes_per_pixel = bytes_per_pixel;
        for (int y = 0; y < image->m_height; ++y)
        {
            const unsigned char* row = flashrt::scanline(image, y);
            // Rows are appended without gaps, taking just the visible bytes: a 3 pixel wide rgb
            // row adds 9 bytes, whatever the distance between rows in the source. The vector
            // starts empty because note() was given null data.
            bi->m_pixels.insert(bi->m_pixels.end(), row, row + image->m_width * bytes_per_pixel);
        }
        return bi;
    }

    flashrt::bitmap_info* note(const char* what, int width, int height, const unsigned char* data)
    {
        calls.push_back(std::string("create ") + what + " " + std::to_string(width) + "x" +
                        std::to_string(height));
        // The new bitmap is returned with no reference added here, so the caller must put it in a
        // smart pointer to have it released.
        return new (swf::MEMHINT_DEFAULT) recorded_bitmap(width, height, data);
    }
};

/// Installs a recording handler for the lifetime of the object and removes it afterwards.
class installed_handler
{
public:
    // The member is already constructed when this body runs, so the global never points at an
    // unbuilt handler.
    installed_handler() { flashrt::s_render_handler = &handler; }
    // Sets null instead of restoring an earlier handler, so two of these must not overlap in time.
    ~installed_handler() { flashrt::s_render_handler = nullptr; }
    recording_render_handler handler;
};

} // namespace render_test
