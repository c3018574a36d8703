#pragma once

#include "game/objects/IPlayerControlServices.h"

/// The player's control as a game without settings, camera, weapons, HUD or minigames answers it:
/// sensitivity 1, no inverted look, orientation setting 0, zoom ratio 1, no aim-assist lock, the
/// move stick always usable, no crane minigame, the 1024×600 layout, auto-levelling and aim assist
/// on. Test doubles derive from it and override what their test looks at.
class CNullPlayerControlServices : public IPlayerControlServices
{
public:
    float GetSensitivitySetting() override { return 1.0f; }
    bool IsInvertLook() override { return false; }
    int GetOrientationSetting() override { return 0; }
    float GetZoomRatio() override { return 1.0f; }
    bool IsAimTargetLocked() override { return false; }
    void SetManualLook() override {}
    bool IsMoveStickIgnored() override { return false; }
    bool IsCraneMinigameRunning() override { return false; }
    void MoveCrane(float /*x*/, float /*y*/) override {}
    bool Is1024x768Res() override { return false; }
    bool IsAutoLevelOn() override { return true; }
    bool IsAimAssistOn() override { return true; }
};
