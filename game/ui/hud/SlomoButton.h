#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// The HUD's slow-motion button: a tap starts bullet time, a drag flings the player into a dive
/// (the icon follows the finger within 25 px of its home), and the fill shows bullet time's
/// charge, flashing "slomo_filled" when it becomes full. The HUD's touch routing raises the game
/// events; the button only shows them. Screen pixels.
class SlomoButton : public FlashEventableObject
{
public:
    /// Binds the clips ("btn_jumpicon" as the icon in a multiplayer game, else "slomo_icon") and
    /// reads the home position and the touch rectangle from "btn_jump".
    explicit SlomoButton(int eventId);

    void Move(int /*x*/, int /*y*/) override {}
    bool IsPointIn(int x, int y) const override;
    /// The charge display (fill frame int(ratio × 119), the full-charge flash unless disabled or
    /// hidden), then, in the release animation, back to normal once "btn_jump" stops.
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

    /// The icon goes (dx, dy) from home, cut to the 25 px circle.
    void Drag(int dx, int dy);
    /// The icon back at home.
    void ResetDrag();
    /// Bullet time's charge ÷ its maximum, 0 to 1, as the last `Update` saw it (1 at first).
    float GetChargeRatio() const { return m_chargeRatio; }

    /// How far the icon may leave its home, pixels.
    static constexpr int MAX_DRAG = 25;
    /// The fill clip's last frame: a full charge.
    static constexpr int FILL_LAST_FRAME = 119;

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
    float m_chargeRatio = 1.0f;
};
