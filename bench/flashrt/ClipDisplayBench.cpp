/*
 * Measures what the player adds on top of the draw calls themselves. clip_movie() writes a movie
 * in memory, a movie_def_impl reads it, and the root made from it is advanced and displayed once
 * per iteration, drawing through the global s_render_handler. The direct loop sends an equal grid
 * of bitmaps to the same handler, and setBaselineRatio() sets one against the other. The handler
 * and tag loaders must be in place before the movie is read and stay until the player objects are
 * gone.
 */
#include "bench/BaselineRatio.h"
#include "bench/flashrt/MovieFile.h"
#include "bench/flashrt/BatchingHandler.h"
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
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// Used by the movie and by the direct loop, so both always draw the same number.
const int CLIPS = 1000;

/// A movie of one bitmap, a one-frame sprite showing it, and CLIPS instances of the sprite.
std::vector<std::uint8_t> clip_movie()
{
    testsupport::SwfWriter w;
    testsupport::writeLosslessFromRgba(w, 36, 1, 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
    // The sprite has a tag stream of its own, with its own frame and end tag, which is then
    // embedded in the movie as character 2.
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
        // Each instance needs its own depth in the display list; these run from 1 to 1000.
        place.depth = static_cast<std::uint16_t>(i + 1);
        place.hasCharacter = true;
        place.characterId = 2;
        place.hasMatrix = true;
        // A grid of 40 columns and 25 rows in twips, 20 to a pixel. Clip 85 is in column 5, row 2,
        // at (1000, 400). The step of 200 exceeds the bitmap's 160 twips, so clips do not overlap.
        place.matrix.translateX = (i % 40) * 200;
        place.matrix.translateY = (i / 40) * 200;
        testsupport::writePlaceObject2(w, place);
    }
    testsupport::writeShowFrame(w);
    testsupport::writeEnd(w);
    return testsupport::SwfWriter::makeMovie(testsupport::SwfHeader(), w.bytes(), false);
}

// Swallows log messages, so that no output is timed.
void quiet(bool, const char*) {}

// 1,000 stopped bitmap clips advanced and drawn by the root, beside the same 1,000 draw_bitmap
// calls made directly.
void BM_StoppedBitmapClips(benchmark::State& state)
{
    flashrt::register_log_callback(quiet);
    flashrt::ensure_loaders_registered();
    bench_flash::counting_handler handler;
    flashrt::s_render_handler = &handler;
    {
        // This scope destroys the player objects while the handler and the loaders are still
        // registered.
        flashrt::player_context context;
        flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
        flashrt::smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(owner.get_ptr(), 0, 1);
        def->read(bench_flash::make_movie_file(clip_movie()));
        // Place tags find the character dictionary; file the bitmap there as a shape showing it
        // would be.
        def->add_character(1, def->get_bitmap_character(1));
        flashrt::smart_ptr<flashrt::root> r = def->create_instance();
        const float frame_time = r->get_frame_time();
        // One frame before the timing starts, so that work done only on the first frame is not
        // measured.
        r->advance(frame_time, false);
        r->display();
        const auto frame = [&]
        {
            r->advance(frame_time, false);
            r->display();
        };
        flashrt::smart_ptr<flashrt::bitmap_info> bi = new (swf::MEMHINT_DEFAULT) bench_flash::fixed_bitmap();
        std::vector<flashrt::matrix> matrices(CLIPS);
        for (int i = 0; i < CLIPS; ++i)
        {
            // Fills the translation column with the same grid positions that clip_movie() gives
            // its instances.
            matrices[static_cast<std::size_t>(i)].m_[0][2] = static_cast<float>((i % 40) * 200);
            matrices[static_cast<std::size_t>(i)].m_[1][2] = static_cast<float>((i / 40) * 200);
        }
        // 8 pixels × 20 twips = 160, the size of the bitmap on the stage.
        const flashrt::rect coords(0.0f, 160.0f, 0.0f, 160.0f);
        const flashrt::rect uv(0.0f, 1.0f, 0.0f, 1.0f);
        const auto direct = [&]
        {
            for (int i = 0; i < CLIPS; ++i)
            {
                // Goes through the global pointer, so the baseline pays for the same kind of
                // virtual call.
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
        // Lets go of the instance before its definition. The frame lambda refers to r, so it must
        // not be called after this.
        r = nullptr;
        def = nullptr;
    }
    // The handler is a local variable, and the global pointer would dangle once this function
    // returns.
    flashrt::s_render_handler = nullptr;
    flashrt::clears_tag_loaders();
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_StoppedBitmapClips);

} // namespace
