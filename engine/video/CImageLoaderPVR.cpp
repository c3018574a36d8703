/*
 * Reads PVR textures whose 52-byte header may follow an 8-byte prefix. readHeader starts from the
 * beginning of the file, checks the header and leaves the position at the data, and the three
 * loading methods build on that. loadTextureHeader describes the texture and may shrink it by
 * leaving out top levels, as the texture manager's callback asks; loadTextureData works out from
 * the smaller width how many levels to seek past. loadImage ignores the callback and copies the
 * data of a narrower set of formats into memory.
 */
#include "engine/video/CImageLoaderPVR.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// Bits of the header's Flags above the low byte, which holds the pixel type.
enum : std::uint32_t
{
    PVR_MIPMAPS = 0x100,
    PVR_TWIDDLED = 0x200,
    PVR_CUBE_MAP = 0x1000,
    PVR_VOLUME = 0x4000,
    PVR_ALPHA = 0x8000
};

// The closing zero is part of the signature, so comparisons cover all 8 bytes with memcmp.
const char Prefix[8] = {'B', 'T', 'E', 'X', 'p', 'v', 'r', 0};

// The fields hold the header's values as stored. MipMapCount leaves out the top level, and
// DataSize covers one face of a cube map.
struct SHeader
{
    std::uint32_t HeaderSize, Height, Width, MipMapCount, Flags, DataSize, BitCount, Surfaces;
    bool HasPrefix;

    std::uint32_t pixelType() const { return Flags & 0xFFu; }
    // The offset of the texture data: 8 bytes of prefix plus 52 of header, or the header alone.
    std::uint32_t headerBytes() const { return HasPrefix ? 60u : 52u; }
};

std::uint32_t le32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Gives the number of levels below the top one in a full chain: 256 gives 8, while 1 and 0 give 0.
std::uint32_t floorLog2(std::uint32_t value)
{
    std::uint32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Reads and checks the header; the file is left at the texture data. The incomplete-chain refusal
// is the only one with a message.
bool readHeader(io::IReadFile* file, SHeader& header)
{
    std::uint8_t bytes[52];
    // Starts at the beginning whatever the position was, so each loading method can call this
    // afresh.
    if (!file->seek(0) || file->read(bytes, 8) != 8)
        return false;
    header.HasPrefix = std::memcmp(bytes, Prefix, 8) == 0;
    // If the first 8 bytes are the prefix, the whole header is still to come and overwrites them;
    // if not, they already belong to the header and only 44 more are needed. Either way the file
    // ends up at the texture data.
    if (header.HasPrefix ? file->read(bytes, 52) != 52 : file->read(bytes + 8, 44) != 44)
        return false;
    if (std::memcmp(bytes + 44, "PVR!", 4) != 0)
        return false;
    header.HeaderSize = le32(bytes);
    header.Height = le32(bytes + 4);
    header.Width = le32(bytes + 8);
    header.MipMapCount = le32(bytes + 12);
    header.Flags = le32(bytes + 16);
    header.DataSize = le32(bytes + 20);
    header.BitCount = le32(bytes + 24);
    header.Surfaces = le32(bytes + 48);
    // The header must state its own length as 52, the size that the offsets above assume.
    if (header.HeaderSize != 52)
        return false;
    // The count excludes the top level, so a file flagged as having mipmaps must name at least one
    // more.
    if ((header.Flags & PVR_MIPMAPS) && header.MipMapCount == 0)
        return false;
    if ((header.Flags & PVR_CUBE_MAP) && header.Surfaces != 6)
        return false;
    if (header.Flags & PVR_MIPMAPS)
    {
        // No 1 is added, unlike in the DDS loader, because the top level is not counted: 256 x 64
        // must say 8. Surfaces takes part only for volumes, where it is the depth.
        const std::uint32_t expected =
            std::max({floorLog2(header.Width), floorLog2(header.Height),
                      (header.Flags & PVR_VOLUME) ? floorLog2(header.Surfaces) : 0u});
        if (header.MipMapCount != expected)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: incomplete mipmap chain not supported",
                              IImageLoader::nameOf(file));
            return false;
        }
    }
    return true;
}

// Several formats have two type numbers, such as 2 and 19 for R5G6B5. The alpha flag decides only
// between the RGB and RGBA variants of PVRTC and DXT1; elsewhere the type alone settles the
// format.
E_PIXEL_FORMAT textureFormat(const SHeader& header)
{
    const bool alpha = (header.Flags & PVR_ALPHA) != 0;
    switch (header.pixelType())
    {
    case 0:
        return A4R4G4B4;
    case 1:
        return A1R5G5B5;
    case 2:
    case 19:
        return R5G6B5;
    case 4:
    case 21:
        return R8G8B8;
    case 5:
    case 26:
        return B8G8R8A8;
    case 7:
    case 22:
        return L8;
    case 8:
    case 23:
        return L8A8;
    case 12:
    case 24:
        return alpha ? COMPRESSED_RGBA_PVRTC_2BPP : COMPRESSED_RGB_PVRTC_2BPP;
    case 13:
    case 25:
        return alpha ? COMPRESSED_RGBA_PVRTC_4BPP : COMPRESSED_RGB_PVRTC_4BPP;
    case 16:
        return R4G4B4A4;
    case 17:
        return R5G5B5A1;
    case 18:
        return R8G8B8A8;
    case 32:
        return alpha ? COMPRESSED_RGBA_S3TC_DXT1 : COMPRESSED_RGB_S3TC_DXT1;
    case 33:
    case 34:
        return COMPRESSED_RGBA_S3TC_DXT3;
    case 35:
    case 36:
        return COMPRESSED_RGBA_S3TC_DXT5;
    case 42:
        return A2B10G10R10;
    case 54:
        return COMPRESSED_RGB_ETC1;
    case 57:
        return A8;
    case 59:
        return L16;
    case 80:
        return RGBA32F;
    case 83:
        return RGB32F;
    case 86:
        return RGBA16F;
    default:
        return UNKNOWN;
    }
}

// Bytes of one file level of `width` × `height` as the file's writer sized it.
std::uint64_t fileLevelBytes(const SHeader& header, std::uint32_t width, std::uint32_t height)
{
    std::uint64_t pixels;
    // Types 24 and 25 are sized as squares of their width, with a minimum. At 2 bits, type 24
    // never takes less than 256 pixels, or 64 bytes; at 4 bits, type 25 never takes less than 64
    // pixels, or 32 bytes. The limits meet the formula without a jump: a width of 16 gives 256 and
    // a width of 8 gives 64.
    if (header.pixelType() == 24)
        pixels = width <= 15 ? 256u : static_cast<std::uint64_t>(width) * width;
    else if (header.pixelType() == 25)
        pixels = width <= 7 ? 64u : static_cast<std::uint64_t>(width) * width;
    else
        pixels = static_cast<std::uint64_t>(width) * height;
    return (pixels * header.BitCount + 7u) / 8u;
}

std::uint64_t fileBytes(io::IReadFile* file)
{
    // A negative size becomes 0 instead of a huge unsigned number.
    const long size = file->getSize();
    return size > 0 ? static_cast<std::uint64_t>(size) : 0u;
}

// The size is passed in rather than taken from the header, since it shrinks when levels are
// skipped. The pitch is 0 for every level, as the header states none.
class CDataInfo : public IImageLoader::IDataInfo
{
public:
    explicit CDataInfo(std::uint32_t dataSize) : m_dataSize(dataSize) {}
    std::uint32_t getFileDataSize() const override { return m_dataSize; }
    std::uint32_t getFilePitch(std::uint8_t) const override { return 0; }
    bool isLittleEndian() const override { return true; }
    bool needsFlip() const override { return false; }

private:
    std::uint32_t m_dataSize;
};

} // namespace

bool CImageLoaderPVR::isALoadableFileExtension(const char* fileName) const
{
    // Matches lower case only, and anywhere in the name.
    return fileName && (std::strstr(fileName, ".pvr") || std::strstr(fileName, ".btex"));
}

bool CImageLoaderPVR::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    // The position is put back after the read, so testing a file does not disturb whoever reads it
    // next.
    const long position = file->getPos();
    std::uint8_t bytes[52];
    const int got = file->read(bytes, 52);
    file->seek(position);
    if (got == 52 && le32(bytes) == 52 && std::memcmp(bytes + 44, "PVR!", 4) == 0)
        return true;
    // With the prefix, 8 bytes are enough for a yes; the header behind it is checked only by
    // readHeader when loading.
    return got >= 8 && std::memcmp(bytes, Prefix, 8) == 0;
}

bool CImageLoaderPVR::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    SHeader header;
    if (!file || !readHeader(file, header))
        return false;
    const char* name = nameOf(file);
    const bool cube = (header.Flags & PVR_CUBE_MAP) != 0;
    // The cube flag wins if the volume flag is set too.
    desc.Type = cube ? ETT_CUBE_MAP : (header.Flags & PVR_VOLUME) ? ETT_3D : ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.Height = header.Height;
    desc.Width = header.Width;
    desc.Depth = desc.Type == ETT_3D ? header.Surfaces : 1u;
    desc.HasMipmaps = (header.Flags & PVR_MIPMAPS) != 0;

    const std::uint64_t faces = cube ? 6u : 1u;
    // The length must match exactly, with DataSize counted once per face: a prefixed cube map with
    // a DataSize of 32 must be 60 + 6 * 32 = 252 bytes long.
    if (fileBytes(file) != header.headerBytes() + static_cast<std::uint64_t>(header.DataSize) * faces)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: file size mismatches header info", name);
        return false;
    }
    desc.PixelFormat = textureFormat(header);
    if (desc.PixelFormat == UNKNOWN)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: pixel format %0x02u not supported", name,
                          header.pixelType());
        return false;
    }
    // Nothing here reorders twiddled pixels, so the flag is accepted for compressed formats only.
    if ((header.Flags & PVR_TWIDDLED) &&
        !(pixel_format::getDesc(desc.PixelFormat).Flags & pixel_format::PFF_COMPRESSED))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: twiddled format not supported", name);
        return false;
    }
    // What the texture will hold, before anything is made from the header.
    const std::uint64_t chain = pixel_format::computeSizeInBytes(
        desc.PixelFormat, desc.Width, desc.Height, desc.Depth,
        static_cast<std::uint8_t>(desc.HasMipmaps ? std::min<std::uint32_t>(header.MipMapCount + 1u, 32u)
                                                  : 1u),
        false);
    // Tested with the full dimensions, before any levels are dropped below.
    if (!checkDecodedSize(file, chain * faces))
        return false;

    // Top levels to leave out. Cube maps keep all their levels: their faces' chains lie one after
    // another, so dropped levels would have to be skipped inside every face.
    CTextureManager* manager = m_driver ? m_driver->getTextureManager() : nullptr;
    // A loader made without a driver, or a manager without a callback, keeps every level.
    if (!cube && manager && manager->getMipDropCallback())
    {
        // Capped at the number of levels below the top, so at least the smallest one remains.
        const std::uint32_t drop =
            std::min(manager->getMipDropCallback()(file->getFileName()), header.MipMapCount);
        // Each dropped level halves the size: 256 x 256 with 2 dropped is described as 64 x 64.
        // loadTextureData depends on this change of width to find its place in the file.
        for (std::uint32_t i = 0; i < drop; ++i)
        {
            desc.Width /= 2;
            desc.Height /= 2;
        }
    }
    return true;
}

bool CImageLoaderPVR::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& desc) const
{
    SHeader header;
    if (!file || !texture || !readHeader(file, header))
        return false;
    std::uint64_t dropped = 0;
    std::uint32_t width = header.Width, height = header.Height;
    // Finds the dropped levels by comparing widths, without asking the callback again. With 256 in
    // the header and 64 in desc, the levels of width 256 and 128 are passed over.
    for (int level = 0; level < 32 && width > desc.Width; ++level)
    {
        const std::uint64_t bytes = fileLevelBytes(header, width, height);
        dropped += bytes;
        // Seeks relative to the current position, which readHeader left at the first level. The
        // limit keeps the step within a signed 32-bit long.
        if (bytes > 0x7FFFFFFFu || !file->seek(static_cast<long>(bytes), true))
        {
            os::Printer::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
            return false;
        }
        width /= 2;
        height /= 2;
    }
    // The data handed on starts after the dropped levels.
    const std::uint64_t total = fileBytes(file);
    // For a type 25 file at 4 bits, dropping widths 256 and 128 skips 32768 + 8192 = 40960 bytes
    // besides the header.
    const std::uint64_t skipped = header.headerBytes() + dropped;
    const std::uint32_t dataSize =
        total > skipped ? static_cast<std::uint32_t>(std::min<std::uint64_t>(total - skipped, 0xFFFFFFFFu))
                        : 0u;
    return loadData(file, CDataInfo(dataSize), desc, texture);
}

boost::intrusive_ptr<CImage> CImageLoaderPVR::loadImage(io::IReadFile* file) const
{
    SHeader header;
    if (!file || !readHeader(file, header))
        return nullptr;
    // The inner minimum keeps the subtraction from wrapping when the file is shorter than its
    // header. Bytes beyond DataSize are allowed here, whereas loadTextureHeader wants an exact
    // length.
    if (header.DataSize > fileBytes(file) - std::min<std::uint64_t>(fileBytes(file), header.headerBytes()) ||
        !checkDecodedSize(file, header.DataSize))
    {
        os::Printer::log("corrupt PVR file", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    E_PIXEL_FORMAT format;
    const bool alpha = (header.Flags & PVR_ALPHA) != 0;
    // Its own, shorter list: types that textureFormat accepts, such as 0, 4 or 32, are refused for
    // images.
    switch (header.pixelType())
    {
    case 1:
        format = A1R5G5B5;
        break;
    case 16:
        format = R4G4B4A4;
        break;
    case 17:
        format = R5G5B5A1;
        break;
    case 18:
        format = R8G8B8A8;
        break;
    case 19:
        format = R5G6B5;
        break;
    case 21:
        format = R8G8B8;
        break;
    case 22:
        format = L8;
        break;
    case 23:
        format = L8A8;
        break;
    case 24:
        format = alpha ? COMPRESSED_RGBA_PVRTC_2BPP : COMPRESSED_RGB_PVRTC_2BPP;
        break;
    case 25:
        format = alpha ? COMPRESSED_RGBA_PVRTC_4BPP : COMPRESSED_RGB_PVRTC_4BPP;
        break;
    default:
        os::Printer::log("PVR loader", "unsupported format", ELL_ERROR);
        return nullptr;
    }
    // Image sizes are signed. An image over an empty block must need no bytes at all: the image
    // would otherwise take the size of its level 0 over a block that has none.
    if (header.Width > 0x7FFFFFFFu || header.Height > 0x7FFFFFFFu ||
        (header.DataSize == 0 && pixel_format::computeSizeInBytes(format, header.Width, header.Height) != 0))
    {
        os::Printer::log("corrupt PVR file", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    // For a DataSize of 0 this still yields a non-null pointer, so null means only that the
    // allocation failed.
    std::uint8_t* data = new (std::nothrow) std::uint8_t[header.DataSize];
    // The data must be read in full, unlike in the BMP and DDS loaders, which leave missing bytes
    // zero. The block has no other owner yet, so it is deleted on failure; delete[] accepts the
    // null of a failed allocation.
    if (!data || !readExact(file, data, header.DataSize))
    {
        delete[] data;
        os::Printer::log("corrupt PVR file", nameOf(file), ELL_ERROR);
        return nullptr;
    }
    // MipMapCount is passed on unchanged because it already excludes the top level; the DDS loader
    // has to subtract one first.
    boost::intrusive_ptr<CImage> image(new CImage(
        format, core::dimension2d<int>(static_cast<int>(header.Width), static_cast<int>(header.Height)), data,
        header.DataSize, header.MipMapCount, true, true));
    return image->getData() ? image : nullptr;
}

IImageLoader* createImageLoaderPVR(IVideoDriver* driver)
{
    // The driver may be null: it is consulted only for the callback that drops levels, and
    // loadTextureHeader checks it first.
    return new CImageLoaderPVR(driver);
}

} // namespace video
} // namespace vitrel
