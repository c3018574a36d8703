#pragma once

// The whole application run in this process on the demo data set, headless: the data written by
// the demo-data writers into a temporary run folder, the window, the event pump and the game
// started as the platform application starts them, and every frame run as its main loop runs it,
// on an injected clock. Touches go in as SDL mouse events (the mouse is one finger) through the
// pump; the framebuffer can be read back before each swap.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VideoPlayer;

namespace demorun
{

struct Rgb
{
    int r, g, b;
};

/// Whether every channel of `seen` is within `tolerance` of `expected`.
bool Near(const Rgb& seen, const Rgb& expected, int tolerance);
/// "(r, g, b)", for failure messages.
std::string Show(const Rgb& c);

// Screen points inside the demo menus' and HUD's buttons (the builder movies' layout).
const int kTitleTap[2] = {512, 300};
const int kNewGameFirst[2] = {700, 230};
const int kContinue[2] = {200, 410};
const int kEasy[2] = {512, 170};
const int kLoadingTap[2] = {512, 300};
const int kMoveStick[2] = {105, 505};
const int kFire[2] = {940, 540};
const int kPause[2] = {992, 32};
const int kResume[2] = {140, 85};
const int kQuitToMenu[2] = {140, 465};
const int kYes[2] = {352, 370};

class DemoRun
{
public:
    /// Milliseconds the injected clock moves per frame by default: a little over the 30 fps
    /// budget, so that the frame limiter never sleeps.
    static constexpr int kFrameMs = 34;
    /// The seed of the game's generator (and of the sound engine's) at each start.
    static constexpr unsigned kRandomSeed = 20261219u;

    DemoRun();
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    /// Makes the run folder, writes the demo data set into its "app/native/data/" and enters it.
    /// False, with `error` set, when a step fails.
    bool WriteData(std::string& error);
    /// Opens the window, the event pump and the game on the run folder (the platform
    /// application's start-up). False, with `error` set, when it fails.
    bool Start(std::string& error);
    /// The intro played as the platform application plays it, on the injected clock in steps of
    /// 40 ms; at `releaseAtMs` (or never with -1) a tap's release goes in. Returns the clock's time
    /// when playback ended. `colourAt` receives the screen centre read at each time listed in
    /// `sampleAtMs`.
    int PlayIntro(int releaseAtMs, const std::vector<int>& sampleAtMs, std::vector<Rgb>* colourAt);

    /// One main-loop frame: the pump, the game's frame, the framebuffer read back when asked, the
    /// swap. Returns false once the game has ended.
    bool Frame(bool readBack = false);
    void Frames(int count);
    /// The milliseconds the injected clock moves in each frame's work (`kFrameMs` at start).
    void SetFrameMs(int milliseconds) { m_frameMs = milliseconds; }
    /// The waits the frame limiter asked for since the last call, oldest first. They pass on the
    /// injected clock at once.
    static std::vector<std::uint32_t> TakeSleeps();
    /// Runs frames until the state on top of the stack is of `kind`, at most `limit`.
    bool RunUntilTop(int kind, int limit);
    bool TopIs(int kind) const;
    /// The Flash menu stack, bottom first, and its top ("" when empty).
    std::vector<std::string> Screens() const;
    std::string TopScreen() const;
    /// Frames until the Flash menu on top is `name`, at most `limit`.
    bool RunUntilScreen(const std::string& name, int limit);

    /// SDL mouse events with the left button (one finger), delivered by the pump on the next frame.
    static void Press(int x, int y);
    static void Move(int x, int y);
    static void Release(int x, int y);
    /// A press, a frame, a release, then `settle` frames.
    void Tap(int x, int y, int settle = 12);
    /// A window-close request, as the window manager sends it.
    static void RequestQuit();

    /// The colour at screen pixel (x, y) (origin top left) of the last frame read back.
    Rgb At(int x, int y) const;
    /// Taps through the loading screen until the level runs (at most `limit` frames).
    bool TapThroughLoading(int limit);
    /// Holds the move stick pushed by (dx, dy) pixels from its centre until `done` answers true
    /// (checked after each frame), at most `limit` frames, then lets go of it. Returns `done`.
    bool HoldStickUntil(int dx, int dy, int limit, const std::function<bool()>& done);

    /// Ends the game as a closed window ends it (save, release, pump and window down).
    void Stop();

    /// Writes the data set, starts the game, ends the intro with a release at 7080 ms and taps the
    /// title screen: the first-start hub is on top. False, with `error` set, at the first step that
    /// fails.
    bool StartToFirstHub(std::string& error);
    /// After `Start`: the intro ended at 7080 ms and the title screen tapped, as `StartToFirstHub`.
    bool IntroToFirstHub(std::string& error);
    /// From the first-start hub: new game, easy, and a tap through the loading screen; the level
    /// runs. False, with `error` set, when it does not.
    bool StartNewGame(std::string& error);

    const std::string& Folder() const { return m_folder; }
    bool GameEnded() const;

private:
    std::string m_folder;
    std::string m_previousDir;
    std::vector<std::uint8_t> m_pixels;
    bool m_started = false;
    int m_frameMs = kFrameMs;
};

} // namespace demorun
