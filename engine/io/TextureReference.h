#pragma once

#include "engine/core/vitrelString.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video

namespace io
{

/// How texture references in text reach a video driver's texture manager. The texture subsystem
/// installs one with `setTextureReferenceResolver`; without one, no texture has a text form and no text
/// names a texture.
class ITextureReferenceResolver
{
public:
    virtual ~ITextureReferenceResolver() = default;
    /// The recorded source path of the registry entry at `id` of the driver's texture manager; false
    /// when the id is outside the registry, the entry holds no texture, or no path was recorded.
    virtual bool getRecordedPath(video::IVideoDriver* driver, std::uint16_t id, core::stringc& path) = 0;
    /// The texture registered under `name`, else the one loaded from `path` under that name, else null.
    virtual boost::intrusive_ptr<video::ITexture> getTexture(video::IVideoDriver* driver, const char* path,
                                                             const char* name) = 0;
};

/// Installs the resolver (not owned); null removes it.
void setTextureReferenceResolver(ITextureReferenceResolver* resolver);
/// The installed resolver, or null.
ITextureReferenceResolver* getTextureReferenceResolver();

/// The texture reference form "path;name" ("<null>" for a texture without a recorded path); empty
/// when the texture or the driver is null.
core::stringc toString(const boost::intrusive_ptr<video::ITexture>& texture, video::IVideoDriver* driver);

/// The texture that a reference form names: split at the first ';' (without one, path and name are
/// both the whole text). Null when the driver is null, the text is empty, or nothing is found.
boost::intrusive_ptr<video::ITexture> fromString(const core::stringc& text, video::IVideoDriver* driver);

} // namespace io
} // namespace vitrel
