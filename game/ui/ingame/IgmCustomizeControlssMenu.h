#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "game/ui/menus/MenuState.h"

#include <string>
#include <utility>
#include <vector>

class FlashButton;
class SlomoButton;
class StanceButton;

namespace Menus
{
/// The HUD layout editor, registered as "IgmCustomizeControlsMenu": over the live HUD the player
/// drags the fire, slow-motion, stance, sprint and melee buttons, can reset them, and leaves with
/// the layout written to "interface.dat". Its buttons are its own objects that drive the HUD
/// movie's clips of the same names. Main thread only.
class IgmCustomizeControlssMenu : public MenuState
{
public:
    /// Slots of the saved layout: fire, slow motion, stance, sprint, melee, zoom in, zoom out.
    static constexpr int SLOT_COUNT = 7;

    IgmCustomizeControlssMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Files the editor's customisable buttons in the manager's customisable-button list (after
    /// dropping earlier additions) and recentres their touch rectangles on their positions.
    void InitButtonsData();
    /// Shows the in-game menu and HUD clips and hides what the editor does not use (menu back,
    /// skip, pause, carousel, zoom buttons, ammunition read-out). What was shown before the first
    /// call of a visit is remembered and shown again when the editor loses focus.
    void HideUnneededStuff();
    /// Sends every editor button through the hidden state back to normal, which redraws it.
    void RefreshButtons();
    /// True when a button of `bounds`' size centred on (x, y) stays wholly on the screen.
    bool CheckIfForValidPos(int x, int y, vitrel::core::rect<int>* bounds) const;
    /// Records the current position of the event manager's widget `eventId` in its slot ((0, 0)
    /// when there is none); ids without a slot change nothing.
    void AddBtnPos(int eventId);
    /// Leaves a position with x > 0 and y > 0; any other becomes the default of `slot`.
    void SetButtonDefPos(vitrel::core::position2d<int>& position, int slot);
    /// Completes the edited list with the defaults, hands it to the level and writes
    /// "interface.dat"; nothing when the list is empty.
    void PrepVectorAndSave();
    /// Puts the buttons back at their defaults (the mirrored layout when left-handed).
    void ResetButtonPositions();
    /// Records and applies every customisable button's position, then saves: the layout survives
    /// a suspension in the middle of editing.
    void CrititcalSave();

    const std::vector<vitrel::core::position2d<int>>& GetEditedPositions() const { return m_positions; }

private:
    /// Every editor widget to `state`.
    void SetAllStates(int state);
    /// The editor widget with that event id, or null.
    FlashEventableObject* Widget(int eventId) const;
    /// Shows again what `HideUnneededStuff` hid, as it was before the visit.
    void RestoreHiddenStuff();

    FlashButton* m_pBack = nullptr;
    FlashButton* m_pReset = nullptr;
    FlashButton* m_pFire = nullptr;
    SlomoButton* m_pSlomo = nullptr;
    StanceButton* m_pStance = nullptr;
    FlashButton* m_pSprint = nullptr;
    FlashButton* m_pMelee = nullptr;
    /// The edited layout: empty until first used, then exactly `SLOT_COUNT` entries.
    std::vector<vitrel::core::position2d<int>> m_positions;
    /// The clips hidden for this visit, each with whether it was shown before.
    std::vector<std::pair<std::string, bool>> m_hiddenClips;
    /// The weapon carousel's state before the visit, or -1 when nothing was recorded.
    int m_carouselState = -1;
    bool m_stuffHidden = false;
};
} // namespace Menus
