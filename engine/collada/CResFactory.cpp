/*
 * Finds the texture of an image record, going from the texture manager's lookups by name to image
 * data held by the file itself. The record supplies the name and perhaps an alias; the search then
 * works on plain strings.
 */
#include "engine/collada/CResFactory.h"

#include "engine/collada/CResFileManager.h"
#include "engine/collada/SMaterial.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"

namespace vitrel
{
namespace collada
{

boost::intrusive_ptr<video::ITexture> CResFactory::getTexture(CResFile*, const core::stringc& folder,
                                                              io::IReadFile* readFile,
                                                              video::CTextureManager* textures, SImage* image)
{
    if (!image)
        return nullptr;
    // Without a resource-file manager the alias stays null, as when ids are not wanted.
    const bool byId = CResFileManager::Inst && CResFileManager::Inst->getUseImageIdAsTextureName();
    return getTextureImpl(folder, readFile, textures, image->FileName.c_str(),
                          byId ? image->Id.c_str() : nullptr);
}

boost::intrusive_ptr<video::ITexture> CResFactory::getTextureImpl(const core::stringc& folder,
                                                                  io::IReadFile* readFile,
                                                                  video::CTextureManager* textures,
                                                                  const char* name, const char* alias)
{
    if (!name || !textures)
        return nullptr;
    // An empty folder gives "/name" here, which is why the later lookup by bare name matters.
    core::stringc path = folder;
    path += '/';
    path += name;
    if (boost::intrusive_ptr<video::ITexture> texture = textures->getTexture(path.c_str(), alias))
        return texture;
    if (boost::intrusive_ptr<video::ITexture> texture = textures->getTexture(name, alias))
        return texture;
    // Only the last source needs the read file, so a null one still allows both lookups above.
    if (!readFile)
        return nullptr;
    long size = 0;
    void* buffer = readFile->getExternalBuffer(name, &size);
    if (!buffer || size <= 0)
        return nullptr;
    io::IReadFile* memory = io::createMemoryReadFile(buffer, size, path.c_str(), false);
    if (!memory)
        return nullptr;
    boost::intrusive_ptr<video::ITexture> texture = textures->getTexture(memory, alias, false);
    // Dropped before the result is looked at, so a failed load does not leak the memory file.
    memory->drop();
    return texture;
}

} // namespace collada
} // namespace vitrel
