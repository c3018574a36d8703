#include "app/LevelSystems.h"

#include "app/AppPlatform.h"
#include "engine/core/IDevice.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"
#include "game/combat/CBulletTime.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/script/CLuaScriptManager.h"

namespace
{

CVeshSceneManager* gameScene()
{
    return g_device ? dynamic_cast<CVeshSceneManager*>(g_device->getSceneManager()) : nullptr;
}

vitrel::scene::CSceneManager* scene()
{
    return g_device ? g_device->getSceneManager() : nullptr;
}

} // namespace

CWeaponManager* LevelSystems::CreateWeaponManager()
{
    // The arsenal of a level comes with the weapons; until then a level has no weapon manager.
    return nullptr;
}

void LevelSystems::DestroyWeaponManager(CWeaponManager*) {}

void LevelSystems::EnsureEnemySounds() {}

void LevelSystems::CreateAIController() {}

void LevelSystems::DestroyAIController() {}

void LevelSystems::CreateScriptHost()
{
    if (!CLuaScriptManager::Singleton)
        new CLuaScriptManager();
}

void LevelSystems::DestroyScriptHost()
{
    delete CLuaScriptManager::Singleton;
}

void LevelSystems::DestroyBulletTime()
{
    delete CBulletTime::Singleton;
}

vitrel::io::IFileSystem* LevelSystems::GetFileSystem()
{
    return g_device ? g_device->getFileSystem().get() : nullptr;
}

vitrel::scene::ISceneNode* LevelSystems::GetGlobalRoot()
{
    CVeshSceneManager* manager = gameScene();
    return manager ? manager->getGlobalRoot() : nullptr;
}

void LevelSystems::UpdateScene(float time)
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->update(time, false);
}

void LevelSystems::DrawScene()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->drawAll();
}

void LevelSystems::ClearScene()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->clear();
}

void LevelSystems::ClearActiveCamera()
{
    if (vitrel::scene::CSceneManager* manager = scene())
        manager->setActiveCamera(nullptr);
}

void LevelSystems::SwitchToNormalCamera()
{
    if (CVeshSceneManager* manager = gameScene())
        manager->switchToNormalCamera();
}

void LevelSystems::ReleaseRenderResources()
{
    vitrel::video::IVideoDriver* driver = g_device ? g_device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    if (vitrel::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
    {
        renderers->clearUnusedInstances();
        renderers->removeAll();
    }
    if (vitrel::video::CTextureManager* textures = driver->getTextureManager())
    {
        textures->clearPlaceHolders();
        textures->removeAll(false);
    }
}

int LevelSystems::UpdateBulletTime(int dt)
{
    // Without slow motion the scaled step is the real one.
    return dt;
}

void LevelSystems::InitScripts()
{
    if (CLuaScriptManager::Singleton)
        CLuaScriptManager::Singleton->Init();
}

void LevelSystems::UpdateScripts(int bt)
{
    if (CLuaScriptManager::Singleton)
        CLuaScriptManager::Singleton->Update(bt);
}

CGameCamera* LevelSystems::AsGameCamera(CGameObject* object)
{
    return dynamic_cast<CGameCamera*>(object);
}

LevelSystems& LevelSystems::Instance()
{
    static LevelSystems systems;
    return systems;
}
