#pragma once

#include "game/objects/IComponent.h"
#include "engine/core/position2d.h"
#include "game/objects/IMinigameServices.h"

#include <string>

/// The touch minigames that interrupt gameplay ("button", "circle", "line", "crane", "words"): a
/// process-wide instance made at start-up, which registers itself as `Singleton` and as the
/// minigame services the player reaches. A minigame runs through up to three timed steps; it is
/// complete once no action is left, and its end is the queued global event 33, after which
/// `success` tells how it went. Touches arrive from the HUD's minigame area (`updateTouch`): a
/// tap on the badge counts for the "button" game; the strokes of "line" and "circle" are not
/// matched yet (the gesture input is not wired in), so those end by their time limit or `reset`.
/// Main thread only.
class MinigameArea;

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

    CMinigameControls();
    ~CMinigameControls() override;
    CMinigameControls(const CMinigameControls&) = delete;
    CMinigameControls& operator=(const CMinigameControls&) = delete;

    int GetType() const override { return kType; }
    /// All work happens in the operations below.
    void Update(int) override {}

    /// Starts a stepped minigame (`kind` and `parameter` kept in lower case) with up to three
    /// steps of `duration` ms (−1 none) and hint texts.
    void start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char* text1, int duration2, const char* text2);
    /// A quick-time button at (x, y) for `timeLimit` ms (−1: no limit).
    void startButton(int x, int y, int timeLimit);

    bool started() const { return m_running; }
    /// Running with no action left.
    bool completed() const { return m_running && m_remaining <= 0; }
    /// While running `completed`, afterwards the result of the last minigame.
    bool success() const { return m_running ? completed() : m_lastResult; }
    /// The current step has a time limit and it has passed; false when not running.
    bool timeout() const;
    /// Ends the minigame, keeping its result, without a sound.
    void reset();
    /// Ends the minigame with the success or failure sound.
    void stop();
    /// Advances the running minigame by `elapsedMs`; ends it (event 33) when complete or timed out.
    void updateTime(int elapsedMs);
    /// A touch of the HUD's minigame area, screen pixels: `down` false for the release, `press` for
    /// the touch's first event. A new touch first ends the previous stroke with
    /// `updateTouch(false, (−1, −1), false)`. Nothing while no minigame runs.
    void updateTouch(bool down, vitrel::core::position2d<int> position, bool press);
    /// The move stick during the crane game: the crane's rail speeds, ±0.2 units per ms outside
    /// the dead zone of 0.19.
    void moveCrane(float x, float y);

    const std::string& GetKindString() const { return m_kind; }
    const std::string& GetParameter() const { return m_parameter; }
    int GetStep() const { return m_step; }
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
    /// The fields every start sets.
    void begin(const char* kind);
    /// Shows the HUD of the current step; the minigame area is part of the HUD's screens.
    void setupHud() {}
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
    float m_craneSpeedX = 0.0f;
    float m_craneSpeedY = 0.0f;
    int m_cranePhase = 0;
    int m_buttonX = 0;
    int m_buttonY = 0;
};

/// Set when a minigame was lost; the mission-failed state reads it.
extern bool g_bFailedMinigame;
