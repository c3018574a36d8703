#include "engine/collada/CResFactory.h"

#include "engine/collada/CResFileManager.h"
#include "engine/collada/SMaterial.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/video/ITexture.h"

namespace vitrel
{
namespace collada
{

namespace
{
CResFactory::STextureSource TextureSource;
}

void CResFactory::setTextureSource(const STextureSource& source)
{
    TextureSource = source;
}

const CResFactory::STextureSource& CResFactory::getTextureSource()
{
    return TextureSource;
}

boost::intrusive_ptr<video::ITexture> CResFactory::getTexture(CResFile*, const core::stringc& folder,
                                                              io::IReadFile* readFile,
                                                              video::IVideoDriver* driver, SImage* image)
{
    if (!image)
        return nullptr;
    const bool byId = CResFileManager::Inst && CResFileManager::Inst->getUseImageIdAsTextureName();
    return getTextureImpl(folder, readFile, driver, image->FileName.c_str(),
                          byId ? image->Id.c_str() : nullptr);
}

boost::intrusive_ptr<video::ITexture> CResFactory::getTextureImpl(const core::stringc& folder,
                                                                  io::IReadFile* readFile,
                                                                  video::IVideoDriver* driver,
                                                                  const char* name, const char* alias)
{
    if (!name)
        return nullptr;
    core::stringc path = folder;
    path += '/';
    path += name;
    if (TextureSource.byName)
    {
        if (boost::intrusive_ptr<video::ITexture> texture =
                TextureSource.byName(driver, path.c_str(), alias, TextureSource.user))
            return texture;
        if (boost::intrusive_ptr<video::ITexture> texture =
                TextureSource.byName(driver, name, alias, TextureSource.user))
            return texture;
    }
    if (!readFile || !TextureSource.byFile)
        return nullptr;
    long size = 0;
    void* buffer = readFile->getExternalBuffer(name, &size);
    if (!buffer || size <= 0)
        return nullptr;
    io::IReadFile* memory = io::createMemoryReadFile(buffer, size, path.c_str(), false);
    if (!memory)
        return nullptr;
    boost::intrusive_ptr<video::ITexture> texture =
        TextureSource.byFile(driver, memory, alias, TextureSource.user);
    memory->drop();
    return texture;
}

} // namespace collada
} // namespace vitrel
