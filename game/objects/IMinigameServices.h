#pragma once

/// What the player asks of the touch minigame controls of the HUD: whether a minigame runs, its
/// kind, and the per-frame time. The interface library installs its implementation at start-up;
/// without one no minigame has started, its kind is empty and the calls do nothing.
class IMinigameServices
{
public:
    virtual ~IMinigameServices() = default;

    virtual bool IsStarted() = 0;
    /// Stops the running minigame and puts the controls back to their rest.
    virtual void Reset() = 0;
    /// The running minigame's kind name ("line", …); empty without one.
    virtual const char* GetKindName() = 0;
    /// Advances the minigame's clock by `dt` ms.
    virtual void UpdateTime(int dt) = 0;
    /// The running minigame's kind number (1 the crane); −1 without one.
    virtual int GetKind() = 0;
    /// Steers the crane of a running crane minigame by the move stick's deflection.
    virtual void MoveCrane(float x, float y) = 0;
    /// Starts a stepped minigame of `kind` ("line", "circle", …) with `parameter` and up to three
    /// steps of `durationN` ms (−1 none), each with its hint text.
    virtual void Start(const char* kind, const char* parameter, int duration0, const char* text0,
                       int duration1, const char* text1, int duration2, const char* text2) = 0;
    /// Shows a quick-time button at screen pixel (x, y) for `durationMs` ms (−1 no limit).
    virtual void StartButton(int x, int y, int durationMs) = 0;
    /// Whether the last minigame was won or its button hit (while one runs: whether it is complete).
    virtual bool Success() = 0;

    /// The installed minigame services, or null.
    static IMinigameServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IMinigameServices* services) { s_instance = services; }

private:
    inline static IMinigameServices* s_instance = nullptr;
};
