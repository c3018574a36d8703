#pragma once

#include "app/gxStateStack.h"
#include "engine/video/IVideoDriver.h"

#include <list>
#include <memory>

class IUpdatable;
class GlobalEventManager;
class TouchScreenIPhone;
class AccelerometerIPhone;
class GyroscopeIPhone;
class CGesture;
class CMinigameControls;
class CStrings;
class CMemoryStream;

namespace vitrel
{
class IDevice;
}

/// Set when the update of a frame leaves the gameplay state on top after another state was on
/// top; the HUD then reloads its saved control positions and clears it.
extern bool g_reLoadControl;
/// When set, a frame draws the new top state after a state change instead of skipping the drawing;
/// the frame clears it.
extern bool g_reGetState;
extern int g_nBuildType;

/// The game's central object: creates the process-wide managers in order, owns the stack of
/// top-level states, keeps the frame clock, runs the frame (updates, state update, drawing) and
/// reacts to suspension and resumption. Main thread only.
class Application : public gxStateStack
{
public:
    /// The kinds of the game states (`gxGameState::isKindOf`); every state is of exactly one.
    enum
    {
        KIND_LOGO = 0,
        KIND_GAMEPLAY = 1,
        KIND_INGAME_MENU = 2,
        KIND_MAIN_MENU = 3,
        KIND_INGAME_LOADING = 7,
        KIND_MAINMENU_LOADING = 8,
        KIND_LOADING = 9,
        KIND_END_MULTIPLAYER = 14,
        KIND_PROMOTION = 25,
        KIND_MISSION_FAILED = 38,
        KIND_CONNECTION_LOST = 49
    };

    /// The application, constructed on the first call.
    static Application* GetInstance();
    /// Saves and deletes the application; it must not be used afterwards.
    static void SelfDestroy();

    ~Application() override;

    /// Makes the data folder the file system's working directory, prints "Working Dir: <dir>",
    /// runs `Init` and applies the saved orientation. The path is not used.
    void InitAndroid(vitrel::IDevice* device, const char* path);
    void Init(vitrel::IDevice* device);
    /// The engine device given to `Init`; null before.
    vitrel::IDevice* GetDevice() const { return m_device; }
    void PostInit();
    /// The first start-up stage of the logo state, run once it has made the sound manager:
    /// initialises the manager and sets its SFX, VFX, music and master volumes from the game
    /// settings (their defaults without settings), each with no fade. Nothing without a manager.
    void InitFromLogo();
    /// The later start-up stages of the logo state, one per frame: location archives (2, 3), the
    /// weapon, level and actor archives (4), then the entity, particle and automaton archives, the
    /// effects library, the language when none is chosen, the "MAIN" strings and the upgrades
    /// (5). Archives that cannot be mounted are skipped.
    void InitFromLogo2();
    void InitFromLogo3();
    void InitFromLogo4();
    void InitFromLogo5();

    /// Plays the title music "m_title" at the origin, unfaded, unless it plays already.
    void PlayTitleMusic();
    /// Stops the title music over `fadeMs` milliseconds.
    void StopTitleMusic(int fadeMs);
    /// Deletes the sound manager (made with `new`), shutting the audio engine down and joining its
    /// threads, so that the process never ends with them running.
    static void DestroySoundManager();

    /// One frame: time step, updates, the top state's update and, unless that changed the top of
    /// the stack, drawing.
    void Update();
    /// Appends a non-null object to the per-frame updates (no duplicate check).
    void RegisterForUpdate(IUpdatable* updatable);
    void SetTargetFPS(int fps);
    int GetTargetFPS() const { return m_targetFPS; }

    void Suspend();
    void Resume();
    /// The game comes back after `ms` milliseconds in the background: an online match that was
    /// away too long is taken as lost (the connection-lost state is pushed over the gameplay).
    void ReturnFromBackground(int ms);

    /// Stores the orientation in the game settings and hands it to the video driver.
    void SetOrientation(vitrel::video::E_ORIENTATION orientation);
    void ResetOrientation();
    /// The game settings' orientation; 0 while there are no settings.
    int GetOrientation() const;
    /// Turns an orientation reading into an orientation change and a gyroscope feed.
    void ReadOrientation(float x, float y, float z);

    void Quit();
    void SaveOnExit();

    /// A solid rectangle in `colour` (its alpha blends) through the engine's 2D driver, its corners
    /// scaled by the device scale factor; nothing before the device exists.
    static void DrawRectangle(vitrel::video::SColor colour, const vitrel::core::rect<int>& rectangle);

    /// The engine's real time in milliseconds.
    static int S_GetTime();
    static bool HasGyroscope() { return false; }
    static bool isXperiaPlayPhone() { return false; }
    void EnableGyroscope(bool) {}
    void ActivateStatusBar(bool) {}
    void UpdateLeftHanded() {}

    /// Loads the string pack `name` (its language's text files, then "_VOICE.bin"/".off", then
    /// "_map.bin") into the current string pack through the device's file system; stops at the
    /// first file that cannot be opened or loaded. True when all three loaded.
    bool LoadStrings(const char* name);
    /// The suffix of a language's string files ("_EN" ... "_RU"); -1 and unknown indices give "_EN".
    static const char* GetLanguageSuffix(int language);
    /// Writes the device code of the platform's language ("en", "fr", ...; empty for the indices
    /// 8, 9, 11 and any unknown one) into `out`, which holds at least 3 characters.
    static void GetDeviceLanguage(char* out);
    /// The short name of a language ("EN" ... "RU"); "EN" outside 0..11.
    static const char* GetLanguageShortName(int index);
    /// While no language is chosen (-1), takes it from the device code; an unknown code keeps -1.
    void ChooseLanguageFromDevice();
    /// Frees the level string pack's memory; the level calls it when it goes.
    void UnloadLevelStrings();
    /// Writes "1.0.4" into `out` (at least 6 characters); the flag is not used.
    static void GetVersion(char* out, bool);
    CStrings* GetMainStrings() const { return m_mainStrings.get(); }
    CStrings* GetLevelStrings() const { return m_levelStrings.get(); }
    /// The pack every string lookup goes through: the main pack unless a level text is being read.
    CStrings* GetCurrentStrings() const { return m_currentStrings; }
    void SetCurrentStrings(CStrings* strings) { m_currentStrings = strings; }

    /// Writes the current level's interface positions to "interface.dat" in the save folder, as a
    /// new file renamed over the old one; false without a level or when the file cannot be written
    /// (the old file stays).
    static bool SaveInterfaceData();
    /// Reads "interface.dat" from the save folder into the current level's interface positions;
    /// false without a level or file; a file the level cannot load is deleted.
    static bool LoadInterfaceData();
    /// Removes "interface.dat" from the save folder; true when it was removed.
    static bool DeleteInterfaceSave();

    /// Version of "save.dat", written first as 4 raw little-endian bytes.
    static constexpr int kCheckpointVersion = 25;
    /// The checkpoint stream's first capacity in bytes; it grows on demand.
    static constexpr int kCheckpointStreamSize = 262144;
    /// Writes the checkpoint: the version, then the current level's block (none without a level),
    /// to "save.dat" in the save folder (a new file renamed over the old one). False when the level
    /// fails to save or the file cannot be written whole; the previous file then stays.
    bool SaveCheckPoint();
    /// `SaveCheckPoint`; the name is not used.
    bool Save(const char* name);
    /// Reads "save.dat" and lets the current level, if any, read its block. A file of another
    /// version or under 4 bytes, or one whose level block is cut off or damaged, is deleted
    /// (logged) and false returned; without a level a file of the right version gives true.
    bool LoadCheckPoint();
    /// `LoadCheckPoint` when `ExistsCheckPointSave`; false otherwise.
    bool Load();
    /// Deletes "save.dat" from the save folder; true when it was removed.
    static bool DeleteSaveGame();
    /// True when "save.dat" lies in the save folder with version 25; a file of another version or
    /// under 4 bytes is deleted (logged).
    bool ExistsCheckPointSave() const;
    /// True when single-player progress is recorded (a level in progress).
    bool ExistsSave() const;

    /// The campaign index 0..11 of the level file named exactly `levelFile`, or -1.
    static int GetLevelIndexSP(const char* levelFile);
    /// The multiplayer map index 0..3 of the level file named exactly `levelFile`, or -1.
    static int GetLevelIndexMP(const char* levelFile);

    /// The device's back and menu keys: queue UI events 442 and 443 (released) unless one is queued.
    void DeviceBtnPressed_Back();
    void DeviceBtnPressed_Menu();
    static constexpr int kDeviceBackEvent = 442;
    static constexpr int kDeviceMenuEvent = 443;

    int m_targetFPS = 30;
    int m_frameBudgetMs = 33;
    bool m_bSuspendedWhileLoading = false;
    int m_totalMs = 0;
    int m_frameMs = 0;
    int m_lastTimeMs = 0;
    int m_language = -1;
    /// Set once the online version check has succeeded.
    bool m_versionChecked = false;
    /// The go-online request: 0 none, 2 going online is requested, 3 waiting for the player to
    /// complete the credentials. Read and written by the online screens.
    int m_goOnlineRequest = 0;
    /// The user an online invitation goes to (`QVLSendInviteMessage`); empty unless set.
    char m_inviteUserName[64] = {};
    bool m_bEffectsEnabled = true;
    bool m_bIsXperia = false;
    bool m_bOption2Ena = false;

protected:
    Application() = default;

private:
    void _Update(int frameMs);
    /// Until it has succeeded once, asks the online manager whether the services are available or
    /// the game is below the service's minimum version; on the first yes reads the version texts.
    void CheckOnlineVersion();
    void _Draw();
    /// Rebuilds the Flash UI's two debug-statistics lines.
    void ComposeDebugLines();
    void QueueDeviceKey(int eventId);

    vitrel::IDevice* m_device = nullptr;
    /// The checkpoint's bytes, rebuilt by every `SaveCheckPoint`.
    std::unique_ptr<CMemoryStream> m_checkpointStream;
    GlobalEventManager* m_globalEvents = nullptr;
    std::list<IUpdatable*> m_updatables;
    // The input objects made by `Init`; each is its class's singleton while it lives.
    std::unique_ptr<TouchScreenIPhone> m_touchScreen;
    std::unique_ptr<AccelerometerIPhone> m_accelerometer;
    std::unique_ptr<GyroscopeIPhone> m_gyroscope;
    std::unique_ptr<CGesture> m_gesture;
    /// The touch minigames' controls (they register themselves as the minigame services).
    std::unique_ptr<CMinigameControls> m_minigameControls;
    // The main and level string packs, made by `Init`, and the one lookups go through.
    std::unique_ptr<CStrings> m_mainStrings;
    std::unique_ptr<CStrings> m_levelStrings;
    CStrings* m_currentStrings = nullptr;
};
