#pragma once

#include "engine/core/vector3d.h"
#include <string>

/// What the game objects and the presentation above them ask of the Flash front end: the depth of
/// the menu stack, the gameplay HUD and the in-game customize-controls menu. The interface library
/// installs its implementation at start-up; without one the menu stack counts as empty and there
/// is no HUD and no customize-controls menu, so the calls below do nothing.
class CGameObject;
class CWeaponManager;

class IHudServices
{
public:
    virtual ~IHudServices() = default;

    /// The depth of the menu stack (1 while only the gameplay HUD is up).
    virtual int GetMenuDepth() = 0;

    /// True when the HUD menu exists.
    virtual bool HasHud() = 0;
    /// Show or hide every HUD element; nothing without a HUD.
    virtual void HudShowAll() = 0;
    virtual void HudHideAll() = 0;
    /// Shows or hides the crosshair; nothing without a HUD.
    virtual void HudShowCrosshair(bool show) = 0;
    /// Shows the panel about the player's killer; nothing without a HUD.
    virtual void HudShowKillerInfo() = 0;
    // The match manager's multiplayer feed: a match event (`kind` 0..6) about a player, an
    // experience gain with the kill message's flag bits, a kill-feed entry. Nothing without a HUD.
    virtual void HudAddNotification(int /*playerId*/, int /*kind*/) = 0;
    virtual void HudAddXPNotification(int /*experience*/, int /*flags*/) = 0;
    virtual void HudAddKillNotification(int /*killerId*/, int /*victimId*/, int /*weaponId*/,
                                        bool /*headshot*/) = 0;
    /// Refreshes the multiplayer score board; shows or hides the bad-connectivity warning. Nothing
    /// without a HUD.
    virtual void HudUpdateScoreBoard() = 0;
    virtual void HudShowConnectivityProblem(bool /*show*/) = 0;
    /// Enters or leaves the sniper view; nothing without a HUD.
    virtual void HudEnableSniperMode(bool enable) = 0;
    /// Zooms the sniper scope out; nothing without a HUD.
    virtual void HudSniperZoomOut() = 0;
    /// Hides the text hint; nothing without a HUD.
    virtual void HudHideTextHint() = 0;
    /// Shows or hides HUD widget `id` (10 is the cinematic's skip button).
    virtual void SetButtonVisible(int id, bool visible) = 0;

    /// True when the in-game customize-controls menu exists.
    virtual bool HasCustomizeControls() = 0;
    /// Update the customize-controls menu when the kill camera ends or starts; nothing without it.
    virtual void CustomizeControlsHideUnneededStuff() = 0;
    virtual void CustomizeControlsRefreshButtons() = 0;

    // The level's messages and buttons.

    /// Shows `text` as the dialogue line, or hides it.
    virtual void HudShowDialog(const char* /*text*/) = 0;
    virtual void HudHideDialog() = 0;
    /// Shows `text` as the text hint (`objective`: it is the objective), or hides it.
    virtual void HudShowTextHint(const char* /*text*/, bool /*flag*/, bool /*objective*/) = 0;
    /// The slow-motion button turns into an interact button, or back.
    virtual void HudSlomoButtonShouldInteract(bool /*interact*/) = 0;
    /// The state of HUD widget `id` (0 normal, 1 disabled, 2 pressed, 3 released, 4 hidden, 5
    /// release animation playing); −1 without a HUD or without such a widget.
    virtual int HudGetButtonState(int /*id*/) = 0;

    // The level's flow.

    /// True while the HUD shows the player crouching; toggling flips it.
    virtual bool HudIsCrouching() = 0;
    virtual void HudToggleCrouching() = 0;
    /// The name of the Flash menu on top, empty without one.
    virtual std::string GetCurrentMenuName() = 0;
    /// Sets the state of HUD button `id` (4 hidden); nothing without a HUD.
    virtual void HudSetButtonState(int /*id*/, int /*state*/) = 0;

    // The objective markers.

    /// Places the HUD's objective target at `position` and turns the radar's objective arrow on.
    virtual void HudSetTargetObjective(const vitrel::core::vector3d<float>& /*position*/) = 0;
    /// Turns the radar's objective arrow on or off.
    virtual void HudShowRadarObjective(bool /*show*/) = 0;
    /// Shows the hit marker for a hit at a 3D position.
    virtual void HudShowHitIndicator(const vitrel::core::vector3d<float>& /*position*/) = 0;

    // The player's controls.

    /// Crouches or stands the player through the crouch button; `force` also without a change.
    virtual void HudSetCrouching(bool /*crouch*/, bool /*force*/) = 0;
    /// True when HUD widget `id` is visible.
    virtual bool HudIsButtonVisible(int /*id*/) = 0;
    /// Adds `enemy` to or removes it from the radar's targets; clears them all.
    virtual void HudAddRadarTarget(CGameObject* /*enemy*/) = 0;
    virtual void HudRemoveRadarTarget(CGameObject* /*enemy*/) = 0;
    virtual void HudClearRadarTargets() = 0;
    // The match's waiting state and countdown.
    /// Shows or hides the waiting-for-players text.
    virtual void HudShowWaitingText(bool /*show*/) = 0;
    /// Shows the countdown with `text` ("3", "2", "1" or empty), or hides it.
    virtual void HudShow321(bool /*show*/, const char* /*text*/) = 0;
    /// Shows the multiplayer target markers, or hides them.
    virtual void HudUpdateMpTargetVisibility(bool /*show*/) = 0;
    /// Releases the sprint button and puts the move joystick back to its rest.
    virtual void HudReleaseSprintButton() = 0;
    virtual void HudResetMoveJoystick() = 0;
    /// Adds HUD widget `id` to the widgets `HudHideAll` hid, so that `HudShowAll` shows it.
    virtual void HudAddHiddenByHideAll(int /*id*/) = 0;
    virtual void HudUpdateSniperAndJumpButtonsMP() = 0;

    // Clips of the HUD movie and the armour notice.

    /// Shows or hides the HUD clip with instance name `clip`.
    virtual void HudSetClipVisible(const char* /*clip*/, bool /*visible*/) = 0;
    /// Moves the HUD clip with instance name `clip` to `frame`, playing or stopped.
    virtual void HudGotoClipFrame(const char* /*clip*/, int /*frame*/, bool /*play*/) = 0;
    /// The worn armour type changed to `type` (0 to 2; 4 none).
    virtual void OnArmorEquipped(int /*type*/) = 0;
    /// The sniper scope is zoomed in; false without a HUD.
    virtual bool HudIsSniperZoomed() = 0;

    // Pickup notice and weapon switcher.

    /// The notice of a pickup: its "PickableIcon" and the rounds it gave.
    virtual void HudPickNotify(int /*icon*/, int /*amount*/) = 0;
    /// The weapon switcher follows `weapons` (not owned); rebuilds its icons from it; shows the
    /// weapon with id `weaponId` as current.
    virtual void HudWeaponSwitcherInit(CWeaponManager* /*weapons*/) = 0;
    virtual void HudWeaponSwitcherUpdateInstantly() = 0;
    virtual void HudWeaponSwitcherSwitchTo(int /*weaponId*/) = 0;

    // The crosshair.

    /// 0 plain, 1 aim, 2 friendly, 3 head, 4 hidden.
    virtual void HudSetCrosshairType(int /*type*/) = 0;
    /// Screen pixels of the crosshair's centre.
    virtual void HudSetCrosshairPosition(int /*x*/, int /*y*/) = 0;
    /// The crosshair's colour multiplier and offset (ARGB).
    virtual void HudSetCrosshairColorTransform(unsigned /*multiply*/, unsigned /*add*/) = 0;
    /// The crosshair's spread as a scale of its clip.
    virtual void HudSetCrosshairScale(float /*scale*/) = 0;

    // The hurt screen's clips.

    /// Moves the HUD clip `clip` to the frame labelled `label`, playing or stopped.
    virtual void HudGotoClipLabel(const char* /*clip*/, const char* /*label*/, bool /*play*/) = 0;
    /// True while the HUD clip `clip` plays.
    virtual bool HudIsClipPlaying(const char* /*clip*/) = 0;
    /// Sets the HUD clip's alpha, 0 to 1.
    virtual void HudSetClipAlpha(const char* /*clip*/, float /*alpha*/) = 0;
    /// True while the HUD is hidden by `HudHideAll` (until `HudShowAll`).
    virtual bool HudIsHiddenByHideAll() = 0;

    /// The installed HUD services, or null.
    static IHudServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IHudServices* services) { s_instance = services; }

private:
    inline static IHudServices* s_instance = nullptr;
};
