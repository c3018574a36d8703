#include "game/level/LevelComponents.h"

#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CCollisionComponent.h"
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
}
