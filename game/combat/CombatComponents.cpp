/*
 * Ties the type id of each combat component listed here to a function that builds that component,
 * and hands the pairs to CComponentFactory. The factory can then create a component from its id
 * without knowing the concrete class.
 */
#include "game/combat/CombatComponents.h"

#include "game/combat/CAwarenessComponent.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CCivilianAIComponent.h"
#include "game/combat/CDogFightComponent.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CFollowWaypointComponent.h"
#include "game/combat/CPickableComponent.h"
#include "game/combat/CProjectileComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/objects/CComponentFactory.h"

namespace
{

// One instance per component class gives them all the same plain function signature, whose address
// can be registered. T must derive from IComponent and be constructible from its owner; the raw
// pointer leaves deletion to whoever receives it.
template <class T>
IComponent* Make(CGameObject* owner)
{
    return new T(owner);
}

} // namespace

void COMBAT_RegisterComponents()
{
    // Both arguments must name the same class: a mismatch still compiles, but would build the
    // wrong component for that id.
    CComponentFactory::RegisterMaker(CTargetableComponent::kType, &Make<CTargetableComponent>);
    CComponentFactory::RegisterMaker(CBulletComponent::kType, &Make<CBulletComponent>);
    CComponentFactory::RegisterMaker(CProjectileComponent::kType, &Make<CProjectileComponent>);
    CComponentFactory::RegisterMaker(CWeaponComponent::kType, &Make<CWeaponComponent>);
    CComponentFactory::RegisterMaker(CPickableComponent::kType, &Make<CPickableComponent>);
    CComponentFactory::RegisterMaker(CEnemySpawnPointComponent::kType, &Make<CEnemySpawnPointComponent>);
    CComponentFactory::RegisterMaker(CDogFightComponent::kType, &Make<CDogFightComponent>);
    CComponentFactory::RegisterMaker(CCivilianAIComponent::kType, &Make<CCivilianAIComponent>);
    CComponentFactory::RegisterMaker(CFollowWaypointComponent::kType, &Make<CFollowWaypointComponent>);
    CComponentFactory::RegisterMaker(CAwarenessComponent::kType, &Make<CAwarenessComponent>);
    CComponentFactory::RegisterMaker(CSoldierAIComponent::kType, &Make<CSoldierAIComponent>);
}
