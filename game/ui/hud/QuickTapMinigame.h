#pragma once

class QuickTapButton;

/// The quick-tap minigame over the HUD's two pump buttons: one process-wide instance, made by the
/// HUD with its buttons and deleted with it, reached through `Singleton`. Its time left (ms; 0
/// while no game runs) decides whether a button shown again starts counting afresh. Main thread
/// only.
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

    QuickTapButton* GetLeftButton() const { return m_left; }
    QuickTapButton* GetRightButton() const { return m_right; }
    int GetTimeLeft() const { return m_timeLeft; }
    int GetGoal() const { return m_goal; }
    bool IsSingleButton() const { return m_singleButton; }
    /// The outcome of the last game (true before any).
    bool GetResult() const { return m_result; }

private:
    QuickTapButton* m_left = nullptr;
    QuickTapButton* m_right = nullptr;
    bool m_singleButton = false;
    int m_timeLeft = 0;
    int m_goal = 0;
    bool m_result = true;
};
