#pragma once

#include "game/objects/IEventRecv.h"
#include "game/objects/IZone.h"

#include <cstdint>
#include <string>
#include <vector>

class CCoverPoint;
class CGameObject;
class CMemoryStream;
class CSpawnPointObject;
class CWayPointObject;
class CZonePortal;

/// A part of the level joined to others by portals: the objects standing in it (applied from
/// pending lists so that walks over them are never disturbed), its spawn points and waypoints,
/// its batch file and ambiance. A meta zone is a zone made from a meta-zone record: it names
/// member zones and holds the objects that belong to several zones at once. Main thread only.
class CZone : public IZone, public IEventRecv
{
public:
    CZone();
    /// Applies the pending lists and frees the content (`Unload(true)`).
    ~CZone() override;

    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;

    /// Reads a zone record and loads the content when the level wants the zone; false when the
    /// record is cut off (logged; the zone keeps what was read).
    bool Create(CMemoryStream* stream);
    /// Reads a meta-zone record (placement, member zone ids, batch file name) and loads the
    /// content when the level wants the zone; false when the record is cut off (logged).
    bool CreateMetaZone(CMemoryStream* stream);
    /// Makes the zone a meta zone with the given id, members and batch file.
    void CreateMetaZone(int id, const std::vector<int>& members, const std::string& batchFile);

    /// Marks the content loaded (the batch file, when named, is loaded with the zone's scene).
    void Load();
    /// Frees the content: announces and deletes each unpooled object, forgets the spawn points,
    /// announces and deletes the waypoints. `global` (the destructor) also ends the zone's global
    /// subscriptions; otherwise only its receivers are emptied.
    void Unload(bool global);
    /// Initialises every waypoint, then applies the pending lists.
    void Init1();
    /// Puts every object except doors into its start zone, then applies the pending lists.
    void InitZones();
    /// Links this meta zone to its members, initialises spawn points and objects.
    void Init2();
    /// Applies the pending additions and removals (an addition cancels one pending removal).
    void UpdateAddRemoveLists();

    void AddSpawnPoint(CSpawnPointObject* spawnPoint);
    /// Takes ownership of the waypoint.
    void AddWayPoint(CWayPointObject* waypoint);
    void AddPortal(CZonePortal* portal) { m_portals.push_back(portal); }
    CSpawnPointObject* FindSpawnPoint(int id) const;
    CSpawnPointObject* FindFirstSpawnPointEnabled() const;
    CWayPointObject* GetWayPoint(int id) const;

    // IZone
    void AddObject(CGameObject* object) override { m_pendingAdd.push_back(object); }
    void RemoveObject(CGameObject* object) override { m_pendingRemove.push_back(object); }
    int GetActiveCount() const override { return m_activeCount; }
    IZone* CheckChangedZone(const vitrel::core::vector3d<float>& from,
                            const vitrel::core::vector3d<float>& to) override;
    void SetBatchVisibility(const std::vector<std::int32_t>& ids, bool visible) override {}
    void AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints) override;
    vitrel::scene::ISceneNode* GetSceneNode() const override { return nullptr; }
    std::int32_t GetZoneId() const override { return m_id; }
    /// First object of the object list with that id (pending additions are not searched).
    CGameObject* FindObject(int id) override;

    void onEvent(const IEvent* event, const EventManager* manager) override;

    void RegisterActive() { ++m_activeCount; }
    void UnregisterActive() { --m_activeCount; }
    bool IsExterior() const { return m_exterior; }
    bool IsContentLoaded() const { return m_contentLoaded; }
    float GetBloom() const { return m_bloom; }
    const std::string& GetAmbianceSound() const { return m_ambianceSound; }
    const std::string& GetBatchFile() const { return m_batchFile; }
    int GetCollisionZoneIndex() const { return m_collisionZone; }
    void SetCollisionZoneIndex(int index) { m_collisionZone = index; }
    const std::vector<int>& GetMemberZoneIds() const { return m_memberIds; }
    bool IsMetaZone() const { return !m_memberIds.empty(); }
    const std::vector<CZone*>& GetMetaZones() const { return m_metaZones; }
    const std::vector<CGameObject*>& GetObjects() const { return m_objects; }
    const std::vector<CGameObject*>& GetPendingAdditions() const { return m_pendingAdd; }
    const std::vector<CGameObject*>& GetPendingRemovals() const { return m_pendingRemove; }
    const std::vector<CSpawnPointObject*>& GetSpawnPoints() const { return m_spawnPoints; }
    const std::vector<CWayPointObject*>& GetWayPoints() const { return m_waypoints; }
    const std::vector<CZonePortal*>& GetPortals() const { return m_portals; }

private:
    std::int32_t m_id = 0;
    std::string m_batchFile;
    bool m_contentLoaded = false;
    std::vector<CGameObject*> m_objects;
    std::vector<CGameObject*> m_pendingAdd;
    std::vector<CGameObject*> m_pendingRemove;
    std::vector<CCoverPoint*> m_coverPoints;
    std::vector<CSpawnPointObject*> m_spawnPoints;
    int m_activeCount = 0;
    int m_previousActiveCount = 0;
    bool m_visible = false;
    std::vector<CZonePortal*> m_portals;
    int m_collisionZone = -1;
    std::vector<CWayPointObject*> m_waypoints;
    std::vector<int> m_memberIds;
    std::vector<CZone*> m_metaZones;
    std::string m_ambianceSound;
    float m_bloom = 0.0f;
    bool m_exterior = true;
};
