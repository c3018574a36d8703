#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// The HUD's slow-motion button: a tap starts bullet time, a drag flings the player into a dive.
/// This form places the button (its eight clips move together), shows its states and returns
/// from the release animation; the charge display and the drag come with the rest of the HUD.
class SlomoButton : public FlashEventableObject
{
public:
    /// Binds the clips ("btn_jumpicon" as the icon in a multiplayer game, else "slomo_icon") and
    /// reads the home position and the touch rectangle from "btn_jump".
    explicit SlomoButton(int eventId);

    void Move(int /*x*/, int /*y*/) override {}
    bool IsPointIn(int x, int y) const override;
    /// In the release animation, back to normal once "btn_jump" stops.
    void Update() override;
    /// Moves all eight clips.
    void SetPos(int x, int y) override;
    /// Position of "btn_jump".
    vitrel::core::position2d<int> GetPos() const override;
    void OnStateChange(eState previous) override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }
    /// Recentres the given rectangle on (x, y), keeping its size.
    void SetBounds(vitrel::core::rect<int>* r, int x, int y) override;

    /// Stores (x, y) as home, the virtual `SetPos`, then with `refreshBounds` the touch rectangle
    /// from "btn_jump".
    void SetPos(int x, int y, bool refreshBounds);
    void Show();
    void Hide();
    bool GetPos(int& x, int& y) const;
    void SetBounds(const vitrel::core::rect<int>& r) { m_bounds = r; }
    /// A w × h rectangle centred on (x, y); with `move` also the virtual `SetPos(x, y)`.
    void SetBounds(int x, int y, int w, int h, bool move);
    vitrel::core::position2d<int> GetHome() const { return vitrel::core::position2d<int>(m_homeX, m_homeY); }

private:
    vitrel::core::rect<int> m_bounds;
    int m_homeX = 0;
    int m_homeY = 0;
    FlashCharacter m_main;
    FlashCharacter m_icon;
    FlashCharacter m_fill;
    FlashCharacter m_filled;
    FlashCharacter m_arrows;
    FlashCharacter m_hint;
    FlashCharacter m_hintDrag;
    FlashCharacter m_hintArrows;
};
