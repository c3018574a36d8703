/*
 * Times two stages of text output, drawing laid-out glyphs and laying them out, and reports each
 * as a ratio to a baseline that does only the underlying work. The drawing benchmark writes a font
 * to a temporary file, offers its path through a lookup callback, and records the quads of one
 * draw so that the baseline can submit the same quads again. The layout benchmark has no font file
 * and fills the code and advance tables by hand. Both swap process-wide hooks and reset them only
 * after an inner block has destroyed the player and its context.
 */
#include "bench/BaselineRatio.h"
#include "bench/flashrt/BatchingHandler.h"
#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/font.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/image.h"
#include "flashrt/point.h"
#include "flashrt/render_handler.h"
#include "flashrt/text_character_def.h"
#include "tools/TempFolder.h"
#include "tools/swf/FntWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

void quiet(bool, const char*) {}

// Set by `write_font_file`, which has to run before `lookup_font` can hand out a usable path; the
// benchmark deletes the file at the end.
std::string s_fnt_path;

// Answers for the name "Cells" alone and leaves `buffer` untouched for other names, so the field's
// font must carry exactly that name.
bool lookup_font(const char* name, bool, bool, char* buffer, int size)
{
    if (std::strcmp(name, "Cells") != 0)
    {
        return false;
    }
    std::strncpy(buffer, s_fnt_path.c_str(), static_cast<std::size_t>(size) - 1);
    return true;
}

/// A ".fnt" font of 26 glyphs 'A' to 'Z', 15 × 15 pixels each.
void write_font_file()
{
    testsupport::FntFont f;
    f.width = 15;
    f.height = 15;
    f.baseline = 12;
    f.firstCode = 'A';
    f.spacing = 1;
    for (int i = 0; i < 26; ++i)
    {
        testsupport::FntGlyph g;
        g.left = 1;
        g.right = 13;
        std::vector<std::uint32_t> pixels(225);
        for (std::size_t k = 0; k < pixels.size(); ++k)
        {
            // A row is 15 pixels, a multiple of 3, so the pattern forms vertical stripes: glyph 0
            // lights columns 0, 3, 6, 9 and 12, glyph 1 lights columns 2, 5, 8, 11 and 14.
            pixels[k] = (k + static_cast<std::size_t>(i)) % 3 == 0 ? 0xFFFFFFFFu : 0u;
        }
        g.coded = testsupport::encodeFntPixels(pixels);
        f.glyphs.push_back(g);
    }
    // The process id keeps benchmark processes running side by side from overwriting each other's
    // font.
    s_fnt_path =
        std::string(testsupport::TempRoot()) + "/flashrt_text_bench_" + std::to_string(getpid()) + ".fnt";
    const std::vector<std::uint8_t> bytes = testsupport::writeFnt(f);
    // The stream flushes and closes when the function returns, so the file is complete before the
    // lookup callback is registered.
    std::ofstream out(s_fnt_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A texture whose pixels the glyph cache can write.
class lockable_bitmap : public flashrt::bitmap_info
{
public:
    lockable_bitmap(int width, int height)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 4)
    {
    }
    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    // The vector is never resized after construction, so the returned pointer stays valid for as
    // long as the bitmap lives.
    unsigned char* lock() override { return m_pixels.data(); }

private:
    int m_width;
    int m_height;
    std::vector<unsigned char> m_pixels;
};

/// Remembers every textured quad so that the same calls can be made again directly.
class capturing_handler : public bench_flash::counting_handler
{
public:
    // The geometry and colour are copied, but `bi` is a bare pointer that does not keep the bitmap
    // alive, so a call can be replayed only while its texture exists.
    struct call
    {
        flashrt::matrix m;
        flashrt::bitmap_info* bi;
        flashrt::rect coords;
        flashrt::rect uv;
        flashrt::rgba color;
    };
    void draw_bitmap(const flashrt::matrix& m, flashrt::bitmap_info* bi, const flashrt::rect& coords,
                     const flashrt::rect& uv, flashrt::rgba color) override
    {
        if (m_capture)
        {
            m_calls.push_back({m, bi, coords, uv, color});
        }
        counting_handler::draw_bitmap(m, bi, coords, uv, color);
    }
    // Takes only the size from `image`; the new texture starts zeroed and gets its contents
    // through `lock()`.
    flashrt::bitmap_info* create_bitmap_info_rgba(flashrt::image_rgba* image) override
    {
        return new (swf::MEMHINT_DEFAULT) lockable_bitmap(image->m_width, image->m_height);
    }
    bool m_capture = false;
    std::vector<call> m_calls;
};

/// 500 glyphs laid out in a field and drawn from the bitmap-font texture cache, beside the same 500
/// `draw_bitmap` calls made directly.
void BM_DrawLaidOutGlyphs(benchmark::State& state)
{
    flashrt::register_log_callback(quiet);
    write_font_file();
    flashrt::register_fontfile_callback(&lookup_font);
    capturing_handler handler;
    flashrt::s_render_handler = &handler;
    {
        // This block ends the lives of the player and context while the render handler and font
        // callback are still installed.
        flashrt::player_context context;
        context.m_bitmap_glyph_provider =
            new (swf::MEMHINT_DEFAULT) flashrt::default_bitmap_glyph_provider(512, 512, true);
        flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
        flashrt::smart_ptr<flashrt::edit_text_character_def> def =
            new (swf::MEMHINT_DEFAULT) flashrt::edit_text_character_def(owner.get_ptr(), 1000, 600);
        def->m_font->m_name = "Cells";
        def->m_multiline = true;
        flashrt::smart_ptr<flashrt::edit_text_character> field =
            owner->create_edit_text_character(def.get_ptr(), nullptr, 0);
        std::string text;
        for (int i = 0; i < 500; ++i)
        {
            // 7 shares no factor with 26, so each run of 26 characters uses every letter once: A,
            // H, O, V, then C, as 28 % 26 is 2.
            text += static_cast<char>('A' + (i * 7) % 26);
        }
        field->set_text_value(flashrt::rt_string(text.c_str()), false);
        const flashrt::point origin(0.0f, 0.0f);
        const auto draw = [&]
        {
            flashrt::display_glyph_records(field.get_ptr(), field->m_text_glyph_records, nullptr, origin,
                                           nullptr, 0, 0, 0);
        };
        // A single draw ahead of the timing fills `m_calls`; capture then goes off so that the
        // list does not grow with each iteration.
        handler.m_capture = true;
        draw();
        handler.m_capture = false;
        const std::vector<capturing_handler::call> calls = handler.m_calls;
        const auto direct = [&]
        {
            for (const capturing_handler::call& c : calls)
            {
                // Goes through the same global handler as the measured draw, so the counting costs
                // the same on both sides and the ratio shows the work above `draw_bitmap`.
                flashrt::s_render_handler->draw_bitmap(c.m, c.bi, c.coords, c.uv, c.color);
            }
        };
        for (auto _ : state)
        {
            draw();
        }
        benchmark::DoNotOptimize(handler.m_vertices);
        state.counters["quads"] = static_cast<double>(calls.size());
        bench::setBaselineRatio(state, "vs_direct", draw, direct);
        field = nullptr;
        def = nullptr;
    }
    // `handler` is a local of this function, so the global pointer must not outlive it.
    flashrt::s_render_handler = nullptr;
    flashrt::register_fontfile_callback(nullptr);
    std::remove(s_fnt_path.c_str());
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_DrawLaidOutGlyphs);

/// Laying out 1,000 characters of words (wrapping in a multiline field) with a font of a code
/// table, beside decoding the same UTF-8 with one code-table lookup per character.
void BM_LayOutCharacters(benchmark::State& state)
{
    flashrt::register_log_callback(quiet);
    {
        flashrt::player_context context;
        flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
        flashrt::smart_ptr<flashrt::edit_text_character_def> def =
            new (swf::MEMHINT_DEFAULT) flashrt::edit_text_character_def(owner.get_ptr(), 600, 2000);
        def->m_multiline = true;
        flashrt::font* f = def->m_font.get_ptr();
        f->m_name = "Outline";
        // The position in this string is the glyph index: space is 0, 'a' is 1, 'z' is 26 and the
        // byte 0xE9 is 27.
        const char* codes = " abcdefghijklmnopqrstuvwxyz\xE9";
        for (int i = 0; codes[i] != 0; ++i)
        {
            // Going through `unsigned char` keeps 0xE9 as 233 where `char` is signed; a direct
            // cast would sign-extend it to 0xFFE9. Code and advance are added in the same pass, so
            // index i finds its own advance, such as 410 for 'a'.
            f->m_code_table.add(static_cast<std::uint16_t>(static_cast<unsigned char>(codes[i])),
                                static_cast<std::int16_t>(i));
            f->m_advance_table.push_back(400.0f + 10.0f * static_cast<float>(i));
        }
        flashrt::smart_ptr<flashrt::edit_text_character> field =
            owner->create_edit_text_character(def.get_ptr(), nullptr, 0);
        std::string text;
        while (text.size() < 1000)
        {
            const int n = static_cast<int>(text.size());
            // Every ninth character is a space, giving words of eight letters that offer places to
            // wrap; the first word is "afkpuzej".
            text += n % 9 == 8 ? ' ' : static_cast<char>('a' + (n * 5) % 26);
        }
        field->set_text_value(flashrt::rt_string(text.c_str()), false);
        // The text is set once beforehand, so each run lays out the same stored string again.
        const auto layout = [&] { field->format_text(false); };
        const flashrt::rt_string source(text.c_str());
        const auto decode = [&]
        {
            const char* cursor = source.c_str();
            int found = 0;
            // A decoded 0 marks the end of the string. The cursor is a fresh local, so each run
            // starts from the first character.
            for (unsigned int c = flashrt::decode_next_unicode_character(&cursor); c != 0;
                 c = flashrt::decode_next_unicode_character(&cursor))
            {
                std::int16_t index = -1;
                // Summing the indices gives the lookups a result that `DoNotOptimize` can keep
                // alive; a code without an entry adds 0.
                found += f->m_code_table.get(static_cast<std::uint16_t>(c), &index) ? index : 0;
            }
            benchmark::DoNotOptimize(found);
        };
        for (auto _ : state)
        {
            layout();
        }
        state.counters["records"] = static_cast<double>(field->m_text_glyph_records.size());
        bench::setBaselineRatio(state, "vs_decode", layout, decode);
        field = nullptr;
        def = nullptr;
    }
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_LayOutCharacters);

} // namespace
