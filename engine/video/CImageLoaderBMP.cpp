/*
 * Turns a bottom-up Windows bitmap into a CImage with the top row first. loadImage reads a 54-byte
 * header from the current file position, refuses unsupported combinations, and then takes the
 * palette or the channel masks from the gap before the pixel data. Run-length data goes through
 * decodeRLE, which writes indices through SIndexWriter into the same padded row layout that plain
 * data has, so both kinds share the later steps. Palette images are expanded through a 16-bit
 * colour table, the others converted from a file format to an image format, and both paths flip
 * the rows at the end.
 */
#include "engine/video/CImageLoaderBMP.h"

#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// Builds the value byte by byte, so neither the alignment of the pointer nor the byte order of the
// host matters. Each byte is widened before its shift because a plain uint8_t would be promoted to
// signed int, and a shift by 24 could reach the sign bit.
std::uint32_t le32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Writes pixel (x, y) of a 4- or 8-bit index buffer; pixels outside the rows are dropped.
struct SIndexWriter
{
    // Borrowed, not owned: the buffer must hold Height rows of Pitch bytes each.
    std::uint8_t* Out;
    std::uint32_t Width, Height, Pitch;
    bool FourBit;

    void put(std::uint32_t x, std::uint32_t y, std::uint8_t value) const
    {
        // decodeRLE relies on this test to cut runs, since it keeps advancing x past the row's end
        // and after a delta may name a row below the last one.
        if (x >= Width || y >= Height)
            return;
        // The row offset is computed in size_t, so a tall image does not wrap it at 32 bits.
        std::uint8_t* row = Out + static_cast<std::size_t>(y) * Pitch;
        if (!FourBit)
            row[x] = value;
        else if (x & 1u)
            row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0xF0u) | (value & 0x0Fu));
        else
            row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0x0Fu) | (value << 4));
    }
};

// Run-length data (RLE8, or RLE4 with `fourBit`) into rows of indices. Decoding stops at the end of
// the data, at the end-of-bitmap code, or once the position leaves the last row; runs, literals
// and deltas are cut at the row's end.
void decodeRLE(const std::uint8_t* in, std::size_t size, const SIndexWriter& out)
{
    // The position counts rows as the file stores them, bottom row first; the flip happens later
    // in loadImage.
    std::uint32_t x = 0, y = 0;
    std::size_t pos = 0;
    // Every code takes two bytes, so a single byte left over at the end is ignored.
    while (pos + 1 < size && y < out.Height)
    {
        const std::uint8_t first = in[pos++];
        const std::uint8_t second = in[pos++];
        if (first > 0)
        {
            // An RLE4 run alternates the two halves of its value byte, high half first: a count of
            // 5 with 0x12 gives 1, 2, 1, 2, 1.
            for (std::uint32_t i = 0; i < first; ++i, ++x)
                out.put(x, y,
                        out.FourBit ? static_cast<std::uint8_t>(i & 1u ? second & 0x0Fu : second >> 4)
                                    : second);
            continue;
        }
        if (second == 0)
        {
            // End of line: the rest of the row keeps what the buffer held before, which is zero
            // for the buffer loadImage passes.
            x = 0;
            ++y;
        }
        else if (second == 1)
            return;
        else if (second == 2)
        {
            // A delta needs two more bytes, the step in x and the step in y. Pixels that are
            // jumped over keep their old contents.
            if (size - pos < 2)
                return;
            x += in[pos];
            y += in[pos + 1];
            pos += 2;
        }
        else
        {
            // A count of 3 or more introduces that many literal pixels. With 5 pixels in RLE4 this
            // gives 3 bytes, in RLE8 it gives 5.
            const std::size_t bytes = out.FourBit ? (second + 1u) / 2u : second;
            // The second condition stops a literal block that the data cuts short; pos may then
            // end up past size, which ends the outer loop.
            for (std::uint32_t i = 0; i < second && pos + (out.FourBit ? i / 2u : i) < size; ++i, ++x)
            {
                const std::uint8_t byte = in[pos + (out.FourBit ? i / 2u : i)];
                out.put(x, y,
                        out.FourBit ? static_cast<std::uint8_t>(i & 1u ? byte & 0x0Fu : byte >> 4) : byte);
            }
            // Literal blocks are padded to an even length, so 3 bytes of pixels move pos by 4.
            // Without the padding step the next code would be read from the filler byte.
            pos += bytes + (bytes & 1u);
        }
    }
}

} // namespace

bool CImageLoaderBMP::isALoadableFileExtension(const char* fileName) const
{
    return fileName && (std::strstr(fileName, ".bmp") || std::strstr(fileName, ".BMP"));
}

bool CImageLoaderBMP::isALoadableFileFormat(io::IReadFile* file) const
{
    char signature[2];
    // The read moves the file on by two bytes and nothing here moves it back. loadImage reads its
    // header from the current position, so the caller has to rewind between the two calls.
    return file && file->read(signature, 2) == 2 && signature[0] == 'B' && signature[1] == 'M';
}

boost::intrusive_ptr<CImage> CImageLoaderBMP::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    // Zero-filled, so that fields a short file lacks read as 0; a bit depth of 0 is refused by the
    // format test below.
    std::uint8_t header[54] = {};
    const int got = file->read(header, sizeof(header));
    if (got < 2 || header[0] != 'B' || header[1] != 'M')
        return nullptr;
    const std::uint32_t dataOffset = le32(header + 10);
    const std::int32_t width = static_cast<std::int32_t>(le32(header + 18));
    const std::int32_t height = static_cast<std::int32_t>(le32(header + 22));
    const std::uint32_t bits = static_cast<std::uint32_t>(header[28] | (header[29] << 8));
    const std::uint32_t compression = le32(header + 30);
    std::uint64_t imageSize = le32(header + 34);
    // 0 is uncompressed, 1 is RLE8, 2 is RLE4 and 3 means that channel masks follow the header.
    if (compression > 3)
    {
        os::Printer::log("Compression mode not supported.", ELL_ERROR);
        return nullptr;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(file->getSize());
    // The palette count is taken from the space between the headers and the data, which cannot
    // begin inside the headers.
    if (dataOffset < 54)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: bad data offset", nameOf(file));
        return nullptr;
    }
    if (height < 0)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: top-down bitmaps not supported", nameOf(file));
        return nullptr;
    }
    if (width < 0)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: negative width", nameOf(file));
        return nullptr;
    }
    const bool palettized = bits == 1 || bits == 4 || bits == 8;
    const bool rle = compression == 1 || compression == 2;
    // Each compression mode fits certain depths only: RLE8 needs 8 bits, RLE4 needs 4, and masks
    // need 16 or 32.
    if ((rle && bits != (compression == 1 ? 8u : 4u)) || (compression == 3 && bits != 16 && bits != 32) ||
        (!palettized && bits != 16 && bits != 24 && bits != 32))
    {
        os::Printer::log("BMP format not supported", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    const std::uint32_t w = static_cast<std::uint32_t>(width);
    const std::uint32_t h = static_cast<std::uint32_t>(height);
    // Rows are rounded up to whole bytes and then to a multiple of four. For 5 pixels of 24 bits:
    // 120 bits are 15 bytes, padded to 16. The sum is done in 64 bits so that a large width cannot
    // wrap it.
    const std::uint64_t pitch64 = ((static_cast<std::uint64_t>(w) * bits + 7u) / 8u + 3u) & ~3ull;
    const std::uint64_t pixelBytes = pitch64 * h;
    // The size is tested as stored and again at four bytes a pixel, because low depths grow when
    // expanded: 64 x 64 at 1 bit is 512 bytes of rows but 16384 bytes at four each.
    if (!checkDecodedSize(file, pixelBytes) ||
        !checkDecodedSize(file, static_cast<std::uint64_t>(w) * h * 4u))
        return nullptr;
    const std::uint32_t pitch = static_cast<std::uint32_t>(pitch64);

    // Declared before the palette block, so it is in force when that block is allocated and is
    // destroyed after it.
    core::SScopedEnableProcessBufferHeapExcess excess;
    // An offset of 1078 gives 256 entries, an offset of 66 gives 3, just enough for three masks.
    // The test for offsets below 54 keeps the subtraction from wrapping.
    const std::uint32_t paletteCount = (dataOffset - 54u) / 4u;
    // Only the entries the file holds are read; the scratch block has room for every entry an
    // index or a mask may name, and what the file lacks reads as zero.
    const std::uint64_t paletteEnd =
        std::min<std::uint64_t>(dataOffset, std::max<std::uint64_t>(fileSize, 54u));
    // May be smaller than paletteCount: with an offset of 1078 in a file of 154 bytes, 25 entries
    // are held out of 256.
    const std::uint32_t heldCount = static_cast<std::uint32_t>((paletteEnd - 54u) / 4u);
    const std::uint32_t paletteBytes = std::max(heldCount, 256u) * 4u + 4u;
    core::SScopedProcessArray<std::uint8_t> palette(
        reinterpret_cast<std::uint8_t*>(core::allocProcessBuffer(static_cast<int>(paletteBytes))));
    if (!palette)
        return nullptr;
    std::memset(palette.get(), 0, paletteBytes);
    // Continues where the header read stopped, so no seek may come between the two.
    readAvailable(file, palette.get(), heldCount * 4u);

    // The data the file holds, however large the header says it is; the read buffer is never
    // smaller than the pixels (rows past the file's end stay zero).
    const std::uint64_t held = dataOffset < fileSize ? fileSize - dataOffset : 0u;
    // A size of 0 in the header means that everything from the data offset to the end of the file
    // is taken. The cap comes after the rounding, so the padded size never exceeds what is held.
    imageSize = (imageSize + 3u) & ~3ull;
    if (imageSize == 0 || imageSize > held)
        imageSize = held;
    const std::uint64_t bufferSize = std::max(imageSize, rle ? 0u : pixelBytes);
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow)
                                             std::uint8_t[static_cast<std::size_t>(bufferSize) + 4u]());
    if (!data)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: out of memory", nameOf(file));
        return nullptr;
    }
    // The seek is needed because the gap before the data need not be a whole number of entries, so
    // the palette read can stop short of the offset.
    if (imageSize > 0 && file->seek(static_cast<long>(dataOffset)))
        readAvailable(file, data.get(), static_cast<std::uint32_t>(imageSize));
    if (rle)
    {
        // Starts as zeros, so pixels the codes skip or never reach have index 0.
        std::unique_ptr<std::uint8_t[]> decoded(new (std::nothrow) std::uint8_t[pixelBytes]());
        if (!decoded)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: out of memory", nameOf(file));
            return nullptr;
        }
        decodeRLE(data.get(), static_cast<std::size_t>(imageSize),
                  {decoded.get(), w, h, pitch, compression == 2});
        // From here on data has the row layout of an uncompressed image; the encoded bytes are
        // released by this move, after decoding is done.
        data = std::move(decoded);
    }

    const core::dimension2d<int> size(width, height);
    boost::intrusive_ptr<CImage> image;
    if (palettized)
    {
        image = new CImage(R5G5B5A1, size);
        if (!image->getData())
            return nullptr;
        // Every index the bits can hold has an entry; those the file lacks are opaque black.
        std::uint16_t colours[256];
        const std::uint32_t entries = 1u << bits;
        for (std::uint32_t i = 0; i < entries; ++i)
            colours[i] = 0x0001;
        // 1-bit images use fixed colours, index 0 black and index 1 white, whatever entries the
        // file gives.
        if (bits == 1)
            colours[1] = 0xFFFF;
        else
        {
            // The count is cut to what the depth can index. An 8-bit file with 16 entries gets 16
            // colours, and the other 240 keep the value set above.
            const std::uint32_t given = paletteCount < entries ? paletteCount : entries;
            // The fourth byte of a bitmap palette entry is reserved and commonly 0, which would
            // convert to a transparent colour.
            for (std::uint32_t i = 0; i < given; ++i)
                palette[i * 4u + 3u] = 255;
            // The palette is converted as an image one row high, which is why both pitches can be
            // 0 and no flip is asked for.
            if (given > 0 &&
                !pixel_format::convert(B8G8R8A8, palette.get(), 0, R5G5B5A1, colours, 0, given, 1, false))
                return nullptr;
        }
        if (!pixel_format::unpackPalettized(data.get(), pitch, static_cast<std::uint8_t>(bits), R5G5B5A1,
                                            colours, image->getData(), image->getPitch(), w, h, true))
            return nullptr;
        return image;
    }

    E_PIXEL_FORMAT fileFormat = UNKNOWN;
    E_PIXEL_FORMAT imageFormat = UNKNOWN;
    if (bits == 24)
    {
        fileFormat = B8G8R8;
        imageFormat = R8G8B8;
    }
    else if (bits == 32 && compression == 0)
        fileFormat = imageFormat = B8G8R8A8;
    else if (bits == 16 && compression == 0)
    {
        // Uncompressed 16-bit pixels use 15 bits for colour. The top bit, in the second byte of
        // each pixel, becomes the alpha bit and is set to make the pixel opaque: 0x7C00 turns into
        // 0xFC00.
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                data[static_cast<std::size_t>(y) * pitch + 2u * x + 1u] |= 0x80u;
        fileFormat = A1R5G5B5;
        imageFormat = R5G5B5A1;
    }
    else
    {
        // In this mode the space before the data holds the red, green and blue masks, then an
        // optional alpha mask, instead of a palette.
        if (paletteCount < 3)
        {
            os::Printer::log("BMP format not supported", nameOf(file), ELL_ERROR);
            return nullptr;
        }
        const std::uint32_t red = le32(palette.get()), green = le32(palette.get() + 4),
                            blue = le32(palette.get() + 8);
        const bool hasAlphaMask = paletteCount >= 4;
        const std::uint32_t fileAlpha = hasAlphaMask ? le32(palette.get() + 12) : 0u;
        // Alpha is taken to be whatever bits the colours leave over. Masks 0x7C00, 0x03E0 and
        // 0x001F leave 0x8000 in 16 bits; 0xF800, 0x07E0 and 0x001F leave none.
        std::uint32_t alpha = ~(red | green | blue);
        // Says whether the leftover bits must be set to opaque. At 16 bits that is so unless the
        // file's alpha mask names exactly those bits; at 32 bits only when an alpha mask is given
        // and differs, so without one the bits stay as stored.
        bool fill;
        if (bits == 16)
        {
            alpha &= 0xFFFFu;
            fill = !hasAlphaMask || fileAlpha != alpha;
        }
        else
            fill = hasAlphaMask && fileAlpha != alpha && alpha != 0;
        fileFormat = pixel_format::getFormat(red, green, blue, alpha);
        // The depth is compared as well, since the masks alone could match a format whose pixels
        // are narrower than the file's.
        if (fileFormat == UNKNOWN || pixel_format::getDesc(fileFormat).BitsPerPixel != bits)
        {
            os::Printer::log("BMP format not supported", nameOf(file), ELL_ERROR);
            return nullptr;
        }
        imageFormat = fileFormat == A1R5G5B5 ? R5G5B5A1 : fileFormat == A4R4G4B4 ? R4G4B4A4 : fileFormat;
        // The mask is applied a byte at a time, lowest first: 0x8000 ORs 0x00 into the first byte
        // of a pixel and 0x80 into the second.
        if (fill && alpha != 0)
            for (std::uint32_t y = 0; y < h; ++y)
            {
                std::uint8_t* row = data.get() + static_cast<std::size_t>(y) * pitch;
                for (std::uint32_t x = 0; x < w; ++x)
                    for (std::uint32_t b = 0; b < bits / 8u; ++b)
                        row[x * (bits / 8u) + b] |= static_cast<std::uint8_t>(alpha >> (8u * b));
            }
    }
    // Equal formats go through the conversion too, because it also flips the rows and drops the
    // file's row padding.
    image = new CImage(imageFormat, size);
    if (!image->getData() || !pixel_format::convert(fileFormat, data.get(), pitch, imageFormat,
                                                    image->getData(), image->getPitch(), w, h, true))
        return nullptr;
    return image;
}

IImageLoader* createImageLoaderBMP()
{
    return new CImageLoaderBMP();
}

} // namespace video
} // namespace vitrel
