#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/vitrelString.h"

#include <cstdint>
#include <map>
#include <vector>

class CComponentLevelPool;
class CContainerPool;
class CGameObject;
class CGameObjectManager;
class CPool;

/// The object pools of a level, one per declared template id; a pool's index is its position in
/// the list. The level derives from it. Pools of effect and bullet templates are the interrupt
/// pools, released when the graphics context is lost and rebuilt afterwards. Main thread only.
class ILevelPool
{
public:
    /// Most objects the pools of one level may ask for, summed over its pools (each counting the
    /// larger of its initial and maximum size). A level's pools hold bullets, effects, pick-ups and
    /// spawned enemies by the dozen; more is damage and would exhaust memory.
    static constexpr std::int64_t kMaxPooledObjects = 8192;

    ILevelPool() = default;
    /// Deletes the pools.
    virtual ~ILevelPool();

    ILevelPool(const ILevelPool&) = delete;
    ILevelPool& operator=(const ILevelPool&) = delete;

    /// The manager new pools create their elements with (set before the pool record is applied).
    void SetPoolObjectManager(CGameObjectManager* manager) { m_poolObjectManager = manager; }

    /// Applies pool entries in order: an entry that would bring the pools past `kMaxPooledObjects`
    /// is skipped (logged); an entry for a template that already has a pool changes only that
    /// pool's sizes; any other entry appends a new pool, registered under its effect's name
    /// and as an interrupt pool when its template has an effect (type 71), as an interrupt pool
    /// when it has a bullet (type 26).
    void Load(const std::vector<CContainerPool>& entries);
    /// The same for a library object's pool component (null does nothing).
    void Load(const CComponentLevelPool* component);
    /// `CPool::Init` of every pool.
    void InitPools();
    /// An element of the first pool of that template; null when there is no such pool or nothing
    /// can be handed out.
    CGameObject* GetElementById(int templateId, bool steal, bool lock);
    /// An element of the pool at that index; null for an index outside the list.
    CGameObject* GetElementByIndex(int index, bool steal, bool lock);
    /// The pool index registered for an effect name, −1 when none.
    int GetPoolIndexForEffect(const vitrel::core::stringc& effectName) const;
    /// Takes back the used elements inside `box` from every effect pool, in name order.
    void FreeEffectsInArea(const vitrel::core::aabbox3d<float>& box);
    /// `CPool::Update` of every pool, in order (the level calls it as `ILevelPool::Update`).
    void Update(int step);
    /// Everything handed out goes back to the free lists.
    void Reset();
    /// After a graphics-context loss: every interrupt pool cleared and its elements deleted.
    void ClearInterruptPools();
    /// Rebuilds every interrupt pool to the size it had.
    void ReinitInterruptPools();
    /// Deletes every pool.
    void Destroy();

    /// The first pool of that template, or null.
    CPool* FindPool(int templateId) const;
    const std::vector<CPool*>& GetPools() const { return m_pools; }
    const std::vector<int>& GetInterruptPools() const { return m_interruptPools; }

protected:
    CGameObjectManager* m_poolObjectManager = nullptr;
    std::vector<CPool*> m_pools;
    std::map<vitrel::core::stringc, int> m_effectPools;
    std::vector<int> m_interruptPools;
};
