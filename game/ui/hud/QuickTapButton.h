#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// A pump button of the quick-tap minigame, at the left (side 0, event id 18) or right (side 1,
/// event id 19) screen edge. The event manager presses and releases it; each release counts a tap
/// until the goal, which plays the success sound and the success animation, after which the button
/// hides. Created hidden. Main thread only.
class QuickTapButton : public FlashEventableObject
{
public:
    /// Event ids of the left and right buttons.
    static constexpr int kLeftEventId = 18;
    static constexpr int kRightEventId = 19;

    /// Binds the clips of `side` (0 left "qte_pump1"/"qte_success1", 1 right
    /// "qte_pump2"/"qte_success2"), starts hidden, takes its touch size from the button clip and
    /// moves to (x, y), screen pixels.
    QuickTapButton(int side, int x, int y);

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the touch rectangle's size, centred on the button's position.
    bool IsPointIn(int x, int y) const override;
    /// In the success animation: hidden once the success clip has stopped.
    void Update() override;
    /// Moves both clips to (x, y) and the touch rectangle's left-top corner there.
    void SetPos(int x, int y) override;
    /// The button clip's position.
    vitrel::core::position2d<int> GetPos() const override;
    /// Shows the state; a release counts a tap.
    void OnStateChange(eState previous) override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }

    /// Plays the success clip from frame 1.
    void Reset();
    void SetGoal(int goal) { m_goal = goal; }
    int GetGoal() const { return m_goal; }
    void SetTaps(int taps) { m_taps = taps; }
    int GetTaps() const { return m_taps; }

private:
    FlashCharacter m_button;
    FlashCharacter m_success;
    vitrel::core::rect<int> m_bounds;
    int m_goal = 0;
    int m_taps = 0;
};
