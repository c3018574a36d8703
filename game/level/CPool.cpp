/*
 * Keeps game objects of one template alive between uses and passes them among three lists. Init
 * fills the free list through Resize; GetElement moves an element from there to the used or locked
 * list, and FreeElement or Clear brings it back. Growth is measured against m_createdCount, which
 * counts elements made since its last reset, whichever list they are in. The installed hooks are
 * shared by all pools.
 */
#include "game/level/CPool.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/mp/MpManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
CPool::SHooks s_hooks;

bool IsMultiplayerGame()
{
    return MpManager::InMultiplayerGame();
}

// Searches linearly; the result lets UnlockElement and FreeElement relist an element only if it
// really was on the list they expect.
bool RemoveFrom(std::list<CGameObject*>& list, CGameObject* element)
{
    auto it = std::find(list.begin(), list.end(), element);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}
} // namespace

void CPool::InstallHooks(const SHooks& hooks)
{
    s_hooks = hooks;
}

const CPool::SHooks& CPool::GetHooks()
{
    return s_hooks;
}

CPool::CPool(CGameObjectManager* manager, const CContainerPool* entry)
    : m_initialSize(entry->m_initialCount), m_maxSize(entry->m_limit), m_templateId(entry->m_templateId),
      m_manager(manager)
{
}

CPool::~CPool()
{
    for (auto* list : {&m_free, &m_used, &m_locked})
    {
        for (CGameObject* element : *list)
            delete element;
        list->clear();
    }
}

void CPool::Init()
{
    // Clear comes first so that handed-out elements are reused: with an initial size of 8 and 8
    // already made, Resize then creates none.
    Clear();
    Resize(m_initialSize);
}

void CPool::Resize(int n)
{
    while (m_createdCount < n)
    {
        CGameObject* element = CreatePoolElement();
        if (element == nullptr)
        {
            vitrel::os::Printer::log(
                ("pool: cannot create an element of template " + std::to_string(m_templateId)).c_str(),
                vitrel::ELL_ERROR);
            return;
        }
        ++m_createdCount;
        m_free.push_back(element);
    }
}

CGameObject* CPool::CreatePoolElement()
{
    if (m_manager == nullptr)
        return nullptr;
    CGameObject* element = m_manager->CreateObjectFromLibrary(m_templateId, nullptr, nullptr);
    if (element == nullptr)
        return nullptr;
    // In the scene from the start, so that a handed-out element outside every zone (a dropped
    // pickup, a muzzle flash) is drawn; an element given a zone moves under the zone's node.
    ILevelSystems* systems = ILevelSystems::Get();
    vitrel::scene::ISceneNode* root = systems != nullptr ? systems->GetGlobalRoot() : nullptr;
    if (root != nullptr && element->GetSceneNode() != nullptr)
        root->addChild(element->GetSceneNode());
    element->Init(nullptr);
    element->Enable(false);
    element->SetPool(this);
    element->Invalidate();
    return element;
}

CGameObject* CPool::GetElement(bool steal, bool lock)
{
    for (;;)
    {
        if (!m_free.empty())
        {
            CGameObject* element = m_free.front();
            m_free.pop_front();
            (lock ? m_locked : m_used).push_back(element);
            element->Enable(true);
            element->Validate();
            return element;
        }
        // With 4 of 10 made and all in use, a stealing request reuses the oldest element in single
        // player, but in multiplayer the pool grows first.
        if (steal && !m_used.empty() && (!IsMultiplayerGame() || m_createdCount >= m_maxSize))
        {
            // The free list is empty here, so the element freed now is the one the next pass hands
            // out.
            FreeElement(m_used.front());
            continue;
        }
        if (m_createdCount >= m_maxSize)
            return nullptr;
        const int remaining = m_maxSize - m_createdCount;
        // Growth is half as much again as the count, or count + 3 while the pool is small, cut to
        // what remains. With a maximum of 20, an empty pool grows by max(0, 3) = 3; at 4 it grows
        // by max(6, 7) = 7 to 11; at 11 the step of 16 is cut to 9, giving 20.
        const int step = std::max(3 * m_createdCount / 2, std::min(m_createdCount + 3, remaining));
        const int before = m_createdCount;
        Resize(m_createdCount + std::min(step, remaining));
        if (m_createdCount == before)
            return nullptr; // the library cannot make this template: nothing to hand out
    }
}

void CPool::UnlockElement(CGameObject* element)
{
    if (RemoveFrom(m_locked, element))
        m_used.push_back(element);
}

void CPool::FreeElement(CGameObject* element)
{
    if (!RemoveFrom(m_used, element) && !RemoveFrom(m_locked, element))
        return; // already free, or not ours: never list an element twice
    element->Enable(false);
    element->Invalidate();
    m_free.push_back(element);
}

void CPool::FreeElementsInArea(const vitrel::core::aabbox3d<float>& box)
{
    // Matches are collected first because FreeElement erases from m_used, which would invalidate
    // the iterator of a loop over that list. Locked elements are not looked at.
    std::vector<CGameObject*> inside;
    for (CGameObject* element : m_used)
    {
        vitrel::scene::ISceneNode* node = element->GetSceneNode();
        if (node != nullptr && box.isPointInside(node->getPosition()))
            inside.push_back(element);
    }
    for (CGameObject* element : inside)
        FreeElement(element);
}

void CPool::Recycle(CGameObject* element)
{
    if (s_hooks.onClearElement != nullptr)
        s_hooks.onClearElement(element);
    element->Enable(false);
    element->SetZone(nullptr);
    element->Invalidate();
    m_free.push_back(element);
}

void CPool::Clear()
{
    // Recycle only appends to m_free, so the list being walked stays intact until both are emptied
    // below.
    for (CGameObject* element : m_used)
        Recycle(element);
    for (CGameObject* element : m_locked)
        Recycle(element);
    m_used.clear();
    m_locked.clear();
}

void CPool::ReleaseFreeElements()
{
    for (CGameObject* element : m_free)
        delete element;
    m_free.clear();
    // The count must be saved before it is zeroed. After 8 creations the next Init asks Resize for
    // 8 and starts from 0; with the old count left in place it would create nothing.
    m_initialSize = m_createdCount;
    m_createdCount = 0;
}

void CPool::Update(int step)
{
    // An element may give itself (or another) back while it updates, which moves it between the
    // lists: walk a copy and skip what is no longer handed out.
    std::vector<CGameObject*> handedOut(m_used.begin(), m_used.end());
    handedOut.insert(handedOut.end(), m_locked.begin(), m_locked.end());
    for (CGameObject* element : handedOut)
    {
        if (element->GetZone() != nullptr)
            continue;
        // An element that was free when the copy was made is not visited until the next call, even
        // if it is handed out during this one.
        if (std::find(m_free.begin(), m_free.end(), element) != m_free.end())
            continue;
        element->Update(step);
    }
}
