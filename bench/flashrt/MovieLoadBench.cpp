#include "bench/BaselineRatio.h"
#include "bench/flashrt/MovieFile.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/tag_loaders.h"
#include "tools/swf/ActionAssembler.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{

/// A "CWS" movie of about 2 MB of frame tags: place tags (some with clip actions), frame actions,
/// background colours, labels, skipped blobs and ShowFrames. `body_size` receives the inflated size after the
/// 8-byte header.
std::vector<std::uint8_t> movie(int* body_size)
{
    testsupport::SwfWriter tags;
    using testsupport::PushItem;
    const std::vector<std::uint8_t> code = testsupport::ActionAssembler()
                                               .push({PushItem::str("count"), PushItem::str("count")})
                                               .op(0x1C)
                                               .op(0x50)
                                               .op(0x1D)
                                               .end()
                                               .bytes();
    std::uint32_t state = 11;
    int frames = 0;
    while (tags.size() < 2 * 1024 * 1024)
    {
        state = state * 1103515245u + 12345u;
        testsupport::SwfPlaceRecord place;
        place.depth = static_cast<std::uint16_t>(1 + state % 8);
        place.move = (state & 0x100) != 0;
        place.hasCharacter = !place.move;
        place.characterId = 3;
        place.hasMatrix = true;
        place.matrix.translateX = static_cast<std::int32_t>(state % 4000);
        place.matrix.translateY = static_cast<std::int32_t>((state >> 12) % 4000);
        place.hasName = place.hasCharacter;
        place.name = "item";
        if (frames % 10 == 0)
        {
            place.clipActions = testsupport::makeClipActions(10, {{0x3, 0, code}});
        }
        testsupport::writePlaceObject2(tags, place);
        tags.writeTag(12, code);
        tags.beginTag(9);
        tags.writeRgb(static_cast<std::uint8_t>(state >> 8), static_cast<std::uint8_t>(state >> 16), 0);
        tags.endTag();
        std::vector<std::uint8_t> blob(static_cast<std::size_t>(20 + (state >> 20) % 200));
        for (auto& byte : blob)
        {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>((state >> 16) % 16);
        }
        tags.writeTag(8, blob, (state & 1) != 0);
        if (frames % 50 == 0)
        {
            tags.beginTag(43);
            tags.writeString(("frame" + std::to_string(frames)).c_str());
            tags.endTag();
        }
        tags.writeTag(1, {});
        ++frames;
    }
    tags.writeTag(0, {});
    testsupport::SwfHeader header;
    header.frameCount = static_cast<std::uint16_t>(frames < 65535 ? frames : 65535);
    const std::vector<std::uint8_t> file = testsupport::SwfWriter::makeMovie(header, tags.bytes(), true);
    *body_size = static_cast<int>(file[4] | (file[5] << 8) | (file[6] << 16) | (file[7] << 24)) - 8;
    return file;
}

void quiet(bool, const char*) {}

void inflate_body(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>* out)
{
    uLongf out_size = static_cast<uLongf>(out->size());
    uncompress(out->data(), &out_size, file.data() + 8, static_cast<uLong>(file.size() - 8));
    benchmark::DoNotOptimize(out->data());
}

// Baseline: zlib inflating the same body into memory in one call.
void BM_ZlibInflateMovieBody(benchmark::State& state)
{
    int body_size = 0;
    const std::vector<std::uint8_t> file = movie(&body_size);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(body_size));
    for (auto _ : state)
    {
        inflate_body(file, &out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * body_size);
}
BENCHMARK(BM_ZlibInflateMovieBody);

// Loading the movie definition: header, tag loop, loaders and frame lists.
void BM_MovieDefLoad(benchmark::State& state)
{
    int body_size = 0;
    const std::vector<std::uint8_t> file = movie(&body_size);
    flashrt::register_log_callback(quiet);
    flashrt::ensure_loaders_registered();
    flashrt::player_context context;
    flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
    const auto load = [&]
    {
        flashrt::smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(owner.get_ptr(), 0, 1);
        def->read(bench_flash::make_movie_file(file));
        benchmark::DoNotOptimize(def->get_loaded_bytes());
        def = nullptr;
        // The clip-event functions are objects of the player's heap: collect them between loads,
        // as a running player collects its heap, so that every load starts from the same heap.
        owner->set_as_garbage();
        owner->clear_garbage();
    };
    for (auto _ : state)
    {
        load();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * body_size);
    // The load, definition destroyed, beside zlib inflating the same body in one call.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(body_size));
    bench::setBaselineRatio(state, "vs_zlib", load, [&] { inflate_body(file, &out); });
    flashrt::clears_tag_loaders();
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_MovieDefLoad);

} // namespace
