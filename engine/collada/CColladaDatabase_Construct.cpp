/*
 * Builds images, materials and effect renderers from the records of one database. The overloads
 * taking an index or an id only look the record up and forward it to the overload that takes a
 * record. Materials and effects are made by the database's factory, or by the default one when
 * none is set. Material creation also mounts the resource's own folder in the file system for the
 * length of the factory call.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CImage.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace collada
{

// The image is allocated with new and handed over as a raw pointer, so the caller has to manage
// its lifetime. The root node has no influence on the result.
CImage* CColladaDatabase::constructImage(SImage* record, CRootSceneNode*) const
{
    return record ? new CImage(*this, record) : nullptr;
}

CImage* CColladaDatabase::constructImage(int index, CRootSceneNode* root) const
{
    return constructImage(getImage(index), root);
}

CImage* CColladaDatabase::constructImage(const char* id, CRootSceneNode* root) const
{
    return constructImage(getImage(id), root);
}

boost::intrusive_ptr<video::CMaterial> CColladaDatabase::constructMaterial(video::IVideoDriver* driver,
                                                                           SMaterial* material,
                                                                           CRootSceneNode* root) const
{
    if (!material)
        return nullptr;
    CColladaFactory* factory = Factory ? Factory : &DefaultFactory;
    // Without a driver there is no device and no file system; mounting is then skipped, but the
    // factory is still asked for the material.
    IDevice* device = driver ? driver->getDevice() : nullptr;
    boost::intrusive_ptr<io::IFileSystem> fileSystem = device ? device->getFileSystem() : nullptr;
    core::stringc folder;
    bool mounted = false;
    if (fileSystem && getFileName())
    {
        folder = fileSystem->getFileDir(getFileName());
        if (!folder.empty())
        {
            // Reading the last character is valid only because an empty folder was ruled out. A
            // folder "data/cars" becomes "data/cars/", while one already ending in either kind of
            // slash stays as it is.
            if (folder.back() != '/' && folder.back() != '\\')
                folder += "/";
            mounted = fileSystem->addFolderFileArchive(folder.c_str(), true, true);
        }
    }
    boost::intrusive_ptr<video::CMaterial> result = factory->createMaterial(*this, driver, material, root);
    // Unmounts only what was mounted above, using the same string with its added slash, so the
    // folder does not stay in the search path.
    if (mounted)
        fileSystem->removeFileArchive(folder.c_str());
    return result;
}

boost::intrusive_ptr<video::CMaterial>
CColladaDatabase::constructMaterial(video::IVideoDriver* driver, int index, CRootSceneNode* root) const
{
    return constructMaterial(driver, getMaterial(index), root);
}

boost::intrusive_ptr<video::CMaterial>
CColladaDatabase::constructMaterial(video::IVideoDriver* driver, const char* id, CRootSceneNode* root) const
{
    return constructMaterial(driver, getMaterial(id), root);
}

// Unlike constructMaterial, a null effect is not refused here: the factory is called with an empty
// id and decides what to return. An index or id look-up that yields null therefore also reaches
// it.
boost::intrusive_ptr<video::CMaterialRenderer>
CColladaDatabase::constructEffect(video::IVideoDriver* driver, SEffect* effect, CRootSceneNode* root) const
{
    CColladaFactory* factory = Factory ? Factory : &DefaultFactory;
    return factory->createMaterialRenderer(*this, driver, effect, effect ? res::text(effect->Id) : "",
                                           getFileName(), root);
}

boost::intrusive_ptr<video::CMaterialRenderer>
CColladaDatabase::constructEffect(video::IVideoDriver* driver, int index, CRootSceneNode* root) const
{
    return constructEffect(driver, getEffect(index), root);
}

boost::intrusive_ptr<video::CMaterialRenderer>
CColladaDatabase::constructEffect(video::IVideoDriver* driver, const char* id, CRootSceneNode* root) const
{
    return constructEffect(driver, getEffect(id), root);
}

} // namespace collada
} // namespace vitrel
