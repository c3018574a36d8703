#pragma once

class CDamage;

/// What `CGameObject::ReceiveDamage` and `CGameObject::IsDead` ask of the components that take
/// hits: the health component (17), the destroyable (47) and the affectable (53). A component
/// implements it beside `IComponent`; the object reaches it through its component slots.
class IDamageReceiver
{
public:
    virtual ~IDamageReceiver() = default;

    /// The object was hit.
    virtual void ReceiveDamage(CDamage& damage) = 0;
    /// The component's verdict on whether its object is dead or destroyed.
    virtual bool IsDead() const = 0;
};
