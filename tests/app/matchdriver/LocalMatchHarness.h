#pragma once

// The application run headless for local matches: a null-driver device on a data folder holding
// the builder's main-menu and HUD movies and one writer-made level per multiplayer map, the shell
// services a match reads, the transport on loopback, and frames on an injected clock.

#include "app/Application.h"
#include "engine/core/SDeviceHooks.h"
#include "game/level/LevelShellServices.h"
#include "game/ui/menus/UiShellServices.h"

#include <memory>
#include <string>
#include <vector>

class CGameProgress;
class IHudServices;
class ILevelSystems;
class CGameSettings;
class FlashManager;
class MpProfile;

namespace vitrel
{
class IDevice;
}

namespace matchharness
{

// Touch points inside the buttons of the builder's main-menu movie.
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {760, 165};
const int kJoinGame[2] = {760, 245};
const int kCreate[2] = {880, 560};
const int kJoin[2] = {880, 560};
const int kFirstGameRow[2] = {500, 130};

class LocalMatchHarness
{
public:
    static constexpr int kFrameMs = 33;

    LocalMatchHarness();
    ~LocalMatchHarness();
    LocalMatchHarness(const LocalMatchHarness&) = delete;
    LocalMatchHarness& operator=(const LocalMatchHarness&) = delete;

    /// Writes the movies and levels into `dataFolder` (the working directory from now on; saves go
    /// to `saveFolder`), starts the application and the Flash UI on the main-menu movie, and points
    /// the transport at `port` on loopback with broadcasts to 127.255.255.255. False, with `error`
    /// set, when a step fails.
    bool Start(const std::string& dataFolder, const std::string& saveFolder, unsigned short port,
               std::string& error);
    /// Ends the match's transport, the states and the application, and puts back what Start
    /// replaced. Called by the destructor when needed.
    void Stop();

    /// One frame as the application runs it: the clock advances by `kFrameMs`, then the Flash UI
    /// (touches, movie, top screen), the match's transport and the top state run.
    void Frame();
    void Frames(int count);
    /// A finger down at (x, y) before the next frame; `Release` lifts it before the one after.
    void Press(int x, int y);
    void Release(int x, int y);
    /// A press, a frame, a release, then the frames a button's release animation takes.
    void Tap(const int* point);

    /// The Flash menu stack, bottom first, and its top ("" when empty).
    std::vector<std::string> Screens() const;
    std::string Top() const;
    bool TopIs(int kind) const;
    /// Runs frames until the top state is of `kind`, at most `limit`.
    bool RunUntilTop(int kind, int limit);

    Application* App() const { return m_app; }
    FlashManager* Ui() const { return m_ui; }
    /// The injected clock every transport and the match read (ms).
    static int Now();

private:
    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

    bool m_started = false;
    std::string m_dataFolder;
    FlashManager* m_ui = nullptr;
    Application* m_app = nullptr;
    vitrel::IDevice* m_device = nullptr;
    vitrel::IDevice* m_savedDevice = nullptr;
    vitrel::SDeviceHooks m_savedHooks;
    SLevelShellServices m_savedLevelShell;
    SUiShellServices m_savedUiShell;
    IHudServices* m_savedHud = nullptr;
    ILevelSystems* m_savedLevelSystems = nullptr;
    int m_savedW = 0;
    int m_savedH = 0;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
};

} // namespace matchharness
