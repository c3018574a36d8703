#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/video/SColor.h"

class CGameCamera;
class LensFlareSceneNode;
class PostEffects;

namespace vitrel
{
namespace scene
{
class CSceneManager;
class ISceneNode;
} // namespace scene
namespace video
{
class ITexture;
} // namespace video
} // namespace vitrel

/// The game's presentation as the level reaches it: its post effects, made with the level, and
/// drawing them. The library of the game's scene (above the level) installs the one
/// implementation at start-up; without it a level has no post effects.
class ILevelPresentation
{
public:
    virtual ~ILevelPresentation() = default;

    /// New post effects for a level (owned by the caller, freed with `DestroyPostEffects`).
    virtual PostEffects* CreatePostEffects() = 0;
    virtual void DestroyPostEffects(PostEffects* effects) = 0;

    // ---- Driving the post effects, the sun flare and projections ----

    /// `PostEffects::ActivateEffect` with an effect number of the post effects (1 Photo, 5 Flash,
    /// 7 DepthOfField, 8 RadialBlur, 9 ShockWave, 10 Desaturate, 3 BloomHD, 11 BulletTime,
    /// 12 KillCam).
    virtual void ActivatePostEffect(PostEffects* effects, int effect) = 0;
    /// `PostEffects::DesactivateEffect`.
    virtual void DeactivatePostEffect(PostEffects* effects) = 0;
    /// Writes the parameter `name` of effect `effect` of the post effects: Photo "offsetX" and
    /// "offsetY", Flash "threshold" (its first three components), DepthOfField "focus",
    /// ShockWave "timeFactor", Desaturate "desaturate". False for another effect or name.
    virtual bool SetPostEffectValue(PostEffects* effects, int effect, const char* name, float value) = 0;
    /// The post effects' screen texture (their colour texture, not grabbed) and their two
    /// screen-size values, the screen's width and height at start-up; false, with nothing written,
    /// without post effects.
    virtual bool GetPostEffectsScreen(PostEffects* effects, vitrel::video::ITexture*& texture,
                                      vitrel::core::vector2d<float>& screenSize) = 0;

    /// The active camera's projection × view matrix and its absolute position; false without an
    /// active camera.
    virtual bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                                 vitrel::core::vector3d<float>& position) = 0;
    /// The normal of the active camera's far plane (it points along the view direction); false
    /// without an active camera.
    virtual bool GetActiveCameraFarPlaneNormal(vitrel::core::vector3d<float>& normal) = 0;
    /// The active camera's view matrix; false without an active camera.
    virtual bool GetActiveCameraView(vitrel::core::CMatrix4<float>& view) = 0;
    /// A new dynamic light node (`CCustomLightSceneNode`) with that id and colour, holding one
    /// reference for the caller; null when the presentation makes none.
    virtual vitrel::scene::ISceneNode* CreateLightNode(int id, const vitrel::video::SColorf& colour) = 0;
    /// The sun flare node's absolute position.
    virtual vitrel::core::vector3d<float> GetLensFlarePosition(LensFlareSceneNode* flare) = 0;
    /// The sun flare node's initial position (its direction from the world's origin).
    virtual vitrel::core::vector3d<float> GetLensFlareInitialPos(LensFlareSceneNode* flare) = 0;
    /// `LensFlareSceneNode::SetAlpha`.
    virtual void SetLensFlareAlpha(LensFlareSceneNode* flare, int alpha) = 0;

    /// The installed presentation, or null.
    static ILevelPresentation* Get();
    /// Installs `presentation` (not owned; null removes it).
    static void Set(ILevelPresentation* presentation);
};
