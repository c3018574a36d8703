#pragma once

#include "engine/io/TextureReference.h"

namespace vitrel
{
namespace video
{

/// How texture references in text reach a driver's texture manager: a texture's recorded source
/// path comes from the manager's registry entry at its id, and a named texture from the manager's
/// lookup by name, else its loader. Installed with the video driver's device hooks.
class CTextureReferenceResolver : public io::ITextureReferenceResolver
{
public:
    /// The one resolver the device hooks install; lives until exit.
    static CTextureReferenceResolver& instance();

    bool getRecordedPath(IVideoDriver* driver, std::uint16_t id, core::stringc& path) override;
    boost::intrusive_ptr<ITexture> getTexture(IVideoDriver* driver, const char* path,
                                              const char* name) override;
};

} // namespace video
} // namespace vitrel
