/*
 * Turns a texture into "path;name" text and back. Both directions go through one shared resolver,
 * which must be set beforehand for fromString to return a texture; toString works without it but
 * writes "<null>" as the path.
 */
#include "engine/io/TextureReference.h"

#include "engine/video/ITexture.h"

namespace vitrel
{
namespace io
{

namespace
{
// Never deleted here, so whoever sets it must keep it alive while it is set.
ITextureReferenceResolver* s_resolver = nullptr;
}

void setTextureReferenceResolver(ITextureReferenceResolver* resolver)
{
    s_resolver = resolver;
}

ITextureReferenceResolver* getTextureReferenceResolver()
{
    return s_resolver;
}

core::stringc toString(const boost::intrusive_ptr<video::ITexture>& texture, video::IVideoDriver* driver)
{
    if (!texture || !driver)
        return core::stringc();
    core::stringc path;
    if (!s_resolver || !s_resolver->getRecordedPath(driver, texture->getID(), path) || path.empty())
        path = "<null>";
    path += ';';
    path += texture->getName();
    return path;
}

boost::intrusive_ptr<video::ITexture> fromString(const core::stringc& text, video::IVideoDriver* driver)
{
    if (!driver || text.empty() || !s_resolver)
        return nullptr;
    const std::size_t split = text.find(';');
    if (split == core::stringc::npos)
        return s_resolver->getTexture(driver, text.c_str(), text.c_str());
    // Splits at the first semicolon: "a.png;b;c" gives path "a.png" and name "b;c".
    const core::stringc path = text.substr(0, split);
    const core::stringc name = text.substr(split + 1);
    return s_resolver->getTexture(driver, path.c_str(), name.c_str());
}

} // namespace io
} // namespace vitrel
