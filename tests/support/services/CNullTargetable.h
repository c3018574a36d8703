#pragma once

#include "game/objects/ITargetable.h"

/// A targetable part that can never be hit: not targetable, not visible, every ray and frustum misses; it is
/// open to the player, neither friendly nor a non-human enemy, and its bodies stay as they are.
/// Test doubles derive from it and override what their test looks at.
class CNullTargetable : public ITargetable
{
public:
    bool IsTargetable() const override { return false; }
    bool IsTargetVisible() const override { return false; }
    bool CheckCollisionWithRay(const Capsule& /*ray*/, TTarget& /*target*/, bool /*force*/,
                               bool /*evenIfDead*/) override
    {
        return false;
    }
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& /*frustum*/,
                                   TTarget& /*target*/) override
    {
        return false;
    }
    bool IsTargetableForPlayer() const override { return true; }
    void ReinitCollisionBodies(int /*pose*/, float /*angle*/) override {}
    bool IsFriendly() const override { return false; }
    bool IsNonHumanEnemy() const override { return false; }
};
