/*
 * Times the engine's PNG loader against libpng used directly, on one image encoded in memory, so
 * no disk access is measured. `makePng` writes the file through the `append` callback. The engine
 * then reads those bytes through a memory file, and `bareDecode` reads them through `readMemory`.
 * Both libpng paths here handle errors by a jump back to their `setjmp`, where the libpng
 * structures are freed.
 */
#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/video/CImage.h"
#include "engine/video/CImageLoaderPng.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

constexpr std::uint32_t Size = 1024;

// libpng calls this for each piece of output. The target vector is the pointer given to
// `png_set_write_fn`, and it grows as pieces arrive.
void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 1024 × 1024 RGBA PNG of smooth gradients with some noise, like a game texture.
std::vector<std::uint8_t> makePng()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Size) * Size * 4);
    std::uint32_t state = 7;
    for (std::uint32_t y = 0; y < Size; ++y)
        for (std::uint32_t x = 0; x < Size; ++x)
        {
            state = state * 1103515245u + 12345u;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * Size + x) * 4];
            // Noise of 0 to 7 goes into red only, and the cast wraps: at x = 1023, 255 + 7 = 262
            // is stored as 6. The other channels stay within a byte, with alpha falling from 255
            // to 128.
            p[0] = static_cast<std::uint8_t>(x / 4 + ((state >> 16) & 7));
            p[1] = static_cast<std::uint8_t>(y / 4);
            p[2] = static_cast<std::uint8_t>((x + y) / 8);
            p[3] = static_cast<std::uint8_t>(255 - y / 8);
        }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below lands here, and the caller then gets an empty file.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, Size, Size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < Size; ++y)
        png_write_row(png, &pixels[static_cast<std::size_t>(y) * Size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A read cursor over bytes it does not own. `Position` must not pass `Size`, or the subtraction in
// `readMemory` would wrap to a huge number.
struct SReader
{
    const std::uint8_t* Data;
    std::size_t Size, Position;
};

void readMemory(png_structp png, png_bytep out, png_size_t length)
{
    SReader* reader = static_cast<SReader*>(png_get_io_ptr(png));
    // A request for more than is left is an error, not a partial read. `png_error` does not
    // return: it jumps to the `setjmp` in `bareDecode`.
    if (reader->Size - reader->Position < length)
        png_error(png, "short");
    std::memcpy(out, reader->Data + reader->Position, length);
    reader->Position += length;
}

// The same file through libpng alone, into one preallocated buffer.
void bareDecode(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& pixels,
                std::vector<png_bytep>& rows)
{
    SReader reader{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &reader, readMemory);
    png_read_info(png, info);
    png_read_update_info(png, info);
    // No conversions are requested, so rows arrive as stored: 1024 × 4 = 4096 bytes. The caller
    // must already have sized `pixels` for the whole image and `rows` for 1024 pointers.
    for (std::uint32_t y = 0; y < Size; ++y)
        rows[y] = &pixels[static_cast<std::size_t>(y) * Size * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

/// Loads the PNG through the engine's loader from a memory file; `vs_libpng` is its time over a
/// bare libpng decode of the same bytes.
void pngLoad(benchmark::State& state)
{
    std::vector<std::uint8_t> file = makePng();
    CImageLoaderPng loader;
    auto load = [&]
    {
        // A new file object in each pass starts reading at the first byte. The closing `false`
        // makes the pointer adopt an existing reference instead of adding one.
        boost::intrusive_ptr<io::IReadFile> input(
            new io::CMemoryReadFile(file.data(), static_cast<long>(file.size()), "b.png", false), false);
        boost::intrusive_ptr<CImage> image = loader.loadImage(input.get());
        benchmark::DoNotOptimize(image.get());
    };
    for (auto _ : state)
        load();
    state.SetItemsProcessed(state.iterations() * Size * Size);
    // Allocated once and reused by the baseline, so the ratio also carries the cost of the objects
    // the engine's path creates in each pass.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Size) * Size * 4);
    std::vector<png_bytep> rows(Size);
    bench::setBaselineRatio(state, "vs_libpng", load,
                            [&]
                            {
                                bareDecode(file, pixels, rows);
                                benchmark::DoNotOptimize(pixels.data());
                            });
}

BENCHMARK(pngLoad)->Unit(benchmark::kMillisecond);

} // namespace
