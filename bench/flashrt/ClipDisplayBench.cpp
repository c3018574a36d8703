#include "bench/BaselineRatio.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/matrix.h"
#include "flashrt/membuf.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"
#include "flashrt/tag_loaders.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

const int CLIPS = 1000;

class fixed_bitmap : public flashrt::bitmap_info
{
public:
    int get_width() const override { return 8; }
    int get_height() const override { return 8; }
};

/// A render handler that does what a batching handler does with a bitmap: the quad's four corners
/// through the matrix, with their texture coordinates and colour, into a vertex buffer.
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
        flashrt::destruct(data);
        return make();
    }
    flashrt::bitmap_info* create_bitmap_info_target(int, int) override { return make(); }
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
    void set_matrix(const flashrt::matrix&) override {}
    void set_cxform(const flashrt::cxform&) override {}
    void draw_mesh_strip(const void*, int) override {}
    void draw_triangle_list(const void*, int, const unsigned short*, int) override {}
    void draw_line_strip(const void*, int) override {}
    void draw(flashrt::render_cache*, flashrt::character*) override {}
    void fill_style_disable(int) override {}
    void fill_style_color(int, const flashrt::rgba&) override {}
    void fill_style_bitmap(int, flashrt::bitmap_info*, const flashrt::matrix&, bitmap_wrap_mode) override {}
    void line_style_disable() override {}
    void line_style_color(flashrt::rgba) override {}
    void line_style_width(float) override {}
    void draw_bitmap(const flashrt::matrix& m, flashrt::bitmap_info*, const flashrt::rect& coords,
                     const flashrt::rect& uv, flashrt::rgba color) override
    {
        const float xs[4] = {coords.m_x_min, coords.m_x_max, coords.m_x_min, coords.m_x_max};
        const float ys[4] = {coords.m_y_min, coords.m_y_min, coords.m_y_max, coords.m_y_max};
        const float us[4] = {uv.m_x_min, uv.m_x_max, uv.m_x_min, uv.m_x_max};
        const float vs[4] = {uv.m_y_min, uv.m_y_min, uv.m_y_max, uv.m_y_max};
        const std::uint32_t packed = static_cast<std::uint32_t>(color.m_r) | (color.m_g << 8) |
                                     (color.m_b << 16) | (static_cast<std::uint32_t>(color.m_a) << 24);
        for (int i = 0; i < 4; ++i)
        {
            vertex& v = m_vertices[m_next];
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
    bool is_visible(const flashrt::rect&) override { return true; }
    void open() override {}

    struct vertex
    {
        float x, y, u, v;
        std::uint32_t color;
    };
    static const int VERTICES = 4096;
    vertex m_vertices[VERTICES];
    int m_next = 0;
    long m_draws = 0;

private:
    static flashrt::bitmap_info* make() { return new (swf::MEMHINT_DEFAULT) fixed_bitmap(); }
};

/// A movie of one bitmap, a one-frame sprite showing it, and CLIPS instances of the sprite.
std::vector<std::uint8_t> clip_movie()
{
    testsupport::SwfWriter w;
    testsupport::writeLosslessFromRgba(w, 36, 1, 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
    testsupport::SwfWriter sprite;
    testsupport::SwfPlaceRecord inner;
    inner.hasCharacter = true;
    inner.characterId = 1;
    testsupport::writePlaceObject2(sprite, inner);
    testsupport::writeShowFrame(sprite);
    testsupport::writeEnd(sprite);
    testsupport::writeDefineSprite(w, 2, 1, sprite.bytes());
    for (int i = 0; i < CLIPS; ++i)
    {
        testsupport::SwfPlaceRecord place;
        place.depth = static_cast<std::uint16_t>(i + 1);
        place.hasCharacter = true;
        place.characterId = 2;
        place.hasMatrix = true;
        place.matrix.translateX = (i % 40) * 200;
        place.matrix.translateY = (i / 40) * 200;
        testsupport::writePlaceObject2(w, place);
    }
    testsupport::writeShowFrame(w);
    testsupport::writeEnd(w);
    return testsupport::SwfWriter::makeMovie(testsupport::SwfHeader(), w.bytes(), false);
}

void quiet(bool, const char*) {}

// 1,000 stopped bitmap clips advanced and drawn by the root, beside the same 1,000 draw_bitmap
// calls made directly.
void BM_StoppedBitmapClips(benchmark::State& state)
{
    flashrt::register_log_callback(quiet);
    flashrt::ensure_loaders_registered();
    counting_handler handler;
    flashrt::s_render_handler = &handler;
    {
        flashrt::player_context context;
        flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
        flashrt::smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(owner.get_ptr(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(clip_movie()));
        // Place tags find the character dictionary; file the bitmap there as a shape showing it
        // would be.
        def->add_character(1, def->get_bitmap_character(1));
        flashrt::smart_ptr<flashrt::root> r = def->create_instance();
        const float frame_time = r->get_frame_time();
        r->advance(frame_time, false);
        r->display();
        const auto frame = [&]
        {
            r->advance(frame_time, false);
            r->display();
        };
        flashrt::smart_ptr<flashrt::bitmap_info> bi = new (swf::MEMHINT_DEFAULT) fixed_bitmap();
        std::vector<flashrt::matrix> matrices(CLIPS);
        for (int i = 0; i < CLIPS; ++i)
        {
            matrices[static_cast<std::size_t>(i)].m_[0][2] = static_cast<float>((i % 40) * 200);
            matrices[static_cast<std::size_t>(i)].m_[1][2] = static_cast<float>((i / 40) * 200);
        }
        const flashrt::rect coords(0.0f, 160.0f, 0.0f, 160.0f);
        const flashrt::rect uv(0.0f, 1.0f, 0.0f, 1.0f);
        const auto direct = [&]
        {
            for (int i = 0; i < CLIPS; ++i)
            {
                flashrt::s_render_handler->draw_bitmap(matrices[static_cast<std::size_t>(i)], bi.get_ptr(),
                                                       coords, uv, flashrt::rgba(255, 255, 255, 255));
            }
        };
        for (auto _ : state)
        {
            frame();
        }
        benchmark::DoNotOptimize(handler.m_vertices);
        bench::setBaselineRatio(state, "vs_direct", frame, direct);
        r = nullptr;
        def = nullptr;
    }
    flashrt::s_render_handler = nullptr;
    flashrt::clears_tag_loaders();
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_StoppedBitmapClips);

} // namespace
