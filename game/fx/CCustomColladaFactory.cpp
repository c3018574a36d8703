/*
 * Routes scene and animator construction through one shared factory instance, so the cameras
 * created while a scene is built come from `createCameraNode`. Callers own the returned root or
 * animator and must check it for null.
 */
#include "game/fx/CCustomColladaFactory.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/core/IDevice.h"
#include "game/fx/CCustomCameraSceneNode.h"

CCustomColladaFactory g_customColladaFactory;

vitrel::collada::CCameraSceneNode*
CCustomColladaFactory::createCameraNode(const vitrel::collada::CColladaDatabase& database,
                                        vitrel::collada::SCamera* camera)
{
    // A missing record yields null before the constructor, which takes the camera by reference,
    // could dereference it.
    return camera ? new CCustomCameraSceneNode(database, *camera) : nullptr;
}

vitrel::collada::CRootSceneNode* ConstructColladaScene(const char* file)
{
    // The resource-file cache belongs to the engine device, whose driver the scene is built for.
    vitrel::collada::CResFileManager* cache = vitrel::collada::CResFileManager::Inst;
    vitrel::IDevice* device = cache ? cache->getDevice() : nullptr;
    // Covers both a missing cache and a cache without a device, before the driver is asked for.
    if (!device)
        return nullptr;
    return vitrel::collada::CColladaDatabase::constructScene(device->getVideoDriver(), file,
                                                             &g_customColladaFactory);
}

vitrel::collada::CSceneNodeAnimator* ConstructColladaAnimator(const char* file)
{
    return vitrel::collada::CColladaDatabase::constructAnimator(file, &g_customColladaFactory);
}
