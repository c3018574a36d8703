#include "game/objects/EventManager.h"

#include "engine/os/Printer.h"
#include "game/objects/IEvent.h"

#include <algorithm>
#include <cstring>

using vitrel::os::Printer;

void EventManager::attach(unsigned int id, IEventRecv* receiver)
{
    m_pendingAttach.push_back(EventAssociation{id, receiver});
}

void EventManager::detach(unsigned int id, IEventRecv* receiver)
{
    m_pendingDetach.push_back(EventAssociation{id, receiver});
    m_pendingAttach.erase(std::remove_if(m_pendingAttach.begin(), m_pendingAttach.end(),
                                         [id, receiver](const EventAssociation& a)
                                         { return a.m_id == id && a.m_receiver == receiver; }),
                          m_pendingAttach.end());
}

void EventManager::raiseAsync(const IEvent& event)
{
    sendEvent(event);
}

void EventManager::raiseSync(const IEvent& event)
{
    const std::uint32_t size = event.GetSize();
    if (size > kEventSlotSize || size < sizeof(IEvent))
    {
        Printer::logf(vitrel::ELL_ERROR, "EventManager: event %u of %u bytes does not fit a queue slot",
                      event.m_id, size);
        return;
    }
    m_eventQueue.emplace_back();
    // Events are plain values: a byte copy (table pointer included) is the queued event.
    std::memcpy(m_eventQueue.back().m_bytes, static_cast<const void*>(&event), size);
}

void EventManager::sendEvent(const IEvent& event)
{
    auto entry = m_receivers.find(event.m_id);
    if (entry == m_receivers.end())
        return;
    // Map entries are never erased, so the set outlives the walk. Only a flush of this manager
    // changes it: after one, the walk goes on from the first receiver above the one just called,
    // as the set now holds them, so an erased receiver is never touched again.
    const std::set<IEventRecv*>& receivers = entry->second;
    auto it = receivers.begin();
    while (it != receivers.end())
    {
        IEventRecv* receiver = *it;
        bool silenced = false;
        for (const EventAssociation& request : m_pendingDetach)
        {
            if (request.m_id == event.m_id && request.m_receiver == receiver)
            {
                silenced = true;
                break;
            }
        }
        const unsigned int flushes = m_flushCount;
        if (!silenced)
            receiver->onEvent(&event, this);
        if (flushes == m_flushCount)
            ++it;
        else
            it = receivers.upper_bound(receiver);
    }
}

void EventManager::UpdateEvents(int elapsedMs)
{
    (void)elapsedMs;
    ++m_flushCount;
    const bool nested = m_flushing;
    m_flushing = true;

    // Hooks may add requests to this manager's lists: take each list before walking it.
    std::vector<EventAssociation> detaches;
    detaches.swap(m_pendingDetach);
    for (const EventAssociation& request : detaches)
        internal_detach(request.m_id, request.m_receiver);
    std::vector<EventAssociation>().swap(detaches);

    std::vector<EventAssociation> attaches;
    attaches.swap(m_pendingAttach);
    for (const EventAssociation& request : attaches)
        internal_attach(request.m_id, request.m_receiver);
    std::vector<EventAssociation>().swap(attaches);

    if (nested)
    {
        // The outer flush is delivering the queue and removes what it delivered: delivering or
        // removing slots here would send its events twice and lose later ones.
        Printer::log("EventManager: flush inside a flush of this manager; its queue is left to the outer one",
                     vitrel::ELL_WARNING);
        return;
    }

    m_queueClearedDuringFlush = false;
    const std::size_t count = m_eventQueue.size();
    std::size_t delivered = 0;
    for (; delivered < count && !m_queueClearedDuringFlush; ++delivered)
    {
        // A handler may queue more events and so move the queue's storage: deliver from a copy.
        EventHolder slot = m_eventQueue[delivered];
        sendEvent(*reinterpret_cast<const IEvent*>(slot.m_bytes));
    }
    if (!m_queueClearedDuringFlush)
        m_eventQueue.erase(m_eventQueue.begin(), m_eventQueue.begin() + static_cast<std::ptrdiff_t>(count));
    m_queueClearedDuringFlush = false;
    m_flushing = false;
}

void EventManager::ClearEventsFromQueue()
{
    std::vector<EventHolder>().swap(m_eventQueue);
    if (m_flushing)
        m_queueClearedDuringFlush = true;
}

void EventManager::internal_attach(unsigned int id, IEventRecv* receiver)
{
    auto entry = m_receivers.find(id);
    bool first = false;
    if (entry == m_receivers.end() || entry->second.empty())
    {
        first = true;
        entry = m_receivers.emplace(id, std::set<IEventRecv*>()).first;
    }
    entry->second.insert(receiver);
    OnReceiverAttached(id, first);
}

void EventManager::internal_detach(unsigned int id, IEventRecv* receiver)
{
    auto entry = m_receivers.find(id);
    if (entry == m_receivers.end())
        return;
    entry->second.erase(receiver);
    OnReceiverDetached(id, entry->second.empty());
}
