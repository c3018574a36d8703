/*
 * Lets game objects drive the HUD through the IHudServices interface, by passing their calls on to
 * the Flash front end. Most calls fetch the current HudState from FlashManager through hud() and
 * forward to it; the rest use the manager itself, the customize-controls menu or the level. A
 * command that finds no HUD is dropped, not queued, and a HUD query then gives a neutral answer
 * such as false or -1. The manager pointer is used unchecked, so FlashManager must exist before
 * the first call. UI_InstallHudServices hands the single object to the interface.
 */
#include "game/ui/hud/HudServices.h"

#include "game/objects/IHudServices.h"
#include "game/level/CLevel.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

namespace
{
// Looked up again on every call instead of being stored, because a HudState lives only as long as
// its in-game movie and a kept pointer could outlive it. Null means there is no HUD now.
Menus::HudState* hud()
{
    return FlashManager::GetInstance()->GetHud();
}

// Has no data members: what the calls change lives in the HUD, the menus or the manager. That is
// why one static instance can serve successive HUDs.
class HudServices : public IHudServices
{
public:
    int GetMenuDepth() override { return FlashManager::GetInstance()->GetDepth(); }
    bool HasHud() override { return hud() != nullptr; }
    // Gives -1 both when there is no HUD and when no widget has the event id, so a caller that
    // must tell the two apart has to ask HasHud first.
    int HudGetButtonState(int id) override
    {
        Menus::HudState* state = hud();
        FlashEventableObject* button = state != nullptr ? state->GetButton(id) : nullptr;
        return button != nullptr ? button->GetState() : -1;
    }
    void HudShowAll() override
    {
        if (Menus::HudState* state = hud())
            state->ShowAll();
    }
    // A hide requested while there is no HUD is lost: a HudState built afterwards starts with its
    // hidden flag false.
    void HudHideAll() override
    {
        if (Menus::HudState* state = hud())
            state->HideAll();
    }
    void HudShowCrosshair(bool show) override
    {
        if (Menus::HudState* state = hud())
            state->ShowCrosshair(show);
    }
    void HudShowKillerInfo() override
    {
        if (Menus::HudState* state = hud())
            state->ShowKillerInfo();
    }
    // The multiplayer feed.
    void HudAddNotification(int playerId, int kind) override
    {
        if (Menus::HudState* state = hud())
            state->AddNotification(playerId, kind);
    }
    void HudAddXPNotification(int experience, int flags) override
    {
        if (Menus::HudState* state = hud())
            state->AddXPNotification(experience, flags);
    }
    void HudAddKillNotification(int killerId, int victimId, int weaponId, bool headshot) override
    {
        if (Menus::HudState* state = hud())
            state->AddKillNotification(killerId, victimId, weaponId, headshot);
    }
    void HudUpdateScoreBoard() override { FlashManager::GetInstance()->UpdateScoreBoard(); }
    void HudShowConnectivityProblem(bool show) override
    {
        if (Menus::HudState* state = hud())
            state->ShowConnectivityProblem(show);
    }
    void HudSetCrosshairType(int type) override
    {
        if (Menus::HudState* state = hud())
            state->SetCrosshairType(type);
    }
    // Uses the same screen coordinates as the HUD's own start position, which is half the screen
    // width and height: 512, 384 on a 1024 by 768 screen.
    void HudSetCrosshairPosition(int x, int y) override
    {
        if (Menus::HudState* state = hud())
            state->SetCrosshairPosition(x, y);
    }
    void HudSetCrosshairColorTransform(unsigned multiply, unsigned add) override
    {
        if (Menus::HudState* state = hud())
            state->SetCrosshairColorTransform(multiply, add);
    }
    void HudSetCrosshairScale(float scale) override
    {
        if (Menus::HudState* state = hud())
            state->SetCrosshairScale(scale);
    }
    void HudEnableSniperMode(bool enable) override
    {
        if (Menus::HudState* state = hud())
            state->EnableSniperMode(enable);
    }
    void HudSniperZoomOut() override
    {
        if (Menus::HudState* state = hud())
            state->SniperZoomOut();
    }
    void HudHideTextHint() override
    {
        if (Menus::HudState* state = hud())
            state->HideTextHint();
    }
    // Goes to the manager without checking for a HUD, unlike HudSetButtonState, so the manager
    // decides what happens when there is none.
    void SetButtonVisible(int id, bool visible) override
    {
        FlashManager::GetInstance()->SetButtonVisible(id, visible);
    }
    // Setting a position also turns the objective on. To move it while keeping it hidden, call
    // HudShowRadarObjective(false) after this call, not before it.
    void HudSetTargetObjective(const vitrel::core::vector3d<float>& position) override
    {
        if (Menus::HudState* state = hud())
            state->SetTargetObjective(position);
    }
    void HudShowRadarObjective(bool show) override
    {
        // GetRadar needs no null check of its own: the HudState constructor creates the radar and
        // the destructor releases it.
        if (Menus::HudState* state = hud())
            state->GetRadar().ShowObjective(show);
    }
    bool HasCustomizeControls() override
    {
        return FlashManager::GetInstance()->GetCustomizeControls() != nullptr;
    }
    void CustomizeControlsHideUnneededStuff() override
    {
        // The menu is a separate screen from the HUD, so it is tested by its own pointer; a HUD
        // being present says nothing about it.
        if (Menus::IgmCustomizeControlssMenu* menu = FlashManager::GetInstance()->GetCustomizeControls())
            menu->HideUnneededStuff();
    }
    void CustomizeControlsRefreshButtons() override
    {
        if (Menus::IgmCustomizeControlssMenu* menu = FlashManager::GetInstance()->GetCustomizeControls())
            menu->RefreshButtons();
    }

    // The level's flow.

    bool HudIsCrouching() override
    {
        // Without a HUD the answer is false, the same as for a standing player.
        Menus::HudState* state = hud();
        return state && state->IsCrouching();
    }
    // Flips whatever stance the HUD holds, so two calls cancel out. Use HudSetCrouching when a
    // definite stance is wanted.
    void HudToggleCrouching() override
    {
        if (Menus::HudState* state = hud())
            state->ToggleCrouching();
    }
    std::string GetCurrentMenuName() override { return FlashManager::GetInstance()->GetCurrentMenuName(); }
    void HudSetButtonState(int id, int state) override
    {
        // The HUD pointer is named hudState because the parameter `state` would otherwise be
        // shadowed and the wrong value passed to SetState.
        if (Menus::HudState* hudState = hud())
            if (FlashEventableObject* button = hudState->GetButton(id))
                button->SetState(state);
    }

    // Clips of the HUD movie.

    void HudSetClipVisible(const char* clip, bool visible) override
    {
        // The clip is addressed by name through the manager, not through HudState, so the HUD test
        // has to be made here; a null name is dropped as well.
        if (hud() != nullptr && clip != nullptr)
            FlashManager::GetInstance()->SetVisible(clip, visible, false);
    }
    void HudGotoClipFrame(const char* clip, int frame, bool play) override
    {
        if (hud() != nullptr && clip != nullptr)
            FlashManager::GetInstance()->GotoFrame(clip, frame, play);
    }
    void HudGotoClipLabel(const char* clip, const char* label, bool play) override
    {
        // The const char* label selects the label overload of GotoFrame, where HudGotoClipFrame
        // uses the numeric one. A null label is stopped here together with a null clip.
        if (hud() != nullptr && clip != nullptr && label != nullptr)
            FlashManager::GetInstance()->GotoFrame(clip, label, play);
    }
    bool HudIsClipPlaying(const char* clip) override
    {
        // The order of the tests matters: the temporary handle is built last, so it is never made
        // from a null name or without a HUD.
        return hud() != nullptr && clip != nullptr && FlashCharacter(clip, false).IsPlaying();
    }
    void HudSetClipAlpha(const char* clip, float alpha) override
    {
        if (hud() != nullptr && clip != nullptr)
            FlashManager::GetInstance()->SetAlpha(clip, alpha);
    }
    // False also when there is no HUD, so it does not prove that the HUD is on screen; combine it
    // with HasHud for that.
    bool HudIsHiddenByHideAll() override
    {
        Menus::HudState* state = hud();
        return state && state->IsHidden();
    }

    // The player's controls.

    void HudSetCrouching(bool crouch, bool force) override
    {
        // The second flag is passed by position to the parameter HudState calls `animate`, the one
        // ToggleCrouching sets to true.
        if (Menus::HudState* state = hud())
            state->SetCrouching(crouch, force);
    }
    bool HudIsButtonVisible(int id) override { return FlashManager::GetInstance()->IsButtonVisible(id); }
    void HudAddRadarTarget(CGameObject* enemy) override
    {
        if (Menus::HudState* state = hud())
            state->AddRadarTarget(enemy);
    }
    void HudRemoveRadarTarget(CGameObject* enemy) override
    {
        if (Menus::HudState* state = hud())
            state->RemoveRadarTarget(enemy);
    }
    // Does nothing once the HUD is gone, so a level may still call it, or HudRemoveRadarTarget,
    // after the HUD has closed.
    void HudClearRadarTargets() override
    {
        if (Menus::HudState* state = hud())
            state->ClearRadarTargets();
    }
    // The match's waiting banner closes with its animation; the countdown and the target label
    // follow the match manager.
    void HudShowWaitingText(bool show) override
    {
        // The false is HudState's `immediately` flag, so this interface offers no way to drop the
        // banner at once.
        if (Menus::HudState* state = hud())
            state->ShowWaitingText(show, false);
    }
    // A null text is passed on, not filtered like a null clip name, because HudState takes it as a
    // request for the default string.
    void HudShow321(bool show, const char* text) override
    {
        if (Menus::HudState* state = hud())
            state->Show321(show, text);
    }
    void HudUpdateMpTargetVisibility(bool show) override
    {
        if (Menus::HudState* state = hud())
            state->UpdateMpTargetVisibility(show);
    }
    // Hides the sprint button's highlight clip and nothing more; the button widget keeps its
    // state.
    void HudReleaseSprintButton() override
    {
        if (Menus::HudState* state = hud())
            state->ReleaseSprintButton();
    }
    void HudResetMoveJoystick() override
    {
        if (Menus::HudState* state = hud())
            state->ResetMoveJoystick();
    }
    // Does not hide the widget. It puts it on the list that ShowAll restores, so a button the game
    // has hidden itself comes back with the others.
    void HudAddHiddenByHideAll(int id) override
    {
        if (Menus::HudState* state = hud())
            state->AddHiddenByHideAll(id);
    }
    void HudUpdateSniperAndJumpButtonsMP() override
    {
        if (Menus::HudState* state = hud())
            state->UpdateSniperAndJumpButtonsMP();
    }

    // The level's messages and the armour notice.

    void HudShowDialog(const char* text) override
    {
        if (Menus::HudState* state = hud())
            state->ShowDialog(text);
    }
    void HudHideDialog() override
    {
        if (Menus::HudState* state = hud())
            state->HideDialog();
    }
    void HudShowTextHint(const char* text, bool flag, bool objective) override
    {
        // `flag` arrives as `asWarning`, which sends the text to the panel's warning field.
        if (Menus::HudState* state = hud())
            state->ShowTextHint(text, flag, objective);
    }
    void OnArmorEquipped(int type) override
    {
        if (Menus::HudState* state = hud())
            state->OnArmorEquipped(type);
    }

    // Pickup notice and weapon switcher.

    void HudPickNotify(int icon, int amount) override
    {
        if (Menus::HudState* state = hud())
            state->PickNotify(icon, amount);
    }
    // Reaches the current HUD's switcher only. A new HudState builds a new WeaponSwitcher without
    // a weapon manager, so an earlier call does not carry over to it.
    void HudWeaponSwitcherInit(CWeaponManager* weapons) override
    {
        if (Menus::WeaponSwitcher* switcher = weaponSwitcher())
            switcher->Init(weapons);
    }
    void HudWeaponSwitcherUpdateInstantly() override
    {
        if (Menus::WeaponSwitcher* switcher = weaponSwitcher())
            switcher->UpdateInstantly();
    }
    void HudWeaponSwitcherSwitchTo(int weaponId) override
    {
        if (Menus::WeaponSwitcher* switcher = weaponSwitcher())
            switcher->SwitchTo(weaponId);
    }

    // Control modes and hits.

    void HudSlomoButtonShouldInteract(bool interact) override
    {
        if (Menus::HudState* state = hud())
            state->SlomoButtonShouldInteract(interact);
    }
    void HudShowHitIndicator(const vitrel::core::vector3d<float>& position) override
    {
        if (Menus::HudState* state = hud())
            state->ShowHitIndicator(position);
    }
    // Asks the level, not HudState: IsSniperMode there is the HUD's control mode, a separate flag
    // from the zoom reported here. Both a HUD and a level must exist for the answer to be true.
    bool HudIsSniperZoomed() override
    {
        CLevel* level = CLevel::GetLevel();
        return hud() != nullptr && level != nullptr && level->IsSniperZoomed();
    }

private:
    // Null either when there is no HUD or when its widget list has no switcher, so one test in the
    // callers covers both cases.
    static Menus::WeaponSwitcher* weaponSwitcher()
    {
        Menus::HudState* state = hud();
        return state ? state->GetWeaponSwitcher() : nullptr;
    }
};

// Static storage keeps the address valid until the program ends, which the pointer given to
// IHudServices relies on. It was not made with new and must never be deleted.
HudServices s_hudServices;
} // namespace

// Passes the address of the same object however often it is called.
void UI_InstallHudServices()
{
    IHudServices::Set(&s_hudServices);
}
