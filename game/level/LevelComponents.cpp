/*
 * Connects the level's component classes to the component factory, so that objects can be given
 * components by id without the factory naming the classes. LEVEL_RegisterComponents pairs each
 * class's Id with a maker stamped from one template. It also hands CLevel a reader that copies a
 * light component's values into a plain record.
 */
#include "game/level/LevelComponents.h"

#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CAffectableComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CHighwayComponent.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpotTriggerComponent.h"
#include "game/level/CTriggerComponent.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLensFlareComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CLightComponent.h"
#include "game/level/CDestroyableComponent.h"
#include "game/level/CRollingBarrelComponent.h"
#include "game/objects/CComponentFactory.h"

namespace
{

// Each instantiation is a separate plain function, so its address can be registered as a maker. T
// needs a constructor that accepts the owning object.
template <class T>
IComponent* Make(CGameObject* owner)
{
    return new T(owner);
}

/// What objects gathering nearby lights read of a light component.
bool ReadLight(CLightComponent* light, ILevelServices::SLight& out)
{
    // On false `out` keeps whatever it held before, so the caller has to test the result before
    // using the record.
    if (light == nullptr)
        return false;
    out.Position = light->GetPos();
    out.Near = light->GetNear();
    out.Far = light->GetFar();
    return true;
}

} // namespace

// A new component kind of the level needs its own line here, with the same class giving both the
// Id and the maker.
void LEVEL_RegisterComponents()
{
    CComponentFactory::RegisterMaker(CCollisionComponent::Id, &Make<CCollisionComponent>);
    CComponentFactory::RegisterMaker(CActorsCollisionComponent::Id, &Make<CActorsCollisionComponent>);
    CComponentFactory::RegisterMaker(CTriggerComponent::Id, &Make<CTriggerComponent>);
    CComponentFactory::RegisterMaker(CSpotTriggerComponent::Id, &Make<CSpotTriggerComponent>);
    CComponentFactory::RegisterMaker(CPlayerObjectiveComponent::Id, &Make<CPlayerObjectiveComponent>);
    CComponentFactory::RegisterMaker(CHighwayComponent::Id, &Make<CHighwayComponent>);
    CComponentFactory::RegisterMaker(CLightComponent::Id, &Make<CLightComponent>);
    CComponentFactory::RegisterMaker(CLensFlareComponent::Id, &Make<CLensFlareComponent>);
    CComponentFactory::RegisterMaker(CInteractiveComponent::Id, &Make<CInteractiveComponent>);
    CComponentFactory::RegisterMaker(CDoorComponent::Id, &Make<CDoorComponent>);
    CLevel::SetLightReader(&ReadLight);
    CComponentFactory::RegisterMaker(CDestroyableComponent::Id, &Make<CDestroyableComponent>);
    CComponentFactory::RegisterMaker(CAffectableComponent::Id, &Make<CAffectableComponent>);
    CComponentFactory::RegisterMaker(CRollingBarrelComponent::Id, &Make<CRollingBarrelComponent>);
}
