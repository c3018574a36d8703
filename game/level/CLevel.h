#pragma once

#include "engine/core/rect.h"
#include "engine/core/vector3d.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CCollisionManager;
class CComponentLevelProperties;
class CGameCamera;
class CGameObjectManager;
class CMemoryStream;
class CZone;
class CZonesManager;
class PostEffects;

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The level being played. This form holds what the game's scene reads of it: the current-level
/// singleton, the debug display switches, the render down-scale with its viewport, the post
/// effects made with the level (through `ILevelPresentation`) and the game camera object.
/// Game thread only.
class CLevel
{
public:
    /// Becomes the current level; its post effects are made at once when a presentation is
    /// installed.
    CLevel();
    /// Frees the post effects; the level stops being the current one.
    virtual ~CLevel();

    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    /// The current level, or null when none exists.
    static CLevel* GetLevel();

    /// Collision debug display (the level's properties, the debug menu and the saved settings set
    /// it).
    static bool s_bDebugCol;
    /// Trigger debug display; nothing sets it, so it stays off.
    static bool s_bDebugTrigger;
    /// True while the interface is hidden.
    static bool s_bHideInterface;

    /// The render down-scale factor (1.0 = full size).
    void SetDownScale(float scale) { m_downScale = scale; }
    float GetDownScale() const { return m_downScale; }
    /// (0, 0, screen size × device scale × down-scale), in pixels.
    vitrel::core::rect<int> GetDownScaleViewport() const;

    /// Draws the active collision triangles while `s_bDebugCol` is set. A level without a
    /// collision manager has none, so nothing is drawn.
    void RenderActiveCollisions();

    /// The level's post effects; null when no presentation was installed.
    PostEffects* GetPostEffects() const { return m_postEffects; }
    /// The level's camera object; null until the level has created it.
    CGameCamera* GetGameCamera() const { return m_gameCamera; }
    /// Sets the camera object (not owned here; the level's objects own it).
    void SetGameCamera(CGameCamera* camera) { m_gameCamera = camera; }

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

    // ---- Level file and staged loading (CLevel_Loading.cpp) ----------------------------------
    /// One entry of the zone-group reload queue.
    struct SReloadTask
    {
        /// 0 unload, 1 load, 2 one level record, 3 Init1, 4 InitZones, 5 Init2, 6 pending lists,
        /// 7 finish.
        std::int32_t kind = 0;
        /// The zone the task applies to; null for kinds 2 and 7.
        CZone* zone = nullptr;
    };
    /// A sky box of the level file: its id and scene node.
    struct SSkyBox
    {
        std::int32_t id = 0;
        vitrel::scene::ISceneNode* node = nullptr;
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

    /// Where the level reads its file and makes its objects (not owned). Without a file system no
    /// level file can be opened; without an object manager object records are skipped (logged).
    void SetLoadingSources(vitrel::io::IFileSystem* fileSystem, CGameObjectManager* objects);
    /// Replaces the reload step's clock (null restores the engine's real time).
    void SetReloadClock(ReloadClock clock);

    /// Prepares the level and opens its file: the record count, or -1 when the file is missing or
    /// its header is wrong.
    int InitLoading(const char* fileName);
    /// Reads the whole file into the level file stream and checks its header: the record count, or
    /// -1 (no stream is kept then).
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
    bool IsReloading() const { return m_reloading; }
    /// True when no level exists or the level is not reloading.
    static bool ReloadDone();
    /// Builds the reload queue for the selected zone group.
    void ReloadInit();
    /// Runs reload tasks for up to 50 ms: 1 when it found the queue empty, else 0.
    int ReloadStep();

    CZonesManager* GetZonesManager() const { return m_zonesManager; }
    CCollisionManager* GetCollisionManager() const { return m_collisionManager; }
    CComponentLevelProperties* GetLevelProperties() const { return m_levelProperties; }
    CMemoryStream* GetLevelFileStream() const { return m_levelFile; }
    const std::string& GetLevelFileName() const { return m_levelFileName; }
    bool IsFirstLoad() const { return m_firstLoad; }
    int GetCurrentZoneGroup() const { return m_currentZoneGroup; }
    const std::vector<int>& GetLoadedZones() const { return m_loadedZones; }
    const std::vector<int>& GetZonesToUnload() const { return m_zonesToUnload; }
    const std::vector<int>& GetZonesToLoad() const { return m_zonesToLoad; }
    const std::vector<std::vector<int>>& GetZoneGroups() const { return m_zoneGroups; }
    const std::deque<SReloadTask>& GetReloadQueue() const { return m_reloadQueue; }
    const std::vector<SSkyBox>& GetSkyBoxes() const { return m_skyBoxes; }
    vitrel::scene::ISceneNode* GetSunFlare() const { return m_sunFlare; }
    /// The pools named by the level file, with its flag for the library's level-pool component.
    const std::vector<SLevelPoolEntry>& GetPoolRecord() const { return m_poolRecord; }
    bool GetPoolRecordUsesLibrary() const { return m_poolRecordUsesLibrary; }
    int GetStartSpawnPointId() const { return m_startSpawnPointId; }
    int GetPlayerSpawnPointId() const { return m_playerSpawnPointId; }
    /// Sets the player start and level start spawn point ids.
    void SetStartSpawnPointIds(int playerStart, int levelStart)
    {
        m_playerSpawnPointId = playerStart;
        m_startSpawnPointId = levelStart;
    }

private:
    /// Frees what the loader made (the stream, the level properties, the zones and collision
    /// managers); called by the destructor.
    void FreeLoading();
    /// Drops the level file stream.
    void CloseLevelFile();
    /// Handles one record of `type` whose body is `m_record`.
    void HandleRecord(std::int32_t type);
    void LoadPoolsRecord();
    void LoadSunRecord();
    void LoadSkyBoxRecord();
    void LoadLevelPropertiesRecord();
    void LoadZoneRecord(bool meta);
    void LoadSpawnPointRecord();
    void LoadWayPointRecord();
    void LoadObjectRecord(std::int32_t type);
    void RunReloadTask(const SReloadTask& task);

    vitrel::io::IFileSystem* m_fileSystem = nullptr;
    CGameObjectManager* m_objectManager = nullptr;
    ReloadClock m_reloadClock = nullptr;
    CMemoryStream* m_levelFile = nullptr;
    /// The body of the record being handled (a view into the level file stream).
    CMemoryStream* m_record = nullptr;
    std::string m_levelFileName;
    CZone* m_loadingZone = nullptr;
    CCollisionManager* m_collisionManager = nullptr;
    CZonesManager* m_zonesManager = nullptr;
    bool m_ownsZonesManager = false;
    CComponentLevelProperties* m_levelProperties = nullptr;
    std::vector<SSkyBox> m_skyBoxes;
    vitrel::scene::ISceneNode* m_sunFlare = nullptr;
    std::vector<SLevelPoolEntry> m_poolRecord;
    bool m_poolRecordUsesLibrary = false;
    int m_startSpawnPointId = -1;
    int m_playerSpawnPointId = -1;
    bool m_firstLoad = true;
    int m_currentZoneGroup = -1;
    bool m_reloading = false;
    std::vector<int> m_loadedZones;
    std::vector<int> m_zonesToUnload;
    std::vector<int> m_zonesToLoad;
    std::vector<std::vector<int>> m_zoneGroups;
    std::deque<SReloadTask> m_reloadQueue;
    // ---- end of level file and staged loading ------------------------------------------------

private:
    PostEffects* m_postEffects = nullptr;
    CGameCamera* m_gameCamera = nullptr;
    float m_downScale = 1.0f;
};
