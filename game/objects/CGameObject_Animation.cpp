// The object-level animation calls; the actors library above answers them through the player
// services.

#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerServices.h"

void CGameObject::PlayAnimation(const char* name, int blendMs)
{
    if (IPlayerServices* services = IPlayerServices::Get())
        services->PlayObjectAnimation(this, name, blendMs);
}

void CGameObject::SetCurrentAnimationLoop(bool loop)
{
    if (IPlayerServices* services = IPlayerServices::Get())
        services->SetObjectAnimationLoop(this, loop);
}

bool CGameObject::IsCurrentAnimFinished()
{
    IPlayerServices* services = IPlayerServices::Get();
    return services == nullptr || services->IsObjectAnimationFinished(this);
}
