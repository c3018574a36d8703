#pragma once

/// What the player's touch control asks of the settings, the camera, the weapons, the HUD and the
/// minigames, which lie above the game objects. The application installs the one implementation at
/// start-up, which answers every call; a caller without one installed reads a fresh game's
/// settings (sensitivity 1, no inverted look, auto-levelling and aim assist on).
class IPlayerControlServices
{
public:
    virtual ~IPlayerControlServices() = default;

    /// The user's look sensitivity setting.
    virtual float GetSensitivitySetting() = 0;
    /// The user's invert-look setting.
    virtual bool IsInvertLook() = 0;
    /// The user's screen orientation setting.
    virtual int GetOrientationSetting() = 0;
    /// The camera's current field of view divided by 50 degrees.
    virtual float GetZoomRatio() = 0;
    /// The weapon manager holds an aim-assist target lock.
    virtual bool IsAimTargetLocked() = 0;
    /// Tells the weapon manager that the player is aiming by hand.
    virtual void SetManualLook() = 0;
    /// The HUD's move joystick reports the state in which its moves are ignored.
    virtual bool IsMoveStickIgnored() = 0;
    /// A crane minigame runs (its controls are started and of the crane kind).
    virtual bool IsCraneMinigameRunning() = 0;
    /// Moves the crane of the running minigame.
    virtual void MoveCrane(float x, float y) = 0;
    /// The screen uses the 1024×768 layout.
    virtual bool Is1024x768Res() = 0;
    /// The user's auto-level setting (the view levels itself to the slope ahead).
    virtual bool IsAutoLevelOn() = 0;
    /// The user's aim-assist setting.
    virtual bool IsAimAssistOn() = 0;

    /// The installed services, or null.
    static IPlayerControlServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IPlayerControlServices* services) { s_instance = services; }

private:
    inline static IPlayerControlServices* s_instance = nullptr;
};
