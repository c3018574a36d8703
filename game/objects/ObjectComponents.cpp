/*
 * Registers a maker function under the debug drawing component's type; each call allocates a new
 * component for its owner.
 */
#include "game/objects/ObjectComponents.h"

#include "game/objects/CComponentFactory.h"
#include "game/objects/CDebugDrawComponent.h"

namespace
{

IComponent* MakeDebugDraw(CGameObject* owner)
{
    return new CDebugDrawComponent(owner);
}

} // namespace

void OBJECTS_RegisterComponents()
{
    CComponentFactory::RegisterMaker(CDebugDrawComponent::kType, &MakeDebugDraw);
}
