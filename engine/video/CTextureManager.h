#pragma once

#include "engine/core/SScopedProcessArray.h"
#include "engine/core/dimension2d.h"
#include "engine/core/vitrelString.h"
#include "engine/video/IImageLoader.h"
#include "engine/video/STextureProperties.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{
class IFileSystem;
class IReadFile;
} // namespace io

namespace video
{

class CImage;
class IVideoDriver;

/// Owns every named texture: turns file names into registry keys, loads files through the image
/// loaders (staged straight into the texture where the loader can, else through a software image),
/// makes textures with unique names, supplies the placeholder textures and removes textures nothing
/// uses. Created and owned by the video driver; render thread only.
class CTextureManager
{
public:
    enum E_PLACE_HOLDER : std::uint32_t
    {
        EPH_TEXTURE_NOT_FOUND = 0,
        EPH_BIND_FAILED = 1
    };

    /// Creation flags.
    enum : std::uint32_t
    {
        /// Textures keep their client copy after upload; images are never shared.
        ECF_KEEP_CLIENT_DATA = 0x01,
        /// Every texture made or loaded is bound once at once.
        ECF_UPLOAD_AT_CREATION = 0x02,
        /// Hash names are absolute paths.
        ECF_ABSOLUTE_PATH_HASH = 0x04,
        /// Hash names are the names opened files report; before 0x04.
        ECF_FILE_NAME_HASH = 0x08,
        ECF_USAGE_DYNAMIC = 0x10,
        /// Before 0x10.
        ECF_USAGE_SYSTEM = 0x20,
        /// The mip levels stored in image files are used.
        ECF_USE_FILE_MIPMAPS = 0x40
    };

    /// How many top mip levels of a file to leave out (0 for none).
    using MipDropCallback = std::uint32_t (*)(const char* fileName);
    using CRegistry = detail::CTextureCollection;
    using SIterator = CRegistry::const_iterator;

    /// Takes the driver's file system (through its device) and installs the loaders BMP, TGA, PNG,
    /// DDS and PVR in that order. `driver` is not owned.
    explicit CTextureManager(IVideoDriver* driver);
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    /// The texture registered for the file (or under `textureName` when given), else loaded from the
    /// file and registered; null after a log line.
    boost::intrusive_ptr<ITexture> getTexture(const char* fileName, const char* textureName = nullptr);
    /// The same for a file the caller opened and keeps.
    boost::intrusive_ptr<ITexture> getTexture(io::IReadFile* file, const char* textureName, bool unused);
    /// The registry key of a file name.
    core::stringc getHashName(const char* fileName) const;

    /// An empty 2D texture of `format`, under `name` or a unique variant of it (or the existing
    /// texture of that name with `keepExisting`).
    boost::intrusive_ptr<ITexture> addTexture(const core::dimension2d<int>& size, const char* name,
                                              E_PIXEL_FORMAT format, bool keepExisting);
    boost::intrusive_ptr<ITexture> addTexture(const char* name, const STextureDesc& desc, bool keepExisting);
    /// A texture made from `image` (null image: null).
    boost::intrusive_ptr<ITexture> addTexture(const char* name, const boost::intrusive_ptr<CImage>& image,
                                              bool keepExisting, E_TEXTURE_LAYOUT layout = ETL_LINEAR);
    /// Registers `texture` under its own name; returns its id (`ITexture::InvalidId` when refused).
    std::uint16_t addTexture(const boost::intrusive_ptr<ITexture>& texture, E_PIXEL_FORMAT format,
                             const char* path);

    /// The placeholder of `kind` and `type`, made on first use; the registry holds it.
    ITexture* getPlaceHolder(E_PLACE_HOLDER kind, E_TEXTURE_TYPE type);
    /// Forgets `texture` when it is a placeholder of `type`.
    void clearPlaceHolder(E_TEXTURE_TYPE type, ITexture* texture);
    /// Forgets the placeholders only the registry holds; their entries go at the next removal.
    void clearPlaceHolders();
    /// Removes the entry registered under the texture's name when the registry holds the last
    /// reference to that entry's texture. With `force` the entry must hold `texture` itself and
    /// goes whatever else holds it (the holders keep the texture; its name is free again).
    bool removeTexture(ITexture* texture, bool force = false);
    /// Removes the entries nothing else holds (every entry with `force`); returns how many.
    std::uint16_t removeAll(bool force);

    // After a lost graphics context. `name` arguments are used in messages only.

    /// Gives up the client data and the graphics-library object of the entry's texture; the entry,
    /// the texture, its name and id stay.
    void dropTexture(const SIterator& entry);
    /// Deletes the graphics-library object of every bound texture, in name order.
    void clearDriverSpecificResources();
    /// Reads the entry's texture data again from its recorded file into the same texture: straight
    /// through a staged loader, else through a software image. Clears creation flag 0x01 for good.
    /// A texture without a file, or whose file cannot be opened or read, is left without data.
    void rmReloadDataTexture1(const SIterator& entry, const char* name);
    /// The software-image branch of `rmReloadDataTexture1`.
    void rmReloadDataTexture(const SIterator& entry, const char* name);
    /// A new, unregistered texture loaded from the entry's file (the registry keeps the old one);
    /// the old texture when the file cannot be opened, null when there is no file or it fails to
    /// load. Leaves driver option 0x10 set to whether the old texture had mip levels.
    boost::intrusive_ptr<ITexture> reloadTexture(const SIterator& entry);

    boost::intrusive_ptr<CImage> createImage(E_PIXEL_FORMAT format, const core::dimension2d<int>& size) const;
    /// The first loader that accepts the file decodes it.
    boost::intrusive_ptr<CImage> createImageFromFile(io::IReadFile* file) const;
    /// The loader for the file: by content first (the position restored after each test), then
    /// by name.
    boost::intrusive_ptr<IImageLoader> getImageLoader(io::IReadFile* file) const;
    /// A texture named `name` from the file, not registered; `sourceFormat` receives the file's
    /// pixel format.
    boost::intrusive_ptr<ITexture> loadTextureFromFile(io::IReadFile* file, const char* name,
                                                       E_PIXEL_FORMAT& sourceFormat, bool unused = false);
    /// A texture filled from `image`, not registered.
    boost::intrusive_ptr<ITexture> createTextureFromImage(const char* name,
                                                          const boost::intrusive_ptr<CImage>& image,
                                                          E_TEXTURE_LAYOUT layout);

    std::uint32_t getCreationFlags() const { return m_creationFlags; }
    void setCreationFlags(std::uint32_t flags) { m_creationFlags = flags; }
    MipDropCallback getMipDropCallback() const { return m_mipDropCallback; }
    void setMipDropCallback(MipDropCallback callback) { m_mipDropCallback = callback; }
    CRegistry& getRegistry() { return m_registry; }
    const CRegistry& getRegistry() const { return m_registry; }
    const std::vector<boost::intrusive_ptr<IImageLoader>>& getImageLoaders() const { return m_loaders; }

private:
    /// The name check: the texture registered under `name` (or null) and the name to use, which is
    /// `name` or a unique variant held in `scratch`.
    boost::intrusive_ptr<ITexture> checkName(const char* name, bool keepExisting,
                                             core::SScopedProcessArray<char>& scratch,
                                             const char*& result) const;
    boost::intrusive_ptr<ITexture> getTextureInternal(io::IReadFile* file, const char* key);
    E_BUFFER_USAGE creationUsage(E_BUFFER_USAGE fallback) const;
    /// Fills `texture` from `image` (shared memory, or a converted owned copy) and binds it under
    /// creation flag 0x02; false (logged) when a level cannot be converted.
    bool fillTextureFromImage(ITexture& texture, const CImage& image, const char* name);
    /// The texture of the entry and its recorded source file (empty when none).
    ITexture* entryTexture(const SIterator& entry, const char*& path) const;

    CRegistry m_registry;
    IVideoDriver* m_driver;
    boost::intrusive_ptr<io::IFileSystem> m_fileSystem;
    std::vector<boost::intrusive_ptr<IImageLoader>> m_loaders;
    ITexture* m_placeHolders[2][4] = {};
    std::uint32_t m_creationFlags = 0x42;
    MipDropCallback m_mipDropCallback = nullptr;
};

} // namespace video
} // namespace vitrel
