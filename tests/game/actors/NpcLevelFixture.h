#pragma once

// The player's writer-made level with non-player characters in it: besides the floor, the 300-unit
// ledge and the rock wall of the player's level, a railing of untyped surface along the ledge's
// east edge, a navigation mesh (a floor grid and the ledge's top) and a waypoint. Characters get a
// health component, a motion component read from its record, and stand-ins for the AI above the
// actors (a soldier AI with a switchable automaton and an awareness component) whose answers the
// test sets; one of them may carry a real NPC body animation whose clips move its root.

#include "PlayerLevelFixture.h"

#include "game/objects/IAwareness.h"
#include "game/objects/IComponent.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IStateAutomatAI.h"

#include <string>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"

class CMotionComponent;
class CWayPointObject;
class NPCAnimationComponent;

namespace npctest
{

using playertest::vector3df;

/// Where the navigation mesh lies (world units).
struct NavLayout
{
    /// The floor grid: x, y in [−1000, 1000] at z 0, cells of 500 units.
    static constexpr float kFloorMin = -1000.0f;
    static constexpr float kFloorMax = 1000.0f;
    static constexpr float kCell = 500.0f;
    /// The ledge's top: x in [−400, 400], y in [1000, 1400] at z 300, cells of 200 units.
    static constexpr float kLedgeCell = 200.0f;
    /// The railing along the ledge's east edge (x = 400, y in [1000, 1400]), 40 high, untyped.
    static constexpr float kRailingX = 400.0f;
    static constexpr float kRailingHeight = 40.0f;
    /// The waypoint at (300, −300, 0).
    static constexpr int kWaypointId = 700;
};

/// A soldier AI stand-in (component 45) whose answers the test sets.
class FakeSoldier : public IComponent, public CNullSoldierAI, public IStateAutomatAI
{
public:
    explicit FakeSoldier(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 45; }
    void Update(int) override {}

    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    int GetMood() const override { return mood; }
    bool CanFall() const override { return canFall; }
    bool CanSprint() const override { return canSprint; }
    CCoverPoint* GetCover() const override { return cover; }
    CWayPointObject* GetWaypoint() const override { return waypoint; }
    int GetWeaponRange() const override { return weaponRange; }
    int GetWeaponHurtKind() const override { return hurtKind; }
    bool IsHitByExplosive() const override { return hitByExplosive; }
    void SetHitByExplosive(bool explosive) override { hitByExplosive = explosive; }

    void EnableAutomat(bool enable) override { automat = enable; }
    bool IsAutomatEnabled() const override { return automat; }

    int mood = 0;
    bool canFall = true;
    bool canSprint = false;
    CCoverPoint* cover = nullptr;
    CWayPointObject* waypoint = nullptr;
    int weaponRange = 2000;
    int hurtKind = 0;
    bool hitByExplosive = false;
    bool automat = true;
};

/// An awareness stand-in (component 21): a target and a melee range set by the test.
class FakeAwareness : public IComponent, public IAwareness
{
public:
    explicit FakeAwareness(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 21; }
    void Update(int) override {}

    void Alert(bool, bool) override {}
    bool IsAlerted() const override { return false; }
    CGameObject* GetCurrentTarget() const override { return target; }
    void SetCurrentTarget(CGameObject* t) override { target = t; }
    CGameObject* GetShootTarget() const override { return nullptr; }
    void SetShootTarget(CGameObject*) override {}
    bool IsFacingTarget(CGameObject*) const override { return false; }
    float GetMeleeRange() const override { return meleeRange; }
    bool IsTargetVisible() const override { return false; }
    bool IsTargetInView() const override { return false; }
    bool IsTargetSensed() const override { return false; }
    bool IsTargetInAttackRange() const override { return false; }
    bool IsTargetInCloseRange() const override { return false; }
    bool IsTargetInMeleeRange() const override { return false; }
    float GetTargetDistanceSq() const override { return 0.0f; }
    const vector3df& GetLastKnownPosition() const override { return lastKnown; }
    IZone* GetLastKnownZone() const override { return nullptr; }

    CGameObject* target = nullptr;
    float meleeRange = 150.0f;
    vector3df lastKnown;
};

/// Counts the component events sent to it by id.
class EventCounter : public IComponentEventListener
{
public:
    void OnEvent(int id, const void*) override { ids.push_back(id); }
    int GetType() const override { return 100; }
    int Count(int id) const;
    std::vector<int> ids;
};

/// One character: its object and components (the zone owns the object).
struct Npc
{
    CGameObject* object = nullptr;
    CMotionComponent* motion = nullptr;
    FakeSoldier* soldier = nullptr;
    FakeAwareness* awareness = nullptr;
    NPCAnimationComponent* animation = nullptr;
    /// Registered with the motion component's listeners.
    EventCounter events;
};

/// One clip of the NPC's body library: name, length in ms and the root's travel over it.
struct NpcClip
{
    std::string name;
    int length = 1000;
    vector3df travel;
};

class NpcLevelFixture : public playertest::PlayerLevelFixture
{
protected:
    void SetUp() override;
    void AddGeometry(lvc::CollisionMesh& mesh) const override;
    void AddRecords(lvc::LvcWriter& level) const override;

    /// The forward-jump clip named by the motion record's entry 6, and its playback speed.
    static constexpr const char* kForwardJumpClip = "gang_jump_fwd";
    static constexpr float kForwardJumpSpeed = 1.25f;

    /// A character at `position` facing `yaw` with health, motion, a soldier AI (automaton on) and
    /// awareness; with `clips`, also a body animation over a skeleton of its own with those clips
    /// (move set 2). Initialised in the player's zone, which owns it.
    Npc& AddNpc(const vector3df& position, float yaw, int objectId = 500,
                const std::vector<NpcClip>* clips = nullptr);

    /// The frame as the level runs it for the motion: `Update(frameMs)` (which stores the frame
    /// time), then the root translation `local` (object axes) as the body animation reports it.
    static void Step(Npc& npc, int frameMs, const vector3df& local);

    std::vector<std::unique_ptr<Npc>> m_npcs;
};

} // namespace npctest
