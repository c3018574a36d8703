#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

#include <list>
#include <vector>

class CComponentEnemySpawnPoint;
class CGameObject;

namespace vitrel::core
{
template <class T>
class CMatrix4;
}

/// Turns a placed object into a source of enemies (component 59). While its zone is active it takes
/// enemies from the level's object pools, places them at its own position and rotation, optionally
/// sends them running to a waypoint, and tracks them until their objects are disabled. It keeps
/// the level's budget of live spawned enemies, waits while the player is too near and, when its
/// record asks, while the camera faces it. Game thread only.
class CEnemySpawnPointComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int kType = 59;
    /// Global event raised by a zone for each object it is about to delete.
    static constexpr unsigned int kObjectDeletedEvent = 36;

    /// Empty lists, no record, timers 0; subscribes to the global event 36.
    explicit CEnemySpawnPointComponent(CGameObject* owner);
    /// Despawns every tracked enemy, frees a private record and unsubscribes.
    ~CEnemySpawnPointComponent() override;
    CEnemySpawnPointComponent(const CEnemySpawnPointComponent&) = delete;
    CEnemySpawnPointComponent& operator=(const CEnemySpawnPointComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream: a private record read from it; without: the template's record. Then the
    /// record's two id lists are copied into the component's own lists.
    void Load(CMemoryStream* stream) override;
    /// Timer and spawned count to 0, every tracked enemy despawned, both own lists shuffled.
    void Init() override;
    void ReInit() override { Init(); }
    void ResetComponent() override { Init(); }
    /// The spawning step of one frame.
    void Update(int elapsedMs) override;
    /// Block: int16 timer, int16 spawned count, int16 tracked count (each saturated to the int16
    /// range), the enabled flag, then per tracked enemy its zone id (int32), its template id
    /// (int16) and the object's own checkpoint record.
    void SaveSave(CMemoryStream* stream) override;
    /// Despawns the tracked enemies, then reads the block back, taking each saved enemy from the
    /// pools again. An enemy whose zone is unknown or whose template has no free pooled object
    /// has its record skipped, so the stream stays in step.
    void SaveLoad(CMemoryStream* stream) override;

    /// Event 36: every tracked entry of the deleted object leaves the list, one live spawned
    /// enemy fewer per entry. Other events are ignored.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Each tracked enemy is disabled, taken out of its zone, returned to its pool and its
    /// awareness reset; one live spawned enemy fewer each.
    void DespawnEnemies();
    /// `spawnedCount` ≥ `maxSpawnCount` (always true without a limit).
    bool AllEnemiesAreSpawned() const;
    /// False while the owner is enabled and not all are spawned; otherwise whether every tracked
    /// enemy is dead (true when none is tracked).
    bool AllSpawnedEnemiesAreDead() const;
    int GetAliveEnemiesCount() const;
    /// The player is strictly nearer than `minPlayerDistance` (3D); false without a player.
    bool PlayerIsTooCloseToSpawn() const;
    /// The spawn point lies on the facing side of the active camera's side line (ground plane);
    /// false without an active camera.
    bool CameraIsLookingAtSpawnpoint() const;
    /// The half-plane test of `CameraIsLookingAtSpawnpoint` against a camera's absolute matrix.
    static bool IsInFrontOfCamera(const vitrel::core::CMatrix4<float>& camera, float x, float y);

    /// Takes the first template id that yields a pooled object (the id moves to the back),
    /// places the object at the spawn point and sends it to the next waypoint. Null when no
    /// template yields an object.
    CGameObject* SpawnEnemy();

    const CComponentEnemySpawnPoint* GetRecord() const { return record; }
    int GetSpawnTimer() const { return spawnTimer; }
    int GetSpawnedCount() const { return spawnedCount; }
    const std::list<CGameObject*>& GetSpawnedEnemies() const { return spawnedEnemies; }
    const std::vector<int>& GetEnemyTemplateIds() const { return enemyTemplateIds; }
    const std::vector<int>& GetWaypointIds() const { return waypointIds; }

    /// Shuffles `ids` in place: for i from 1 to n − 1, swaps element i with element
    /// (rand() & 0x7FFF) mod (i + 1).
    static void Shuffle(std::vector<int>& ids);

private:
    /// Takes the object out of its zone and gives it back to its pool.
    static void ReleaseEnemy(CGameObject* enemy);
    void AddLiveEnemies(int delta) const;

    CComponentEnemySpawnPoint* record = nullptr;
    bool ownsRecord = false;
    int spawnTimer = 0;
    int spawnedCount = 0;
    std::list<CGameObject*> spawnedEnemies;
    std::vector<int> enemyTemplateIds;
    std::vector<int> waypointIds;
};
