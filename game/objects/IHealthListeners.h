#pragma once

class CComponentListenerArray;

/// What other components ask of an object's health component (id 17): a place among its hurt and
/// death listeners, and its hit points. The health component implements it beside `IComponent`; it sends
/// component event 10 (with the damage record) to these listeners when the actor dies and event 11 when its
/// death animation has ended. At most eight listeners, one per component type.
class IHealthListeners
{
public:
    virtual ~IHealthListeners() = default;

    virtual CComponentListenerArray& GetDeathListeners() = 0;
    /// Components told about surviving hits (event 7, with the damage) and ended hurts (event 8).
    virtual CComponentListenerArray& GetHurtListeners() = 0;

    virtual float GetHealth() const = 0;
    virtual void SetHealth(float health) = 0;
    /// The record's maximum scaled by the difficulty factor.
    virtual float GetMaxHealth() const = 0;
};
