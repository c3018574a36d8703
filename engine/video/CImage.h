#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/dimension2d.h"
#include "engine/core/position2d.h"
#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

/// An image in main memory: level 0 of one pixel format, optionally followed by smaller mip
/// levels in the same block. Built complete by its constructor and never resized. The count
/// starts at 0; hold images through `boost::intrusive_ptr<CImage>`.
class CImage : public IReferenceCounted
{
public:
    /// A new owned image without mip levels; the pixels are left as allocated.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size);

    /// A copy of the rectangle of `source` at `pos` of `size` pixels (level 0 only). A rectangle
    /// that does not lie inside the source, or a null source, gives an empty image.
    CImage(const boost::intrusive_ptr<CImage>& source, const core::position2d<int>& pos,
           const core::dimension2d<int>& size);

    /// Level 0 of `source` converted to `format`; when the conversion is refused the image is
    /// empty (format `UNKNOWN`, size 0, no data).
    CImage(E_PIXEL_FORMAT format, const boost::intrusive_ptr<CImage>& source);

    /// An image over raw level-0 data: adopted with `useData`, else copied into an own block.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size, void* data, bool useData,
           bool ownsData);

    /// An image over a block of `dataSize` bytes holding level 0 and `mipLevelCount` further
    /// levels one after the other (adopted with `useData`, else copied).
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size, void* data, std::uint32_t dataSize,
           std::uint32_t mipLevelCount, bool useData, bool ownsData);

    ~CImage() override;

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    /// The pixel at (x, y) of level 0 for the formats `A8`, `R5G6B5`, `A1R5G5B5`, `R8G8B8`,
    /// `A8R8G8B8` and `B8G8R8A8`; 0 for other formats and for pixels outside the image.
    SColor getPixel(std::uint32_t x, std::uint32_t y) const;

    std::uint8_t* getData() const { return Data; }
    /// Start of mip level `level` (1-based below level 0), or null.
    std::uint8_t* getMipLevelData(std::uint32_t level) const;
    const core::dimension2d<int>& getDimension() const { return Size; }
    std::uint32_t getPitch() const { return Pitch; }
    std::uint32_t getDataSize() const { return DataSize; }
    E_PIXEL_FORMAT getFormat() const { return Format; }
    std::uint32_t getMipLevelCount() const { return MipLevelCount; }
    bool hasMipMaps() const { return HasMipMaps; }
    bool isOwningData() const { return OwnsData; }

    /// Level 0: `Pitch` × height bytes unless a data size was given.
    std::uint8_t* Data = nullptr;
    /// One pointer per level below level 0 and a null entry; null when there is no table.
    std::uint8_t** MipLevels = nullptr;
    core::dimension2d<int> Size;
    std::uint32_t Pitch = 0;
    std::uint32_t DataSize = 0;
    E_PIXEL_FORMAT Format = UNKNOWN;
    std::uint32_t MipLevelCount = 0;
    /// Set when the mip levels are buffers of their own; no constructor sets it.
    bool HasMipMaps = false;
    bool OwnsData = true;

private:
    /// Computes the pitch and, unless given, the data size; allocates the data block when the
    /// data pointer is null. False (image left empty) when the size does not fit 32 bits.
    bool initData();
    void makeEmpty();
};

} // namespace video
} // namespace vitrel
