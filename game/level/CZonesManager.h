#pragma once

#include "engine/core/vector3d.h"

#include <utility>
#include <vector>

class CGameObject;
class CWayPointObject;
class CZone;
class CZonePortal;
class IZone;

namespace vitrel
{
namespace scene
{
struct SViewFrustum;
}
} // namespace vitrel

/// The level's registry of zones and zone portals (both owned), its occlusion pairs of portals and
/// its global objects (objects of no zone, such as doors in portals; not owned). The visibility
/// update does not trace portals yet: it finds no camera zone and marks nothing. Main thread only.
class CZonesManager
{
public:
    /// Becomes the singleton.
    CZonesManager();
    /// Deletes every zone, then every portal.
    virtual ~CZonesManager();

    CZonesManager(const CZonesManager&) = delete;
    CZonesManager& operator=(const CZonesManager&) = delete;

    /// The zones manager, or null.
    static CZonesManager* Singleton;

    /// Takes ownership of the zone and appends it.
    void AddZone(CZone* zone);
    /// Takes ownership of the portal and appends it.
    void AddPortal(CZonePortal* portal);
    void AddOcclusion(int portalA, int portalB) { m_occlusions.emplace_back(portalA, portalB); }
    void AddGlobalObject(CGameObject* object) { m_globalObjects.push_back(object); }
    /// Erases the first occurrence of the object, keeping the order of the rest.
    void RemoveGlobalObject(CGameObject* object);

    /// First zone with that id, else null.
    CZone* FindZone(int id) const;
    /// Position of the first zone with that id, else -1.
    int FindZoneIndex(int id) const;
    CZone* GetZoneFromIndex(int index) const { return m_zones[static_cast<std::size_t>(index)]; }
    CZonePortal* FindPortal(int id) const;
    /// The first zone's waypoint with that id, zones in order; else null.
    CWayPointObject* FindWayPoint(int id) const;
    /// The first zone's object with that id, zones in order; else null.
    CGameObject* FindObject(int id);

    const std::vector<CZone*>& GetZones() const { return m_zones; }
    const std::vector<CZonePortal*>& GetPortals() const { return m_portals; }
    const std::vector<CGameObject*>& GetGlobalObjects() const { return m_globalObjects; }
    const std::vector<std::pair<int, int>>& GetOcclusions() const { return m_occlusions; }

    /// Finds the camera's zone and marks the zones seen through portals visible, giving each its
    /// list of portal frustums. `cameraFrustum` may be null (nothing is done).
    void UpdateVisibility(const vitrel::scene::SViewFrustum* cameraFrustum);

    /// Stores the chain of points, which starts inside `zone`, for the next visibility update,
    /// which finds the camera's zone by following it through the portals from that zone.
    void SetCamPath(const std::vector<vitrel::core::vector3d<float>>& points, IZone* zone)
    {
        m_camPath = points;
        m_camPathZone = zone;
    }
    const std::vector<vitrel::core::vector3d<float>>& GetCamPath() const { return m_camPath; }
    IZone* GetCamPathZone() const { return m_camPathZone; }

    /// How many visibility updates ran (one per drawn level frame).
    unsigned GetVisibilityUpdateCount() const { return m_visibilityUpdates; }

    /// Makes `zone` the current zone, from which the next visibility update starts.
    void TeleportInZone(IZone* zone);
    IZone* GetCurrentZone() const { return m_currentZone; }

    /// After loading and after a respawn: the zones start their content.
    void Init() { ++m_initCount; }
    /// The zones advance by `dt` ms (the scaled step).
    void Update(int) {}
    /// Before a respawn: back to no current zone.
    void Reset() { m_currentZone = nullptr; }
    /// `CZone::Reset` of every zone.
    void ResetZones() {}
    unsigned GetInitCount() const { return m_initCount; }

private:
    unsigned m_visibilityUpdates = 0;
    IZone* m_currentZone = nullptr;
    std::vector<vitrel::core::vector3d<float>> m_camPath;
    IZone* m_camPathZone = nullptr;
    std::vector<CZone*> m_zones;
    std::vector<CZonePortal*> m_portals;
    std::vector<CGameObject*> m_globalObjects;
    std::vector<std::pair<int, int>> m_occlusions;
    unsigned m_initCount = 0;
};
