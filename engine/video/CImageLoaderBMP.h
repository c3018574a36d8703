#pragma once

#include "engine/video/IImageLoader.h"

namespace vitrel
{
namespace video
{

/// Windows bitmaps stored bottom row first: 1-, 4- and 8-bit palette images (8 and 4 bits also
/// run-length encoded), 16-bit images with default or given masks, 24-bit and 32-bit images.
class CImageLoaderBMP : public IImageLoader
{
public:
    /// True when the name contains ".bmp" or ".BMP".
    bool isALoadableFileExtension(const char* fileName) const override;
    /// True when the file starts with "BM".
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    /// Palette images become R5G5B5A1; other depths keep their channels (see the format table of
    /// each depth), top row first.
    boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace video
} // namespace vitrel
