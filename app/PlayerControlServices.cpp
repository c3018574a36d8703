/*
 * Answers the player control's questions by looking up the settings, level, weapon, HUD and
 * minigame singletons afresh on each call. Nothing is cached, so a changed setting or a new level
 * shows in the next answer. Each of those lookups may yield null, and then a query returns a
 * neutral value and a command does nothing. `APP_InstallPlayerControlServices` registers the one
 * stateless object that does this.
 */
#include "app/PlayerControlServices.h"

#include "app/AppPlatform.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/objects/IWeaponServices.h"
#include "game/shop/CGameSettings.h"

namespace
{

/// The move joystick's widget and the state in which it ignores moves.
constexpr int kMoveJoystickWidget = 0;
constexpr int kMoveJoystickIgnoring = 4;
/// The minigame kind of the crane.
constexpr int kCraneMinigame = 1;

class PlayerControlServices : public IPlayerControlServices
{
public:
    float GetSensitivitySetting() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_fSensitivity
                                        : CGameSettings::DEFAULT_SENSITIVITY;
    }
    bool IsInvertLook() override
    {
        // Without settings the look is not inverted.
        return CGameSettings::Singleton && CGameSettings::Singleton->m_bInvertLook;
    }
    int GetOrientationSetting() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_iOrientation
                                        : CGameSettings::DEFAULT_ORIENTATION;
    }
    float GetZoomRatio() override
    {
        CLevel* level = CLevel::GetLevel();
        CGameCamera* camera = level ? level->GetGameCamera() : nullptr;
        // A ratio of 1 stands in while there is no level or the level has no camera.
        return camera ? camera->GetZoomRatio() : 1.0f;
    }
    bool IsAimTargetLocked() override
    {
        IWeaponServices* weapons = IWeaponServices::Get();
        return weapons && weapons->IsTargetLocked();
    }
    void SetManualLook() override
    {
        if (IWeaponServices* weapons = IWeaponServices::Get())
            weapons->SetManualLook();
    }
    bool IsMoveStickIgnored() override
    {
        IHudServices* hud = IHudServices::Get();
        // Without a HUD the stick counts as not ignored, so movement is not blocked.
        return hud && hud->HudGetButtonState(kMoveJoystickWidget) == kMoveJoystickIgnoring;
    }
    bool IsCraneMinigameRunning() override
    {
        IMinigameServices* minigame = IMinigameServices::Get();
        // The kind is compared only once a minigame has started; a started minigame of another
        // kind gives false.
        return minigame && minigame->IsStarted() && minigame->GetKind() == kCraneMinigame;
    }
    void MoveCrane(float x, float y) override
    {
        if (IMinigameServices* minigame = IMinigameServices::Get())
            minigame->MoveCrane(x, y);
    }
    // The leading `::` picks the global function; without it the method would call itself without
    // end.
    bool Is1024x768Res() override { return ::Is1024x768Res(); }
    bool IsAutoLevelOn() override
    {
        // Auto levelling, like the aim assist below, counts as on until the settings exist.
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_bAutoLevel : true;
    }
    /// The saved setting the options menu toggles.
    bool IsAimAssistOn() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_bAimAssist : true;
    }
};

} // namespace

void APP_InstallPlayerControlServices()
{
    // Holds no data, so installing it again just registers the same object.
    static PlayerControlServices services;
    IPlayerControlServices::Set(&services);
}
