#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace io
{
class IReadFile;
}

namespace video
{

class CImage;

/// Reads one image file format. Loaders keep no state between calls; the texture manager owns one
/// of each and asks them in turn. Loaders with the texture-load interface stream a file's data
/// straight into a texture created from the file's header.
class IImageLoader : public IReferenceCounted
{
public:
    /// What a staged loader tells `loadData` about the data that follows the file's header.
    class IDataInfo
    {
    public:
        virtual ~IDataInfo() = default;
        /// Texture-data bytes in the file after its header.
        virtual std::uint32_t getFileDataSize() const = 0;
        /// Bytes per row of `level` in the file, or 0 for the natural pitch of the file's format.
        virtual std::uint32_t getFilePitch(std::uint8_t level) const = 0;
        virtual bool isLittleEndian() const = 0;
        /// Whether rows are stored bottom first.
        virtual bool needsFlip() const = 0;
    };

    /// The most bytes any loader decodes or reads into memory for one image; sizes from headers
    /// are checked against it (and against the file) before anything is allocated.
    static constexpr std::uint64_t MaxDecodedBytes = 256ull << 20;

    /// Loaders start unowned; hold them through `boost::intrusive_ptr`.
    IImageLoader() : IReferenceCounted(0) {}

    virtual bool isALoadableFileExtension(const char* fileName) const = 0;
    /// May leave the file position anywhere.
    virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
    /// The decoded image, or null after a log line.
    virtual boost::intrusive_ptr<CImage> loadImage(io::IReadFile* file) const = 0;
    virtual bool hasTextureLoadInterface() const { return false; }
    /// Fills the parts of `desc` that the file's header gives.
    virtual bool loadTextureHeader(io::IReadFile*, STextureDesc&) const { return false; }
    /// Transfers the file's data into `texture`, created from `desc` as `loadTextureHeader` filled
    /// it (with the file's own mipmap setting).
    virtual bool loadTextureData(io::IReadFile*, const boost::intrusive_ptr<ITexture>&,
                                 const STextureDesc&) const
    {
        return false;
    }

    /// Streams the texture data of `file` (positioned at its first byte) into `texture`: per
    /// level and per cube face, with byte swapping, pitch changes and conversion from the file's
    /// format `desc.PixelFormat` to the texture's. True when every level was transferred; the
    /// texture is left unmapped.
    static bool loadData(io::IReadFile* file, const IDataInfo& info, const STextureDesc& desc,
                         const boost::intrusive_ptr<ITexture>& texture);

    /// Reads exactly `size` bytes; false after "loading <file>: read error" on a short read.
    static bool readExact(io::IReadFile* file, void* buffer, std::uint32_t size);
    /// Reads up to `size` bytes, as many as the file still holds; returns how many were read. For
    /// formats whose images keep a short file's missing tail as it was.
    static std::uint32_t readAvailable(io::IReadFile* file, void* buffer, std::uint32_t size);
    /// Whether `bytes` of decoded data (computed by the caller in 64 bits) may be allocated for
    /// `file`; logs "loading <file>: image too large" when not.
    static bool checkDecodedSize(io::IReadFile* file, std::uint64_t bytes);
    /// The file's name for messages (never null).
    static const char* nameOf(io::IReadFile* file);
};

/// Factories of the loaders the texture manager installs, each with one new unowned loader.
IImageLoader* createImageLoaderBMP();
IImageLoader* createImageLoaderTGA();
IImageLoader* createImageLoaderPNG();
IImageLoader* createImageLoaderDDS();
IImageLoader* createImageLoaderPVR(IVideoDriver* driver);

} // namespace video
} // namespace vitrel
