#pragma once

#include "game/objects/IHudServices.h"

/// The front end as a game without a HUD answers: the menu stack is empty, there is no HUD and no
/// customize-controls menu, widget states read -1 and every request does nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullHudServices : public IHudServices
{
public:
    int GetMenuDepth() override { return 0; }
    bool HasHud() override { return false; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool /*show*/) override {}
    void HudShowKillerInfo() override {}
    void HudAddNotification(int /*playerId*/, int /*kind*/) override {}
    void HudAddXPNotification(int /*experience*/, int /*flags*/) override {}
    void HudAddKillNotification(int /*killerId*/, int /*victimId*/, int /*weaponId*/,
                                bool /*headshot*/) override
    {
    }
    void HudUpdateScoreBoard() override {}
    void HudShowConnectivityProblem(bool /*show*/) override {}
    void HudEnableSniperMode(bool /*enable*/) override {}
    void HudSniperZoomOut() override {}
    void HudHideTextHint() override {}
    void SetButtonVisible(int /*id*/, bool /*visible*/) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudShowDialog(const char* /*text*/) override {}
    void HudHideDialog() override {}
    void HudShowTextHint(const char* /*text*/, bool /*flag*/, bool /*objective*/) override {}
    void HudSlomoButtonShouldInteract(bool /*interact*/) override {}
    int HudGetButtonState(int /*id*/) override { return -1; }
    bool HudIsCrouching() override { return false; }
    void HudToggleCrouching() override {}
    std::string GetCurrentMenuName() override { return std::string(); }
    void HudSetButtonState(int /*id*/, int /*state*/) override {}
    void HudSetTargetObjective(const vitrel::core::vector3d<float>& /*position*/) override {}
    void HudShowRadarObjective(bool /*show*/) override {}
    void HudShowHitIndicator(const vitrel::core::vector3d<float>& /*position*/) override {}
    void HudSetCrouching(bool /*crouch*/, bool /*force*/) override {}
    bool HudIsButtonVisible(int /*id*/) override { return false; }
    void HudAddRadarTarget(CGameObject* /*enemy*/) override {}
    void HudRemoveRadarTarget(CGameObject* /*enemy*/) override {}
    void HudClearRadarTargets() override {}
    void HudShowWaitingText(bool /*show*/) override {}
    void HudShow321(bool /*show*/, const char* /*text*/) override {}
    void HudUpdateMpTargetVisibility(bool /*show*/) override {}
    void HudReleaseSprintButton() override {}
    void HudResetMoveJoystick() override {}
    void HudAddHiddenByHideAll(int /*id*/) override {}
    void HudUpdateSniperAndJumpButtonsMP() override {}
    void HudSetClipVisible(const char* /*clip*/, bool /*visible*/) override {}
    void HudGotoClipFrame(const char* /*clip*/, int /*frame*/, bool /*play*/) override {}
    void OnArmorEquipped(int /*type*/) override {}
    bool HudIsSniperZoomed() override { return false; }
    void HudPickNotify(int /*icon*/, int /*amount*/) override {}
    void HudWeaponSwitcherInit(CWeaponManager* /*weapons*/) override {}
    void HudWeaponSwitcherUpdateInstantly() override {}
    void HudWeaponSwitcherSwitchTo(int /*weaponId*/) override {}
    void HudSetCrosshairType(int /*type*/) override {}
    void HudSetCrosshairPosition(int /*x*/, int /*y*/) override {}
    void HudSetCrosshairColorTransform(unsigned /*multiply*/, unsigned /*add*/) override {}
    void HudSetCrosshairScale(float /*scale*/) override {}
    void HudGotoClipLabel(const char* /*clip*/, const char* /*label*/, bool /*play*/) override {}
    bool HudIsClipPlaying(const char* /*clip*/) override { return false; }
    void HudSetClipAlpha(const char* /*clip*/, float /*alpha*/) override {}
    bool HudIsHiddenByHideAll() override { return false; }
};
