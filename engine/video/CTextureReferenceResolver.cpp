/*
 * Answers texture lookups by forwarding them to the driver's texture manager, and holds no state
 * of its own. A null driver or a driver without a manager counts as not found.
 */
#include "engine/video/CTextureReferenceResolver.h"

#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace video
{

// Built on the first call; later calls return the same object.
CTextureReferenceResolver& CTextureReferenceResolver::instance()
{
    static CTextureReferenceResolver resolver;
    return resolver;
}

bool CTextureReferenceResolver::getRecordedPath(IVideoDriver* driver, std::uint16_t id, core::stringc& path)
{
    CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return false;
    const CTextureManager::CRegistry& registry = textures->getRegistry();
    // An id outside the registry, or of a freed slot, reads as no texture.
    if (!registry.get(id))
        return false;
    // An empty recorded path is still copied to `path`, but reported as false. The earlier
    // failures leave `path` untouched.
    path = registry.getProperties(id).Path;
    return !path.empty();
}

boost::intrusive_ptr<ITexture> CTextureReferenceResolver::getTexture(IVideoDriver* driver, const char* path,
                                                                     const char* name)
{
    CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return nullptr;
    return textures->getTexture(path, name);
}

} // namespace video
} // namespace vitrel
