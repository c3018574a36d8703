#include "engine/video/CImage.h"

#include "engine/os/Printer.h"
#include "engine/video/PixelFormat.h"
#include "engine/video/PixelFormatConvert.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{
core::dimension2d<int> nonNegative(const core::dimension2d<int>& size)
{
    return core::dimension2d<int>(size.Width < 0 ? 0 : size.Width, size.Height < 0 ? 0 : size.Height);
}

// The pitch and level-0 size of an image, computed in 64 bits. Compressed formats are raised to
// their minimum block area, which their decoders read whole. False when either does not fit the
// image's 32-bit fields.
bool computeLayout(E_PIXEL_FORMAT format, const core::dimension2d<int>& size, std::uint32_t& pitch,
                   std::uint32_t& dataSize)
{
    const std::uint32_t width = static_cast<std::uint32_t>(size.Width);
    const std::uint32_t height = static_cast<std::uint32_t>(size.Height);
    const std::uint64_t widePitch = pixel_format::computeWidePitch(format, width);
    // A pitch below 2^32 times a height below 2^31 cannot wrap.
    std::uint64_t bytes = widePitch <= 0xFFFFFFFFull ? widePitch * height : ~0ull;
    const std::uint32_t minimum = pixel_format::getDesc(format).MinSizeInBytes;
    if (bytes < minimum)
        bytes = minimum;
    if (bytes > 0xFFFFFFFFull)
    {
        os::Printer::logf(ELL_ERROR, "image of %u x %u pixels of %s is too large", width, height,
                          pixel_format::getName(format));
        return false;
    }
    pitch = static_cast<std::uint32_t>(widePitch);
    dataSize = static_cast<std::uint32_t>(bytes);
    return true;
}
} // namespace

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size)
    : IReferenceCounted(0), Size(nonNegative(size)), Format(format)
{
    initData();
}

CImage::CImage(const boost::intrusive_ptr<CImage>& source, const core::position2d<int>& pos,
               const core::dimension2d<int>& size)
    : IReferenceCounted(0)
{
    if (!source)
        return;
    const core::dimension2d<int>& s = source->Size;
    if (pos.X < 0 || pos.Y < 0 || size.Width < 0 || size.Height < 0 ||
        static_cast<std::int64_t>(pos.X) + size.Width > s.Width ||
        static_cast<std::int64_t>(pos.Y) + size.Height > s.Height)
    {
        // Copying would read outside the source's pixels.
        os::Printer::logf(ELL_ERROR, "sub-image (%d, %d) %d x %d lies outside its %d x %d source", pos.X,
                          pos.Y, size.Width, size.Height, s.Width, s.Height);
        return;
    }
    Format = source->Format;
    HasMipMaps = source->HasMipMaps;
    Size = size;
    if (!initData())
        return;
    const std::uint32_t bytesPerPixel = pixel_format::getDesc(Format).BytesPerUnit;
    const std::uint8_t* start = source->Data + static_cast<std::size_t>(pos.Y) * source->Pitch +
                                static_cast<std::size_t>(pos.X) * bytesPerPixel;
    pixel_format::convert(Format, start, source->Pitch, Format, Data, Pitch,
                          static_cast<std::uint32_t>(Size.Width), static_cast<std::uint32_t>(Size.Height),
                          false);
}

CImage::CImage(E_PIXEL_FORMAT format, const boost::intrusive_ptr<CImage>& source)
    : IReferenceCounted(0), Format(format)
{
    if (!source)
        return;
    Size = source->Size;
    HasMipMaps = source->HasMipMaps;
    if (!initData())
        return;
    if (!pixel_format::convert(source->Format, source->Data, source->Pitch, Format, Data, Pitch,
                               static_cast<std::uint32_t>(Size.Width),
                               static_cast<std::uint32_t>(Size.Height), false))
    {
        // Empty, but the row pitch of the requested format stays as it was computed.
        const std::uint32_t pitch = Pitch;
        makeEmpty();
        Pitch = pitch;
    }
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size, void* data, bool useData,
               bool ownsData)
    : IReferenceCounted(0), Size(nonNegative(size)), Format(format), OwnsData(ownsData)
{
    if (useData)
    {
        // The adopted block must hold the computed size (for compressed formats at least the
        // format's minimum block area).
        Data = static_cast<std::uint8_t*>(data);
        if (!computeLayout(Format, Size, Pitch, DataSize))
            makeEmpty();
        return;
    }
    if (!initData() || data == nullptr)
        return;
    const std::size_t given = static_cast<std::size_t>(Pitch) * static_cast<std::uint32_t>(Size.Height);
    std::memcpy(Data, data, given);
    // The rest of a compressed format's minimum block area decodes as transparent black.
    if (DataSize > given)
        std::memset(Data + given, 0, DataSize - given);
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size, void* data, std::uint32_t dataSize,
               std::uint32_t mipLevelCount, bool useData, bool ownsData)
    : IReferenceCounted(0), Size(nonNegative(size)), DataSize(dataSize), Format(format),
      MipLevelCount(mipLevelCount), OwnsData(ownsData)
{
    if (useData)
    {
        Data = static_cast<std::uint8_t*>(data);
        std::uint32_t computedSize = 0;
        if (!computeLayout(Format, Size, Pitch, computedSize))
        {
            makeEmpty();
            return;
        }
        if (DataSize == 0)
            DataSize = computedSize;
    }
    else
    {
        if (!initData())
            return;
        if (data != nullptr)
            std::memcpy(Data, data, DataSize);
    }
    // Every level, level 0 included, must lie inside the block. Offsets are summed in 64 bits; a chain that
    // leaves the block (a corrupt count or size) is refused before the table is sized from it.
    const std::uint32_t width = static_cast<std::uint32_t>(Size.Width);
    const std::uint32_t height = static_cast<std::uint32_t>(Size.Height);
    // Alone, level 0 takes the image's own size (none for a width or height of 0 beyond the
    // format's minimum); the table's offsets step by the level sizes, which count at least one
    // pixel each way.
    std::uint64_t end = MipLevelCount == 0 ? pixel_format::computeSizeInBytes(Format, width, height)
                                           : pixel_format::computeMipmapSizeInBytes(
                                                 Format, width, height, static_cast<std::uint8_t>(0), false);
    for (std::uint64_t i = 1; i <= MipLevelCount && end <= DataSize; ++i)
    {
        // Levels beyond 255 are all 1 × 1 (the level argument is 8-bit and saturates there); a
        // level of 0 bytes still counts one so that a long chain cannot pass as empty.
        const std::uint8_t level = static_cast<std::uint8_t>(i < 255 ? i : 255);
        const std::uint32_t bytes =
            pixel_format::computeMipmapSizeInBytes(Format, width, height, level, false);
        end += bytes == 0 ? 1 : bytes;
    }
    if (end > DataSize)
    {
        os::Printer::logf(ELL_ERROR,
                          "level 0 and %u mip levels of a %u x %u image of %s do not fit its %u bytes",
                          MipLevelCount, width, height, pixel_format::getName(Format), DataSize);
        makeEmpty();
        return;
    }
    if (MipLevelCount == 0)
        return;
    MipLevels = new std::uint8_t*[static_cast<std::size_t>(MipLevelCount) + 1];
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < MipLevelCount; ++i)
    {
        const std::uint8_t level = static_cast<std::uint8_t>(i < 255 ? i : 255);
        offset += pixel_format::computeMipmapSizeInBytes(Format, width, height, level, false);
        MipLevels[i] = Data + offset;
    }
    MipLevels[MipLevelCount] = nullptr;
}

CImage::~CImage()
{
    // The level table is always the image's own allocation, so it goes even when the pixels
    // belong to someone else.
    delete[] MipLevels;
    MipLevels = nullptr;
    if (OwnsData)
        delete[] Data;
    Data = nullptr;
}

bool CImage::initData()
{
    std::uint32_t computedSize = 0;
    if (!computeLayout(Format, Size, Pitch, computedSize))
    {
        makeEmpty();
        return false;
    }
    if (DataSize == 0)
        DataSize = computedSize;
    if (Data == nullptr)
        Data = new std::uint8_t[DataSize];
    return true;
}

void CImage::makeEmpty()
{
    if (OwnsData)
        delete[] Data;
    delete[] MipLevels;
    Data = nullptr;
    MipLevels = nullptr;
    Size = core::dimension2d<int>(0, 0);
    Pitch = 0;
    DataSize = 0;
    Format = UNKNOWN;
    MipLevelCount = 0;
    OwnsData = false;
}

std::uint8_t* CImage::getMipLevelData(std::uint32_t level) const
{
    if (level == 0)
        return Data;
    if (MipLevels == nullptr || level > MipLevelCount)
        return nullptr;
    return MipLevels[level - 1];
}

namespace
{
std::uint32_t widen5(std::uint32_t v)
{
    return (v << 3) | (v >> 2);
}
} // namespace

SColor CImage::getPixel(std::uint32_t x, std::uint32_t y) const
{
    if (Data == nullptr || x >= static_cast<std::uint32_t>(Size.Width) ||
        y >= static_cast<std::uint32_t>(Size.Height))
        return SColor(0);
    const std::uint32_t bytesPerPixel = pixel_format::getDesc(Format).BytesPerUnit;
    const std::uint8_t* p =
        Data + (static_cast<std::size_t>(y) * static_cast<std::uint32_t>(Size.Width) + x) * bytesPerPixel;
    switch (Format)
    {
    case A8:
        return SColor(0, 0, 0, p[0]);
    case R5G6B5:
    {
        const std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
        const std::uint32_t g = (v >> 5) & 0x3F;
        return SColor(widen5((v >> 11) & 0x1F), (g << 2) | (g >> 4), widen5(v & 0x1F), 255);
    }
    case A1R5G5B5:
    {
        const std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
        return SColor(widen5((v >> 10) & 0x1F), widen5((v >> 5) & 0x1F), widen5(v & 0x1F),
                      (v & 0x8000) != 0 ? 255 : 0);
    }
    case R8G8B8:
        return SColor(p[0], p[1], p[2], 255);
    case A8R8G8B8:
        return SColor(p[1], p[2], p[3], p[0]);
    case B8G8R8A8:
        return SColor(p[2], p[1], p[0], p[3]);
    default:
        return SColor(0);
    }
}

} // namespace video
} // namespace vitrel
