#pragma once

#include "game/objects/CComponentWaypoint.h"

class CMemoryStream;
class CZone;

/// A waypoint of the level: the waypoint record, the resolved next waypoint and the zone that owns
/// it. Not a game object; the zone owns and finds it by id.
class CWayPointObject : public CComponentWaypoint
{
public:
    explicit CWayPointObject(CZone* zone) : m_zone(zone) {}
    virtual ~CWayPointObject() = default;

    /// Reads the waypoint record; false when the stream ends inside it (logged).
    bool Create(CMemoryStream* stream);
    virtual void Update(int elapsedMs) {}
    /// Resolves the next waypoint by id through the zones manager and takes the record's enabled
    /// state.
    virtual void Init(CZone* zone);

    CWayPointObject* GetNext() const { return m_nextWaypoint; }
    /// Forgets the next waypoint when it is `gone` (a waypoint about to be deleted).
    void Unlink(const CWayPointObject* gone)
    {
        if (m_nextWaypoint == gone)
            m_nextWaypoint = nullptr;
    }
    CZone* GetZone() const { return m_zone; }
    /// Moves the waypoint into `zone` (the player's own waypoint follows the player).
    void SetZone(CZone* zone) { m_zone = zone; }
    bool IsEnabled() const { return m_isEnabled; }
    void SetEnabled(bool enabled) { m_isEnabled = enabled; }

private:
    CWayPointObject* m_nextWaypoint = nullptr;
    CZone* m_zone;
    bool m_isEnabled = true;
};
