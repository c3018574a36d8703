/*
 * Reads a TGA file into a CImage whose first row is the top one. loadImage parses the 18-byte
 * header, skips the ID field and colour map, picks the pixel formats from the depth and then reads
 * the pixels, either straight into the image or through decodeRLE into a separate buffer. Both
 * routes end in one conversion call that changes the channel order where needed and flips images
 * stored bottom row first. Pixels that a truncated file does not supply stay zero and do not fail
 * the load.
 */
#include "engine/video/CImageLoaderTGA.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
#include "engine/video/PixelFormatConvert.h"

#include <cstring>
#include <memory>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// Low byte first whatever the host's byte order: the bytes 0x80, 0x02 give 0x0280, or 640.
std::uint16_t le16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Run-length packets into `out` (exactly `size` bytes of `pixelBytes`-byte pixels). Packets stop at
// the end of `in`, leaving the rest of `out` as it was; a run longer than what is left of the
// output is cut.
void decodeRLE(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t size,
               std::uint32_t pixelBytes)
{
    std::size_t produced = 0;
    std::size_t pos = 0;
    while (produced < size && pos < inSize)
    {
        // The top bit tells a run from raw pixels and the other seven hold the count less one:
        // 0x83 is a run of 4 pixels, 0x02 is followed by 3 raw pixels.
        const std::uint8_t header = in[pos++];
        const std::size_t count = (header & 0x7Fu) + 1u;
        // `size` is a whole number of pixels, so there is room for at least one here and each
        // completed packet makes progress.
        const std::size_t room = (size - produced) / pixelBytes;
        const std::size_t pixels = count < room ? count : room;
        if (header & 0x80u)
        {
            if (inSize - pos < pixelBytes)
                return;
            for (std::size_t i = 0; i < pixels; ++i, produced += pixelBytes)
                std::memcpy(out + produced, in + pos, pixelBytes);
            // A run stores its pixel once, so the input moves by one pixel however many were
            // written.
            pos += pixelBytes;
        }
        else
        {
            const std::size_t available = (inSize - pos) / pixelBytes;
            const std::size_t copied = pixels < available ? pixels : available;
            std::memcpy(out + produced, in + pos, copied * pixelBytes);
            produced += copied * pixelBytes;
            // Moves by the full count even when the output cut the packet short. This can pass
            // `inSize` only if the input ran out, which returns below, or if the output is full,
            // which ends the loop; `inSize - pos` is therefore not evaluated with a wrapped value.
            pos += count * pixelBytes;
            if (copied < pixels)
                return;
        }
    }
}

} // namespace

bool CImageLoaderTGA::isALoadableFileExtension(const char* fileName) const
{
    return fileName && (std::strstr(fileName, ".tga") || std::strstr(fileName, ".TGA"));
}

bool CImageLoaderTGA::isALoadableFileFormat(io::IReadFile* file) const
{
    // The footer takes 26 bytes, so a shorter file cannot have one.
    if (!file || file->getSize() <= 25)
        return false;
    std::uint8_t footer[26];
    // The check leaves the file position at the end, while loadImage expects it at the header.
    if (!file->seek(file->getSize() - 26) || file->read(footer, 26) != 26)
        return false;
    // The text follows 8 other footer bytes. The length of 18 covers its 17 characters and the
    // terminating zero, which is part of the signature.
    return std::memcmp(footer + 8, "TRUEVISION-XFILE.", 18) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderTGA::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    std::uint8_t header[18];
    if (!readExact(file, header, sizeof(header)))
        return nullptr;
    // Multi-byte header fields are little-endian and unaligned, hence the reads by offset through
    // le16.
    const std::uint8_t idLength = header[0];
    const std::uint8_t colourMapType = header[1];
    const std::uint8_t imageType = header[2];
    const std::uint32_t mapLength = le16(header + 5);
    const std::uint32_t mapEntryBits = header[7];
    const std::uint32_t width = le16(header + 12);
    const std::uint32_t height = le16(header + 14);
    const std::uint8_t depth = header[16];
    const bool topFirst = (header[17] & 0x20) != 0;

    // The ID field, then the colour map at whole bytes per entry (15-bit entries take 2). A file
    // that ends inside them has no pixel data: the image stays unfilled.
    const long skip =
        idLength + (colourMapType != 0 ? static_cast<long>(((mapEntryBits + 7u) / 8u) * mapLength) : 0L);
    if (skip > file->getSize() - file->getPos())
        file->seek(file->getSize());
    else
        file->seek(skip, true);

    E_PIXEL_FORMAT fileFormat;
    E_PIXEL_FORMAT imageFormat;
    // Only the 24-bit layout changes its channel order on the way into the image; the other two
    // keep the file's format and need at most a flip.
    switch (depth)
    {
    case 16:
        fileFormat = imageFormat = A1R5G5B5;
        break;
    case 24:
        fileFormat = B8G8R8;
        imageFormat = R8G8B8;
        break;
    case 32:
        fileFormat = imageFormat = B8G8R8A8;
        break;
    default:
        os::Printer::log("Unsupported TGA format", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    // Type 2 is uncompressed true colour and type 10 its run-length form; colour-mapped and grey
    // files are refused.
    if (imageType != 2 && imageType != 10)
    {
        os::Printer::log("Unsupported TGA file type", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    const std::uint32_t pixelBytes = depth / 8u;
    // In 64 bits because the largest header values, 65535 x 65535 at 4 bytes, exceed 32. The casts
    // to 32 bits further down hold only for sizes that fit, so the size check has to come before
    // them.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * pixelBytes;
    if (!checkDecodedSize(file, bytes))
        return nullptr;
    const std::uint64_t left = static_cast<std::uint64_t>(file->getSize() - file->getPos());

    boost::intrusive_ptr<CImage> image(
        new CImage(imageFormat, core::dimension2d<int>(static_cast<int>(width), static_cast<int>(height))));
    if (!image->getData())
        return nullptr;
    // Data a short file does not hold is not looked for: those pixels stay zero.
    std::memset(image->getData(), 0, static_cast<std::size_t>(bytes));
    std::unique_ptr<std::uint8_t[]> decoded;
    // For uncompressed files the source stays the image itself, and the conversion below works in
    // place.
    const std::uint8_t* source = image->getData();
    if (imageType == 2)
    {
        readAvailable(file, image->getData(), static_cast<std::uint32_t>(bytes));
    }
    else
    {
        // At worst every pixel comes in a raw packet of its own: one header byte per pixel.
        const std::uint64_t pixels = bytes / pixelBytes;
        // For 100 pixels of 24 bits that is 300 + 100 = 400 bytes. The buffer takes the smaller of
        // this and what the file has left, so a short file does not cause a large allocation.
        const std::uint64_t encodedMax = bytes + pixels;
        const std::uint32_t encodedSize = static_cast<std::uint32_t>(left < encodedMax ? left : encodedMax);
        std::unique_ptr<std::uint8_t[]> encoded(new (std::nothrow) std::uint8_t[encodedSize + 1u]);
        decoded.reset(new (std::nothrow) std::uint8_t[bytes + 1u]());
        if (!encoded || !decoded)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: out of memory", nameOf(file));
            return nullptr;
        }
        // Only the bytes really read go to the decoder; the zero-initialised output covers the
        // rest.
        const std::uint32_t got = readAvailable(file, encoded.get(), encodedSize);
        decodeRLE(encoded.get(), got, decoded.get(), static_cast<std::size_t>(bytes), pixelBytes);
        source = decoded.get();
    }
    // Rows are stored bottom first unless the header bit says otherwise, hence the flip on its
    // absence.
    if (!pixel_format::convert(fileFormat, source, 0, imageFormat, image->getData(), 0, width, height,
                               !topFirst))
        return nullptr;
    return image;
}

IImageLoader* createImageLoaderTGA()
{
    return new CImageLoaderTGA();
}

} // namespace video
} // namespace vitrel
