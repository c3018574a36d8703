/*
 * Turns a PNG file into a CImage by driving libpng, with file access and error reports routed
 * through the callbacks below. loadImage checks the signature, creates the two libpng structures
 * and hands them to decode, which sets up the conversions to 8-bit RGB or RGBA and has libpng
 * write the rows straight into the image. A libpng error leaves decode by a long jump, so whatever
 * decode allocates is handed out through slots in loadImage's frame and cleaned up there on
 * success and failure alike.
 */
#include "engine/video/CImageLoaderPng.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// libpng calls this for its input. A short read is a fatal error here: png_error does not return,
// it ends in errorCallback and the jump back into decode.
void readCallback(png_structp png, png_bytep data, png_size_t length)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFFu ||
        file->read(data, static_cast<unsigned int>(length)) != static_cast<int>(length))
        png_error(png, "Read Error");
}

// libpng requires that an error handler does not return, so this one logs and jumps to the setjmp
// point in decode.
void errorCallback(png_structp png, png_const_charp message)
{
    os::Printer::log("PNG FATAL ERROR", message, ELL_ERROR);
    std::longjmp(png_jmpbuf(png), 1);
}

void warningCallback(png_structp, png_const_charp) {}

// The decode between the two structures' creation and destruction. Only plain pointers live across
// the long jump: the image under construction and the row table are released by the caller from
// the two out slots whatever happens.
bool decode(png_structp png, png_infop info, io::IReadFile* file, CImage** imageSlot, png_bytep** rowsSlot)
{
    // The first call returns 0 and decoding goes on; an error jump returns here a second time with
    // a non-zero value. This must stay ahead of the libpng calls below, which may jump to it.
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, file, readCallback);
    // loadImage has already consumed the 8 signature bytes, so libpng must start at the first
    // chunk.
    png_set_sig_bytes(png, 8);
    // No chunk is longer than the file. libpng only warns about a longer one and then allocates
    // its claimed length for the ancillary chunks it keeps (texts, profiles): skip every
    // ancillary chunk but the transparency the decode uses, which reads them without a buffer.
    const long fileSize = file->getSize();
    // The fallback is 1 because libpng takes a limit of 0 as no limit at all.
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(fileSize > 0 ? fileSize : 1));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // PNG allows samples below 8 bits only in grey and palette images. Grey is scaled to the full
    // range, so a 1-bit sample of 1 becomes 255, while packing merely spreads the samples over
    // whole bytes.
    if (bitDepth < 8)
    {
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    // Transparency entries become a real alpha channel, which turns the output colour type into
    // RGB_ALPHA and so selects the 4-byte format below.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Interlaced files deliver their passes through png_read_image.
    png_set_interlace_handling(png);
    // Applies the conversions requested above to the info structure. The second header query
    // therefore reports the colour type of the output rows instead of that of the file.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    const bool alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    // Computed in 64 bits because 32 would wrap: 65536 x 65536 at 4 bytes is 2^34.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * (alpha ? 4u : 3u);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
        !IImageLoader::checkDecodedSize(file, bytes))
        return false;
    // The pointer goes into the caller's slot at once, before a later libpng error can jump away
    // and lose it.
    CImage* image = new (std::nothrow) CImage(
        alpha ? R8G8B8A8 : R8G8B8, core::dimension2d<int>(static_cast<int>(width), static_cast<int>(height)));
    *imageSlot = image;
    if (!image || !image->getData())
    {
        os::Printer::log("LOAD PNG: Internal PNG create image struct failure\n", IImageLoader::nameOf(file),
                         ELL_ERROR);
        return false;
    }
    // The transformed rows must be exactly the image's rows.
    if (png_get_rowbytes(png, info) != image->getPitch())
    {
        os::Printer::log("PNG FATAL ERROR", "unexpected row size", ELL_ERROR);
        return false;
    }
    png_bytep* rows = new (std::nothrow) png_bytep[height];
    *rowsSlot = rows;
    if (!rows)
    {
        os::Printer::log("LOAD PNG: Internal PNG create row pointers failure\n", IImageLoader::nameOf(file),
                         ELL_ERROR);
        return false;
    }
    // The row pointers aim into the image's own pixels, so libpng decodes in place with no copy
    // afterwards.
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = image->getData() + static_cast<std::size_t>(i) * image->getPitch();
    png_read_image(png, rows);
    // Reads on to the end chunk, so an error behind the pixel data also fails the load.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool CImageLoaderPng::isALoadableFileExtension(const char* fileName) const
{
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    return dot && (std::strcmp(dot, ".png") == 0 || std::strcmp(dot, ".PNG") == 0);
}

bool CImageLoaderPng::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    // Reads at the current position and leaves the file 8 bytes further on. loadImage reads the
    // signature again, so the file has to be moved back in between.
    png_byte signature[8];
    return file->read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderPng::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    png_byte signature[8];
    if (file->read(signature, 8) != 8)
    {
        os::Printer::log("LOAD PNG: can't read file\n", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, 8) != 0)
    {
        os::Printer::log("LOAD PNG: not really a png\n", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorCallback, warningCallback);
    if (!png)
    {
        os::Printer::log("LOAD PNG: Internal PNG create read struct failure\n", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        os::Printer::log("LOAD PNG: Internal PNG create info struct failure\n", nameOf(file), ELL_ERROR);
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // These live in this frame and not in decode's, so their values survive the long jump.
    CImage* image = nullptr;
    png_bytep* rows = nullptr;
    const bool decoded = decode(png, info, file, &image, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    // Wrapped before the result is looked at, so an image left by a failed decode is released on
    // return.
    boost::intrusive_ptr<CImage> result(image);
    if (!decoded)
        return nullptr;
    return result;
}

IImageLoader* createImageLoaderPNG()
{
    return new CImageLoaderPng();
}

} // namespace video
} // namespace vitrel
