#pragma once

#include "engine/video/IImageLoader.h"

namespace vitrel
{
namespace video
{

/// PNG files through libpng, decoded to 8 bits per channel: R8G8B8A8 when the decoded image has
/// alpha (an alpha channel or a transparency chunk), else R8G8B8.
class CImageLoaderPng : public IImageLoader
{
public:
    /// True when the name ends in exactly ".png" or ".PNG".
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace vitrel
