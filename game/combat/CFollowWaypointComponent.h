#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CComponentFollowWaypoint;
class CWayPointObject;

/// Component 51: walks its object along a chain of level waypoints at a constant speed, in straight
/// legs, and starts over from the first waypoint when the chain ends. It ignores the navigation
/// mesh and collisions. A waypoint deleted by a zone unload (global event 37) is forgotten; when it
/// was the target the object stops, and without a target the updates do nothing. Game thread only.
class CFollowWaypointComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int kType = 51;
    /// Global event raised (queued) for a waypoint a zone unload is about to delete.
    static constexpr unsigned int kEventWaypointUnloaded = 37;

    using vector3df = vitrel::core::vector3d<float>;

    /// No waypoints, zero direction and distance, enabled.
    explicit CFollowWaypointComponent(CGameObject* owner);
    ~CFollowWaypointComponent() override;
    CFollowWaypointComponent(const CFollowWaypointComponent&) = delete;
    CFollowWaypointComponent& operator=(const CFollowWaypointComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream, reads a private record (speed, first waypoint id) and owns it; without, uses
    /// the template's. A cut record keeps the record held before (logged).
    void Load(CMemoryStream* stream) override;
    /// With a first waypoint id ≥ 0: finds that waypoint in any zone, puts the object on it and
    /// starts a leg toward it. An id no waypoint has leaves the component without a target (logged).
    void Init() override;
    /// Moves the object by speed (units per second) × `elapsedMs` along the leg; past the leg's
    /// end (the overshoot kept) the next leg starts toward the target's next waypoint.
    void Update(int elapsedMs) override;

    /// Starts the leg toward `next`; null (the chain ended) puts the object back on the first
    /// waypoint and heads for it.
    void SetNextPoint(CWayPointObject* next);

    /// Global event 37: forgets a waypoint about to be deleted.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    CWayPointObject* GetFirstWaypoint() const { return firstWaypoint; }
    CWayPointObject* GetTargetWaypoint() const { return targetWaypoint; }
    const vector3df& GetDirection() const { return direction; }
    float GetRemaining() const { return remaining; }

private:
    void listenForUnloads();

    /// The record in use; owned when `ownsRecord`.
    CComponentFollowWaypoint* record = nullptr;
    CWayPointObject* firstWaypoint = nullptr;
    CWayPointObject* targetWaypoint = nullptr;
    /// Unit vector from where the leg started toward the target (zero for a leg of length 0).
    vector3df direction{0.0f, 0.0f, 0.0f};
    /// Distance left on the current leg, world units.
    float remaining = 0.0f;
    bool ownsRecord = false;
    bool listening = false;
};
