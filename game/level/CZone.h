#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/scene/SViewFrustum.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentMetaZone.h"
#include "game/objects/IEventRecv.h"
#include "game/objects/IZone.h"

#include <cstdint>
#include <string>
#include <vector>

class CCoverPoint;
class CGameObject;
class CMemoryStream;
class CNavMesh;
class CSpawnPointObject;
class CWayPointObject;
class CZonePortal;
class CZoneSceneNode;

namespace vitrel
{
namespace scene
{
class CBatchSceneNode;
} // namespace scene
} // namespace vitrel

/// The level record of a zone: placement (only the id is used), batch file, ambiance sound, bloom
/// and the outdoor flag.
class CTemplateZone : public CComponentBase
{
public:
    /// Reads the whole record; false when the stream ends inside it (logged).
    bool Load(CMemoryStream* stream);

    std::string m_batchFile;
    std::string m_ambianceSound;
    float m_bloom = 0.0f;
    bool m_exterior = true;
};

/// The level record of a meta zone: placement (only the id is used), member zone ids and the batch
/// file.
class CTemplateMetaZone : public CComponentBase, public CComponentMetaZone
{
public:
    /// Reads the whole record; false when the stream ends inside it (logged).
    bool Load(CMemoryStream* stream);

    std::string m_batchFile;
};

/// How a zone frees and shows its navigation meshes, whose class lives in the navigation library
/// above the level. The navigation library installs them at start-up; while they are unset a zone
/// holds no navigation mesh (`CZone::SetNavMesh` refuses one it could not free).
struct SZoneNavMeshHooks
{
    /// Reads a navigation-mesh record from its first field into a new mesh; null when the record
    /// holds no usable mesh (no vertices, or a damaged record, logged). The level loader calls it.
    CNavMesh* (*create)(CMemoryStream* record) = nullptr;
    void (*destroy)(CNavMesh* mesh) = nullptr;
    void (*setVisible)(CNavMesh* mesh, bool visible) = nullptr;
};

/// A part of the level joined to others by portals: the objects standing in it (applied from
/// pending lists so that walks over them are never disturbed), its spawn points, waypoints, cover
/// points and navigation meshes, an optional static-geometry batch and the scene node under which
/// everything it shows hangs. It relays global events to its objects only while active. A meta
/// zone is a zone made from a meta-zone record (or for a door): it names member zones, becomes
/// visible with any of them and holds the objects that belong to several zones at once.
/// Main thread only.
class CZone : public IZone, public IEventRecv
{
public:
    /// One step taken by a visibility traversal: from `zone` through `portal`, having entered
    /// `zone` through `entry` (null in the zone where the traversal started).
    struct SVisitedPortal
    {
        const CZone* zone;
        const CZonePortal* portal;
        const CZonePortal* entry;
    };
    using VisitedList = std::vector<SVisitedPortal>;

    /// Id 0, inactive and invisible, box (-1, -1, -1)..(1, 1, 1); makes the zone scene node
    /// (id -1, showing the clip-frustum list) and hides it.
    CZone();
    /// Applies the pending lists, frees the content (`Unload(true)`), removes the zone scene node
    /// from the scene and drops it.
    ~CZone() override;

    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;

    // Creation from level records

    /// Reads a zone record and loads the content when the level wants the zone; false when the
    /// record is cut off (logged; the zone keeps its id).
    bool Create(CMemoryStream* stream);
    /// Reads a meta-zone record and passes it to the overload below; false when the record is cut
    /// off (logged; the zone keeps its id).
    bool CreateMetaZone(CMemoryStream* stream);
    /// Makes the zone a meta zone: id, members (the old list is dropped) and batch file of the
    /// record; loads the content when the level wants the zone.
    void CreateMetaZone(const CTemplateMetaZone* record);

    // Content

    /// Loads the batch file, when one is named, into a batch node under the zone scene node. A file
    /// that cannot be opened leaves the zone without a batch (logged).
    void Load();
    /// Frees the content: announces (event 36) and deletes each unpooled object, forgets cover and
    /// spawn points, announces (event 37) and deletes the waypoints, frees the navigation meshes and
    /// the batch. `global` (the destructor) also ends the zone's global subscriptions; otherwise only
    /// its receivers are emptied.
    void Unload(bool global);
    /// Initialises every waypoint with this zone, then applies the pending lists.
    void Init1();
    /// Puts every object except doors into its start zone (none for an object made at run time,
    /// which so leaves the zone), then applies the pending lists.
    void InitZones();
    /// Links this meta zone to its members (a member that would close a loop of meta zones is
    /// ignored, logged), initialises spawn points and objects, computes the bounding box.
    void Init2();
    /// Applies the pending additions and removals (an addition cancels one pending removal).
    void UpdateAddRemoveLists();

    // Contents

    /// Queues the object for addition.
    void AddObject(CGameObject* object) override;
    /// Queues the object for removal, also when it is queued already.
    void RemoveObject(CGameObject* object) override;
    /// Appends the spawn point unless its own zone is already this zone.
    void AddSpawnPoint(CSpawnPointObject* spawnPoint);
    /// Takes ownership of the waypoint.
    void AddWayPoint(CWayPointObject* waypoint);
    /// Keeps each cover point whose `Init` with this zone accepts it (the objects still own them).
    void AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints) override;
    /// Appends the portal (owned by the zones manager).
    void AddPortal(CZonePortal* portal);
    /// First object of the object list with that id (pending additions are not searched), else null.
    CGameObject* FindObject(int id) override;
    CSpawnPointObject* FindSpawnPoint(int id) const;
    CSpawnPointObject* FindFirstSpawnPointEnabled() const;
    CWayPointObject* GetWayPoint(int id) const;
    /// Takes ownership of a navigation mesh: the first becomes the navigation mesh, any later one
    /// the alternate one (the alternate it replaces is freed); false (the caller keeps it) when
    /// the hooks are missing.
    bool SetNavMesh(CNavMesh* mesh);
    /// The alternate navigation mesh while the use-alternate flag is set, else the navigation mesh.
    CNavMesh* GetNavMesh() const;
    /// Passes `CLevel::s_bDebugNavMesh` to the current navigation mesh.
    void UpdateNavMeshVisibility();
    bool IsExterior() const { return m_exterior; }
    bool IsCollisionActive() const { return true; }

    // Activity and per-frame update

    void RegisterActive() override;
    void UnregisterActive() override;
    /// Component event 17 to every object, first to last.
    void OnBecomeActive();
    /// Component event 18 to every object, first to last.
    void OnBecomeInactive();
    /// Activity change events, pending lists, the zone's own event queue, then the objects from
    /// last to first (all in a multiplayer game, else only while active or when they ask for it).
    void Update(int elapsedMs);

    // Event relay

    /// The first receiver of `id` subscribes the zone at the global event manager.
    void OnReceiverAttached(unsigned int id, bool first) override;
    /// The last receiver of `id` gone unsubscribes the zone there.
    void OnReceiverDetached(unsigned int id, bool last) override;
    /// Re-raises a global event to the zone's receivers at once while the zone is active (inactive
    /// too on a multiplayer server); otherwise drops it.
    void onEvent(const IEvent* event, const EventManager* manager) override;
    /// Unsubscribes the zone at the global event manager from every id of its receiver map.
    void DetachAllEventsFromGlobalEventManager();
    /// Empties the receiver set of every id of the receiver map (ids and the zone's own global
    /// subscriptions stay).
    void DetachObjectEvents();

    // Visibility

    /// Starts a visibility traversal in this zone with `frustum`.
    void SetVisible(const vitrel::scene::SViewFrustum* frustum);
    /// One step of a traversal: `frustum` as it reached this zone through `entry` (null at the start).
    void SetVisible(const vitrel::scene::SViewFrustum* frustum, const CZonePortal* entry,
                    VisitedList& visited);
    /// Hides the zone and every visible zone reachable from it through portals and meta-zone links.
    void SetInvisible();
    /// Makes the zone and its meta zones visible without a traversal (no clip frustum).
    void ForceVisible();

    // Zone change along a movement

    /// The zone in which the movement from `from` to `to` ends (this zone when it crosses no portal).
    CZone* CheckChangedZone(const vitrel::core::vector3d<float>& from,
                            const vitrel::core::vector3d<float>& to) override;
    /// The same, never crossing `excluded`.
    CZone* CheckChangedZone(const vitrel::core::vector3d<float>& from,
                            const vitrel::core::vector3d<float>& to, const CZonePortal* excluded);
    /// The zone in which the path ends, followed segment by segment; this zone for fewer than two
    /// points.
    CZone* CheckChangedZone(const std::vector<vitrel::core::vector3d<float>>& path);
    /// As the first form, also listing the chain of zones crossed and, per zone, the point where the
    /// movement leaves it (`to` for the last).
    CZone* CheckChangedZone(const vitrel::core::vector3d<float>& from,
                            const vitrel::core::vector3d<float>& to, std::vector<CZone*>& zones,
                            std::vector<vitrel::core::vector3d<float>>& points, const CZonePortal* excluded);

    // Batch segments

    /// Shows or hides the batch segment of one handle (an index into the batch mesh's segment
    /// table); nothing for a handle outside it or without a batch.
    void SetBatchVisibility(std::int32_t handle, bool visible);
    void SetBatchVisibility(const std::vector<std::int32_t>& handles, bool visible) override;
    /// Grows `box` (not reset first) by the world boxes of the handles' batch segments.
    void GetBatchTransformedBoundingBox(const std::vector<std::int32_t>& handles,
                                        vitrel::core::aabbox3d<float>& box) const override;

    // Checkpoint, restart, debug view

    /// Writes the use-alternate flag, the count of unpooled objects and their id and block each.
    virtual void SaveSave(CMemoryStream* stream);
    /// Reads the zone's block, moving objects found in other zones back into this one and skipping
    /// blocks of objects that exist nowhere; false when the block is cut or damaged (logged).
    virtual bool SaveLoad(CMemoryStream* stream);
    /// Level restart: inactive, invisible, objects reset, pending lists applied, portals forgotten.
    void Reset();
    /// After a restart: pending lists, then `ReInit` of every spawn point and every object.
    void ReInit();
    /// Debug view while active: the objects, and a 600-unit line up from each cover point (blue
    /// when occupied, red when free).
    void Draw();

    // Fields

    vitrel::scene::ISceneNode* GetSceneNode() const override;
    CZoneSceneNode* GetZoneSceneNode() const { return m_sceneNode; }
    vitrel::scene::CBatchSceneNode* GetBatchNode() const { return m_batchNode; }
    std::int32_t GetZoneId() const override { return m_id; }
    int GetActiveCount() const override { return m_activeCount; }
    bool IsActive() const { return m_activeCount > 0; }
    bool IsVisible() const { return m_visible; }
    /// `Load` ran and no `Unload` since.
    bool IsContentLoaded() const { return m_contentLoaded; }
    float GetBloom() const { return m_bloom; }
    const std::string& GetAmbianceSound() const { return m_ambianceSound; }
    const std::string& GetBatchFile() const { return m_batchFile; }
    int GetCollisionZoneIndex() const { return m_collisionZone; }
    void SetCollisionZoneIndex(int index) { m_collisionZone = index; }
    bool IsUsingAltNavMesh() const { return m_useAltNavMesh; }
    /// Set by level scripts.
    void SetUseAltNavMesh(bool use) { m_useAltNavMesh = use; }
    const vitrel::core::aabbox3d<float>& GetBoundingBox() const { return m_boundingBox; }
    const std::vector<int>& GetMemberZoneIds() const { return m_memberIds; }
    bool IsMetaZone() const { return !m_memberIds.empty(); }
    const std::vector<CZone*>& GetMetaZones() const { return m_metaZones; }
    const std::vector<CGameObject*>& GetObjects() const { return m_objects; }
    const std::vector<CGameObject*>& GetPendingAdditions() const { return m_pendingAdd; }
    const std::vector<CGameObject*>& GetPendingRemovals() const { return m_pendingRemove; }
    const std::vector<CCoverPoint*>& GetCoverPoints() const { return m_coverPoints; }
    /// The cover list for cover choice, which sorts it in place: equal distances keep the order
    /// the last choice in the zone left them in.
    std::vector<CCoverPoint*>& GetCoverPointsToSort() { return m_coverPoints; }
    const std::vector<CSpawnPointObject*>& GetSpawnPoints() const { return m_spawnPoints; }
    const std::vector<CWayPointObject*>& GetWayPoints() const { return m_waypoints; }
    const std::vector<CZonePortal*>& GetPortals() const { return m_portals; }
    const std::vector<vitrel::scene::SViewFrustum>& GetClipFrustums() const { return m_clipFrustums; }

    /// The installed navigation-mesh hooks (by value; empty ones make zones hold no mesh).
    static void SetNavMeshHooks(const SZoneNavMeshHooks& hooks) { s_navMeshHooks = hooks; }
    static const SZoneNavMeshHooks& GetNavMeshHooks() { return s_navMeshHooks; }

private:
    /// Whether `to` is `from` or a meta zone that `from` leads to through meta-zone links.
    static bool ReachesThroughMetaZones(const CZone* from, const CZone* to);
    /// The first form with the crossing budget: a crossing is followed only past `from` and at most
    /// `budget` times in all, so coplanar or touching portals cannot recurse without end. `zones`
    /// and `points` may be null.
    CZone* FollowMovement(const vitrel::core::vector3d<float>& from, const vitrel::core::vector3d<float>& to,
                          const CZonePortal* excluded, int& budget, std::vector<CZone*>* zones,
                          std::vector<vitrel::core::vector3d<float>>* points);
    /// How many portal crossings one movement may follow: the level's portal count (this zone's
    /// without a zones manager).
    int CrossingBudget() const;
    /// Reads one object's checkpoint block into it and moves past the block whatever the object
    /// read; false when the block is cut off or damaged.
    bool ReadObjectBlock(CMemoryStream* stream, CGameObject* object);
    /// Shows the scene node and registers the zone once when it becomes visible.
    void MarkVisible();
    /// Removes the batch node from the scene and drops it.
    void ReleaseBatch();
    /// Frees both navigation meshes through the hooks.
    void ReleaseNavMeshes();

    std::int32_t m_id = 0;
    CZoneSceneNode* m_sceneNode = nullptr;
    std::string m_batchFile;
    vitrel::scene::CBatchSceneNode* m_batchNode = nullptr;
    std::vector<CGameObject*> m_objects;
    std::vector<CGameObject*> m_pendingAdd;
    std::vector<CGameObject*> m_pendingRemove;
    std::vector<CCoverPoint*> m_coverPoints;
    std::vector<CSpawnPointObject*> m_spawnPoints;
    int m_activeCount = 0;
    int m_previousActiveCount = 0;
    bool m_visible = false;
    /// Set while this meta zone's own traversal runs: a zone it leads back to does not start it
    /// again, which would run round that loop without end.
    bool m_metaTraversal = false;
    std::vector<CZonePortal*> m_portals;
    std::vector<vitrel::scene::SViewFrustum> m_clipFrustums;
    vitrel::core::aabbox3d<float> m_boundingBox;
    int m_collisionZone = -1;
    CNavMesh* m_navMesh = nullptr;
    CNavMesh* m_altNavMesh = nullptr;
    bool m_useAltNavMesh = false;
    std::vector<CWayPointObject*> m_waypoints;
    std::vector<int> m_memberIds;
    std::vector<CZone*> m_metaZones;
    std::string m_ambianceSound;
    float m_bloom = 0.0f;
    bool m_exterior = true;
    bool m_contentLoaded = false;

    inline static SZoneNavMeshHooks s_navMeshHooks;
};
