#pragma once

#include "engine/core/aabbox3d.h"
#include "game/objects/IObjectPool.h"

#include <list>

class CContainerPool;
class CGameObject;
class CGameObjectManager;

/// One pool of reusable game objects of one library template. Every element the pool owns is in
/// exactly one of three lists: free (disabled, waiting), used (handed out, may be taken back for a
/// new request) or locked (handed out, never taken back). Elements are created ahead of use and
/// the pool grows in steps, never beyond its maximum size. Main thread only.
class CPool : public IObjectPool
{
public:
    /// What the pool asks of the game around it; without `onClearElement` nothing extra happens.
    /// Whether a multiplayer game runs the pool asks the match manager itself.
    struct SHooks
    {
        /// Called for each element that `Clear` gives back, before it is disabled: restarts its
        /// effect and hides its bullet's node.
        void (*onClearElement)(CGameObject* element) = nullptr;
    };
    static void InstallHooks(const SHooks& hooks);
    static const SHooks& GetHooks();

    /// An empty pool of the entry's template, sizes and manager.
    CPool(CGameObjectManager* manager, const CContainerPool* entry);
    /// Deletes every element of the three lists.
    ~CPool() override;

    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    /// `Clear`, then `Resize` to the initial size.
    void Init();
    /// Creates elements into the free list until `n` exist. Stops early when the library cannot
    /// create one (logged).
    void Resize(int n);
    /// A new element: made from the library without a zone, initialised, disabled, owned by this
    /// pool and invalidated. Null when the library cannot make the template.
    CGameObject* CreatePoolElement();
    /// A free element, enabled and validated, into the locked list with `lock`, else the used list.
    /// Without a free one: with `steal` (in single player, or at the maximum in multiplayer) the
    /// oldest used element is taken back and handed out again; otherwise the pool grows. Null when
    /// the pool is at its maximum and nothing can be taken back.
    CGameObject* GetElement(bool steal, bool lock);
    /// Moves `element` from the locked list to the back of the used list.
    void UnlockElement(CGameObject* element);
    /// Takes `element` back: out of the used (or else locked) list, disabled, invalidated, onto
    /// the free list. An object the pool does not hand out is left alone.
    void FreeElement(CGameObject* element) override;
    /// Takes back every used element whose scene node lies inside `box` (borders included).
    void FreeElementsInArea(const vitrel::core::aabbox3d<float>& box);
    /// Takes back every used and locked element, out of its zone.
    void Clear();
    /// Deletes the free elements; the initial size becomes the count created so far and the
    /// created count 0, so a later `Init` recreates as many.
    void ReleaseFreeElements();
    /// Updates the handed-out elements that are in no zone (zones update their own). An element
    /// may give itself back during its update.
    void Update(int step);

    int GetInitialSize() const { return m_initialSize; }
    int GetMaxSize() const { return m_maxSize; }
    void SetSizes(int initialSize, int maxSize)
    {
        m_initialSize = initialSize;
        m_maxSize = maxSize;
    }
    int GetCreatedCount() const { return m_createdCount; }
    int GetTemplateId() const { return m_templateId; }
    const std::list<CGameObject*>& GetFreeList() const { return m_free; }
    const std::list<CGameObject*>& GetUsedList() const { return m_used; }
    const std::list<CGameObject*>& GetLockedList() const { return m_locked; }

private:
    /// Puts a handed-out element back on the free list (the caller has taken it off its list).
    void Recycle(CGameObject* element);

    int m_initialSize = 0;
    int m_maxSize = 0;
    int m_createdCount = 0;
    int m_templateId = 0;
    std::list<CGameObject*> m_free;
    std::list<CGameObject*> m_used;
    std::list<CGameObject*> m_locked;
    CGameObjectManager* m_manager = nullptr;
};
