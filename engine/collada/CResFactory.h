#pragma once

#include "engine/core/vitrelString.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace video
{
class CTextureManager;
class ITexture;
} // namespace video

namespace collada
{

class CResFile;
struct SImage;

/// Provides the textures of the image records of loaded resource files. The resource-file cache
/// keeps one (a built-in instance by default); applications derive from it and override
/// `getTexture` to choose their own textures.
class CResFactory
{
public:
    virtual ~CResFactory() = default;

    /// The texture of `image`, a record of `file` whose folder is `folder`; `readFile` is the file
    /// the image was read from. The default asks `getTextureImpl` for the image's file name, under
    /// the image's id when the cache names textures by image id. Null when none.
    virtual boost::intrusive_ptr<video::ITexture> getTexture(CResFile* file, const core::stringc& folder,
                                                             io::IReadFile* readFile,
                                                             video::CTextureManager* textures, SImage* image);

    /// The first hit of the texture manager's texture for folder + "/" + name, for the bare name,
    /// and read from the read file's external buffer for the name (a memory file named
    /// folder + "/" + name); each registered under `alias` when it is not null. Null when none,
    /// for a null name or without a texture manager.
    boost::intrusive_ptr<video::ITexture> getTextureImpl(const core::stringc& folder, io::IReadFile* readFile,
                                                         video::CTextureManager* textures, const char* name,
                                                         const char* alias);
};

} // namespace collada
} // namespace vitrel
