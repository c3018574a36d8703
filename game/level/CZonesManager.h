#pragma once

#include "engine/core/vector3d.h"

#include <utility>
#include <vector>

class CGameObject;
class CGameObjectManager;
class CMemoryStream;
class CWayPointObject;
class CZone;
class CZonePortal;

namespace vitrel
{
namespace scene
{
struct SViewFrustum;
}
} // namespace vitrel

/// The level's registry of zones and zone portals (both owned), its occlusion pairs of portals and
/// its global objects (objects of no zone, such as doors in portals; not owned). Once per drawn
/// frame it tracks the camera's zone through the portals, hides what was seen last frame and starts
/// the portal traversal in the camera zone. Main thread only.
class CZonesManager
{
public:
    /// The zone id of every meta zone made for a door.
    static constexpr int kDoorMetaZoneId = -13;
    /// The template id of door objects.
    static constexpr int kDoorTemplateId = 20001;

    /// Becomes the singleton.
    CZonesManager();
    /// Deletes every zone, every portal, then the objects still global.
    virtual ~CZonesManager();

    CZonesManager(const CZonesManager&) = delete;
    CZonesManager& operator=(const CZonesManager&) = delete;

    /// The zones manager, or null.
    static CZonesManager* Singleton;
    /// The view frustum of the last visibility update (read by the debug drawing).
    static const vitrel::scene::SViewFrustum* Frustum;

    /// The portal a door object opens and closes: from its door component's record when it has
    /// one, else from the object library's door record of its template; 0 when there is none.
    static int DoorPortalId(const CGameObject* object, const CGameObjectManager* objects);

    /// Camera zone forgotten, teleport cleared (before a respawn).
    void Reset();
    /// `CZone::Reset` of every zone (the level's reset).
    void ResetZones();
    /// Portals, occlusion pairs, the zones' three passes and pending lists, the global objects,
    /// then each door moved into the meta zone of its portal's two zones.
    void Init();

    /// Takes ownership of the zone, appends it and hangs its scene node under the scene's root.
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
    /// The zone at that position; null outside the list.
    CZone* GetZoneFromIndex(int index) const;
    CZonePortal* FindPortal(int id) const;
    /// The first zone's waypoint with that id, zones in order; else null.
    CWayPointObject* FindWayPoint(int id) const;
    /// The first zone's object with that id, zones in order; else null.
    CGameObject* FindObject(int id);
    /// The first zone whose bounding box holds the point (boundaries included), else null.
    CZone* GetZoneFromPos(const vitrel::core::vector3d<float>& position) const;
    /// The door meta zone (id -13) of the two zones, in either order; made, given a collision zone,
    /// added and initialised when there is none yet.
    CZone* FindOrCreateMetaZone(int zoneA, int zoneB);

    /// Every zone, then every global object, advances by `elapsed` ms (truncated).
    void Update(float elapsed);
    /// Finds the camera zone and runs the portal traversal from it with the camera frustum. Null
    /// does nothing.
    void UpdateVisibility(const vitrel::scene::SViewFrustum* frustum);
    /// Makes `zone` the camera zone at once; the next visibility update keeps it.
    void TeleportInZone(CZone* zone);
    /// Makes `zone` the camera zone and clears the teleported flag, so that the next visibility
    /// update follows the camera from there (a respawned player's zone).
    void SetCurrentZone(CZone* zone)
    {
        m_cameraZone = zone;
        m_teleported = false;
    }
    /// The next visibility update finds the camera zone by following the path from `zone`.
    void SetCamPath(const std::vector<vitrel::core::vector3d<float>>& path, CZone* zone);
    /// Passes the navigation-mesh debug flag to every zone.
    void UpdateNavMeshVisibility();

    /// The zones block of the level checkpoint: zones, portals, global objects.
    void SaveSave(CMemoryStream* stream);
    /// Reads the zones block back; false when its counts do not match this level's lists or the
    /// stream fails (logged; the rest of the block is not read).
    bool SaveLoad(CMemoryStream* stream);

    /// Debug view: the zones, the camera zone's portals in the last frustum, the global objects.
    void Draw();

    /// The zone the camera is in, or null.
    CZone* GetCurrentZone() const { return m_cameraZone; }
    const vitrel::core::vector3d<float>& GetLastCameraPosition() const { return m_lastCameraPosition; }
    bool IsTeleported() const { return m_teleported; }
    bool IsCamPathPending() const { return m_camPathPending; }
    const std::vector<vitrel::core::vector3d<float>>& GetCamPath() const { return m_camPath; }
    CZone* GetCamPathZone() const { return m_camPathZone; }
    const std::vector<CZone*>& GetZones() const { return m_zones; }
    const std::vector<CZonePortal*>& GetPortals() const { return m_portals; }
    const std::vector<CGameObject*>& GetGlobalObjects() const { return m_globalObjects; }
    const std::vector<std::pair<int, int>>& GetOcclusions() const { return m_occlusions; }

private:
    CZone* m_cameraZone = nullptr;
    vitrel::core::vector3d<float> m_lastCameraPosition{0.0f, 0.0f, 0.0f};
    bool m_teleported = false;
    bool m_camPathPending = false;
    std::vector<vitrel::core::vector3d<float>> m_camPath;
    CZone* m_camPathZone = nullptr;
    std::vector<CZone*> m_zones;
    std::vector<CZonePortal*> m_portals;
    std::vector<CGameObject*> m_globalObjects;
    std::vector<std::pair<int, int>> m_occlusions;
};
