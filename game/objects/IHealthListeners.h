#pragma once

class CComponentListenerArray;

/// What other components ask of an object's health component (id 17): a place among its death
/// listeners. The health component implements it beside `IComponent`; it sends component event 10
/// (with the damage record) to these listeners when the actor dies and event 11 when its death
/// animation has ended. At most eight listeners, one per component type.
class IHealthListeners
{
public:
    virtual ~IHealthListeners() = default;

    virtual CComponentListenerArray& GetDeathListeners() = 0;
};
