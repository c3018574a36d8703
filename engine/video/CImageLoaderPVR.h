#pragma once

#include "engine/video/IImageLoader.h"

namespace vitrel
{
namespace video
{

/// PowerVR texture files of header version 2, bare or behind the 8-byte "BTEXpvr" prefix, with
/// mip chains, cube maps and volumes. Textures are filled straight from the file and may leave out
/// top mip levels on request of the texture manager's mip-drop callback.
class CImageLoaderPVR : public IImageLoader
{
public:
    /// `driver` (not owned) leads to the texture manager and its callback.
    explicit CImageLoaderPVR(IVideoDriver* driver) : m_driver(driver) {}

    /// True when the name contains ".pvr" or ".btex".
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    /// The first face's chain; the uncompressed and PVRTC types only.
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
    bool hasTextureLoadInterface() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                         const STextureDesc& desc) const override;

private:
    IVideoDriver* m_driver;
};

} // namespace video
} // namespace vitrel
