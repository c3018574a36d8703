/*
 * Times pixel format conversion and PVRTC decoding on 512 × 512 images, each against a plain
 * `memcpy`. Both take their input from `pattern`, whose fixed seed gives the same bytes in every
 * run. `convertBench` is one body shared by the format pairs registered below it, while the
 * decoder is registered once for each bit rate.
 */
#include "bench/BaselineRatio.h"
#include "engine/video/PixelFormatConvert.h"
#include "platform/PVRTCDecompress.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vitrel::video;

namespace
{

constexpr std::uint32_t Size = 512;

std::vector<std::uint8_t> pattern(std::size_t bytes)
{
    std::vector<std::uint8_t> data(bytes);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : data)
    {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The byte comes
        // from bits 16 to 23 because the lowest bits of such a generator repeat after very few
        // steps.
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    return data;
}

/// Converts a 512 × 512 image; `vs_memcpy` is its time over that of a memcpy of the larger of the
/// two images.
void convertBench(benchmark::State& state, E_PIXEL_FORMAT from, std::uint32_t fromBytes, E_PIXEL_FORMAT to,
                  std::uint32_t toBytes)
{
    // Both buffers are sized only from the byte counts passed in, so these must match the formats.
    // For 4 bytes to 2, the input has 1 048 576 bytes and the output 524 288.
    const std::vector<std::uint8_t> in = pattern(static_cast<std::size_t>(Size) * Size * fromBytes);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(Size) * Size * toBytes);
    auto run = [&]
    {
        pixel_format::convert(from, in.data(), 0, to, out.data(), 0, Size, Size, false);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * Size * Size);
    // Taking the larger side gives both directions of a pair the same baseline: 4 to 2 and 2 to 4
    // each copy 1 048 576 bytes.
    const std::size_t copyBytes = static_cast<std::size_t>(Size) * Size * std::max(fromBytes, toBytes);
    std::vector<std::uint8_t> copyFrom(copyBytes, 1);
    std::vector<std::uint8_t> copyTo(copyBytes);
    bench::setBaselineRatio(state, "vs_memcpy", run,
                            [&]
                            {
                                std::memcpy(copyTo.data(), copyFrom.data(), copyBytes);
                                benchmark::DoNotOptimize(copyTo.data());
                            });
}

// The second argument only names the benchmark; those after it go to `convertBench` behind the
// state. Each number is the bytes per pixel of the format before it.
BENCHMARK_CAPTURE(convertBench, RGBA8888ToRGB565, R8G8B8A8, 4, R5G6B5, 2);
BENCHMARK_CAPTURE(convertBench, RGB565ToRGBA8888, R5G6B5, 2, R8G8B8A8, 4);
BENCHMARK_CAPTURE(convertBench, RGBA8888ToRGBA4444, R8G8B8A8, 4, R4G4B4A4, 2);
BENCHMARK_CAPTURE(convertBench, RGBA4444ToRGBA8888, R4G4B4A4, 2, R8G8B8A8, 4);
BENCHMARK_CAPTURE(convertBench, RGBA8888ToRGBA5551, R8G8B8A8, 4, R5G5B5A1, 2);
BENCHMARK_CAPTURE(convertBench, RGBA5551ToRGBA8888, R5G5B5A1, 2, R8G8B8A8, 4);
BENCHMARK_CAPTURE(convertBench, BGRA8888ToRGBA8888, B8G8R8A8, 4, R8G8B8A8, 4);
BENCHMARK_CAPTURE(convertBench, RGBA8888ToBGRA8888, R8G8B8A8, 4, B8G8R8A8, 4);
BENCHMARK_CAPTURE(convertBench, RGB888ToRGBA8888, R8G8B8, 3, R8G8B8A8, 4);

/// Decodes a 512 × 512 PVRTC image (argument 1: 2 bpp); `vs_memcpy` is its time over that of a
/// memcpy of the decoded image.
void BM_PVRTCDecode(benchmark::State& state)
{
    const bool twoBit = state.range(0) != 0;
    // The compressed size follows from the bit rate alone: 512 × 512 × 2 / 8 = 65 536 bytes at 2
    // bpp and 131 072 at 4 bpp.
    const std::vector<std::uint8_t> data =
        pattern(static_cast<std::size_t>(Size) * Size * (twoBit ? 2 : 4) / 8);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(Size) * Size * 4);
    auto run = [&]
    {
        platform::PVRTCDecompress(data.data(), data.size(), twoBit, Size, Size, out.data());
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * Size * Size);
    std::vector<std::uint8_t> copy(out.size(), 1);
    bench::setBaselineRatio(state, "vs_memcpy", run,
                            [&]
                            {
                                // The copy writes into the decoder's own output buffer, so both
                                // sides fill the same memory.
                                std::memcpy(out.data(), copy.data(), copy.size());
                                benchmark::DoNotOptimize(out.data());
                            });
}
BENCHMARK(BM_PVRTCDecode)->Arg(0)->Arg(1);

} // namespace
