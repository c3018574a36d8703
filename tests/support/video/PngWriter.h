#pragma once

// PNG files made by libpng's write side, for tests that read images. Header only.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace vitrel
{
namespace test
{

struct SPngPicture
{
    std::uint32_t width = 1, height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;
    /// Packed rows as libpng takes them (16-bit samples big-endian).
    std::vector<std::vector<png_byte>> rows;
};

inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

/// A PNG made by libpng's write side; empty (with a test failure) when libpng refuses it.
inline std::vector<std::uint8_t> writePng(const SPngPicture& picture)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test image";
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()),
                     nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const std::vector<png_byte>& row : picture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

/// An 8-bit RGB picture of `width` x `height` whose pixel (x, y) is `pixel(x, y)` (0xRRGGBB).
template <class Pixel>
SPngPicture rgbPicture(std::uint32_t width, std::uint32_t height, Pixel&& pixel)
{
    SPngPicture picture;
    picture.width = width;
    picture.height = height;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::vector<png_byte> row;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint32_t rgb = pixel(x, y);
            row.insert(row.end(), {png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
        }
        picture.rows.push_back(row);
    }
    return picture;
}

} // namespace test
} // namespace vitrel
