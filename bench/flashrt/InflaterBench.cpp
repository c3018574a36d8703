#include "bench/BaselineRatio.h"
#include "bench/flashrt/MovieFile.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/rt_file.h"
#include "flashrt/stream.h"
#include "flashrt/zlib_adapter.h"
#include "tools/swf/SwfWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace
{

/// The compressed tags of a movie body; `plain_size` receives their inflated size.
std::vector<std::uint8_t> movie_body(int* plain_size = nullptr)
{
    testsupport::SwfWriter tags;
    std::uint32_t state = 7;
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<std::uint8_t> body(static_cast<std::size_t>(50 + i % 400));
        for (auto& byte : body)
        {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>((state >> 16) % 16);
        }
        tags.writeTag(i % 60 + 2, body, i % 3 == 0);
    }
    if (plain_size != nullptr)
    {
        *plain_size = static_cast<int>(tags.size());
    }
    return testsupport::SwfWriter::compress(tags.bytes());
}

/// zlib's own inflate of the whole body into one buffer: the baseline of both benchmarks.
void zlib_inflate(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& plain)
{
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = plain.data();
    zs.avail_out = static_cast<uInt>(plain.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(plain.data());
}

/// Inflates the body through the inflating reader in reads of 64 KiB, what loading a movie does.
void inflate_bulk(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& out,
                  std::int64_t* bytes)
{
    flashrt::rt_file* source = bench_flash::make_movie_file(packed);
    flashrt::rt_file* inflater = flashrt::zlib_adapter::make_inflater(source);
    int count;
    while ((count = inflater->read_bytes(out.data(), static_cast<int>(out.size()))) > 0)
    {
        *bytes += count;
    }
    flashrt::destruct(inflater);
    flashrt::destruct(source);
}

/// The tag loop's access pattern: header reads, a few field reads and a forward seek per tag.
void walk_tags(const std::vector<std::uint8_t>& packed, int plain_size)
{
    flashrt::rt_file* source = bench_flash::make_movie_file(packed);
    flashrt::rt_file* inflater = flashrt::zlib_adapter::make_inflater(source);
    {
        flashrt::stream in(inflater, true);
        while (in.get_position() < plain_size && !in.is_at_end())
        {
            in.open_tag();
            benchmark::DoNotOptimize(in.read_u16());
            benchmark::DoNotOptimize(in.read_uint(13));
            in.close_tag();
        }
    }
    flashrt::destruct(inflater);
    flashrt::destruct(source);
}

// `vs_zlib` is each benchmark's time over that of zlib's inflate of the same body into one buffer.
void BM_InflateBulk(benchmark::State& state)
{
    int plain_size = 0;
    const std::vector<std::uint8_t> packed = movie_body(&plain_size);
    std::vector<std::uint8_t> out(65536);
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        inflate_bulk(packed, out, &bytes);
    }
    state.SetBytesProcessed(bytes);
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(plain_size));
    bench::setBaselineRatio(
        state, "vs_zlib", [&] { inflate_bulk(packed, out, &bytes); }, [&] { zlib_inflate(packed, plain); });
}
BENCHMARK(BM_InflateBulk);

void BM_InflateTagWalk(benchmark::State& state)
{
    int plain_size = 0;
    const std::vector<std::uint8_t> packed = movie_body(&plain_size);
    for (auto _ : state)
    {
        walk_tags(packed, plain_size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * plain_size);
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(plain_size));
    bench::setBaselineRatio(
        state, "vs_zlib", [&] { walk_tags(packed, plain_size); }, [&] { zlib_inflate(packed, plain); });
}
BENCHMARK(BM_InflateTagWalk);

} // namespace
