#include "game/level/LevelComponents.h"

#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CAffectableComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CDestroyableComponent.h"
#include "game/level/CRollingBarrelComponent.h"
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
    CComponentFactory::RegisterMaker(CDestroyableComponent::Id, &Make<CDestroyableComponent>);
    CComponentFactory::RegisterMaker(CAffectableComponent::Id, &Make<CAffectableComponent>);
    CComponentFactory::RegisterMaker(CRollingBarrelComponent::Id, &Make<CRollingBarrelComponent>);
}
