#include "game/ui/menus/FlashEventManager.h"

#include "engine/os/Printer.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/IEvent.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <algorithm>
#include <cstring>

namespace
{

bool IsUsable(const FlashEventableObject* widget)
{
    const int state = widget->GetState();
    return state != FlashEventableObject::STATE_HIDDEN && state != FlashEventableObject::STATE_DISABLED;
}

// Dragged widgets whose press goes on, in menu mode, when the finger lifts outside them.
bool ReleasesOutside(const FlashEventableObject* widget)
{
    const int id = widget->GetEventId();
    return widget->GetKind() == FlashEventableObject::KIND_SLIDER_COPST || id == 242 || id == 224 ||
           id == 403 || id == 409 || id == 419;
}

// The first registered widget that is usable and holds the point; registration order decides.
FlashEventableObject* FirstUsableAt(const std::list<FlashEventableObject*>& objects, int x, int y)
{
    for (FlashEventableObject* widget : objects)
        if (IsUsable(widget) && widget->IsPointIn(x, y))
            return widget;
    return nullptr;
}

// A finger's event on a widget, begun and standing at (x, y).
SEventInfo FingerEvent(FlashEventableObject* widget, int touchId, int x, int y, bool firstPress, int phase)
{
    SEventInfo event;
    event.m_pWidget = widget;
    event.m_touchId = touchId;
    event.m_bFirstPress = firstPress;
    event.m_phase = phase;
    event.m_startX = event.m_x = x;
    event.m_startY = event.m_y = y;
    event.m_eventId = widget->GetEventId();
    event.m_bOutside = false;
    return event;
}

} // namespace

FlashEventManager::FlashEventManager() = default;

FlashEventManager::~FlashEventManager() = default;

void FlashEventManager::Add(FlashEventableObject* object)
{
    m_objects.push_back(object);
}

void FlashEventManager::Remove(FlashEventableObject* object)
{
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found != m_objects.end())
        m_objects.erase(found);
}

void FlashEventManager::RemoveAllObjects()
{
    m_objects.clear();
}

FlashEventableObject* FlashEventManager::GetObject(int id) const
{
    for (FlashEventableObject* object : m_objects)
        if (object->GetEventId() == id)
            return object;
    return nullptr;
}

bool FlashEventManager::HasEvent(int id) const
{
    for (const SEventInfo& event : m_events)
        if (event.m_eventId == id)
            return true;
    return false;
}

void FlashEventManager::ReleaseEvent(const SEventInfo& event)
{
    for (SEventInfo& live : m_events)
        if (live.m_touchId == event.m_touchId && live.m_pWidget == event.m_pWidget && live.m_pWidget)
            live.m_phase = 2;
}

void FlashEventManager::ClearAllEvents()
{
    m_rawEvents.clear();
    if (!m_events.empty())
        ++m_eventRemovals;
    m_events.clear();
}

void FlashEventManager::OnInterrupt(bool /*interrupted*/)
{
    ClearAllEvents();
    for (FlashEventableObject* object : m_objects)
        if (IsUsable(object))
            object->SetState(FlashEventableObject::STATE_NORMAL);
}

void FlashEventManager::AddEvent(int id, int phase)
{
    if (!m_handler || !FlashManager::GetInstance()->CanDraw())
        return;
    SEventInfo event;
    event.m_pWidget = nullptr;
    event.m_touchId = -1;
    event.m_bFirstPress = false;
    event.m_phase = phase;
    event.m_eventId = id;
    m_events.push_back(event);
}

void FlashEventManager::ProcessEventSync(const IEvent* event, const EventManager* /*manager*/)
{
    if (!event)
        return;
    const std::uint32_t size = event->GetSize();
    // A slot holds a byte copy of the event; a touch event must also hold all the fields routing
    // reads from it.
    std::uint32_t needed = sizeof(IEvent);
    if (event->m_id == EvTouchScreenPress::ID)
        needed = sizeof(EvTouchScreenPress);
    else if (event->m_id == EvTouchScreenMove::ID)
        needed = sizeof(EvTouchScreenMove);
    if (size > static_cast<std::uint32_t>(RAW_SLOT_SIZE) || size < needed)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR,
            "FlashEventManager: touch event %u of %u bytes dropped (a slot holds %d, it needs %u)",
            event->m_id, size, RAW_SLOT_SIZE, needed);
        return;
    }
    m_rawEvents.emplace_back();
    std::memset(m_rawEvents.back().bytes, 0, RAW_SLOT_SIZE);
    // Events are plain values: the byte copy (table pointer included) is the queued event.
    std::memcpy(m_rawEvents.back().bytes, static_cast<const void*>(event), size);
}

void FlashEventManager::Update()
{
    // 1. Route the touches that arrived before this call, oldest first. Each is copied out of the
    // queue first, since routing may change the queue. A release whose press has not been handed
    // over yet (a tap quicker than a frame) waits, with everything after it, for the next frame:
    // handed over together, the press and its release would reach the handler as one event, and
    // the game events it raises for both (fire pressed, fire released) would reach the player in
    // one dispatch, so that no frame of the player sees the button held and the tap is lost.
    const std::size_t pending = m_rawEvents.size();
    std::size_t routed = 0;
    for (; routed < pending && routed < m_rawEvents.size(); ++routed)
    {
        const RawSlot slot = m_rawEvents[routed];
        const auto* event = reinterpret_cast<const IEvent*>(slot.bytes);
        if (ReleasesUndeliveredPress(event))
            break;
        ProcessEventAsync(event, nullptr);
    }
    m_rawEvents.erase(m_rawEvents.begin(), m_rawEvents.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(routed, m_rawEvents.size())));

    // 2. Hand every live event to the handler. The handler may change the list (a menu switch
    // empties it, a key may be queued); the handler gets a copy, and the pass stops once events
    // were removed under it, so no reference or position into the list outlives the call.
    auto it = m_events.begin();
    while (it != m_events.end())
    {
        if (m_handler)
        {
            const unsigned removals = m_eventRemovals;
            const SEventInfo event = *it;
            m_handler->HandleEvent(event);
            if (m_events.empty() || m_eventRemovals != removals)
                break;
        }
        it->m_bFirstPress = false;
        if (it->m_phase == 2)
            it = m_events.erase(it);
        else
            ++it;
    }

    // 3. Widget updates, in registration order, over the widgets registered now; a widget that an
    // earlier update unregistered is skipped.
    const std::vector<FlashEventableObject*> widgets(m_objects.begin(), m_objects.end());
    for (FlashEventableObject* widget : widgets)
        if (std::find(m_objects.begin(), m_objects.end(), widget) != m_objects.end())
            widget->Update();
}

bool FlashEventManager::ReleasesUndeliveredPress(const IEvent* event) const
{
    if (!event || event->m_id != EvTouchScreenPress::ID)
        return false;
    const auto* press = static_cast<const EvTouchScreenPress*>(event);
    if (press->m_bPressed)
        return false;
    for (const SEventInfo& live : m_events)
        if (live.m_pWidget && live.m_touchId == press->m_touchId && live.m_bFirstPress)
            return true;
    return false;
}

void FlashEventManager::ProcessEventAsync(const IEvent* event, const EventManager* /*manager*/)
{
    if (!event)
        return;
    if (event->m_id == EvTouchScreenPress::ID)
    {
        const auto* press = static_cast<const EvTouchScreenPress*>(event);
        const int x = press->m_x;
        const int y = press->m_y;
        const int touchId = press->m_touchId;
        if (press->m_bPressed)
        {
            // A touch that hits no usable widget is dropped.
            if (FlashEventableObject* widget = FirstUsableAt(m_objects, x, y))
            {
                widget->SetState(FlashEventableObject::STATE_PRESSED);
                m_events.push_back(FingerEvent(widget, touchId, x, y, true, 0));
            }
            return;
        }
        for (auto it = m_events.begin(); it != m_events.end();)
        {
            // Key events have no widget and no finger.
            if (it->m_touchId != touchId || !it->m_pWidget)
            {
                ++it;
                continue;
            }
            FlashEventableObject* widget = it->m_pWidget;
            const bool inside = widget->IsPointIn(x, y);
            it->m_phase = 2;
            it->m_x = x;
            it->m_y = y;
            it->m_bOutside = !inside;
            if (IsUsable(widget))
            {
                if (m_menuBehavior == BEHAVIOR_CONTROLS || (m_menuBehavior == BEHAVIOR_MENU && inside))
                    widget->SetState(FlashEventableObject::STATE_RELEASED);
                else if (m_menuBehavior == BEHAVIOR_MENU)
                {
                    if (ReleasesOutside(widget))
                        widget->SetState(FlashEventableObject::STATE_RELEASED);
                    else
                    {
                        // Lifting outside cancels the press: the handler never sees it end.
                        widget->SetState(FlashEventableObject::STATE_NORMAL);
                        it = m_events.erase(it);
                        ++m_eventRemovals;
                        continue;
                    }
                }
            }
            ++it;
        }
        return;
    }
    if (event->m_id != EvTouchScreenMove::ID)
        return;
    const auto* move = static_cast<const EvTouchScreenMove*>(event);
    const int x = move->m_x;
    const int y = move->m_y;
    const int touchId = move->m_touchId;
    if (m_menuBehavior == BEHAVIOR_CONTROLS)
    {
        for (SEventInfo& live : m_events)
        {
            if (live.m_touchId != touchId || !live.m_pWidget || live.m_bFirstPress)
                continue;
            live.m_phase = 1;
            live.m_x = x;
            live.m_y = y;
            live.m_bOutside = !live.m_pWidget->IsPointIn(x, y);
        }
        return;
    }
    if (m_menuBehavior != BEHAVIOR_MENU)
        return;

    // Sliding onto a widget presses it; it takes over the events of its event id.
    if (FlashEventableObject* widget = FirstUsableAt(m_objects, x, y))
    {
        const bool wasPressed = widget->GetState() == FlashEventableObject::STATE_PRESSED;
        if (!wasPressed)
            widget->SetState(FlashEventableObject::STATE_PRESSED);
        SEventInfo slid = FingerEvent(widget, touchId, x, y, !wasPressed, wasPressed ? 1 : 0);
        for (auto it = m_events.begin(); it != m_events.end();)
        {
            if (it->m_eventId != slid.m_eventId)
            {
                ++it;
                continue;
            }
            if (it->m_bFirstPress)
                slid.m_bFirstPress = true;
            it = m_events.erase(it);
            ++m_eventRemovals;
        }
        m_events.push_back(slid);
    }

    for (auto it = m_events.begin(); it != m_events.end();)
    {
        if (it->m_touchId != touchId || !it->m_pWidget)
        {
            ++it;
            continue;
        }
        FlashEventableObject* widget = it->m_pWidget;
        const bool inside = widget->IsPointIn(x, y);
        it->m_bOutside = !inside;
        if (inside || !IsUsable(widget))
        {
            ++it;
            continue;
        }
        const int id = widget->GetEventId();
        if (widget->GetKind() == FlashEventableObject::KIND_SLIDER_COPST || id == 242)
        {
            // Sliding off a slider releases it where the finger is.
            widget->SetState(FlashEventableObject::STATE_RELEASED);
            it->m_phase = 2;
            it->m_x = x;
            it->m_y = y;
        }
        else if (id == 224 || id == 403 || id == 409 || id == 419)
        {
            // Arrow strips keep their press outside the widget.
        }
        else
        {
            // Sliding off any other widget cancels its press.
            widget->SetState(FlashEventableObject::STATE_NORMAL);
            it = m_events.erase(it);
            ++m_eventRemovals;
            continue;
        }
        ++it;
    }
}
