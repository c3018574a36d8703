#include "game/level/LevelComponents.h"

#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CHighwayComponent.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpotTriggerComponent.h"
#include "game/level/CTriggerComponent.h"
#include "game/objects/CComponentFactory.h"

namespace
{

template <class T>
IComponent* Make(CGameObject* owner)
{
    return new T(owner);
}

} // namespace

void LEVEL_RegisterComponents()
{
    CComponentFactory::RegisterMaker(CCollisionComponent::Id, &Make<CCollisionComponent>);
    CComponentFactory::RegisterMaker(CActorsCollisionComponent::Id, &Make<CActorsCollisionComponent>);
    CComponentFactory::RegisterMaker(CTriggerComponent::Id, &Make<CTriggerComponent>);
    CComponentFactory::RegisterMaker(CSpotTriggerComponent::Id, &Make<CSpotTriggerComponent>);
    CComponentFactory::RegisterMaker(CPlayerObjectiveComponent::Id, &Make<CPlayerObjectiveComponent>);
    CComponentFactory::RegisterMaker(CHighwayComponent::Id, &Make<CHighwayComponent>);
}
