#pragma once

#include "game/objects/IEventRecv.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class IEvent;

/// Dispatches typed events to the receivers subscribed to their ids, either at once
/// (`raiseAsync`) or at the next flush (`raiseSync`, delivered by `UpdateEvents`). Subscription
/// changes are requests that take effect at the next flush; a detach silences its pair at once.
/// Main thread only. Does not own receivers or events.
class EventManager
{
public:
    /// Bytes of one queue slot: the largest event object of the 64-bit build fits.
    static constexpr std::size_t kEventSlotSize = 128;

    /// One queued event: a byte copy of the raised event object.
    struct EventHolder
    {
        alignas(alignof(std::max_align_t)) unsigned char m_bytes[kEventSlotSize];
    };

    /// A pending subscription change.
    struct EventAssociation
    {
        std::uint32_t m_id;
        IEventRecv* m_receiver;
    };

    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;
    /// Frees the map, the queue and the request lists without calling any receiver or hook.
    virtual ~EventManager() = default;

    /// Called when a flush applies an attach of `id`; `first` is true when the id had no receiver.
    virtual void OnReceiverAttached(unsigned int id, bool first) {}
    /// Called when a flush applies a detach of `id`; `last` is true when the id has none left.
    virtual void OnReceiverDetached(unsigned int id, bool last) {}

    /// Requests subscribing `receiver` to `id` at the next flush.
    void attach(unsigned int id, IEventRecv* receiver);
    /// Requests unsubscribing; from now on the pair gets no event, and a pending attach of the
    /// same pair is withdrawn.
    void detach(unsigned int id, IEventRecv* receiver);
    /// Delivers `event` to its receivers before returning.
    void raiseAsync(const IEvent& event);
    /// Queues a copy of `event` for the next flush. An event larger than a slot is refused with
    /// a logged error.
    void raiseSync(const IEvent& event);
    /// The flush: applies pending detaches, then attaches, then delivers the events queued before
    /// it began. A handler may flush this same manager: the requests then take effect at once (a
    /// delivery under way reaches receivers so attached above the one it called, and never one so
    /// detached); inside a flush the queue is left to the outer flush, with a logged warning.
    void UpdateEvents(int elapsedMs);
    /// Drops every queued event undelivered and releases the queue's storage; pending
    /// subscription requests stay.
    void ClearEventsFromQueue();
    /// Delivers `event` to the receivers of its id that no pending detach silences, in ascending
    /// order of their addresses.
    void sendEvent(const IEvent& event);

    /// The subscription map: id → receivers. Entries stay when their set empties.
    const std::map<std::uint32_t, std::set<IEventRecv*>>& GetReceiverMap() const { return m_receivers; }
    std::size_t GetQueuedEventCount() const { return m_eventQueue.size(); }

protected:
    void internal_attach(unsigned int id, IEventRecv* receiver);
    void internal_detach(unsigned int id, IEventRecv* receiver);

    std::map<std::uint32_t, std::set<IEventRecv*>> m_receivers;
    std::vector<EventHolder> m_eventQueue;
    std::vector<EventAssociation> m_pendingAttach;
    std::vector<EventAssociation> m_pendingDetach;

private:
    // Re-entrancy: a flush inside a flush applies the requests but leaves the queue to the outer
    // one, a delivery walks on safely past a receiver that a nested flush erased (`m_flushCount`
    // tells it one ran), and a queue cleared during a flush ends that flush's delivery.
    bool m_flushing = false;
    unsigned int m_flushCount = 0;
    bool m_queueClearedDuringFlush = false;
};
