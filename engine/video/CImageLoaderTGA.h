#pragma once

#include "engine/video/IImageLoader.h"

namespace vitrel
{
namespace video
{

/// Truevision TGA files of 16, 24 or 32 bits per pixel, uncompressed or run-length encoded.
class CImageLoaderTGA : public IImageLoader
{
public:
    /// True when the name contains ".tga" or ".TGA".
    bool isALoadableFileExtension(const char* fileName) const override;
    /// True when the file ends in the version 2 footer; files without it load by name only.
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    /// An A1R5G5B5, R8G8B8 or B8G8R8A8 image, top row first.
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace vitrel
