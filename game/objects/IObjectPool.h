#pragma once

class CGameObject;

/// An object pool that hands out reusable game objects; implemented by the level's pools.
class IObjectPool
{
public:
    virtual ~IObjectPool() = default;

    /// Takes the object back: out of the used list, disabled, invalidated, onto the free list.
    virtual void FreeElement(CGameObject* object) = 0;
};
