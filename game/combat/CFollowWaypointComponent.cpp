/*
 * Walks the owner from waypoint to waypoint in straight legs. Init resolves the record's first
 * waypoint, so Load has to come before it; Update then spends the current leg's remaining distance
 * and asks SetNextPoint for the next leg. Both waypoint pointers refer to objects the component
 * does not own, and onEvent clears them on an unload.
 */
#include "game/combat/CFollowWaypointComponent.h"

#include "engine/os/Printer.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentFollowWaypoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/OwnedComponentRecord.h"

CFollowWaypointComponent::CFollowWaypointComponent(CGameObject* owner) : IComponent(owner) {}

CFollowWaypointComponent::~CFollowWaypointComponent()
{
    // Detaches only after a real attach, and skips it when the event manager is already gone.
    if (listening && GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kEventWaypointUnloaded, this);
    if (ownsRecord)
        delete record;
}

void CFollowWaypointComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), record, ownsRecord))
        vitrel::os::Printer::log("follow waypoint: its record is cut off; the record held before is kept",
                                 vitrel::ELL_ERROR);
}

void CFollowWaypointComponent::Init()
{
    if (record == nullptr || record->m_startWaypoint < 0 || m_owner == nullptr)
        return;
    CWayPointObject* first =
        CZonesManager::Singleton ? CZonesManager::Singleton->FindWayPoint(record->m_startWaypoint) : nullptr;
    if (first == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "follow waypoint %d: no waypoint %d; the object stays put",
                                  m_owner->GetId(), record->m_startWaypoint);
        return;
    }
    firstWaypoint = first;
    // From here on waypoint pointers are held, so unload events must arrive to clear them.
    listenForUnloads();
    m_owner->SetPosition(first->m_position);
    SetNextPoint(first);
}

void CFollowWaypointComponent::listenForUnloads()
{
    // Init can run repeatedly; the flag keeps one attach for the destructor's one detach.
    if (!listening && GlobalEventManager::Singleton)
    {
        GlobalEventManager::Singleton->attach(kEventWaypointUnloaded, this);
        listening = true;
    }
}

void CFollowWaypointComponent::SetNextPoint(CWayPointObject* next)
{
    if (m_owner == nullptr)
        return;
    if (next == nullptr)
    {
        // The chain has ended: back to its start (nothing to go back to once it was unloaded).
        if (firstWaypoint == nullptr)
        {
            targetWaypoint = nullptr;
            return;
        }
        m_owner->SetPosition(firstWaypoint->m_position);
        next = firstWaypoint;
    }
    targetWaypoint = next;
    direction = next->m_position - m_owner->GetPosition();
    remaining = direction.getLength();
    // A zero-length leg keeps its zero direction instead of dividing by 0. Init's first leg is
    // one: the next positive step makes the distance negative and moves on to the following
    // waypoint.
    if (remaining > 0.0f)
        direction /= remaining;
}

void CFollowWaypointComponent::Update(int elapsedMs)
{
    if (targetWaypoint == nullptr || record == nullptr || m_owner == nullptr)
        return;
    // The product is taken in integers, as the speed and the step are.
    const float step = static_cast<float>(record->m_speed * elapsedMs) * 0.001f;
    m_owner->SetPosition(m_owner->GetPosition() + direction * step);
    // With speed 300 and 16 ms the step is 4.8 units. Exactly 0 left does not end the leg.
    remaining -= step;
    if (remaining < 0.0f)
        SetNextPoint(targetWaypoint->GetNext());
}

void CFollowWaypointComponent::onEvent(const IEvent* event, const EventManager*)
{
    if (event == nullptr || event->m_id != kEventWaypointUnloaded)
        return;
    const void* gone = static_cast<const EvGenericParam*>(event)->m_param;
    if (gone == nullptr)
        return;
    if (firstWaypoint == gone)
        firstWaypoint = nullptr;
    // Without a target Update returns early, so the object stops; losing just the first waypoint
    // lets the current chain run on.
    if (targetWaypoint == gone)
    {
        targetWaypoint = nullptr;
        direction = vector3df(0.0f, 0.0f, 0.0f);
        remaining = 0.0f;
    }
}
