/*
 * Connects component type ids to the functions that construct the components.
 * ACTORS_RegisterComponents hands CComponentFactory one pair per class: its kType and the matching
 * instantiation of Make.
 */
#include "game/actors/ActorComponents.h"

#include "game/actors/CAnimationComponent.h"
#include "game/actors/CGroupComponent.h"
#include "game/actors/CItemsDroppableComponent.h"
#include "game/actors/CMeleeCombatComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/JumpZoneComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/objects/CComponentFactory.h"

namespace
{

// Each instantiation is a plain function with the same signature, so its address can serve as a
// maker. T needs a constructor taking the owner and must convert to IComponent. The object comes
// from new and no pointer to it is kept here.
template <class T>
IComponent* Make(CGameObject* owner)
{
    return new T(owner);
}

} // namespace

void ACTORS_RegisterComponents()
{
    // In each line kType and the template argument must name the same class: the compiler does not
    // check this, and a mismatch would build the wrong component for that id.
    CComponentFactory::RegisterMaker(CAnimationComponent::kType, &Make<CAnimationComponent>);
    CComponentFactory::RegisterMaker(CHealthComponent::kType, &Make<CHealthComponent>);
    CComponentFactory::RegisterMaker(CJumpZoneComponent::kType, &Make<CJumpZoneComponent>);
    CComponentFactory::RegisterMaker(CMotionComponent::kType, &Make<CMotionComponent>);
    CComponentFactory::RegisterMaker(NPCAnimationComponent::kType, &Make<NPCAnimationComponent>);
    CComponentFactory::RegisterMaker(PlayerAnimationComponent::kType, &Make<PlayerAnimationComponent>);
    CComponentFactory::RegisterMaker(PlayerComponent::kType, &Make<PlayerComponent>);
    CComponentFactory::RegisterMaker(CPlayerBaseComponent::kType, &Make<CPlayerBaseComponent>);
    CComponentFactory::RegisterMaker(RemotePlayerComponent::kType, &Make<RemotePlayerComponent>);
    CComponentFactory::RegisterMaker(CItemsDroppableComponent::kType, &Make<CItemsDroppableComponent>);
    CComponentFactory::RegisterMaker(CGroupComponent::kType, &Make<CGroupComponent>);
    CComponentFactory::RegisterMaker(CMeleeCombatComponent::kType, &Make<CMeleeCombatComponent>);
}
