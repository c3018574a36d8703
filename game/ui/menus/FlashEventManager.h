#pragma once

#include <cstdint>
#include <list>
#include <vector>

class FlashEventableObject;
class MenuState;
class IEvent;
class EventManager;

/// One widget event: a finger on a widget, or a key event queued by `AddEvent`.
struct SEventInfo
{
    /// The widget; null for an event made by `AddEvent`.
    FlashEventableObject* m_pWidget = nullptr;
    /// The finger's touch id; -1 for an event made by `AddEvent` (and for a consumed pending event).
    int m_touchId = -1;
    /// Set until the event went through one delivery pass.
    bool m_bFirstPress = false;
    /// 0 pressed, 1 moved or held, 2 released.
    int m_phase = 0;
    int m_startX = 0;
    int m_startY = 0;
    int m_x = 0;
    int m_y = 0;
    int m_eventId = 0;
    /// The finger was outside the widget at the last update.
    bool m_bOutside = false;
};

/// Turns raw touch events into widget events: keeps one `SEventInfo` per finger that pressed a
/// widget, moves the widgets through their states and hands every live event to the focused
/// screen's `HandleEvent` once per frame until its release has been handed over. Main thread.
class FlashEventManager
{
public:
    /// Routing mode: 0 in-game controls (a pressed control keeps its finger), 1 menu (sliding
    /// onto a button presses it, lifting outside cancels).
    enum MenuBehavior
    {
        BEHAVIOR_CONTROLS = 0,
        BEHAVIOR_MENU = 1
    };

    /// Size of one raw slot: the largest touch event copied into the queue.
    static constexpr int RAW_SLOT_SIZE = 68;

    FlashEventManager();
    virtual ~FlashEventManager();
    FlashEventManager(const FlashEventManager&) = delete;
    FlashEventManager& operator=(const FlashEventManager&) = delete;

    /// Appends the widget (not owned; no duplicate check).
    void Add(FlashEventableObject* object);
    /// Removes the first entry equal to the widget.
    void Remove(FlashEventableObject* object);
    void RemoveAllObjects();
    /// The first registered widget with that event id, or null.
    FlashEventableObject* GetObject(int id) const;
    void SetHandler(MenuState* handler) { m_handler = handler; }
    MenuState* GetHandler() const { return m_handler; }
    void SetMenuBehavior(MenuBehavior behavior) { m_menuBehavior = behavior; }
    MenuBehavior GetMenuBehavior() const { return m_menuBehavior; }
    /// True when a live event carries that event id.
    bool HasEvent(int id) const;
    /// Ends the live event of the same finger and widget as `event` as if released: it gets phase
    /// 2 and is dropped after this delivery pass, so its finger's later moves and release reach
    /// nothing. For handlers, which receive copies of the live events.
    void ReleaseEvent(const SEventInfo& event);
    /// Drops every raw and live event.
    void ClearAllEvents();
    /// Drops every event and puts every widget that is neither disabled nor hidden back to normal.
    void OnInterrupt(bool interrupted);
    /// Appends a widget-less live event (key events 442, 443) when a handler is set and the Flash
    /// UI can draw; nothing otherwise.
    void AddEvent(int id, int phase);
    /// Copies a touch event (global events 4 and 5) into the raw queue.
    void ProcessEventSync(const IEvent* event, const EventManager* manager);
    /// Once per frame: routes the queued touches, delivers the live events, updates the widgets.
    void Update();
    /// Routes one raw touch event.
    void ProcessEventAsync(const IEvent* event, const EventManager* manager);

    const std::list<SEventInfo>& GetEvents() const { return m_events; }
    const std::list<FlashEventableObject*>& GetObjects() const { return m_objects; }

private:
    /// True for a touch release whose finger holds a live event not yet handed over once.
    bool ReleasesUndeliveredPress(const IEvent* event) const;

    struct RawSlot
    {
        alignas(8) std::uint8_t bytes[RAW_SLOT_SIZE];
    };

    std::list<FlashEventableObject*> m_objects;
    std::list<SEventInfo> m_events;
    std::vector<RawSlot> m_rawEvents;
    MenuState* m_handler = nullptr;
    MenuBehavior m_menuBehavior = BEHAVIOR_CONTROLS;

    // Counts every removal of live events made outside the delivery loop, so that a delivery pass
    // notices a handler that dropped events under it.
    unsigned m_eventRemovals = 0;
};
