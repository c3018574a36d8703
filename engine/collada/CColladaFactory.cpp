/*
 * Builds scene objects from the records of a loaded database and finds light nodes that live
 * outside it. A creator keeps no state: it hands its arguments to a constructor and returns the
 * new object. Where the constructor takes the record by reference, a null record gives a null
 * result instead. Both external-light lookups end in one search of the scene owned by the
 * resource-file manager's device.
 */
#include "engine/collada/CColladaFactory.h"

#include "engine/collada/CBillboardSceneNode.h"
#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CLightSceneNode.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/core/IDevice.h"
#include "engine/scene/CSceneManager.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

// Gives null as soon as one link from manager to device to scene manager is missing.
scene::ISceneNode* findExternalLight(const char* url)
{
    CResFileManager* manager = CResFileManager::Inst;
    IDevice* device = manager ? manager->getDevice() : nullptr;
    scene::CSceneManager* smgr = device ? device->getSceneManager() : nullptr;
    if (!smgr || !url)
        return nullptr;
    // "lamps#Sun" and plain "Sun" both look up "Sun"; "a#b#c" looks up "b#c".
    const char* hash = std::strchr(url, '#');
    scene::ISceneNode* node = smgr->getSceneNodeFromUID(hash ? hash + 1 : url, nullptr);
    // A UID can belong to another kind of node, so the type is checked here.
    return node && node->getType() == scene::ESNT_LIGHT ? node : nullptr;
}

} // namespace

CLightSceneNode* CColladaFactory::createLight(const CColladaDatabase& database, SLight* light)
{
    return light ? new CLightSceneNode(database, *light) : nullptr;
}

CSceneNode* CColladaFactory::createNode(const CColladaDatabase& database, SNode* node)
{
    // A null record is passed on as it is, since the constructor takes a pointer.
    return new CSceneNode(database, node);
}

CSceneNode* CColladaFactory::createBillboard(const CColladaDatabase& database, SNode* node)
{
    return new CBillboardSceneNode(database, node);
}

CCoronasSceneNode* CColladaFactory::createCoronas(const CColladaDatabase& database,
                                                  video::IVideoDriver* driver, SCoronas* coronas,
                                                  CRootSceneNode* root)
{
    return coronas ? new CCoronasSceneNode(database, driver, *coronas, root) : nullptr;
}

CCameraSceneNode* CColladaFactory::createCameraNode(const CColladaDatabase& database, SCamera* camera)
{
    return camera ? new CCameraSceneNode(database, *camera) : nullptr;
}

CRootSceneNode* CColladaFactory::createScene(const CColladaDatabase& database)
{
    return new CRootSceneNode(database);
}

scene::ISceneNode*
CColladaFactory::getExternalLightSceneNode(const CColladaDatabase&,
                                           const boost::intrusive_ptr<const video::CMaterial>&, std::uint16_t,
                                           std::uint32_t, const char* url)
{
    return findExternalLight(url);
}

scene::ISceneNode*
CColladaFactory::getExternalLightSceneNode(const CColladaDatabase&,
                                           const boost::intrusive_ptr<const video::CMaterialRenderer>&,
                                           std::uint16_t, std::uint32_t, const char* url)
{
    return findExternalLight(url);
}

} // namespace collada
} // namespace vitrel
