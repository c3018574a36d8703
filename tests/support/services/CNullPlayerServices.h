#pragma once

#include "game/objects/IPlayerServices.h"

/// The player and actor components as a level without either answers them: no object is a player
/// or has an animation component, so every read fails, every call does nothing, a clip counts as
/// finished and has length 0. Test doubles derive from it and override what their test looks at.
class CNullPlayerServices : public IPlayerServices
{
public:
    bool ReadPlayer(CGameObject* /*object*/, SPlayerView& /*out*/) override { return false; }
    bool IsWatchingCinematic(CGameObject* /*object*/) override { return false; }
    void StartCinematic(CGameObject* /*object*/, const vitrel::core::vector3d<float>& /*lookAt*/,
                        float /*time*/) override
    {
    }
    void EndCinematic(CGameObject* /*object*/) override {}
    bool IsCurrentWeaponSniper(CGameObject* /*object*/) override { return false; }
    bool HasAnimationComponent(CGameObject* /*object*/) override { return false; }
    bool HasAnimator(CGameObject* /*object*/) override { return false; }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject* /*object*/) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject* /*object*/) override
    {
        return nullptr;
    }
    int GetAnimationIdFromName(CGameObject* /*object*/, const char* /*name*/) override { return -1; }
    void PlayAnimation(CGameObject* /*object*/, int /*id*/) override {}
    bool GetCurrentAnimation(CGameObject* /*object*/, SAnimationState& /*out*/) override { return false; }
    void SetCurrentAnimationLoop(CGameObject* /*object*/, bool /*loop*/) override {}
    void SetCurrentAnimationSpeed(CGameObject* /*object*/, float /*speed*/) override {}
    void SetCurrentAnimationPosition(CGameObject* /*object*/, int /*positionMs*/) override {}
    void PlayObjectAnimation(CGameObject* /*object*/, const char* /*name*/, int /*blendMs*/) override {}
    void SetObjectAnimationLoop(CGameObject* /*object*/, bool /*loop*/) override {}
    bool IsObjectAnimationFinished(CGameObject* /*object*/) override { return true; }
    void SetObjectAnimationSpeed(CGameObject* /*object*/, float /*speed*/) override {}
    int GetObjectAnimationLength(CGameObject* /*object*/) override { return 0; }
    bool IsForcedWalk(CGameObject* /*object*/) override { return false; }
    void ForceReleaseButtons(CGameObject* /*object*/) override {}
    void ClearHurtEffects(CGameObject* /*object*/) override {}
    void SetCurrentObjectiveId(CGameObject* /*object*/, int /*objectId*/) override {}
};
