#pragma once

/// What the player's touch control asks of the settings, the camera, the weapons, the HUD and the
/// minigames, which lie above the game objects. Their libraries install an implementation at
/// start-up; without one the control uses the defaults below: sensitivity 1, no inverted look,
/// orientation setting 0, zoom ratio 1, no aim-assist lock, the move stick always usable and
/// no crane minigame, auto-levelling on.
class IPlayerControlServices
{
public:
    virtual ~IPlayerControlServices() = default;

    /// The user's look sensitivity setting.
    virtual float GetSensitivitySetting() { return 1.0f; }
    /// The user's invert-look setting.
    virtual bool IsInvertLook() { return false; }
    /// The user's screen orientation setting.
    virtual int GetOrientationSetting() { return 0; }
    /// The camera's current field of view divided by 50 degrees.
    virtual float GetZoomRatio() { return 1.0f; }
    /// The weapon manager holds an aim-assist target lock.
    virtual bool IsAimTargetLocked() { return false; }
    /// Tells the weapon manager that the player is aiming by hand.
    virtual void SetManualLook() {}
    /// The HUD's move joystick reports the state in which its moves are ignored.
    virtual bool IsMoveStickIgnored() { return false; }
    /// A crane minigame runs (its controls are started and of the crane kind).
    virtual bool IsCraneMinigameRunning() { return false; }
    /// Moves the crane of the running minigame.
    virtual void MoveCrane(float /*x*/, float /*y*/) {}
    /// The screen uses the 1024×768 layout.
    virtual bool Is1024x768Res() { return false; }
    /// The user's auto-level setting (the view levels itself to the slope ahead).
    virtual bool IsAutoLevelOn() { return true; }
    /// The user's aim-assist setting.
    virtual bool IsAimAssistOn() { return true; }

    /// The installed services, or null.
    static IPlayerControlServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IPlayerControlServices* services) { s_instance = services; }

private:
    inline static IPlayerControlServices* s_instance = nullptr;
};
