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
class ITexture;
class IVideoDriver;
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
    /// Where the default finds textures by name and from read files: installed by the code that
    /// turns image files into textures (the texture manager). Either function may be null.
    struct STextureSource
    {
        /// The texture for the file `path` (registered under `alias` when not null), or null.
        boost::intrusive_ptr<video::ITexture> (*byName)(video::IVideoDriver* driver, const char* path,
                                                        const char* alias, void* user) = nullptr;
        /// The texture read from `file` (registered under `alias` when not null), or null.
        boost::intrusive_ptr<video::ITexture> (*byFile)(video::IVideoDriver* driver, io::IReadFile* file,
                                                        const char* alias, void* user) = nullptr;
        void* user = nullptr;
    };

    virtual ~CResFactory() = default;

    /// The texture of `image`, a record of `file` whose folder is `folder`; `readFile` is the file
    /// the image was read from. The default asks `getTextureImpl` for the image's file name, under
    /// the image's id when the cache names textures by image id. Null when none.
    virtual boost::intrusive_ptr<video::ITexture> getTexture(CResFile* file, const core::stringc& folder,
                                                             io::IReadFile* readFile,
                                                             video::IVideoDriver* driver, SImage* image);

    /// The first hit of: the texture for folder + "/" + name; the texture for the bare name; the
    /// texture read from the read file's external buffer for the name (a memory file named
    /// folder + "/" + name). Null when none, or for a null name.
    boost::intrusive_ptr<video::ITexture> getTextureImpl(const core::stringc& folder, io::IReadFile* readFile,
                                                         video::IVideoDriver* driver, const char* name,
                                                         const char* alias);

    static void setTextureSource(const STextureSource& source);
    static const STextureSource& getTextureSource();
};

} // namespace collada
} // namespace vitrel
