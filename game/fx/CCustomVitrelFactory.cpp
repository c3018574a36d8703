#include "game/fx/CCustomVitrelFactory.h"
#include "game/fx/FxServices.h"

#include "game/fx/CGameCamera.h"
#include "game/objects/CGameObjectManager.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CCustomLightSceneNode.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/fx/LensFlareSceneNode.h"
#include "game/fx/PostEffects.h"
#include "game/fx/CCustomSkyBoxSceneNode.h"
#include "game/fx/LensFlareSceneNode.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/level/CZoneSceneNode.h"

#include <cmath>

namespace
{

/// What the level reaches of the game's presentation: its post effects, made on the game scene
/// manager.
class CLevelPresentation : public ILevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return new PostEffects(g_sceneManager); }
    void DestroyPostEffects(PostEffects* effects) override { delete effects; }

    void ActivatePostEffect(PostEffects* effects, int effect) override
    {
        if (effects)
            effects->ActivateEffect(static_cast<PostEffects::EPostEffects>(effect));
    }

    void DeactivatePostEffect(PostEffects* effects) override
    {
        if (effects)
            effects->DesactivateEffect();
    }

    bool SetPostEffectValue(PostEffects* effects, int effect, const char* name, float value) override
    {
        return effects && effects->SetEffectValue(effect, name, value);
    }

    bool GetPostEffectsScreen(PostEffects* effects, vitrel::video::ITexture*& texture,
                              vitrel::core::vector2d<float>& screenSize) override
    {
        if (!effects)
            return false;
        texture = effects->GetColorTexture();
        screenSize = vitrel::core::vector2d<float>(static_cast<float>(PostEffects::k_dstSize.Width),
                                                   static_cast<float>(PostEffects::k_dstSize.Height));
        return true;
    }

    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
        vitrel::scene::ICameraSceneNode* camera =
            g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
        if (!camera)
            return false;
        projectionView = camera->getProjectionMatrix() * camera->getViewMatrix();
        position = camera->getAbsolutePosition();
        return true;
    }

    bool GetActiveCameraFarPlaneNormal(vitrel::core::vector3d<float>& normal) override
    {
        vitrel::scene::ICameraSceneNode* camera =
            g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
        const vitrel::scene::SViewFrustum* frustum = camera ? camera->getViewFrustum() : nullptr;
        if (!frustum)
            return false;
        normal = frustum->Planes[vitrel::scene::SViewFrustum::VF_FAR_PLANE].Normal;
        return true;
    }

    bool GetActiveCameraView(vitrel::core::CMatrix4<float>& view) override
    {
        vitrel::scene::ICameraSceneNode* camera =
            g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
        if (!camera)
            return false;
        view = camera->getViewMatrix();
        return true;
    }

    vitrel::scene::ISceneNode* CreateLightNode(int id, const vitrel::video::SColorf& colour) override
    {
        return new CCustomLightSceneNode(id, colour);
    }

    vitrel::core::vector3d<float> GetLensFlarePosition(LensFlareSceneNode* flare) override
    {
        return flare ? flare->getAbsolutePosition() : vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
    }

    vitrel::core::vector3d<float> GetLensFlareInitialPos(LensFlareSceneNode* flare) override
    {
        return flare ? flare->GetInitialPos() : vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
    }

    void SetLensFlareAlpha(LensFlareSceneNode* flare, int alpha) override
    {
        if (flare)
            flare->SetAlpha(static_cast<unsigned char>(alpha));
    }
};

CLevelPresentation s_levelPresentation;

/// The scene nodes the level file asks for, made on the game scene manager under its root.
class CLevelSceneLoading : public ILevelLoadingServices
{
public:
    LensFlareSceneNode* CreateSun(const SLevelSunRecord& sun) override
    {
        vitrel::scene::ISceneNode* root = g_sceneManager ? g_sceneManager->getGlobalRoot() : nullptr;
        if (!root)
            return nullptr;
        auto* flare = new LensFlareSceneNode(sun.id);
        flare->SetAlpha(0);
        root->addChild(flare);
        flare->drop();
        flare->SetInitialPos(sun.position);
        flare->SetFixed(false);
        flare->SetScale(sun.scale);
        vitrel::video::IVideoDriver* driver = g_sceneManager->getVideoDriver();
        for (const SLevelSunRecord::SFlare& element : sun.flares)
        {
            boost::intrusive_ptr<vitrel::video::ITexture> texture;
            if (driver && driver->getTextureManager())
                texture = driver->getTextureManager()->getTexture(element.texture.c_str());
            flare->AddBillboard(texture, element.flag, element.first, element.second);
        }
        return flare;
    }

    vitrel::scene::ISceneNode* CreateSkyBox(const std::string& model, bool ignoreCameraHeight,
                                            std::int32_t id) override
    {
        vitrel::scene::ISceneNode* root = g_sceneManager ? g_sceneManager->getGlobalRoot() : nullptr;
        if (!root)
            return nullptr;
        auto* sky = new CCustomSkyBoxSceneNode(model.c_str(), id);
        sky->setIgnoreCamZ(ignoreCameraHeight);
        root->addChild(sky);
        sky->drop();
        return sky;
    }

    void RemoveUnusedVideoResources() override
    {
        if (g_sceneManager && g_sceneManager->getVideoDriver())
            g_sceneManager->getVideoDriver()->removeUnused();
    }

    // What the level file asks of bullet time and the shell goes on through their services.

    void PrepareBulletTime() override
    {
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
            bulletTime->Prepare(MpManager::InMultiplayerGame());
    }
    int GetSavedZoneGroup() override { return LEVEL_GetProgressZoneGroup(); }
    // Groups belong to the AI controller, which lives above this library with the level's systems.
    void CreateAIGroup(std::int32_t groupId) override
    {
        if (ILevelSystems* systems = ILevelSystems::Get())
            systems->CreateAIGroup(groupId);
    }
    void ShowReloadScreen() override { LEVEL_PushIngameLoading(0, -1); }

    vitrel::collada::CColladaFactory* GetColladaFactory() override { return &g_customColladaFactory; }
};

CLevelSceneLoading s_levelSceneLoading;

/// A zone node registering under the game's scene manager makes its zone's clip frustums the list
/// the nodes below it are culled against.
void SetZoneFrustumList(vitrel::scene::CSceneManager* manager,
                        std::vector<vitrel::scene::SViewFrustum>* frustums)
{
    if (auto* game = dynamic_cast<CVeshSceneManager*>(manager))
        game->setCurrentFrustumList(frustums);
}

} // namespace

CCustomVitrelFactory g_CustomVitrelFactory;

// The factory becomes the engine's factory by being constructed, before any device exists. The game
// library's link options ask for this symbol, which keeps the file (and so the factory) in every
// program that links the library.
extern "C" const int game_engine_hooks_anchor = 1;

// The base constructor makes the factory the engine's instance.
CCustomVitrelFactory::CCustomVitrelFactory() = default;

CCustomVitrelFactory::~CCustomVitrelFactory() = default;

ILevelPresentation* FX_GetLevelPresentation()
{
    return &s_levelPresentation;
}

ILevelLoadingServices* FX_GetLevelLoadingServices()
{
    return &s_levelSceneLoading;
}

void FX_InstallServices()
{
    ILevelPresentation::Set(&s_levelPresentation);
    ILevelLoadingServices::Set(&s_levelSceneLoading);
    CZoneSceneNode::setFrustumListSink(&SetZoneFrustumList);
    CGameObjectManager::SetCameraMaker(&CGameCamera::Create);
}

boost::intrusive_ptr<vitrel::io::IFileSystem> CCustomVitrelFactory::createFileSystem()
{
    return boost::intrusive_ptr<vitrel::io::IFileSystem>(new CCustomFileSystem());
}

vitrel::scene::CSceneManager* CCustomVitrelFactory::createSceneManager(
    vitrel::video::IVideoDriver* driver, const boost::intrusive_ptr<vitrel::io::IFileSystem>& fs,
    vitrel::gui::ICursorControl* cursor, vitrel::gui::IGUIEnvironment* gui)
{
    // The device releases its scene manager only through the engine's release hook: without it the
    // manager could never be freed, so none is made, as the engine's factory makes none then.
    if (!vitrel::getDeviceHooks().dropSceneManager)
        return nullptr;
    auto* manager = new CVeshSceneManager(driver, fs, cursor, nullptr, gui);
    g_sceneManager = manager;
    return manager;
}
