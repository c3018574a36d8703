#pragma once

class QuickTapButton;

/// The quick-tap minigame over the HUD's two pump buttons: the player taps each shown button a goal
/// number of times before the time runs out. One process-wide instance, made by the HUD with its
/// buttons and deleted with it, reached through `Singleton`; the level advances it each frame and
/// resets it on respawn. A game always lasts its full time and ends with the queued global event
/// 33. Its time left (ms; 0 while no game runs) also decides whether a button shown again starts
/// counting afresh. Main thread only.
class QuickTapMinigame
{
public:
    static QuickTapMinigame* Singleton;

    /// Registers as `Singleton`; disables both buttons unless hidden, then hides them.
    QuickTapMinigame(QuickTapButton* left, QuickTapButton* right);
    /// Clears `Singleton` when it is this one.
    virtual ~QuickTapMinigame();
    QuickTapMinigame(const QuickTapMinigame&) = delete;
    QuickTapMinigame& operator=(const QuickTapMinigame&) = delete;

    /// Starts a game of `timeMs` ms (0 or less: no timer, only `Reset` ends it) in which the left
    /// button, and with `twoButtons` the right one, must be tapped `goal` times. The buttons play 80
    /// pixels from the screen's side edges, at half its height.
    void StartGame(bool twoButtons, int timeMs, int goal);
    /// Counts the time down by `elapsedMs`; at 0 or less the game stops.
    void Update(int elapsedMs);
    /// Hides both buttons, judges the game and queues event 33; the time, goal and mode go back to 0.
    void StopGame();
    /// Parks both buttons and resets their success clips, with no result and no event (the level
    /// restarting from a checkpoint).
    void Reset();

    QuickTapButton* GetLeftButton() const { return m_left; }
    QuickTapButton* GetRightButton() const { return m_right; }
    int GetTimeLeft() const { return m_timeLeft; }
    int GetGoal() const { return m_goal; }
    bool IsSingleButton() const { return m_singleButton; }
    /// The outcome of the last game (true before any): every playing button reached the goal.
    bool GetResult() const { return m_result; }

private:
    QuickTapButton* m_left = nullptr;
    QuickTapButton* m_right = nullptr;
    bool m_singleButton = false;
    int m_timeLeft = 0;
    int m_goal = 0;
    bool m_result = true;
};
