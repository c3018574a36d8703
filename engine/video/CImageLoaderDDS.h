#pragma once

#include "engine/video/IImageLoader.h"

namespace vitrel
{
namespace video
{

/// DirectDraw Surface files: block-compressed (DXT, ATC, PVRTC) and mask-described uncompressed
/// data, with mip chains, cube maps and volumes. Textures are filled straight from the file;
/// `loadImage` takes block-compressed files only.
class CImageLoaderDDS : public IImageLoader
{
public:
    /// True when the name contains ".dds" or ".DDS".
    bool isALoadableFileExtension(const char* fileName) const override;
    /// True when the next four bytes are "DDS ".
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
    bool hasTextureLoadInterface() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                         const STextureDesc& desc) const override;
};

} // namespace video
} // namespace vitrel
