#pragma once

#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/MenuState.h"

#include <string>
#include <vector>

class FlashButton;
class RotateJoystick;

namespace Menus
{
/// The level-selection screen, registered as "LevelsMenu": the twelve campaign levels stand in one
/// horizontal row that the player drags or swipes; the middle button is drawn largest. Tapping the
/// settled middle button of an unlocked level plays its highlight and then starts that level from
/// its beginning.
class LevelsState : public MenuState
{
public:
    static constexpr int LEVEL_COUNT = 12;
    /// Event id of the first level button; level i has FIRST_LEVEL_EVENT + i.
    static constexpr int FIRST_LEVEL_EVENT = 336;
    /// Event id of the full-screen drag surface.
    static constexpr int DRAG_EVENT = 5;

    LevelsState();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;
    /// On resume (false) the row settles on its target slot.
    void SetInterrupted(bool interrupted) override;

    /// Starts campaign level `level` from its beginning; nothing for a level outside the table,
    /// without a file name or still locked.
    void StartLevel(int level);
    /// Shows the lock of every level not yet unlocked and hides the others.
    void UpdateLockedLevels();
    /// The slot nearest the row's scroll (the lower one on a tie; -1 when none is nearer than 9999
    /// pixels) and that slot's offset.
    void GetClosestLevelButton(int& slot, int& slotOffset) const;
    /// Places level button `slot` at x (screen pixels), scaled by its distance from the middle.
    void SetButtonPosition(int slot, int x);
    void UpdateButtonPositions();
    /// Moves the target slot by the swipe between the press and the release.
    void UpdateLevelIndexAfterRelease();

    int GetSpacing() const { return m_spacing; }
    int GetScroll() const { return m_scroll; }
    int GetTargetSlot() const { return m_targetSlot; }
    int GetChosenLevel() const { return m_chosenLevel; }
    bool IsHighlightPlaying() const { return m_highlightPlaying; }
    bool IsDragged() const { return m_dragged; }

private:
    void InitButtons();

    int m_spacing = 0;
    int m_scroll = 0;
    int m_dragThreshold = 4;
    bool m_dragged = false;
    int m_pressX = 0;
    int m_releaseX = 0;
    int m_targetSlot = 0;
    int m_pressId = -1;
    /// The last press, move or release handled; phase -1 none yet, 2 after a release.
    SEventInfo m_lastEvent;
    bool m_highlightPlaying = false;
    int m_chosenLevel = -1;
    // Set while the screen's own dialog (a missing or locked level) is over it: closing the
    // dialog gives the focus back to the strip as the player left it.
    bool m_dialogOpen = false;
    std::vector<std::string> m_buttonNames;
    std::vector<std::string> m_lockNames;

    FlashButton* m_levelButtons[LEVEL_COUNT] = {};
    FlashButton* m_back = nullptr;
    FlashButton* m_unlock = nullptr;
    RotateJoystick* m_dragSurface = nullptr;
};
} // namespace Menus
