#pragma once

#include "game/level/ILevelLoadingServices.h"

/// The level loader's services as a game without its scene library answers them: no sun or sky
/// box is made, no saved zone group (0), the engine's default Collada factory, and the other calls
/// do nothing. Test doubles derive from it and override what their test looks at.
class CNullLevelLoadingServices : public ILevelLoadingServices
{
public:
    LensFlareSceneNode* CreateSun(const SLevelSunRecord& /*sun*/) override { return nullptr; }
    vitrel::scene::ISceneNode* CreateSkyBox(const std::string& /*model*/, bool /*ignoreCameraHeight*/,
                                            std::int32_t /*id*/) override
    {
        return nullptr;
    }
    void RemoveUnusedVideoResources() override {}
    void PrepareBulletTime() override {}
    void CreateAIGroup(std::int32_t /*groupId*/) override {}
    int GetSavedZoneGroup() override { return 0; }
    void ShowReloadScreen() override {}
    vitrel::collada::CColladaFactory* GetColladaFactory() override { return nullptr; }
};
