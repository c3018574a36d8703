/*
 * Finds textures under a short key cut from the file name and sets how they are sampled. Both
 * lookups take the key from `GetHashName`, so files with the same base name in different folders
 * share one key. The resource-file lookup also applies `SetResourceSampling`, while the lookup by
 * plain name returns what the manager gives it. `skipTopMipmaps` stands apart and depends on the
 * installed `s_isLowMemoryDevice` callback.
 */
#include "game/fx/CCustomResFactory.h"

#include "engine/collada/CResFileManager.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/IDevice.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

CCustomResFactory g_customResFactory;

bool (*CCustomResFactory::s_isLowMemoryDevice)() = nullptr;

boost::intrusive_ptr<vitrel::video::ITexture>
CCustomResFactory::getTexture(vitrel::collada::CResFile*, const vitrel::core::stringc& path,
                              vitrel::io::IReadFile* file, vitrel::video::CTextureManager* textures,
                              vitrel::collada::SImage* image)
{
    const char* fileName = image ? image->FileName.c_str() : nullptr;
    if (!fileName)
        return nullptr;
    std::string hashName;
    GetHashName(fileName, hashName);
    boost::intrusive_ptr<vitrel::video::ITexture> texture =
        getTextureImpl(path, file, textures, fileName, hashName.c_str());
    // The lookup can come back empty, and the sampling call needs a real object to refer to.
    if (texture)
        SetResourceSampling(*texture);
    return texture;
}

boost::intrusive_ptr<vitrel::video::ITexture> CCustomResFactory::getTexture(const char* name)
{
    // Each step turns null when the one before it is missing, so a single test covers cache,
    // device, driver and manager.
    vitrel::collada::CResFileManager* cache = vitrel::collada::CResFileManager::Inst;
    vitrel::IDevice* device = cache ? cache->getDevice() : nullptr;
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    vitrel::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures || !name)
        return nullptr;
    std::string hashName;
    GetHashName(name, hashName);
    return textures->getTexture(name, hashName.c_str());
}

void CCustomResFactory::GetHashName(const std::string& path, std::string& hashName)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t backslash = path.find_last_of('\\');
    std::size_t start = 0;
    if (slash != std::string::npos)
        start = slash + 1;
    // The later separator wins when a path mixes both: "a/b\wall.tga" starts at index 4,
    // "wall.tga".
    if (backslash != std::string::npos && backslash + 1 > start)
        start = backslash + 1;

    const std::size_t dot = path.find_last_of('.');
    // A dot before `start` belongs to a folder, so "v1.2/wall" gives "wall" uncut. A name like
    // ".tga" gives an empty key.
    if (dot != std::string::npos && dot >= start)
        hashName.assign(path, start, dot - start);
    else
        hashName.assign(path, start, std::string::npos);
}

bool CCustomResFactory::skipTopMipmaps(const char* fileName)
{
    if (!s_isLowMemoryDevice || !s_isLowMemoryDevice() || !fileName)
        return false;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return false;

    // Atlases that stay sharp; the last is compared with its inner extension, as the files name it.
    static const char* const keepTopLevel[] = {"01_poor_urban_vehicles", "caprella_d", "tir_d", "04_ps_atlas",
                                               "011_mexico_03_urb_street_vehicles.tga"};
    // Cut at the last dot, with any folder and the letter case kept: "tir_d.tga" gives "tir_d",
    // which matches the list and keeps its top level.
    const std::string stem(fileName, static_cast<std::size_t>(dot - fileName));
    for (const char* name : keepTopLevel)
        if (stem == name)
            return false;
    return true;
}

void CCustomResFactory::SetResourceSampling(vitrel::video::ITexture& texture)
{
    using namespace vitrel::video;
    texture.setMagFilter(ETFT_LINEAR);
    if (texture.getLevelCount() < 2)
        texture.setMinFilter(ETFT_LINEAR);
    else
    {
        texture.setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
        // Shifts the choice one level sharper: a computed level of 2.3 is sampled at 1.3.
        texture.setLODBias(-1.0f);
    }
}
