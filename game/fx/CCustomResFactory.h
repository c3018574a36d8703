#pragma once

#include "engine/collada/CResFactory.h"

#include <string>

namespace vitrel
{
namespace video
{
class ITexture;
}
} // namespace vitrel

/// The game's texture rules for loaded resource files: textures are keyed by the base name of
/// their file, sample linearly (trilinear with a sharper level of detail when mipmapped), and, on a
/// low-memory device, most drop their largest mipmap level. Its one instance is
/// `g_customResFactory`, which the application installs as the resource-file cache's factory.
class CCustomResFactory : public vitrel::collada::CResFactory
{
public:
    CCustomResFactory() = default;
    ~CCustomResFactory() override = default;

    CCustomResFactory(const CCustomResFactory&) = delete;
    CCustomResFactory& operator=(const CCustomResFactory&) = delete;

    /// The image's texture keyed by the hash name of its file name, found or loaded by the base
    /// lookup (folder, bare name, read file), with the resource sampling set. Null when none.
    boost::intrusive_ptr<vitrel::video::ITexture> getTexture(vitrel::collada::CResFile* resFile,
                                                             const vitrel::core::stringc& path,
                                                             vitrel::io::IReadFile* file,
                                                             vitrel::video::CTextureManager* textures,
                                                             vitrel::collada::SImage* image) override;

    /// The texture of the file `name` from the texture manager of the device that owns the
    /// resource-file cache, found or loaded under the hash name of `name`. Null when none.
    boost::intrusive_ptr<vitrel::video::ITexture> getTexture(const char* name);

    /// Writes the texture key of `path` into `hashName`: its file name (after the last '/' or '\')
    /// without the extension, when the last '.' lies in the file name.
    static void GetHashName(const std::string& path, std::string& hashName);

    /// Whether the texture manager should drop the largest mipmap level of the texture file being
    /// loaded: on a low-memory device, for every name with a '.' except a few large atlases whose
    /// detail matters.
    static bool skipTopMipmaps(const char* fileName);

    /// The sampling of a texture loaded for a resource file: magnification Linear; minification
    /// Linear without mipmaps, else Linear Mipmap Linear with a level-of-detail bias of -1. Only
    /// values that differ are set, so an unchanged texture stays unmarked for the driver.
    static void SetResourceSampling(vitrel::video::ITexture& texture);

    /// Whether the device is a low-memory device; installed by the application at start-up. Null
    /// counts as not low on memory.
    static bool (*s_isLowMemoryDevice)();
};

extern CCustomResFactory g_customResFactory;
