/*
 * Ties each component class's `Id` to a function that builds that class, so the factory can hold
 * makers of one common signature; registering builds no component.
 */
#include "game/fx/FxComponents.h"

#include "game/fx/CBoxNodeComponent.h"
#include "game/fx/CCinematicComponent.h"
#include "game/fx/CCylinderNodeComponent.h"
#include "game/fx/CDecalComponent.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CPlaneNodeComponent.h"
#include "game/objects/CComponentFactory.h"

namespace
{

// `T` must be constructible from a `CGameObject*` and convert to `IComponent*`.
template <class T>
IComponent* Make(CGameObject* owner)
{
    // No pointer is kept here, so the object's lifetime is up to the caller.
    return new T(owner);
}

} // namespace

void FX_RegisterComponents()
{
    // Both arguments must name the same class: a mismatched pair still compiles but registers the
    // wrong maker for that id.
    CComponentFactory::RegisterMaker(CBoxNodeComponent::Id, &Make<CBoxNodeComponent>);
    CComponentFactory::RegisterMaker(CPlaneNodeComponent::Id, &Make<CPlaneNodeComponent>);
    CComponentFactory::RegisterMaker(CCylinderNodeComponent::Id, &Make<CCylinderNodeComponent>);
    CComponentFactory::RegisterMaker(CEffectComponent::Id, &Make<CEffectComponent>);
    CComponentFactory::RegisterMaker(CDecalComponent::Id, &Make<CDecalComponent>);
    CComponentFactory::RegisterMaker(CCinematicComponent::Id, &Make<CCinematicComponent>);
}
