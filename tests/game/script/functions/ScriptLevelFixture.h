#pragma once

// A headless level for the level script functions, on top of the player's and the characters'
// test levels: zone 1 (the player's, active) holds the floor, the navigation mesh, waypoint 700,
// the level-start spawn point 100, a real soldier (automaton, awareness, motion, health) and an
// enemy spawn point object; zone 2 (loaded, inactive) holds waypoint 701 and a plain object; two
// portals join the zones. Hand-built in zone 1: a door (door and animation components over a
// writer-made door scene) and an animated prop (animation, motion and health components). The
// script host is the game's own with the script-function library registered; scripts are Lua
// text run as functions in script threads, and every frame is 33 ms of the level's update, which
// runs the threads through `CLuaScriptManager::Update`.

#include "tests/game/actors/NpcLevelFixture.h"

#include "game/objects/GlobalEventManager.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class CAIController;
class CAnimationComponent;
class CDoorComponent;
class CGameObject;
class CHealthComponent;
class CLuaScriptManager;
class CMotionComponent;
class CSoldierAIComponent;
class CZone;
class LuaThread;
struct SLevelShellServices;

namespace vitrel::io
{
class IFileSystem;
} // namespace vitrel::io

namespace scripttest
{

using vector3df = vitrel::core::vector3d<float>;

/// The ids and places of the level.
struct ScriptLevel
{
    static constexpr int kFrameMs = 33;

    static constexpr int kZoneA = 1; ///< the player's zone, active
    static constexpr int kZoneB = 2; ///< loaded, not active
    /// Two portals between zone 1 and zone 2, neither occluding the other at the start.
    static constexpr int kPortalA = 1000;
    static constexpr int kPortalB = 1001;
    /// Waypoint 700 at (300, −300, 0) in zone 1; waypoint 701 at (2500, 0, 0) in zone 2.
    static constexpr int kWaypointA = 700;
    static constexpr int kWaypointB = 701;
    static constexpr float kWaypointBPosition[3] = {2500.0f, 0.0f, 0.0f};
    /// The level-start spawn point (zone 1, at the origin).
    static constexpr int kSpawnPoint = 100;

    /// The soldier of zone 1 at (0, 600, 0), team 1 (enemy of the player's team 0), health 100,
    /// automaton "idle" (one state, nothing to do).
    static constexpr int kSoldier = 400;
    static constexpr float kSoldierPosition[3] = {0.0f, 600.0f, 0.0f};
    /// A second soldier, of the same template, in zone 2 (not active) at (2500, 300, 0).
    static constexpr int kSoldierB = 401;
    static constexpr float kSoldierBPosition[3] = {2500.0f, 300.0f, 0.0f};
    /// The soldiers' template in the object library (a derived fixture may place more).
    static constexpr int kSoldierTemplate = 20600;
    /// An object of zone 1 with an enemy spawn point component (nothing spawned yet: the level's
    /// maximum of spawned enemies is 0 until a test raises it).
    static constexpr int kEnemySpawner = 410;
    /// A plain object of zone 2 (placement only).
    static constexpr int kObjectB = 420;

    /// The door of zone 1 at (−300, 0, 0), closed, unlocked, enabled, not closing by itself, in
    /// portal `kPortalA`; its clips "open" 0–1000 ms and "close" 1000–2000 ms (side A), "open_b"
    /// 2000–3000 and "close_b" 3000–4000 (side B).
    static constexpr int kDoor = 300;
    /// The animated prop of zone 1 at (0, −300, 0): health 50, a motion component, and clips
    /// "swing" 0–1000 ms (animation events "MARK_A" at 200 and "MARK_B" at 800) and "spin"
    /// 1000–1500 ms; it plays "swing" looping from the start. Its scene holds a node of UID
    /// "shadow-node".
    static constexpr int kProp = 310;
    static constexpr float kPropHealth = 50.0f;
    /// The level's own fog: colour bytes (red, green, blue, alpha), start and end.
    static constexpr unsigned char kFog[4] = {50, 60, 70, 255};
    static constexpr float kFogStart = 200.0f;
    static constexpr float kFogEnd = 2000.0f;
    /// The level's pools: one soldier of `kSoldierTemplate`, for the enemy spawn point.
    /// The player (object id 0) is the player test level's: player, body animation, actors
    /// collision and health components, health 100 (`playertest::Layout::kHealth`), standing at
    /// the spawn point facing +y.
    /// No object has this id.
    static constexpr int kMissing = 9999;
};

class ScriptLevelFixture : public npctest::NpcLevelFixture
{
protected:
    ScriptLevelFixture();
    ~ScriptLevelFixture() override;
    void SetUp() override;
    void TearDown() override;

    void AddTemplates(testsupport::GolLibraryWriter& library) const override;
    void AddRecords(lvc::LvcWriter& level) const override;
    void AddZones(lvc::LvcWriter& level) const override;

    /// Runs `body` as the body of a new global Lua function started in a script thread through
    /// `StartFunction`; the thread runs at once to its first wait or its end. Returns
    /// `StartFunction`'s answer (1 started; 0 when the text does not compile).
    int RunScript(const std::string& body);
    /// Runs Lua text as a chunk on the host's state (globals, helper functions); true on success.
    bool RunChunk(const std::string& chunk);
    /// Whether the function of the last `RunScript` still runs or waits in its thread.
    bool ScriptBusy() const;
    /// The status of that thread (0 free, 1 running, 2 timed, 3 predicate, 4 event wait).
    int ScriptStatus() const;
    /// The thread of the last `RunScript`, or null once it has ended.
    LuaThread* ScriptThread() const;

    /// One 33 ms frame: the level's update (bullet time's step 33, the script threads through
    /// `CLuaScriptManager::Update`, the zones' objects, the player), then the global events.
    void Frame();
    void Frames(int count);

    /// Globals read back from the host's state.
    bool IsNil(const char* name) const;
    double Number(const char* name) const;
    bool Boolean(const char* name) const;
    std::string Text(const char* name) const;
    /// The Lua type name of the global.
    std::string TypeOf(const char* name) const;

    /// An object of any zone by id (0: the player).
    CGameObject* Object(int id) const;
    CZone* ZoneB() const { return m_zoneB; }
    CLuaScriptManager& Scripts() const { return *m_scripts; }
    CSoldierAIComponent* Soldier() const;
    CDoorComponent* Door() const;
    CAnimationComponent* DoorAnimation() const;
    CAnimationComponent* PropAnimation() const;
    CMotionComponent* PropMotion() const;
    CHealthComponent* PropHealth() const;

    GlobalEventManager m_events;

    /// An object of `id` at `position` whose scene is constructed from the scene file `file`; not
    /// yet in a zone.
    CGameObject* MakeAnimated(int id, const vector3df& position, const std::string& file);

private:
    void WriteAutomat();
    void MakeDoor();
    void MakeProp();

    std::unique_ptr<CAIController> m_controller;
    std::unique_ptr<CLuaScriptManager> m_scripts;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_automatFiles;
    std::unique_ptr<SLevelShellServices> m_savedShell;
    CZone* m_zoneB = nullptr;
    int m_scriptRef = -1;
    int m_scriptCount = 0;
};

} // namespace scripttest
