#pragma once

#include "engine/core/rect.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <vector>

class CWeaponManager;

namespace Menus
{
/// The HUD's weapon carousel (event id 3): a horizontal strip of the owned weapons' icons seen
/// through a box one icon wide, the selected weapon in the middle and the others one box width
/// apart. A swipe selects the next or previous weapon, a tap reloads; the strip settles on the
/// selection over 150 ms of game time and then asks the weapon manager for the switch. The weapon
/// manager fills it and keeps it in step with the current weapon. Screen pixels throughout.
class WeaponSwitcher : public FlashEventableObject
{
public:
    /// One icon of the strip.
    struct SWeapon
    {
        FlashCharacter icon;
        /// Where the icon rests between drags and settles.
        int x = 0;
        /// Not used.
        int y = 0;
        int weaponId = 0;
    };

    static constexpr int EVENT_ID = 3;
    /// The sniper rifle's weapon id: selecting it keeps the HUD in sniper mode.
    static constexpr int SNIPER_RIFLE_ID = 9120;
    /// Game time the strip takes to settle after a release, ms.
    static constexpr int SETTLE_MS = 150;
    /// A release within this many pixels of the press point is a tap.
    static constexpr int TAP_DISTANCE = 10;
    /// While dragging, moves within this many pixels of the press point are ignored.
    static constexpr int DRAG_DEAD_ZONE = 4;

    /// The box is the bounds of `referenceClip` (only measured; "btn_beretta" on the HUD); the
    /// background ("btn_weapon_bg") and arrows ("arrows") clips and "hint_reload" are bound. Starts
    /// in state 0, empty, with no weapon manager.
    WeaponSwitcher(const char* referenceClip, const char* backgroundClip, const char* arrowsClip);
    ~WeaponSwitcher() override = default;

    /// Puts every icon at its resting x + dx on the strip's centre line.
    void Move(int dx, int dy) override;
    /// Inside the box, edges included.
    bool IsPointIn(int x, int y) const override;
    /// Runs the settle: see the class comment.
    void Update() override;
    void SetPos(int /*x*/, int /*y*/) override {}
    vitrel::core::position2d<int> GetPos() const override { return vitrel::core::position2d<int>(0, 0); }
    void OnStateChange(eState previous) override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }

    /// Follows `manager` (not owned) and sets the strip's centre line to the middle of the box.
    void Init(CWeaponManager* manager);
    /// Hides and drops every icon, then, with a weapon manager, builds one icon per owned weapon
    /// around the current one and replays the current state.
    void UpdateInstantly();
    /// Selects the icon of `weaponId` and settles on it; an id not on the strip changes nothing.
    void SwitchTo(int weaponId);
    /// Selects icon `index` and starts settling it into the middle of the box. An index outside
    /// the strip changes nothing.
    void InterpolateTo(int index);
    /// Settles on the icon that stands in the box (`InterpolateTo(FindIndexAfterRelease())`).
    void InterpolateAfterRelease();
    /// Each icon's current x becomes its resting x.
    void UpdatePositions();
    /// The icon the strip would settle on now: 0 when the first icon is right of the box's left
    /// edge, the last when the last icon is left of it, else the first icon inside the box. −1 for
    /// an empty strip.
    int FindIndexAfterRelease() const;
    /// A finger went down on the carousel: hides the reload hint; the touch may still be a tap.
    void ProcessTouch(int x, int y);
    /// The finger is (dx, dy) from its press point: the strip follows it horizontally.
    void ProcessMove(int dx, int dy);
    /// The finger lifted (dx, dy) from its press point: reload on a tap, choose the weapon, leave
    /// sniper mode unless it is the sniper rifle, and start the settle.
    void ProcessRelease(int dx, int dy);
    /// Background shown, arrows only with more than one weapon, every icon shown.
    void Show();
    /// Background, arrows and icons hidden.
    void Hide();
    /// Whether the strip holds an icon of `weaponId`.
    bool IsWeaponLoaded(int weaponId) const;

    CWeaponManager* GetWeaponManager() const { return m_weaponManager; }
    const std::vector<SWeapon>& GetWeapons() const { return m_weapons; }
    /// The selected icon's index (−1 while none).
    int GetSelectedIndex() const { return m_index; }
    /// The offset still to settle, pixels (0 when idle).
    int GetScrollOffset() const { return m_scrollOffset; }
    bool IsDragging() const { return m_dragging; }
    /// The strip's centre x and line, screen pixels.
    int GetCentreX() const;
    int GetCentreY() const { return m_centreY; }

private:
    /// Icon `i`'s x as it stands on screen (its resting x when its clip is missing).
    int CurrentX(int i) const;
    int Width() const { return m_bounds.LowerRightCorner.X - m_bounds.UpperLeftCorner.X; }

    std::vector<SWeapon> m_weapons;
    vitrel::core::rect<int> m_bounds;
    FlashCharacter m_background;
    FlashCharacter m_arrows;
    FlashCharacter m_reloadHint;
    CWeaponManager* m_weaponManager = nullptr;
    int m_index = -1;
    int m_scrollOffset = 0;
    int m_scrollTime = 0;
    bool m_dragging = false;
    bool m_touched = false;
    bool m_tapCandidate = false;
    int m_centreY = 0;
};
} // namespace Menus
