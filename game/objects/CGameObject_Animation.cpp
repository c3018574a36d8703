// The object-level animation calls; the actors library above answers them through the player
// services.

#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerServices.h"

void CGameObject::PlayAnimation(const char* name, int blendMs)
{
    if (IPlayerServices* services = IPlayerServices::Get())
        services->PlayObjectAnimation(this, name, blendMs);
}

void CGameObject::PlayAnimation(const char* name, bool loop, bool reverse, int blendMs)
{
    IPlayerServices* services = IPlayerServices::Get();
    // This overload needs one of the two animation components, while the shorter one forwards the
    // call whatever the object has.
    if (services == nullptr || (m_animationComponent == nullptr && m_npcAnimationComponent == nullptr))
        return;
    // The play call comes first so that the loop flag and speed that follow apply to the animation
    // just requested. Reverse playback is a speed of -1.
    services->PlayObjectAnimation(this, name, blendMs);
    services->SetObjectAnimationLoop(this, loop);
    services->SetObjectAnimationSpeed(this, reverse ? -1.0f : 1.0f);
}

int CGameObject::GetCurrentAnimationLength()
{
    IPlayerServices* services = IPlayerServices::Get();
    return services != nullptr ? services->GetObjectAnimationLength(this) : 0;
}

void CGameObject::SetCurrentAnimationLoop(bool loop)
{
    if (IPlayerServices* services = IPlayerServices::Get())
        services->SetObjectAnimationLoop(this, loop);
}

bool CGameObject::IsCurrentAnimFinished()
{
    IPlayerServices* services = IPlayerServices::Get();
    // Without player services the animation counts as finished, so code that waits for its end is
    // not held up.
    return services == nullptr || services->IsObjectAnimationFinished(this);
}
