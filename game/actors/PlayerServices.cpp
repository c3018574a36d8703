// The player library's answers to what the objects and the presentation below it ask of the
// player and actor components, installed at start-up.

#include "game/actors/ActorServices.h"

#include "game/actors/CAnimationComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IWeaponServices.h"

namespace
{

// Finds the component by its type key. A null object, a missing component and one of another class
// all end as null, so callers need a single test.
PlayerComponent* playerOf(CGameObject* object)
{
    return object ? dynamic_cast<PlayerComponent*>(object->GetComponent(PlayerComponent::kType)) : nullptr;
}

// Reads the object's own animation slot instead of searching by type key; an empty slot gives
// null.
CAnimationComponent* animationOf(CGameObject* object)
{
    return object ? dynamic_cast<CAnimationComponent*>(object->m_animationComponent) : nullptr;
}

// The second choice of the methods with Object in their animation names, tried only when
// animationOf finds nothing.
NPCAnimationComponent* npcAnimationOf(CGameObject* object)
{
    return object ? dynamic_cast<NPCAnimationComponent*>(object->m_npcAnimationComponent) : nullptr;
}

// Keeps no state of its own: each call looks the component up afresh from the object passed in.
// When the object is null or lacks the component, commands do nothing and queries answer false,
// null, -1 or 0. The one exception is IsObjectAnimationFinished, which answers true.
class CPlayerServices : public IPlayerServices
{
public:
    // Withdraws only itself. If another service has been installed meanwhile, that one stays; if
    // not, the interface would be left pointing at a destroyed object without this.
    ~CPlayerServices() override
    {
        if (IPlayerServices::Get() == this)
            IPlayerServices::Set(nullptr);
    }

    // A disabled player component counts as no player here, although the other methods still act
    // on one. On false the view is left untouched, so the caller must not read it.
    bool ReadPlayer(CGameObject* object, SPlayerView& out) override
    {
        PlayerComponent* player = playerOf(object);
        if (!player || !player->IsEnabled())
            return false;
        out.AimPitch = player->GetAimPitch();
        out.AimYaw = player->GetAimYaw();
        out.AimYawOffset = player->GetAimYawOffset();
        out.AimVector = player->GetAimVector();
        out.AimVectorFront = player->GetAimVectorFront();
        out.AimVectorRight = player->GetAimVectorRight();
        out.Crouching = player->IsCrouching();
        out.Aiming = player->IsAiming();
        out.Sprinting = player->IsSprinting();
        out.WatchingCinematic = player->IsWatchingCinematic();
        out.Moving = player->IsMoving();
        out.ControlMovementActive = player->ControlMovementActive();
        out.State = player->state;
        out.SpecialJumpKind = player->specialJumpIndex;
        return true;
    }

    bool IsWatchingCinematic(CGameObject* object) override
    {
        PlayerComponent* player = playerOf(object);
        return player && player->IsWatchingCinematic();
    }

    void ForceReleaseButtons(CGameObject* object) override
    {
        if (PlayerComponent* player = playerOf(object))
            player->ForceReleaseButtons();
    }

    bool IsForcedWalk(CGameObject* object) override
    {
        PlayerComponent* player = playerOf(object);
        return player && player->IsForcedWalk();
    }

    void StartCinematic(CGameObject* object, const vitrel::core::vector3d<float>& lookAt, float time) override
    {
        if (PlayerComponent* player = playerOf(object))
            player->StartCinematic(lookAt, time);
    }

    void EndCinematic(CGameObject* object) override
    {
        if (PlayerComponent* player = playerOf(object))
            player->EndCinematic();
    }

    // Stores the id as given, without checking that such an object exists.
    void SetCurrentObjectiveId(CGameObject* object, int objectId) override
    {
        if (PlayerComponent* player = playerOf(object))
            player->objectiveObjectId = objectId;
    }
    /// The weapon manager holds the weapons of the one local player.
    bool IsCurrentWeaponSniper(CGameObject* object) override
    {
        IWeaponServices* weapons = IWeaponServices::Get();
        // The object only has to be a player; the answer itself is about the weapon manager's
        // current weapon. HasCurrentWeapon is asked first so that the sniper question is put only
        // when there is a weapon.
        return playerOf(object) && weapons && weapons->HasCurrentWeapon() && weapons->CurrentWeaponIsSniper();
    }

    bool HasAnimationComponent(CGameObject* object) override { return animationOf(object) != nullptr; }

    // Stricter than HasAnimationComponent: a component that has no animator yields true there and
    // false here.
    bool HasAnimator(CGameObject* object) override
    {
        CAnimationComponent* animation = animationOf(object);
        return animation && animation->HasAnimator();
    }

    // The pointer leads to the array the component hands out, not to a copy, so changes made
    // through it reach the component. The caller does not own it.
    CComponentListenerArray* GetAnimationEventListeners(CGameObject* object) override
    {
        CAnimationComponent* animation = animationOf(object);
        return animation ? &animation->GetEventListeners() : nullptr;
    }

    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject* object) override
    {
        CAnimationComponent* animation = animationOf(object);
        return animation ? &animation->GetSecondEventListeners() : nullptr;
    }

    // -1 stands for a missing component; for a name the component does not know, its own result is
    // passed on.
    int GetAnimationIdFromName(CGameObject* object, const char* name) override
    {
        CAnimationComponent* animation = animationOf(object);
        return animation ? animation->GetAnimnationIdFromName(name) : -1;
    }

    // Starts with a blend of 0, unlike PlayObjectAnimation, which takes the blend time from the
    // caller.
    void PlayAnimation(CGameObject* object, int id) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->PlayAnimation(id, 0);
    }

    // False without a component or without a current animation, and then nothing is written to the
    // output.
    bool GetCurrentAnimation(CGameObject* object, SAnimationState& out) override
    {
        CAnimationComponent* animation = animationOf(object);
        if (!animation || !animation->HasCurrentAnimation())
            return false;
        // One copy is taken so that all five values describe the same moment.
        const CAnimationComponent::SCurrentAnimation current = animation->GetCurrentAnimation();
        out.Loop = current.loop;
        out.Length = current.length;
        // The component counts in fractions and the cast drops them: 133.9 becomes 133. Writing
        // the value back through SetCurrentAnimationPosition can therefore set the animation back
        // slightly.
        out.Position = static_cast<int>(current.position);
        out.Speed = current.speed;
        out.Ended = current.ended;
        return true;
    }

    void SetCurrentAnimationLoop(CGameObject* object, bool loop) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->SetCurrentLoop(loop);
    }

    void SetCurrentAnimationSpeed(CGameObject* object, float speed) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->SetCurrentSpeed(speed);
    }

    void SetCurrentAnimationPosition(CGameObject* object, int positionMs) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->SetCurrentPosition(static_cast<float>(positionMs));
    }

    // Serves both kinds of animated object. CAnimationComponent wins if an object has both; it
    // plays by id, so the name is resolved first, whereas the NPC component takes the name itself.
    void PlayObjectAnimation(CGameObject* object, const char* name, int blendMs) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->PlayAnimation(animation->GetAnimnationIdFromName(name), blendMs);
        else if (NPCAnimationComponent* npc = npcAnimationOf(object))
            npc->PlayAnimation(name, blendMs, false);
    }

    void SetObjectAnimationLoop(CGameObject* object, bool loop) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->SetCurrentLoop(loop);
        else if (NPCAnimationComponent* npc = npcAnimationOf(object))
            npc->SetCurrentAnimationLoop(loop);
    }

    // With neither component there is nothing to wait for, so the answer is true; false would keep
    // a caller that waits for the end waiting forever.
    bool IsObjectAnimationFinished(CGameObject* object) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            return CAnimationComponent::IsCurrentAnimationFinished(animation);
        if (NPCAnimationComponent* npc = npcAnimationOf(object))
            return npc->IsCurrentAnimFinished();
        return true;
    }

    void SetObjectAnimationSpeed(CGameObject* object, float speed) override
    {
        if (CAnimationComponent* animation = animationOf(object))
            animation->SetCurrentSpeed(speed);
        else if (NPCAnimationComponent* npc = npcAnimationOf(object))
            npc->SetCurrentAnimationSpeed(speed);
    }

    int GetObjectAnimationLength(CGameObject* object) override
    {
        // The length is read only if there is a current animation, so 0 means no animation as well
        // as no component.
        if (CAnimationComponent* animation = animationOf(object))
            return animation->HasCurrentAnimation() ? animation->GetCurrentAnimation().length : 0;
        if (NPCAnimationComponent* npc = npcAnimationOf(object))
            return npc->GetCurrentAnimationLength();
        return 0;
    }

    void ClearHurtEffects(CGameObject* object) override
    {
        // The hurt effects belong to CPlayerBaseComponent, which has its own type key, so this
        // works without looking at PlayerComponent at all.
        if (auto* base = object ? dynamic_cast<CPlayerBaseComponent*>(
                                      object->GetComponent(CPlayerBaseComponent::kType))
                                : nullptr)
            base->ClearHurtEffects();
    }
};

// The single instance, with static lifetime. Its destructor runs at program exit and takes the
// pointer out of IPlayerServices if it is still installed.
CPlayerServices s_playerServices;

} // namespace

// Hands out the instance without installing it; it works the same before and after
// ACTORS_InstallServices.
IPlayerServices* ACTORS_GetPlayerServices()
{
    return &s_playerServices;
}

// Has to run before anything reaches these services through IPlayerServices::Get. A repeated call
// just sets the same pointer again.
void ACTORS_InstallServices()
{
    IPlayerServices::Set(&s_playerServices);
}
