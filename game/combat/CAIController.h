#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IAIServices.h"
#include "game/objects/IEventRecv.h"

#include <map>
#include <vector>

class CAIGroup;
class CComponentAIController;
class CGameObject;
class IZone;

/// The level's coordinator of the enemy AI: the registry of living enemies whose AI runs, the last
/// known position of their target, the melee slot and the enemy groups. One per level, reached
/// through `Singleton` (and, from the libraries below, through `IAIServices`, which it installs
/// while it exists). It follows global event 36: an object deleted by a zone unload leaves the
/// registry and the groups. Main thread only.
class CAIController : public IAIServices, public IEventRecv
{
public:
    /// Global event queued when the last registered enemy leaves the registry.
    static constexpr int kAllEnemiesDeadEvent = 29;
    /// Global event raised for an object a zone unload is about to delete (data: the object).
    static constexpr int kObjectUnloadedEvent = 36;

    static CAIController* Singleton;

    /// `settings` is the record of the level's AI-controller template (not owned; may be null).
    explicit CAIController(const CComponentAIController* settings);
    ~CAIController() override;
    CAIController(const CAIController&) = delete;
    CAIController& operator=(const CAIController&) = delete;

    /// Empties both enemy maps; the groups stay.
    void Reset();
    /// Empties both maps and deletes every group.
    void ClearAll();
    /// Updates every group in creation order; the time is not used.
    void Update(int elapsedMs);

    /// Registers `object` once; activates its group entry when it has a group.
    void RegisterEnemy(CGameObject* object) override;
    /// Clears the melee slot when it holds `object`; a registered object leaves the registry,
    /// event 29 is queued when none is left, and its group entry is deactivated.
    void UnregisterEnemy(CGameObject* object) override;
    bool IsEnemyRegistered(CGameObject* object) const;
    int GetEnemyCount() const override { return static_cast<int>(registeredEnemies.size()); }
    const std::map<CGameObject*, CGameObject*>& GetRegisteredEnemies() const { return registeredEnemies; }

    /// Overwrites the shared last known position of the enemies' target.
    void RegisterLastPositionOfTarget(const vitrel::core::vector3d<float>& position, CGameObject* reporter,
                                      IZone* zone);
    const vitrel::core::vector3d<float>& GetLastTargetPosition() const { return lastTargetPosition; }
    IZone* GetLastTargetZone() const { return lastTargetZone; }
    CGameObject* GetLastTargetReporter() const { return lastTargetReporter; }

    /// `Alert(true, false)` on the awareness of every registered enemy other than `source` that
    /// has one and is not alerted, in registry order.
    void AlertEnemies(CGameObject* source) override;

    /// A new group with this id appended to the group list (owned).
    CAIGroup* CreateGroup(int id) override;
    /// The first group in creation order with this id, or null.
    CAIGroup* GetGroupById(int id) override;
    void AddGroupMember(CAIGroup* group, CGameObject* object) override;
    void RemoveGroupMember(CAIGroup* group, CGameObject* object) override;
    const std::vector<CAIGroup*>& GetGroups() const { return groups; }

    // The melee slot.
    void SetMeleeEnemy(CGameObject* object) { meleeEnemy = object; }
    /// Empties the slot when it holds `object`.
    void UnsetMeleeEnemy(CGameObject* object);
    bool IsMeleeEnemy(CGameObject* object) const { return object != nullptr && meleeEnemy == object; }
    CGameObject* GetMeleeEnemy() const { return meleeEnemy; }

    // The active-enemy set.
    void SetEnemyActive(CGameObject* object);
    void UnsetEnemyActive(CGameObject* object);
    /// As `UnsetEnemyActive`, for an object that may not be in the set.
    void SafeUnsetEnemyActive(CGameObject* object);
    bool IsEnemyActive(CGameObject* object) const;

    /// The registered enemy nearest to `position` (squared 3D distance, first of equals), skipping
    /// `except`; null when there is none.
    CGameObject* GetClosestEnemy(const vitrel::core::vector3d<float>& position, CGameObject* except) const;
    /// Whether no registered enemy stands within `radius` (horizontally) of `position`.
    bool IsPositionSafe(const vitrel::core::vector3d<float>& position, float radius) const;

    const CComponentAIController* GetSettings() const { return settings; }

    /// Global event 36: the object leaves the registry, the active set, the melee slot, the last
    /// reporter and the groups, without event 29 (nobody died).
    void onEvent(const IEvent* event, const EventManager* manager) override;

private:
    std::map<CGameObject*, CGameObject*> registeredEnemies;
    std::map<CGameObject*, CGameObject*> activeEnemies;
    vitrel::core::vector3d<float> lastTargetPosition{0.0f, 0.0f, 0.0f};
    IZone* lastTargetZone = nullptr;
    CGameObject* lastTargetReporter = nullptr;
    CGameObject* meleeEnemy = nullptr;
    const CComponentAIController* settings = nullptr;
    std::vector<CAIGroup*> groups;
};
