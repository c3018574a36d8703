#pragma once

struct Capsule;
struct TTarget;

/// What the object model asks of an object's targetable component (id 18): its targeting flags and
/// its ray test. The targetable component implements it beside `IComponent`; the object reaches it
/// through its targetable slot.
class ITargetable
{
public:
    virtual ~ITargetable() = default;

    /// The actor can be hit and targeted.
    virtual bool IsTargetable() const = 0;
    /// The actor shows to the player's target searches.
    virtual bool IsTargetVisible() const = 0;
    /// Tests the capsule `ray` against the actor's hit volumes; true on a hit, with `target`
    /// overwritten by this actor's result. `force` fills the record from the best body even
    /// when the ray misses; `evenIfDead` tests a dead actor too.
    virtual bool CheckCollisionWithRay(const Capsule& ray, TTarget& target, bool force, bool evenIfDead) = 0;
    /// The record's friendly and non-human-enemy flags (false without a record).
    virtual bool IsFriendly() const { return false; }
    virtual bool IsNonHumanEnemy() const { return false; }
};
