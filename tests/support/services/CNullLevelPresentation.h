#pragma once

#include "game/level/ILevelPresentation.h"

/// The presentation as a level without the game's scene library answers it: no post effects, no
/// active camera, no light nodes, the sun flare at the origin. Test doubles derive from it and
/// override what their test looks at.
class CNullLevelPresentation : public ILevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects* /*effects*/) override {}
    void ActivatePostEffect(PostEffects* /*effects*/, int /*effect*/) override {}
    void DeactivatePostEffect(PostEffects* /*effects*/) override {}
    bool SetPostEffectValue(PostEffects* /*effects*/, int /*effect*/, const char* /*name*/,
                            float /*value*/) override
    {
        return false;
    }
    bool GetPostEffectsScreen(PostEffects* /*effects*/, vitrel::video::ITexture*& /*texture*/,
                              vitrel::core::vector2d<float>& /*screenSize*/) override
    {
        return false;
    }
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& /*projectionView*/,
                         vitrel::core::vector3d<float>& /*position*/) override
    {
        return false;
    }
    bool GetActiveCameraFarPlaneNormal(vitrel::core::vector3d<float>& /*normal*/) override { return false; }
    bool GetActiveCameraView(vitrel::core::CMatrix4<float>& /*view*/) override { return false; }
    vitrel::scene::ISceneNode* CreateLightNode(int /*id*/, const vitrel::video::SColorf& /*colour*/) override
    {
        return nullptr;
    }
    vitrel::core::vector3d<float> GetLensFlarePosition(LensFlareSceneNode* /*flare*/) override
    {
        return vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
    }
    vitrel::core::vector3d<float> GetLensFlareInitialPos(LensFlareSceneNode* /*flare*/) override
    {
        return vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
    }
    void SetLensFlareAlpha(LensFlareSceneNode* /*flare*/, int /*alpha*/) override {}
};
