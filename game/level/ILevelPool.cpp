/*
 * Builds a level's object pools from declared entries and passes requests on to them by template
 * id or by index. Load appends pools or resizes existing ones, and InitPools then initialises them
 * all. The effect map and the interrupt list hold indices into m_pools, so pools are only ever
 * appended until Destroy drops all three containers together. After a loss of the graphics
 * context, ClearInterruptPools has to come before ReinitInterruptPools.
 */
#include "game/level/ILevelPool.h"

#include "engine/os/Printer.h"

#include "game/level/CPool.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObjectManager.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kBulletComponent = 26;
constexpr int kEffectComponent = 71;

/// The objects a pool may come to hold: it is filled to its initial size and grows to its maximum.
std::int64_t Asked(int initialSize, int maxSize)
{
    // Widened to 64 bits so that summing many large sizes cannot overflow. Sizes 10 and 30 count
    // as 30, and two negative sizes count as 0.
    return std::max<std::int64_t>({0, initialSize, maxSize});
}
} // namespace

ILevelPool::~ILevelPool()
{
    Destroy();
}

void ILevelPool::Load(const std::vector<CContainerPool>& entries)
{
    // Every pool of the level counts against one bound, whichever record or library declared it.
    std::int64_t asked = 0;
    for (const CPool* pool : m_pools)
        asked += Asked(pool->GetInitialSize(), pool->GetMaxSize());
    for (const CContainerPool& entry : entries)
    {
        CPool* existing = FindPool(entry.m_templateId);
        // An entry for an existing pool replaces that pool's share instead of adding to it: with
        // 120 asked in all, 20 of them by this pool, a new size of 50 gives 150.
        const std::int64_t after =
            asked - (existing ? Asked(existing->GetInitialSize(), existing->GetMaxSize()) : 0) +
            Asked(entry.m_initialCount, entry.m_limit);
        // An entry that does not raise the sum is let through even above the bound, so a pool can
        // still be made smaller.
        if (after > kMaxPooledObjects && after > asked)
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_ERROR,
                "level pools: the entry of object %d would bring the pools to %lld objects, "
                "more than %lld; skipped",
                entry.m_templateId, static_cast<long long>(after), static_cast<long long>(kMaxPooledObjects));
            continue;
        }
        asked = after;
        if (existing != nullptr)
        {
            existing->SetSizes(entry.m_initialCount, entry.m_limit);
            continue;
        }
        const int index = static_cast<int>(m_pools.size());
        m_pools.push_back(new CPool(m_poolObjectManager, &entry));
        // Without a manager the template cannot be looked up, so the pool is registered neither
        // for an effect nor as an interrupt pool.
        if (m_poolObjectManager == nullptr)
            continue;
        if (auto* effect = static_cast<CComponentBuiltinEffect*>(
                m_poolObjectManager->GetComponentTemplateFromObject(entry.m_templateId, kEffectComponent)))
        {
            // When two templates carry the same effect name, the pool added last takes over the
            // name.
            m_effectPools[effect->m_effectName] = index;
            m_interruptPools.push_back(index);
        }
        // A template that is an effect and a bullet at once is listed once: released twice, the
        // pool would forget its size and come back empty.
        const bool listed = !m_interruptPools.empty() && m_interruptPools.back() == index;
        if (!listed && m_poolObjectManager->GetComponentTemplateFromObject(entry.m_templateId,
                                                                           kBulletComponent) != nullptr)
            m_interruptPools.push_back(index);
    }
}

void ILevelPool::Load(const CComponentLevelPool* component)
{
    if (component != nullptr)
        Load(component->m_pools);
}

void ILevelPool::InitPools()
{
    for (CPool* pool : m_pools)
        pool->Init();
}

CPool* ILevelPool::FindPool(int templateId) const
{
    for (CPool* pool : m_pools)
        if (pool->GetTemplateId() == templateId)
            return pool;
    return nullptr;
}

CGameObject* ILevelPool::GetElementById(int templateId, bool steal, bool lock)
{
    CPool* pool = FindPool(templateId);
    return pool != nullptr ? pool->GetElement(steal, lock) : nullptr;
}

CGameObject* ILevelPool::GetElementByIndex(int index, bool steal, bool lock)
{
    // This also catches the -1 that GetPoolIndexForEffect returns for an unknown name.
    if (index < 0 || index >= static_cast<int>(m_pools.size()))
        return nullptr;
    return m_pools[index]->GetElement(steal, lock);
}

int ILevelPool::GetPoolIndexForEffect(const vitrel::core::stringc& effectName) const
{
    auto it = m_effectPools.find(effectName);
    return it != m_effectPools.end() ? it->second : -1;
}

void ILevelPool::FreeEffectsInArea(const vitrel::core::aabbox3d<float>& box)
{
    for (const auto& [name, index] : m_effectPools)
        m_pools[index]->FreeElementsInArea(box);
}

void ILevelPool::Update(int step)
{
    for (CPool* pool : m_pools)
        pool->Update(step);
}

void ILevelPool::Reset()
{
    for (CPool* pool : m_pools)
        pool->Clear();
}

void ILevelPool::ClearInterruptPools()
{
    for (int index : m_interruptPools)
    {
        // Clear first puts the handed-out elements back on the free list; otherwise
        // ReleaseFreeElements would miss them. The pool itself stays in m_pools, which keeps the
        // indices valid for the rebuild.
        m_pools[index]->Clear();
        m_pools[index]->ReleaseFreeElements();
    }
}

void ILevelPool::ReinitInterruptPools()
{
    for (int index : m_interruptPools)
        m_pools[index]->Init();
}

void ILevelPool::Destroy()
{
    for (CPool* pool : m_pools)
        delete pool;
    // Leaves no dangling pointers or stale indices, so the destructor can run Destroy again after
    // an explicit call.
    m_pools.clear();
    m_effectPools.clear();
    m_interruptPools.clear();
}
