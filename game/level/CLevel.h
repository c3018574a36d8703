#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "engine/video/SColor.h"
#include "game/level/CPVSCellSpace.h"
#include "game/level/FingerSlideTrace.h"
#include "game/level/ILevelPool.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/ILevelServices.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CGameCamera;
class CGameObject;
class MpManager;
class CGameObjectManager;
class CCollisionManager;
class CComponentLevelProperties;
class CContainerPool;
class CLightComponent;
class CMemoryStream;
class CPlayerBaseComponent;
class CPVSCellSpace;
class CSpawnPointObject;
class CWayPointObject;
class CWeaponManager;
class CSpawnPointObject;
class CZone;
class CZonesManager;
class DroppableItemsManager;
class LensFlareSceneNode;
class PickupManager;
class PlayerComponent;
class PostEffects;
struct Capsule;
struct TTarget;

namespace vitrel
{
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The level being played: one object per loaded level that owns the level-wide managers, the
/// local player and the game camera, runs the frame's level logic (`Update`) and draws the world
/// and its full-screen overlays (`Render`). At most one exists; everything else reaches it through
/// `GetLevel`. It is the installed `ILevelServices` while it exists. Game thread only.
///
/// Two time steps drive a frame: the real frame time (level time, AI, screen fades, letterbox and
/// message timers) and the bullet-time-scaled step (scripts, zones, pools, player, camera,
/// weapons, pick-ups, sounds, flare, post effects, colour fade).
class CLevel : public ILevelPool, public ILevelServices
{
public:
    /// The level's tuning values.
    struct SConsts
    {
        /// Height in pixels of each letterbox bar at full letterbox.
        float cinematicLineHeight = 20.0f;
        /// Letterbox transition time in ms.
        int cinematicTime = 200;
        /// The player's auto-levelling time (read by the player).
        float autoLevelTime = 2000.0f;
    };
    static const SConsts consts;

    /// One replicated object of a multiplayer server: its object id and when it was made.
    struct SReplicatedObject
    {
        int id = 0;
        int creationTime = 0;
    };

    /// Builds an empty level (the previous one is deleted first); `mainMenu` makes the main-menu
    /// background level.
    explicit CLevel(bool mainMenu = false);
    /// Releases everything the level owns, in the fixed order of the level's teardown.
    ~CLevel() override;

    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    /// The current level, or null when none exists.
    static CLevel* GetLevel();

    // ---- Lifecycle ----

    /// Finishes the level after its last record: players, camera, zones, scripts, checkpoint.
    void Init();
    /// Creates the local player (or the multiplayer players) and the camera following it.
    void CreatePlayers(int count);
    /// In a match: one participant record per player index with its object (the local player, or a
    /// disabled avatar), and on the server the player slots and the waiting desaturation.
    void CreateMatchPlayers(MpManager& match, int count);
    /// Takes the match's participants out of their zones and deletes them with their objects.
    void DeleteMatchPlayers();
    /// One frame of level logic.
    void Update();
    /// Draws the frame: the scene, then the 2D overlays.
    void Render();
    /// The full-screen overlays: colour fade, letterbox, screen fade, crosshair, finger trail.
    void Render2D();
    /// The crosshair at `alpha` when the HUD exists.
    void Render2DInterface(int alpha);
    /// Updates the scene manager with the scaled step.
    void UpdateSceneManager();
    /// Debug views of the players and the zones while `s_bDebugEntities` is on.
    void RenderDebug();
    /// Letterbox target 0, time 0 (before a respawn).
    void InitRespawnStep();
    /// Restarts the level's state around the player at the stored spawn point and checkpoint.
    void RespawnInit();
    /// Pick-ups, counters, pools, zones, post effect, colour fade, shaker and sniper mode back to
    /// their starting state.
    void Reset();

    // ---- Letterbox, fades ----

    /// The letterbox moves in over `ms` (0 jumps).
    void StartCinematicEffect(int ms);
    /// The letterbox moves out over `ms` (0 jumps).
    void EndCinematicEffect(int ms);
    /// Moves the letterbox factor towards its target by `dt` / transition time, never past it.
    void UpdateCinematcTimer(int dt);
    /// int(bar height × factor).
    int GetCinematicLineHeight() const;
    /// int((1 − factor) × 255).
    int GetCinematicAlpha() const;
    float GetCinematicFactor() const { return m_cinematicFactor; }
    /// Colour fade to `colour` (its alpha is the target) over `ms`.
    void StartAlphaFadeing(const vitrel::video::SColorf& colour, int ms);
    void UpdateFadeAlpha(int dt);
    float GetFadeAlpha() const { return m_fadeAlpha; }
    /// The colour fade's colour, its alpha the target.
    vitrel::video::SColorf GetFadeColour() const
    {
        return vitrel::video::SColorf(m_fadeRed, m_fadeGreen, m_fadeBlue, m_fadeTargetAlpha);
    }
    int GetFadeTime() const { return m_fadeTime; }
    /// Screen fade of `kind` (1 from black, 2 to black and stay, other: to black then stop) over
    /// `ms`.
    void StartFade(int kind, int ms);
    int GetFadeKind() const { return m_screenFadeKind; }
    int GetFadeRemaining() const { return m_screenFadeRemaining; }

    // ---- Accessors ----

    CGameObject* GetPlayer() const { return m_player; }
    /// Sets the local player's object. The level deletes the player it holds when it goes, so a
    /// caller's own object is taken back with SetPlayer(nullptr) first.
    void SetPlayer(CGameObject* player) { m_player = player; }
    PlayerComponent* GetPlayerComponent() const { return m_playerComponent; }
    /// Sets the local player's component (a player made outside `CreatePlayers`).
    void SetPlayerComponent(PlayerComponent* component) { m_playerComponent = component; }
    /// The player's component of type 29, null without a player.
    CPlayerBaseComponent* GetPlayerBaseComponent() const;
    CZonesManager* GetZonesManager() const { return m_zonesManager; }
    CCollisionManager* GetCollisionManager() const { return m_collisionManager; }
    CGameObjectManager* GetGameObjectManager() const { return m_gameObjectManager; }
    CWeaponManager* GetWeaponManager() const { return m_weaponManager; }
    /// The table of what killed enemies of this level may drop.
    DroppableItemsManager* GetDroppableItemsManager() const { return m_droppableItemsManager; }
    void SetWeaponManager(CWeaponManager* manager) { m_weaponManager = manager; }
    /// The open weapon offers of the level's pickups; null when the game installed no maker.
    PickupManager* GetPickupManager() const { return m_pickupManager; }
    void SetPickupManager(PickupManager* manager) { m_pickupManager = manager; }
    /// 1 outside multiplayer, else the match's player count.
    static int GetNoPlayers();
    /// The multiplayer player's object, or the local player outside multiplayer.
    CGameObject* GetPlayerWithIndex(int index) const;
    /// The next `Update` runs that spawn point's spawn handling.
    void RunSpawnScript(int spawnPointId) { m_pendingSpawnScriptId = spawnPointId; }
    void HideFingerSlideTrace() { m_fingerSlideTrace.Reset(); }
    FingerSlideTrace& GetFingerSlideTrace() { return m_fingerSlideTrace; }
    bool IsMainMenu() const { return m_bMainMenu; }
    int GetLevelTime() const { return m_levelTime; }
    void SetLevelTime(int ms) { m_levelTime = ms; }
    /// The level file's name (for instance "us_level_004.lvc"); empty until set.
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    bool IsMeleeDisabled() const { return m_bMeleeDisabled; }
    bool IsFinalBattle() const { return m_bFinalBattle; }
    /// Set while the HUD's sniper scope is zoomed in.
    bool IsSniperZoomed() const { return m_bSniperZoom; }
    void SetSniperZoom(bool zoomed) { m_bSniperZoom = zoomed; }
    int GetPlayerStartSpawnPointId() const { return m_playerStartSpawnPointId; }
    void SetPlayerStartSpawnPointId(int id) { m_playerStartSpawnPointId = id; }
    int GetLevelStartSpawnPointId() const { return m_levelStartSpawnPointId; }
    bool GetDeathCam() const { return m_bDeathCam; }
    void EnableDeathCam(bool enable) { m_bDeathCam = enable; }
    bool GetEnemyShotsFired() const { return m_bEnemyShotsFired; }
    void SetEnemyShotsFired() { m_bEnemyShotsFired = true; }
    int GetSpawnedEnemies() const { return m_spawnedEnemies; }
    void SetSpawnedEnemies(int count) { m_spawnedEnemies = count; }
    int GetMaxSpawnedEnemies() const { return m_maxSpawnedEnemies; }
    void SetMaxSpawnedEnemies(int count) { m_maxSpawnedEnemies = count; }
    int GetObjectiveMessageId() const { return m_objectiveMessageId; }
    /// The objective text's string id (−1 none); checkpointed.
    void SetObjectiveMessageId(int id) { m_objectiveMessageId = id; }
    /// The voice group of row `row` of the voice-group table (a player's row is its voice index);
    /// 0 for a row the table does not have.
    int GetVoiceGroup(int row) const
    {
        return row >= 0 && row < static_cast<int>(m_voiceGroups.size()) ? m_voiceGroups[row] : 0;
    }
    void SetVoiceGroups(const std::vector<int>& groups) { m_voiceGroups = groups; }
    CComponentLevelProperties* GetLevelProperties() const { return m_levelProperties; }
    int GetDialogTimer() const { return m_dialogTimer; }
    int GetTextHintTimer() const { return m_textHintTimer; }
    void SetDialogTimer(int ms) { m_dialogTimer = ms; }
    void SetTextHintTimer(int ms) { m_textHintTimer = ms; }

    // ---- Debug switches and statics ----

    /// Collision debug display (the level's properties, the debug menu and the saved settings set
    /// it).
    static bool s_bDebugCol;
    /// Trigger debug display; nothing sets it, so it stays off.
    static bool s_bDebugTrigger;
    /// Debug walking through walls: a player pushed aside by other characters goes where he was
    /// going. Off in play.
    inline static bool s_bNoClip = false;

    // Navigation meshes
    /// Debug display of the zones' navigation meshes (`CZone::UpdateNavMeshVisibility`).
    inline static bool s_bDebugNavMesh = false;

    /// Debug drawing of players and zones.
    static bool s_bDebugEntities;
    /// The frame's debug statistics are shown (set from the in-game debug menu).
    inline static bool s_bDebugInfo = false;
    /// True while the interface is hidden.
    static bool s_bHideInterface;
    static std::vector<int> s_iDebugInfoActiveZones;
    static std::vector<int> s_iDebugInfoActiveMetaZones;
    /// Enemies whose animation ran this frame (each update of a non-player character's body
    /// animation adds one); the zones manager's update zeroes it first.
    static int s_iDebugInfoActiveEnemies;
    /// The default maximum of spawned enemies: 0 until the first `Init`, then 15.
    static int s_defaultMaxSpawnedEnemies;

    /// The render down-scale factor (1.0 = full size).
    void SetDownScale(float scale) { m_downScale = scale; }
    float GetDownScale() const { return m_downScale; }
    /// (0, 0, screen size × device scale × down-scale), in pixels.
    vitrel::core::rect<int> GetDownScaleViewport() const;

    /// Draws the active collision triangles while `s_bDebugCol` is set.
    void RenderActiveCollisions();

    /// The level's post effects; null when no presentation was installed.
    PostEffects* GetPostEffects() const { return m_postEffects; }
    /// The level's camera object; null until `CreatePlayers`.
    CGameCamera* GetGameCamera() const { return m_gameCamera; }
    /// Sets the camera (not owned; the level owns only the camera object it made itself).
    void SetGameCamera(CGameCamera* camera) { m_gameCamera = camera; }
    /// The camera object the level made (owned), null before `CreatePlayers`.
    CGameObject* GetCameraObject() const { return m_cameraObject; }

    /// Enters cinematic mode: the sound manager's cinematic start, the player's cinematic start
    /// with `direction` and `parameter`, HUD controls and crosshair hidden, letterbox in, the skip
    /// button shown when `showSkip`, the running script thread marked as a cinematic's, the text
    /// hint hidden.
    void StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter, bool showSkip);
    /// Leaves cinematic mode: the sound manager's cinematic stop, the player's cinematic end, HUD
    /// controls shown when `showControls`, letterbox out, the sniper view or the crosshair back,
    /// the skip button hidden, the running script thread's cinematic mark ended, the text hint
    /// hidden.
    void EndCinematic(bool showControls);
    /// Asks the script host to skip the running cinematic, then tells the sound manager.
    void SkipCinematic();

    // ---- ILevelServices ----

    IZone* FindZone(int id) override;
    CGameObject* FindObject(int id) override;
    bool CollisionCheck(const vitrel::core::vector3d<float>& start, IZone* zone,
                        const vitrel::core::vector3d<float>& end,
                        vitrel::core::vector3d<float>& hitPoint) override;
    void StartFlash(int duration) override;
    int getLightsCount() override;
    bool getLight(int index, SLight& out) override;
    vitrel::core::vector3d<float> GenDirectionToSun() override;
    float GetFadeNear() override;
    float GetFadeFar() override;
    bool GetPostEffectsScreen(vitrel::video::ITexture*& texture,
                              vitrel::core::vector2d<float>& screenSize) override;

    // ---- Called by the frame, built with their own concerns (loading, pools, services,
    // presentation) ----

    /// The object library the level's records are read with (the loading source, else the level's).
    CGameObjectManager* LoadingObjects() const;

    // Potentially visible sets
    /// Loads the level's ".pvs" file (its base name with ".pvs") after `Init`; false (no PVS) when
    /// it is missing or refused as damaged (logged).
    bool LoadPVS();
    /// Before drawing: moves the current cell and entry to the active camera's cell.
    void UpdatePVS();
    /// Frees the key map, the cell ids and the cell values.
    void UnloadPVS();
    /// Moves the current cell to the cell of `point`; a new cell is searched among the listed ids
    /// (the entry becomes the number of cell values when it is not listed).
    void updateCell(const vitrel::core::vector3d<float>& point);
    static std::uint64_t PackLOMAP(std::uint32_t low, std::uint32_t high)
    {
        return static_cast<std::uint64_t>(low) + (static_cast<std::uint64_t>(high) << 32);
    }
    bool HasPVS() const { return m_hasPVS; }
    const CPVSCellSpace& GetPVSCellSpace() const { return m_pvsCellSpace; }
    const std::map<std::uint64_t, std::uint32_t>& GetPVSKeyMap() const { return m_pvsKeyMap; }
    const std::vector<std::uint32_t>& GetPVSCellIds() const { return m_pvsCellIds; }
    const std::vector<std::uint32_t>& PVSCellValues() const
    {
        return m_pvsCellValues[m_pvsKeyMap.size() > 31 ? 1 : 0];
    }
    std::int32_t GetPVSCurrentCell() const { return m_pvsCurrentCell; }
    std::int32_t GetPVSCurrentEntry() const { return m_pvsCurrentEntry; }
    /// The sun flare's fade by the scaled step.
    void UpdateLensFlare(int dt);
    /// The running post effect by the scaled step.
    void UpdatePostEffect(int dt);
    /// Stops the running post effect.
    void StopPostEffect();
    void UpdateAmbientSounds();
    /// Pauses into the in-game menu.
    void OpenIngameMenu();
    /// Multiplayer server: expires replicated objects.
    void UpdateReplicatedObjects();
    /// Runs the pending spawn point's spawn handling (found in all zones) and clears the id.
    void RunPendingSpawnScript();
    /// Every pool updates its objects by the scaled step; all pooled objects back to their pools.
    void UpdatePools(int dt);
    void ResetPools();

    // ==== Level file and staged loading ====

    /// One entry of the zone-group reload queue.
    struct SReloadTask
    {
        /// 0 unload, 1 load, 2 one level record, 3 Init1, 4 InitZones, 5 Init2, 6 pending lists,
        /// 7 finish.
        std::int32_t kind = 0;
        /// The zone the task applies to; null for kinds 2 and 7.
        CZone* zone = nullptr;
    };
    /// One pool of the level-pools record.
    struct SLevelPoolEntry
    {
        std::int32_t templateId = 0;
        std::int32_t initialCount = 0;
        std::int32_t maximumCount = 0;
    };
    /// The real-time clock in milliseconds that bounds a reload step.
    using ReloadClock = std::uint32_t (*)();

    /// Where the loader opens the level file and which library makes its objects, in place of the
    /// installed systems' file system and the level's own object manager (not owned; null keeps
    /// the level's).
    void SetLoadingSources(vitrel::io::IFileSystem* fileSystem, CGameObjectManager* objects);
    /// Replaces the reload step's clock (null restores the engine's real time). The game keeps the
    /// real time; tests step a clock of their own so that the step's time budget is exact.
    void SetReloadClock(ReloadClock clock) { m_reloadClock = clock; }

    /// Prepares the level and opens its file: the record count, or -1 when the file is missing or
    /// its header is wrong.
    int InitLoading(const char* fileName);
    /// Reads the whole file into the level file stream and checks its header and record count
    /// against its size: the record count, or -1 (no stream is kept then, logged).
    int LoadRawLvl(const char* fileName);
    /// Reads up to 10 records (30 in the languages with ids 5 to 9): 1 while records remain, 0 once
    /// the load has ended (after `ObjectLoadingFinished`).
    int LoadStep();
    /// Reads and handles one record: 1, or 0 at the end marker, with no stream, or when the file
    /// is damaged (logged; the stream is dropped).
    int LoadNextObject();
    /// Settles the zone-group sets after a pass and ends the first load.
    void ObjectLoadingFinished();
    bool ShouldLoadZone(int zoneId) const;
    bool ShouldLoadObject() const;
    /// Selects a zone group (ignored when it is the current one or out of range).
    void SetZoneGroup(int group, bool reload, bool showLoadingScreen);
    void ReloadRequest(bool showLoadingScreen);
    bool IsReloading() const { return m_bReloading; }
    /// True when no level exists or the level is not reloading.
    static bool ReloadDone();
    /// Builds the reload queue for the selected zone group.
    void ReloadInit();
    /// Runs reload tasks for up to 50 ms: 1 when it found the queue empty, else 0.
    int ReloadStep();

    CMemoryStream* GetLevelFileStream() const { return m_levelStream; }
    bool IsFirstLoad() const { return m_bFirstLoad; }
    int GetCurrentZoneGroup() const { return m_currentZoneGroup; }
    const std::vector<int>& GetLoadedZones() const { return m_loadedZoneIds; }
    const std::vector<int>& GetZonesToUnload() const { return m_zoneIdsToUnload; }
    const std::vector<int>& GetZonesToLoad() const { return m_zoneIdsToLoad; }
    const std::vector<std::vector<int>>& GetZoneGroups() const { return m_zoneGroups; }
    const std::deque<SReloadTask>& GetReloadQueue() const { return m_reloadQueue; }
    const std::vector<std::pair<int, vitrel::scene::ISceneNode*>>& GetSkyBoxes() const { return m_skyBoxes; }
    LensFlareSceneNode* GetSunFlare() const { return m_sunFlare; }
    /// The pools named by the level file, with its flag for the library's level-pool component.
    const std::vector<SLevelPoolEntry>& GetPoolRecord() const { return m_poolRecord; }
    bool GetPoolRecordUsesLibrary() const { return m_poolRecordUsesLibrary; }
    /// Sets the player start and level start spawn point ids.
    void SetStartSpawnPointIds(int playerStart, int levelStart)
    {
        m_playerStartSpawnPointId = playerStart;
        m_levelStartSpawnPointId = levelStart;
    }

    // ==== Pools, information tables, checkpoints ====

    /// Appends the level's block of the checkpoint to `stream`: level time, hide-interface flag,
    /// fog, objective, the blocks of bullet time, zones, player, arsenal and sounds, the persisted
    /// pooled objects, the maximum of spawned enemies and the achievements; then stores the zone
    /// group in the progress and shows the checkpoint notice. False (logged, nothing stored) when
    /// the level has no player to save.
    bool Save(CMemoryStream* stream);
    /// Reads what `Save` wrote. The saved level time is taken only while the level's own is still
    /// 0. The list of persisted pooled objects is emptied; each saved one is taken from its pool
    /// and restored, but not listed again. False (logged) when the block is cut off or damaged,
    /// or names a pooled object whose template has no pool; what was read before stays applied.
    bool Load(CMemoryStream* stream);
    /// The pool records' `Load` stays reachable beside the checkpoint's.
    using ILevelPool::Load;
    /// Applies the level file's pools record: the pools receive the level's object manager; with
    /// `useLibraryPools` the pool component of library object 13598 is applied first, then
    /// `entries`; then every pool is initialised.
    void ApplyPoolsRecord(const std::vector<CContainerPool>& entries, bool useLibraryPools);
    /// Pooled objects the checkpoint saves with the level (the level does not own them).
    std::vector<CGameObject*>& GetPersistedPooledObjects() { return m_persistedPooledObjects; }

    /// Positions of the HUD's customisable buttons in slot order, screen pixels.
    std::vector<vitrel::core::position2d<int>>& GetInterfacePositions() { return m_interfacePositions; }
    /// Writes "interface.dat": int32 version 1, int32 count, then count pairs of int32 x, y, all
    /// little-endian. False when the file takes fewer bytes than given.
    bool SaveInterface(vitrel::io::IWriteFile* file);
    /// Reads "interface.dat" into the interface positions, which it empties first; true only for
    /// version 1. A file of another version is read all the same. A file without its version and
    /// count, or whose count is negative or larger than the file holds, gives false (logged) and
    /// the whole pairs it holds.
    bool LoadInterface(vitrel::io::IReadFile* file);

    // ==== Gameplay services, presentation and ambience ====

    // ---- Gameplay services ----

    /// A spawn point as the random choice sees it.
    struct SSpawnCandidate
    {
        int id = 0;
        /// `CSpawnPointObject::IsForCops`.
        bool forCops = false;
        vitrel::core::vector3d<float> position;
    };
    /// Distances from a point to the nearest enemy and the nearest friend of a team number.
    using ClosestEnemyAndFriendFn = void (*)(int teamNumber, const vitrel::core::vector3d<float>& position,
                                             float& enemyDistance, float& friendDistance);
    /// The enemy distances tried in turn for a spawn point away from enemies.
    static const float MIN_ENEMY_SPAWN_DISTANCE[4];
    /// The replicated object ids run from here up to `kLastReplicatedObjectId`, then start again.
    static constexpr int kFirstReplicatedObjectId = -31234;
    static constexpr int kLastReplicatedObjectId = -1235;
    /// A replicated object is handed over once it is older than this many ms.
    static constexpr int kReplicatedObjectLifetime = 60000;

    /// A new replicated object id, queued with the current time at the front.
    int AddReplicatedObject();
    /// Erases the first entry with that id, searching from the newest.
    void RemoveReplicatedObjectFromQueue(int id);
    const std::deque<SReplicatedObject>& GetReplicatedObjects() const { return m_replicatedObjects; }

    /// Projects a world point onto the screen; false, both −1, without an active camera or behind
    /// it. Points off the screen still give true.
    bool GetScreenCoordinatesFrom3DPosition(const vitrel::core::vector3d<float>& position, int& x, int& y);

    /// A spawn point id chosen uniformly among `candidates` that suit `teamNumber` (0 all, 1 the
    /// cops', other the others'), with `anyDistance` false first among those far from enemies
    /// (`MIN_ENEMY_SPAWN_DISTANCE` in turn, friends at least 300 away). −1 when none qualifies.
    static int GetRandomSpawnPoint(const std::vector<SSpawnCandidate>& candidates, int teamNumber,
                                   bool anyDistance, ClosestEnemyAndFriendFn distances);
    /// Appends the ids of `candidates` at least `minEnemy` from the nearest enemy and `minFriend`
    /// from the nearest friend.
    static void GetSpawnPointAtADistance(const std::vector<SSpawnCandidate>& candidates, int teamNumber,
                                         int minEnemy, int minFriend, std::vector<int>& ids,
                                         ClosestEnemyAndFriendFn distances);

    void RequestEndLevel(bool success)
    {
        m_bEndLevelRequest = true;
        m_bEndLevelSuccess = success;
    }
    bool IsEndLevelRequested() const { return m_bEndLevelRequest; }
    bool GetEndLevelSuccess() const { return m_bEndLevelSuccess; }
    void SetFirstWaypoint(CWayPointObject* waypoint) { m_firstWayPoint = waypoint; }
    CWayPointObject* GetFirstWaypoint() const { return m_firstWayPoint; }

    // ---- Level flow ----

    /// Handles the end-of-level request of the frame, if any (the gameplay state calls it after
    /// `Update`): sounds stop, the crosshair and the trail go, every object's state automaton
    /// stops, then the level is failed or won.
    void ProecessEndLevelRequest();
    /// The HUD's pause button hidden, the mission-failed state on top.
    void FailLevel();
    /// Restarts the level at the checkpoint (`fromCheckpoint`) or from its start (the checkpoint
    /// deleted, zone group 0 saved, no objective).
    void RestartLevel(bool fromCheckpoint);
    /// The next campaign level, or after the last one the main menu with the credits; outside
    /// the campaign the main menu.
    void StartNextLevel();
    /// Leaves for the main menu; `resetFrontEnd` also resets the front end's mode.
    void QuitToMainMenu(bool resetFrontEnd);

    // ---- Zone queries ----

    /// `zone`'s object with that id; null without a zone.
    CGameObject* FindObjectInRoom(int id, IZone* zone) const;
    /// The first object with that id, zones in list order.
    CGameObject* FindObjectInRooms(int id) const;
    /// The first spawn point with that id, zones in list order.
    CSpawnPointObject* FindSpawnPointInRooms(int id) const;
    /// Every spawn point of every zone, zones in list order.
    std::vector<SSpawnCandidate> GatherSpawnCandidates() const;
    /// A spawn point id of the level's zones chosen as the static form does, with the distances
    /// to the match's players (`MpManager::MP_GetClosestEnemyAndFriendDistTo`; without a match
    /// nobody is near); −1 when none qualifies.
    int GetRandomSpawnPoint(int teamNumber, bool anyDistance);
    /// Follows the segment from `start` in `zone` to `end` through the portals. Returns the zone
    /// where it ends and fills `zones` with the chain of zones crossed and `points` with the point
    /// where it leaves each (`end` for the last). Null, lists left empty, when `zone` is null or a
    /// meta zone: such a segment is tested against the whole world.
    /// The segment against every active collision zone (`CCollisionManager::CollideRayWithWorld`):
    /// true on a hit, with the nearest hit's point, triangle and surface; on a miss the point is
    /// `end` and the surface `ECT_NotSet`.
    bool RayCollision(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                      vitrel::core::vector3d<float>& hitPoint, vitrel::core::triangle3d<float>& hitTriangle,
                      ECollisionTypes& type, bool visibleOnly, bool cullBackFaces);
    /// The segment against the zones it passes through from `zone` (the whole world without a zone
    /// or from a meta zone), back faces culled; outputs as `RayCollision`.
    bool CollisionCheck(const vitrel::core::vector3d<float>& start, IZone* zone,
                        const vitrel::core::vector3d<float>& end, vitrel::core::vector3d<float>& hitPoint,
                        vitrel::core::triangle3d<float>& hitTriangle, ECollisionTypes& type,
                        bool visibleOnly);
    /// Tests `ray` against the objects of the active zones, skipping `shooter` and destroyable
    /// objects (component 47) that are not non-human enemies. In a team match, players of `team`
    /// go into `teammate`; every other object must be targetable, target-visible, visible and alive
    /// and the nearest hit goes into `target`. True when `target` has an object.
    bool GetTargetHitByRay(TTarget& target, TTarget& teammate, const Capsule& ray, CGameObject* shooter,
                           bool playerShot, int team);
    /// Whether nothing lies between `start` in `startZone` and `end` in `endZone`. With both zones
    /// given and neither a meta zone, a segment that the portals lead into another zone than
    /// `endZone` is blocked and only the zones crossed are tested; otherwise the whole world is.
    bool VisibilityCheck(const vitrel::core::vector3d<float>& start, IZone* startZone,
                         const vitrel::core::vector3d<float>& end, IZone* endZone, bool visibleOnly,
                         bool cullBackFaces);
    CZone* FollowSegmentThroughZones(const vitrel::core::vector3d<float>& start, IZone* zone,
                                     const vitrel::core::vector3d<float>& end, std::vector<CZone*>& zones,
                                     std::vector<vitrel::core::vector3d<float>>& points) const;

    // ---- Presentation and ambience ----

    /// One entry of the level's string pack as the messages read it.
    struct SLevelString
    {
        int id = -1;
        std::string text;
        std::string soundLabel;
    };
    /// Looks `name` up in the level's string pack (the game's pack is current again afterwards);
    /// false when it has no such entry. Null: no pack.
    using LevelStringLookupFn = bool (*)(const char* name, SLevelString& out);
    static void SetLevelStringLookup(LevelStringLookupFn lookup);
    /// Looks `name` up through the installed lookup; false without one, for a null name or when the
    /// pack has no such entry.
    static bool FindLevelString(const char* name, SLevelString& out);

    /// A spoken dialogue line with its subtitle for `duration` ms.
    void ShowMessage(const char* name, int duration, const vitrel::core::vector3d<float>& position,
                     bool duck);
    /// A text hint for `duration` ms, optionally the objective.
    void ShowMessageEx(const char* name, int duration, bool flag, bool objective);
    void HideMessages();
    /// The status line: the level string named `name`, or empty for an empty name or one the
    /// level's pack lacks.
    void ShowStatusMessage(const char* name);
    const std::string& GetStatusMessage() const { return m_statusMessage; }
    /// The interface target: a world position the interface points at, switched on by
    /// `SetInterfaceTarget` and off by `RemoveTarget`.
    void SetInterfaceTarget(const vitrel::core::vector3d<float>& position);
    void RemoveTarget();
    bool HasInterfaceTarget() const { return m_interfaceTargetOn; }
    const vitrel::core::vector3d<float>& GetInterfaceTarget() const { return m_interfaceTarget; }
    void StopCurrentMessage();
    void ShowInteractButton(bool show, int kind);
    void ShowAllControls(bool show);
    void EnableControls(bool enable);
    const vitrel::core::stringc& GetSpokenMessageLabel() const { return m_spokenMessageLabel; }

    /// The post effects of the level: 0 hurt, 1 strong hurt, 2 flash, 3 depth of field, 4 motion
    /// blur, 5 shock, 6 desaturate, 7 bloom, 8 bullet time, 9 kill cam.
    void StartPostEffect(int effect);
    /// Stops `effect` when it runs, or any with −1.
    void StopPostEffect(bool unused, int effect);
    void SetEffectDesaturateParams(float value);
    int GetCurrentPostEffect() const { return m_currentPostEffect; }
    int GetPostEffectTime() const { return m_postEffectTime; }

    void SetFogColor(vitrel::video::SColor colour);
    void SetFogDistance(float nearDistance, float farDistance);
    void ResetFog();
    vitrel::video::SColor GetFogColor() const { return m_fogColor; }
    float GetFogNear() const { return m_fogNear; }
    float GetFogFar() const { return m_fogFar; }

    void EnableSkybox(int id, bool enable);
    void AddSkybox(int id, vitrel::scene::ISceneNode* node) { m_skyBoxes.emplace_back(id, node); }
    void addLight(CLightComponent* light);
    void removeLight(CLightComponent* light);
    CLightComponent* getLight(int index) const;
    /// The light's position and ranges for `ILevelServices::getLight`. Null: no light reads.
    using LightReaderFn = bool (*)(CLightComponent* light, SLight& out);
    static void SetLightReader(LightReaderFn reader);
    static LightReaderFn GetLightReader();

    void SetSunFlare(LensFlareSceneNode* sun) { m_sunFlare = sun; }
    int GetSunFlareAlpha() const { return m_sunFlareAlpha; }

    /// One ambient sound of a neighbour zone: the distance from the player to the portal, the
    /// portal's cross-fade distance and the neighbour's sound.
    struct SAmbientPortal
    {
        int distance = 0;
        int crossfadeDistance = 0;
        std::string sound;
    };
    /// One sound of the mix: its label and volume.
    struct SAmbientVolume
    {
        std::string sound;
        float volume = 0.0f;
    };
    /// The ambient mix of a zone: neighbours beyond their cross-fade distance are silenced (volume
    /// 0), those within get weight (D − d) / D (0.5 when D is 0), the zone's own sound weight 1;
    /// every weight w plays at w / (S + 1) with S the neighbours' sum (0.5 when S + 1 is 0). The
    /// silenced come first, in portal order, then the weighted, then the zone's own.
    static std::vector<SAmbientVolume> MixAmbientSounds(const std::vector<SAmbientPortal>& portals,
                                                        const std::string& ownSound,
                                                        std::vector<std::string>& silenced);
    /// Plays the mix through the sounds: silenced set to 0, each listed sound started when it does
    /// not play and set to its volume.
    static void PlayAmbientMix(const std::vector<SAmbientVolume>& mix,
                               const std::vector<std::string>& silenced);

protected:
    // Data, in the level's declaration order.

    /// Ms since the level started (real frame time); checkpointed.
    int m_levelTime = 0;
    /// Sound label of the dialogue message shown.
    vitrel::core::stringc m_spokenMessageLabel;
    bool m_bMeleeDisabled = false;
    bool m_bFinalBattle = false;
    /// String id of the objective text last shown, −1 none; checkpointed.
    int m_objectiveMessageId = -1;
    vitrel::video::SColor m_fogColor;
    float m_fogNear = 0.0f;
    float m_fogFar = 0.0f;
    /// Base name of the level file with ".lvc".
    std::string m_fileName;
    bool m_bMainMenu = false;
    bool m_bSniperZoom = false;
    CGameObject* m_player = nullptr;
    PlayerComponent* m_playerComponent = nullptr;
    CGameCamera* m_gameCamera = nullptr;
    CWayPointObject* m_firstWayPoint = nullptr;
    int m_playerStartSpawnPointId = -1;
    int m_levelStartSpawnPointId = -1;
    /// The zone the records being read belong to.
    IZone* m_loadingZone = nullptr;
    /// Letterbox: 0 no bars, 1 full bars.
    float m_cinematicFactor = 0.0f;
    float m_cinematicTarget = 0.0f;
    int m_cinematicTime = 0;
    CCollisionManager* m_collisionManager = nullptr;
    int m_screenFadeRemaining = 0;
    int m_screenFadeTotal = 0;
    int m_screenFadeKind = 0;
    CZonesManager* m_zonesManager = nullptr;
    CWeaponManager* m_weaponManager = nullptr;
    PickupManager* m_pickupManager = nullptr;
    int m_dialogTimer = 0;
    int m_textHintTimer = 0;
    float m_fadeRed = 0.0f;
    float m_fadeGreen = 0.0f;
    float m_fadeBlue = 0.0f;
    float m_fadeAlpha = 0.0f;
    float m_fadeTargetAlpha = 0.0f;
    std::string m_statusMessage;
    bool m_interfaceTargetOn = false;
    vitrel::core::vector3d<float> m_interfaceTarget;
    int m_fadeTime = 0;
    bool m_bEndLevelRequest = false;
    bool m_bEndLevelSuccess = false;
    bool m_bDeathCam = true;
    CComponentLevelProperties* m_levelProperties = nullptr;
    float m_downScale = 1.0f;
    CMemoryStream* m_levelStream = nullptr;
    PostEffects* m_postEffects = nullptr;
    int m_currentPostEffect = -1;
    int m_postEffectTime = 0;
    CGameObjectManager* m_gameObjectManager = nullptr;
    std::deque<SReplicatedObject> m_replicatedObjects;
    int m_nextReplicatedObjectId = -31234;
    LensFlareSceneNode* m_sunFlare = nullptr;
    int m_sunFlareAlpha = 0;
    std::vector<std::pair<int, vitrel::scene::ISceneNode*>> m_skyBoxes;
    bool m_bEnemyShotsFired = false;
    FingerSlideTrace m_fingerSlideTrace;
    std::vector<CGameObject*> m_persistedPooledObjects;
    DroppableItemsManager* m_droppableItemsManager = nullptr;
    std::vector<CLightComponent*> m_lights;
    int m_spawnedEnemies = 0;
    int m_maxSpawnedEnemies = 0;
    // Potentially visible sets
    bool m_hasPVS = false;
    CPVSCellSpace m_pvsCellSpace;
    std::map<std::uint64_t, std::uint32_t> m_pvsKeyMap;
    std::vector<std::uint32_t> m_pvsCellIds;
    /// The cell values: the second vector while the key map holds more than 31 entries, else the
    /// first (`PVSCellValues` picks by the same test).
    std::vector<std::uint32_t> m_pvsCellValues[2];
    std::int32_t m_pvsCurrentCell = -1;
    std::int32_t m_pvsCurrentEntry = -1;
    std::vector<vitrel::core::position2d<int>> m_interfacePositions;
    bool m_bFirstLoad = true;
    int m_currentZoneGroup = -1;
    bool m_bReloading = false;
    std::vector<int> m_loadedZoneIds;
    std::vector<int> m_zoneIdsToUnload;
    std::vector<int> m_zoneIdsToLoad;
    std::vector<std::vector<int>> m_zoneGroups;
    // The queue of reload tasks is the loader's (declared with its members below).
    /// Spawn point whose spawn handling the next `Update` runs; 0 none.
    int m_pendingSpawnScriptId = 0;
    /// The camera object made by `CreatePlayers` (owned).
    CGameObject* m_cameraObject = nullptr;
    /// The last frame's scaled step, for the scene update of `Render`.
    int m_lastScaledStep = 0;
    /// One voice group per player voice index.
    std::vector<int> m_voiceGroups;

    // ==== Level file and staged loading ====

    /// The zone the records being read belong to (every loading zone is a `CZone`).
    CZone* LoadingZone() const;
    vitrel::io::IFileSystem* LoadingFileSystem() const;
    /// Handles one record of `type` whose body is `m_record`.
    void HandleRecord(std::int32_t type);
    void LoadPoolsRecord();
    void LoadSunRecord();
    void LoadSkyBoxRecord();
    void LoadLevelPropertiesRecord();
    void LoadZoneRecord(bool meta);
    /// Builds a navigation mesh from the record and gives it to the zone being loaded.
    void LoadNavMeshRecord();
    void LoadSpawnPointRecord();
    void LoadWayPointRecord();
    void LoadObjectRecord(std::int32_t type);
    void RunReloadTask(const SReloadTask& task);

    vitrel::io::IFileSystem* m_loadingFileSystem = nullptr;
    CGameObjectManager* m_loadingObjects = nullptr;
    ReloadClock m_reloadClock = nullptr;
    /// The body of the record being handled (a view into the level file stream).
    CMemoryStream* m_record = nullptr;
    std::vector<SLevelPoolEntry> m_poolRecord;
    bool m_poolRecordUsesLibrary = false;
    std::deque<SReloadTask> m_reloadQueue;

    // ==== Pools, information tables, checkpoints ====

    // ==== Gameplay services, presentation and ambience ====
};
