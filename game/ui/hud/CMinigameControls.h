#pragma once

#include "engine/core/position2d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IMinigameServices.h"

#include <deque>
#include <string>
#include <vector>

class MinigameArea;

/// The touch minigames that interrupt gameplay: "button" (tap a badge before the time runs out),
/// "circle" (draw a clockwise circle round the screen centre, shown as a valve), "line" (swipe in
/// a direction), "crane" and "words". One process-wide instance, made at start-up, registered as
/// `Singleton` and as the minigame services the player and combat code reach. A stepped minigame
/// runs through up to three timed steps with hint texts; it is complete once no action is left,
/// and its end is the queued global event 33 ("MinigameEnd" for scripts), after which `success`
/// tells how it went. Touches arrive from the HUD's minigame area (`updateTouch`), time from the
/// player component (`updateTime`). Main thread only.
class CMinigameControls : public IComponent, public IMinigameServices
{
public:
    /// The component type the minigame controls report.
    static constexpr int kType = 29;
    /// Global event queued when a minigame ends.
    static constexpr unsigned int kEventMinigameEnd = 33;
    /// The kind number of the crane game.
    static constexpr int kKindCrane = 1;

    static CMinigameControls* Singleton;

    /// Becomes `Singleton` and the installed minigame services.
    CMinigameControls();
    /// Clears `Singleton` and the services when they are this object.
    ~CMinigameControls() override;
    CMinigameControls(const CMinigameControls&) = delete;
    CMinigameControls& operator=(const CMinigameControls&) = delete;

    int GetType() const override { return kType; }
    /// All work happens in the operations below.
    void Update(int) override {}

    /// Starts a stepped minigame (`kind` and `parameter` kept in lower case) with up to three
    /// steps of `duration` ms (−1 none), each showing the level hint named by its text (empty:
    /// none). Null texts read as empty.
    void start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char* text1, int duration2, const char* text2);
    /// A badge to tap at screen pixel (x, y) within `timeLimit` ms (−1: no limit).
    void startButton(int x, int y, int timeLimit);

    bool started() const { return m_running; }
    /// Running with no action left.
    bool completed() const { return m_running && m_remaining <= 0; }
    /// While running `completed`, afterwards the result of the last minigame.
    bool success() const { return m_running ? completed() : m_lastResult; }
    /// The current step's time limit has passed; false when not running.
    bool timeout() const;
    /// Ends the minigame without a sound, keeping its result; hides its clips (a completed
    /// stepped game keeps its success clip). Nothing when not running.
    void reset();
    /// Ends the minigame with the success or failure sound, then `reset`.
    void stop();
    /// Advances the running minigame by `elapsedMs`; a "button", "circle" or "line" game that is
    /// complete or timed out stops and queues event 33.
    void updateTime(int elapsedMs);
    /// A touch of the HUD's minigame area, screen pixels: `down` false for the release, `press` for
    /// the touch's first event. A new touch first ends the previous stroke with
    /// `updateTouch(false, (−1, −1), false)`. Nothing while no minigame runs.
    void updateTouch(bool down, vitrel::core::position2d<int> position, bool press);
    /// The move stick during the crane game: the crane's rail speeds, ±0.2 units per ms outside
    /// the dead zone of 0.19.
    void moveCrane(float x, float y);

    // Words

    // Crane

    const std::string& GetKindString() const { return m_kind; }
    const std::string& GetParameter() const { return m_parameter; }
    int GetStep() const { return m_step; }
    int GetElapsed() const { return m_elapsed; }
    bool IsMessageShown() const { return m_messageShown; }
    bool IsCraneControl() const { return m_craneControl; }
    float GetCraneSpeedX() const { return m_craneSpeedX; }
    float GetCraneSpeedY() const { return m_craneSpeedY; }

    // The minigame services.
    bool IsStarted() override { return started(); }
    void Reset() override { reset(); }
    const char* GetKindName() override { return m_running ? m_kind.c_str() : ""; }
    void UpdateTime(int dt) override { updateTime(dt); }
    int GetKind() override;
    void MoveCrane(float x, float y) override { moveCrane(x, y); }
    void Start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char* text1, int duration2, const char* text2) override
    {
        start(kind, parameter, duration0, text0, duration1, text1, duration2, text2);
    }
    void StartButton(int x, int y, int durationMs) override { startButton(x, y, durationMs); }
    bool Success() override { return success(); }

private:
    /// The fields every start sets: running, step 0, elapsed 0, one action left, no finger, no
    /// message, no crane control.
    void begin(const char* kind);
    /// Shows the HUD of the current step through the minigame area; nothing without the area.
    void setupHud();
    /// Shows the current step's hint text, or hides a shown one when the step has none.
    void showStepText();
    /// The stroke of a "line" or "circle" game while the finger is down.
    void recordStroke(vitrel::core::position2d<int> position);
    /// The HUD's minigame area while it is registered with the touch router, else null.
    static MinigameArea* FindArea();
    void playSound(const char* label) const;
    void PlayBeginSound() const;
    void PlaySuccessSound() const;
    void PlayFailureSound() const;

    std::string m_kind;
    bool m_running = false;
    bool m_lastResult = false;
    std::string m_parameter;
    int m_step = 0;
    int m_remaining = 0;
    int m_durations[3] = {-1, -1, -1};
    std::string m_texts[3];
    bool m_messageShown = false;
    int m_elapsed = 0;
    int m_lastTouchX = -1;
    int m_lastTouchY = -1;
    bool m_craneControl = false;

    // Crane
    float m_craneSpeedX = 0.0f;
    float m_craneSpeedY = 0.0f;
    int m_cranePhase = 0;

    // Words

    // Crane

    int m_buttonX = 0;
    int m_buttonY = 0;
};

/// Set when a minigame was lost; the mission-failed state reads it to give back one unit of the
/// active armour on a retry.
extern bool g_bFailedMinigame;
