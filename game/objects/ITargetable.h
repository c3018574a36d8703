#pragma once

struct Capsule;
struct TTarget;

namespace vitrel
{
namespace scene
{
struct SViewFrustum;
} // namespace scene
} // namespace vitrel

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
    /// Tests the actor's hit volumes against `frustum`; true when one lies inside it, with
    /// `target` filled from it.
    virtual bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum, TTarget& target) = 0;
    /// The actor may be targeted by the player (melee included).
    virtual bool IsTargetableForPlayer() const = 0;
    /// Fits the hit volumes to the player's pose (0 standing, 1 crouching, 2 diving); `angle` 361
    /// keeps their turn.
    virtual void ReinitCollisionBodies(int pose, float angle) = 0;
    /// The record's friendly and non-human-enemy flags (false without a record).
    virtual bool IsFriendly() const = 0;
    virtual bool IsNonHumanEnemy() const = 0;
};
