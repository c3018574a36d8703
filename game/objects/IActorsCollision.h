#pragma once

/// What the object model asks of an object's actors-collision component (id 16): its height and
/// radius. The actors-collision component implements it beside `IComponent`; the object reaches
/// it through its actors-collision slot.
class IActorsCollision
{
public:
    virtual ~IActorsCollision() = default;

    /// The crouch height while crouching, else the standing height.
    virtual float GetHeight() const = 0;
    virtual float GetRadius() const = 0;
};
