#pragma once

#include "engine/core/vector3d.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/MenuState.h"

#include <utility>
#include <vector>

class CGameObject;
class FlashEventableObject;

namespace Menus
{
/// The in-game HUD screen, registered as "Hud": the gameplay touch controls and read-outs.
class HudState : public MenuState
{
public:
    HudState();

    /// The first of the HUD's own widgets with that event id (0 is the movement stick), or null.
    FlashEventableObject* GetButton(int eventId) const;
    /// The radar around the movement stick.
    HudRadar& GetRadar() { return m_radar; }

    /// Hides the HUD: the pause button and the text-hint panel are only remembered, every other
    /// widget not already hidden is hidden and remembered; the radar's displays go off.
    void HideAll();
    /// Restores the remembered widgets (the zoom buttons only in sniper mode, the slow-motion
    /// button only outside it), turns the radar back on and hides the text hint.
    void ShowAll();
    bool IsHidden() const { return m_hidden; }
    /// Shows or hides the crosshair. The crosshair's clips come with the HUD's read-outs; this
    /// form keeps the flag.
    void ShowCrosshair(bool show) { m_crosshairShown = show; }
    bool IsCrosshairShown() const { return m_crosshairShown; }
    /// The crosshair as the weapons set it each frame: type (0 plain, 1 aim, 2 friendly, 3 head,
    /// 4 hidden), centre in screen pixels, colour multiplier and offset (ARGB) and spread scale.
    /// The crosshair's clips come with the HUD's read-outs; this form keeps what it is given.
    void SetCrosshairType(int type) { m_crosshairType = type; }
    int GetCrosshairType() const { return m_crosshairType; }
    void SetCrosshairPosition(int x, int y)
    {
        m_crosshairX = x;
        m_crosshairY = y;
    }
    int GetCrosshairX() const { return m_crosshairX; }
    int GetCrosshairY() const { return m_crosshairY; }
    void SetCrosshairColorTransform(unsigned multiply, unsigned add)
    {
        m_crosshairColour = multiply;
        m_crosshairColourAdd = add;
    }
    unsigned GetCrosshairColour() const { return m_crosshairColour; }
    unsigned GetCrosshairColourAdd() const { return m_crosshairColourAdd; }
    void SetCrosshairScale(float scale) { m_crosshairScale = scale; }
    float GetCrosshairScale() const { return m_crosshairScale; }
    /// Shows the panel about the player's killer: only in a multiplayer match, whose notifier
    /// comes with the multiplayer screens; nothing otherwise.
    void ShowKillerInfo() {}
    /// Enters or leaves the sniper view.
    void EnableSniperMode(bool enable) { m_sniperMode = enable; }
    bool IsSniperMode() const { return m_sniperMode; }
    /// Zooms the sniper scope out; clears the level's zoom flag.
    void SniperZoomOut();
    /// Hides the text-hint panel (widget 14) unless it is hidden: it hides on its next update.
    void HideTextHint();
    /// The world position the radar's objective arrow points to; turns the arrow on.
    void SetTargetObjective(const vitrel::core::vector3d<float>& position)
    {
        m_targetObjective = position;
        m_radar.ShowObjective(true);
    }
    const vitrel::core::vector3d<float>& GetTargetObjective() const { return m_targetObjective; }

    /// The player's posture as the stance button shows it (kept here while the HUD has none);
    /// `animate` lets the button play its change.
    void SetCrouching(bool crouch, bool animate);
    bool IsCrouching() const;
    /// Lets the sprint button (widget 15) go when it is held.
    void ReleaseSprintButton();
    /// Puts the move joystick (widget 0) back to its rest position.
    void ResetMoveJoystick();
    /// In a match: the sniper zoom buttons show only in sniper mode; nothing outside a match.
    void UpdateSniperAndJumpButtonsMP();
    /// Remembers widget `eventId` among those `HideAll` hid, so that `ShowAll` shows it again.
    void AddHiddenByHideAll(int eventId);
    /// The widget indices `ShowAll` restores.
    const std::vector<int>& GetHiddenByHideAll() const { return m_hiddenWidgets; }

    /// The enemies the radar shows (not owned; each once).
    void AddRadarTarget(CGameObject* enemy);
    void RemoveRadarTarget(CGameObject* enemy);
    void ClearRadarTargets() { m_radarTargets.clear(); }
    const std::vector<CGameObject*>& GetRadarTargets() const { return m_radarTargets; }

    /// A pickup notice: the pickup's "PickableIcon" and the rounds it gave. This form keeps the
    /// last notice; its clip comes with the HUD's read-outs.
    void PickNotify(int icon, int amount)
    {
        m_pickNotifyIcon = icon;
        m_pickNotifyAmount = amount;
    }
    /// The last notice's icon (−1 before any) and rounds.
    int GetPickNotifyIcon() const { return m_pickNotifyIcon; }
    int GetPickNotifyAmount() const { return m_pickNotifyAmount; }
    WeaponSwitcher& GetWeaponSwitcher() { return m_weaponSwitcher; }

    /// A multiplayer notification of `kind` (0: the player joined the match) with its value. This
    /// form queues it; its clip comes with the match notifier.
    void AddNotification(int kind, int value) { m_notifications.push_back({kind, value}); }
    /// The notifications queued so far, oldest first, as (kind, value).
    const std::vector<std::pair<int, int>>& GetNotifications() const { return m_notifications; }

private:
    /// The index of the first widget with that event id in the widget list, or -1.
    int IndexOf(int eventId) const;

    HudRadar m_radar;
    std::vector<CGameObject*> m_radarTargets;
    bool m_crouching = false;
    vitrel::core::vector3d<float> m_targetObjective;
    bool m_hidden = false;
    bool m_crosshairShown = true;
    int m_crosshairType = 0;
    int m_crosshairX = 0;
    int m_crosshairY = 0;
    unsigned m_crosshairColour = 0xffffffffu;
    unsigned m_crosshairColourAdd = 0;
    float m_crosshairScale = 1.0f;
    bool m_sniperMode = false;
    /// Indexes into the widget list that `ShowAll` restores.
    std::vector<int> m_hiddenWidgets;

    int m_pickNotifyIcon = -1;
    int m_pickNotifyAmount = 0;
    std::vector<std::pair<int, int>> m_notifications;
    WeaponSwitcher m_weaponSwitcher{"btn_beretta", "btn_weapon_bg", "arrows"};
};
} // namespace Menus
