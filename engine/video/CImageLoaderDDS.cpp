/*
 * Reads DirectDraw Surface files along two routes that share readHeader and the size helpers. For
 * textures, loadTextureHeader turns the header into a description and checks it against the file's
 * length; loadTextureData then reads the header again and hands the data after byte 128 to
 * loadData through a CDataInfo. For images, loadImage accepts fewer formats and copies the level
 * chain into one memory block. The header is sought by absolute position on each route, so the
 * calls do not depend on where an earlier one left the file.
 */
#include "engine/video/CImageLoaderDDS.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CImage.h"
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

// Three groups of bits: DDSD_ for the header's Flags, DDPF_ for the pixel format's flags, DDSCAPS_
// and DDSCAPS2_ for the two caps fields. DDSCAPS2_ALL_FACES joins six bits, one for each cube
// face.
enum : std::uint32_t
{
    DDSD_CAPS = 0x1,
    DDSD_PITCH = 0x8,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_LINEARSIZE = 0x80000,
    DDSD_DEPTH = 0x800000,
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
    DDSCAPS_MIPMAP = 0x400000,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_ALL_FACES = 0xFC00,
    DDSCAPS2_VOLUME = 0x200000
};

// The first character goes into the lowest byte, so the result equals le32 of the same four bytes
// in a file: DXT1 is 0x31545844. Being constexpr lets it serve in case labels. The step through
// uint8_t keeps a negative char from spreading its sign over the upper bytes.
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

// The 124 bytes after the magic, as fields.
struct SHeader
{
    // This first row lies in the file in the same order, which the loop in readHeader depends on.
    std::uint32_t Size, Flags, Height, Width, PitchOrLinearSize, Depth, MipMapCount;
    std::uint32_t PFSize, PFFlags, FourCC, BitCount, RMask, GMask, BMask, AMask;
    std::uint32_t Caps, Caps2;
    // What the read returned, kept so that loadImage can insist on a full 124 bytes.
    int BytesRead;
};

std::uint32_t le32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// False (no message) when the header is short or does not describe itself as a DDS header.
bool readHeader(io::IReadFile* file, SHeader& header)
{
    // Zero-filled, so fields beyond a short read are 0 rather than undefined.
    std::uint8_t bytes[124] = {};
    if (!file->seek(4))
        return false;
    header.BytesRead = file->read(bytes, sizeof(bytes));
    std::uint32_t* const fields[] = {
        &header.Size,  &header.Flags,      &header.Height, &header.Width, &header.PitchOrLinearSize,
        &header.Depth, &header.MipMapCount};
    // The seven fields lie one after another at offsets 0 to 24; the 44 bytes that follow them are
    // skipped, and the pixel format starts at 72.
    for (int i = 0; i < 7; ++i)
        *fields[i] = le32(bytes + 4 * i);
    header.PFSize = le32(bytes + 72);
    header.PFFlags = le32(bytes + 76);
    header.FourCC = le32(bytes + 80);
    header.BitCount = le32(bytes + 84);
    header.RMask = le32(bytes + 88);
    header.GMask = le32(bytes + 92);
    header.BMask = le32(bytes + 96);
    header.AMask = le32(bytes + 100);
    header.Caps = le32(bytes + 104);
    header.Caps2 = le32(bytes + 108);
    // The stated size must equal the number of bytes read. A full read gives 124, so a smaller
    // stated size passes only if the file ends at exactly that point.
    return header.BytesRead >= 0 && static_cast<std::uint32_t>(header.BytesRead) == header.Size &&
           header.PFSize == 32;
}

// DXT2 and DXT4 differ from DXT3 and DXT5 only in having colours premultiplied by alpha; the block
// layout is the same, so they share a format here. Codes not listed give UNKNOWN, which the
// callers must test for.
E_PIXEL_FORMAT formatOfFourCC(std::uint32_t code)
{
    switch (code)
    {
    case fourCC('D', 'X', 'T', '1'):
        return COMPRESSED_RGBA_S3TC_DXT1;
    case fourCC('D', 'X', 'T', '2'):
    case fourCC('D', 'X', 'T', '3'):
        return COMPRESSED_RGBA_S3TC_DXT3;
    case fourCC('D', 'X', 'T', '4'):
    case fourCC('D', 'X', 'T', '5'):
        return COMPRESSED_RGBA_S3TC_DXT5;
    case fourCC('A', 'T', 'C', ' '):
        return COMPRESSED_ATC_RGB;
    case fourCC('A', 'T', 'C', 'A'):
        return COMPRESSED_ATC_RGBA;
    case fourCC('A', 'T', 'C', 'I'):
        return COMPRESSED_ATC_ALPHA_INTERP;
    case fourCC('P', 'T', 'C', '2'):
        return COMPRESSED_RGBA_PVRTC_2BPP;
    case fourCC('P', 'T', 'C', '4'):
        return COMPRESSED_RGBA_PVRTC_4BPP;
    default:
        return UNKNOWN;
    }
}

// Halvings until 1 is reached: 640 gives 9, and both 1 and 0 give 0. One more than this is the
// number of levels in a full chain.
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

// Bytes of `levels` levels of one face, in 64 bits.
std::uint64_t chainBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                         std::uint32_t depth, std::uint32_t levels)
{
    std::uint64_t sum = 0;
    // Stops after 32 levels even if more are asked for, so a caller that takes a count from the
    // file must refuse larger ones itself, as loadImage does.
    for (std::uint32_t level = 0; level < levels && level < 32; ++level)
        sum += pixel_format::computeMipmapSizeInBytes(format, width, height, depth,
                                                      static_cast<std::uint8_t>(level), false);
    return sum;
}

std::uint32_t fileDataSize(io::IReadFile* file)
{
    // 128 is the 4-byte magic plus the 124-byte header. Shorter files, and a negative size, give
    // 0.
    const long size = file->getSize();
    return size > 128 ? static_cast<std::uint32_t>(std::min<long>(size - 128, 0xFFFFFFFFl)) : 0u;
}

// Describes the data to loadData. It refers to the caller's header, so it must not outlive it.
class CDataInfo : public IImageLoader::IDataInfo
{
public:
    CDataInfo(const SHeader& header, std::uint32_t dataSize) : m_header(header), m_dataSize(dataSize) {}
    std::uint32_t getFileDataSize() const override { return m_dataSize; }
    std::uint32_t getFilePitch(std::uint8_t level) const override
    {
        // The field holds either a row pitch or the size of level 0, depending on the flags. It is
        // reported only when flagged as a pitch, and only for level 0; 0 means that no pitch is
        // stated.
        return level == 0 && (m_header.Flags & DDSD_PITCH) ? m_header.PitchOrLinearSize : 0u;
    }
    bool isLittleEndian() const override { return true; }
    bool needsFlip() const override { return false; }

private:
    // A reference, not a copy: loadTextureData keeps the header on its stack for the whole
    // loadData call.
    const SHeader& m_header;
    std::uint32_t m_dataSize;
};

} // namespace

bool CImageLoaderDDS::isALoadableFileExtension(const char* fileName) const
{
    return fileName && (std::strstr(fileName, ".dds") || std::strstr(fileName, ".DDS"));
}

bool CImageLoaderDDS::isALoadableFileFormat(io::IReadFile* file) const
{
    // Leaves the file four bytes further on. The loading methods here seek for themselves, so no
    // rewind is needed before them.
    char magic[4];
    return file && file->read(magic, 4) == 4 && std::memcmp(magic, "DDS ", 4) == 0;
}

// Fills the description step by step, so after a false result desc may be partly written and must
// not be used.
bool CImageLoaderDDS::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    SHeader header;
    if (!file || !readHeader(file, header))
        return false;
    const char* name = nameOf(file);
    // Tested before the volume bit, so a file that sets both is taken as a cube map.
    if (header.Caps2 & DDSCAPS2_CUBEMAP)
    {
        if ((header.Caps2 & DDSCAPS2_ALL_FACES) != DDSCAPS2_ALL_FACES)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: partial cube map not supported", name);
            return false;
        }
        desc.Type = ETT_CUBE_MAP;
    }
    else if (header.Caps2 & DDSCAPS2_VOLUME)
        desc.Type = ETT_3D;
    else
        desc.Type = ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.Width = header.Width;
    desc.Height = header.Height;
    // The depth counts only when it is flagged; otherwise 1 is used, so a stray value cannot
    // affect the level count below.
    desc.Depth = (header.Flags & DDSD_DEPTH) ? header.Depth : 1u;
    desc.HasMipmaps = (header.Caps & DDSCAPS_MIPMAP) != 0;
    if (desc.HasMipmaps)
    {
        // The count includes the top level: 256 x 64 needs 1 + max(8, 6, 0) = 9.
        const std::uint32_t expected =
            1 + std::max({floorLog2(desc.Width), floorLog2(desc.Height), floorLog2(desc.Depth)});
        if (header.MipMapCount != expected)
        {
            os::Printer::logf(ELL_ERROR,
                              "loading %s: only complete mipmap chains are supported; expected %u, got %u",
                              name, expected, header.MipMapCount);
            // A wrong level count is logged in every case, but ATC, DXT1 and DXT5 files go on with
            // their top level alone; for the rest it is a refusal.
            const bool fourCCGiven = (header.PFFlags & DDPF_FOURCC) != 0;
            const std::uint32_t code = header.FourCC;
            if (fourCCGiven && (code == fourCC('A', 'T', 'C', ' ') || code == fourCC('A', 'T', 'C', 'A') ||
                                code == fourCC('A', 'T', 'C', 'I') || code == fourCC('D', 'X', 'T', '1') ||
                                code == fourCC('D', 'X', 'T', '5')))
                desc.HasMipmaps = false;
            else
                return false;
        }
    }
    // A FourCC takes precedence, and the masks are then not looked at.
    if (header.PFFlags & DDPF_FOURCC)
    {
        desc.PixelFormat = formatOfFourCC(header.FourCC);
        if (desc.PixelFormat == UNKNOWN)
        {
            const std::uint32_t c = header.FourCC;
            os::Printer::logf(ELL_ERROR, "loading %s: unknown FourCC -- %c%c%c%c", name, static_cast<char>(c),
                              static_cast<char>(c >> 8), static_cast<char>(c >> 16),
                              static_cast<char>(c >> 24));
            return false;
        }
    }
    else
    {
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        // Luminance files give their one channel in the red mask. Repeating it for all three
        // colours lets getFormat recognise grey by equal masks.
        if (header.PFFlags & DDPF_LUMINANCE)
            r = g = b = header.RMask;
        else if (header.PFFlags & DDPF_RGB)
        {
            r = header.RMask;
            g = header.GMask;
            b = header.BMask;
        }
        // For alpha-only files the colour masks stay 0 and only this one is set.
        if (header.PFFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
            a = header.AMask;
        desc.PixelFormat = pixel_format::getFormat(r, g, b, a);
        if (desc.PixelFormat == UNKNOWN)
        {
            os::Printer::logf(ELL_ERROR, "loading %s: unknown pixel format (0x%08x, 0x%08x, 0x%08x, 0x%08x)",
                              name, r, g, b, a);
            return false;
        }
    }
    // What the header promises is checked against the cap and the file before a texture is made
    // from it.
    const std::uint32_t levels =
        desc.HasMipmaps ? 1 + std::max({floorLog2(desc.Width), floorLog2(desc.Height), floorLog2(desc.Depth)})
                        : 1u;
    // The size of one face with all its levels. The depth enters only for volumes, so a depth
    // flagged on a 2D or cube file does not inflate the sum.
    const std::uint64_t faceBytes =
        chainBytes(desc.PixelFormat, desc.Width, desc.Height, desc.Type == ETT_3D ? desc.Depth : 1u, levels);
    const std::uint64_t bytes = faceBytes * (desc.Type == ETT_CUBE_MAP ? 6u : 1u);
    if (!checkDecodedSize(file, bytes))
        return false;
    // Extra bytes after the data are accepted; only a shortage is refused.
    if (bytes > fileDataSize(file))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: file too short for its header", name);
        return false;
    }
    return true;
}

bool CImageLoaderDDS::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& desc) const
{
    // The header is read again because nothing is kept between the calls. desc is expected to be
    // what loadTextureHeader produced for the same file.
    SHeader header;
    if (!file || !texture || !readHeader(file, header))
        return false;
    // When the file states the size of level 0, it must equal the distance between the texture's
    // first two level offsets. This makes sense only if the texture has the file's format, and ATC
    // files are exempt.
    if ((header.Flags & DDSD_LINEARSIZE) && desc.PixelFormat == texture->getPixelFormat() &&
        header.PitchOrLinearSize != texture->getLevelOffset(1) - texture->getLevelOffset(0) &&
        desc.PixelFormat != COMPRESSED_ATC_RGB && desc.PixelFormat != COMPRESSED_ATC_RGBA &&
        desc.PixelFormat != COMPRESSED_ATC_ALPHA_INTERP)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: level 0 size mismatch", nameOf(file));
        return false;
    }
    if (!file->seek(128))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
        return false;
    }
    // The temporary CDataInfo lives until loadData returns, and so does the header it points to.
    return loadData(file, CDataInfo(header, fileDataSize(file)), desc, texture);
}

boost::intrusive_ptr<CImage> CImageLoaderDDS::loadImage(io::IReadFile* file) const
{
    SHeader header;
    // Stricter than the texture route: the header must be complete, and the caps and pixel format
    // must be flagged as present.
    if (!file || !readHeader(file, header) || header.BytesRead != 124 ||
        (header.Flags & (DDSD_CAPS | DDSD_PIXELFORMAT)) != (DDSD_CAPS | DDSD_PIXELFORMAT))
        return nullptr;
    // Volumes are refused, but a depth flagged with the value 0 passes as a flat image.
    if (header.Depth != 0 && (header.Flags & DDSD_DEPTH))
    {
        os::Printer::log("UNSUPORTED DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    if (!(header.PFFlags & DDPF_FOURCC))
    {
        os::Printer::log("UNKNOWN DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    E_PIXEL_FORMAT format = formatOfFourCC(header.FourCC);
    // Narrows the list of formats as well as logging: the two PVRTC codes, which formatOfFourCC
    // knows, fall to the default and are refused for images.
    switch (header.FourCC)
    {
    case fourCC('D', 'X', 'T', '1'):
        os::Printer::log("DDS : EPF_DXT1 format", ELL_INFORMATION);
        break;
    case fourCC('D', 'X', 'T', '2'):
    case fourCC('D', 'X', 'T', '3'):
        os::Printer::log("DDS : EPF_DXT3 format", ELL_INFORMATION);
        break;
    case fourCC('D', 'X', 'T', '4'):
    case fourCC('D', 'X', 'T', '5'):
        os::Printer::log("DDS : EPF_DXT5 format", ELL_INFORMATION);
        break;
    case fourCC('A', 'T', 'C', ' '):
    case fourCC('A', 'T', 'C', 'A'):
    case fourCC('A', 'T', 'C', 'I'):
        break;
    default:
        format = UNKNOWN;
        break;
    }
    if (format == UNKNOWN)
        return nullptr;
    // Image sizes are signed: a width or height beyond that range cannot be described.
    if (header.Width > 0x7FFFFFFFu || header.Height > 0x7FFFFFFFu)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: image too large", nameOf(file));
        return nullptr;
    }
    // The block holds every level the header names (a count of 0 stands for one level).
    const std::uint32_t extraLevels = header.MipMapCount == 0 ? 0u : header.MipMapCount - 1u;
    // Computed from the level count in the header, which on this route is not compared with the
    // image's dimensions.
    const std::uint64_t bytes = chainBytes(format, header.Width, header.Height, 1, extraLevels + 1u);
    // chainBytes adds up at most 32 levels, so for a higher count the block would be smaller than
    // the levels promised to the image.
    if (extraLevels >= 32 || !checkDecodedSize(file, bytes))
        return nullptr;
    if (!file->seek(128))
    {
        os::Printer::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
        return nullptr;
    }
    // A raw pointer until the image is built from it, so any early return added in between has to
    // delete the block.
    std::uint8_t* data = new (std::nothrow) std::uint8_t[bytes];
    if (!data)
    {
        os::Printer::logf(ELL_ERROR, "loading %s: out of memory", nameOf(file));
        return nullptr;
    }
    // A short file fills what it holds; the rest of the block stays zero.
    std::memset(data, 0, static_cast<std::size_t>(bytes));
    readAvailable(file, data, static_cast<std::uint32_t>(bytes));
    boost::intrusive_ptr<CImage> image(new CImage(
        format, core::dimension2d<int>(static_cast<int>(header.Width), static_cast<int>(header.Height)), data,
        static_cast<std::uint32_t>(bytes), extraLevels, true, true));
    // An image without data counts as a failure; returning nullptr also drops the only reference
    // held here.
    return image->getData() ? image : nullptr;
}

IImageLoader* createImageLoaderDDS()
{
    return new CImageLoaderDDS();
}

} // namespace video
} // namespace vitrel
