#pragma once

class CMemoryStream;

/// What the game objects and the presentation above them ask of bullet time: its play clock and
/// switching it on and off. The combat library installs its implementation at start-up, which
/// answers as below while no level has bullet time; callers check `Get` for null.
class IBulletTimeServices
{
public:
    virtual ~IBulletTimeServices() = default;

    /// The play clock in ms: the sum of the scaled frame steps, slower while bullet time runs.
    virtual int GetPlayTime() = 0;
    /// The frame's scaled step in ms (0 without bullet time).
    virtual int GetTimeDelta() = 0;
    virtual bool IsActive() = 0;
    /// Starts bullet time; `drainCharge` false lets it run without using up the charge.
    virtual void Activate(bool drainCharge) = 0;
    virtual void Deactivate() = 0;
    /// Back to inactive with a full charge and the HUD glow hidden.
    virtual void Reset() = 0;

    /// The current time factor (1 outside bullet time).
    virtual float GetTimeFactor() = 0;
    /// The time factor of full slow motion (0.5 unless changed), and changing it.
    virtual float GetSlowMotionFactor() = 0;
    virtual void SetSlowMotionFactor(float factor) = 0;

    // The level's frame, lifecycle and checkpoint.

    /// Makes the bullet time of a level that starts loading when none exists; in multiplayer it
    /// is switched off.
    virtual void Prepare(bool multiplayer) = 0;
    /// Advances bullet time by the real frame step and returns the frame's scaled step (never
    /// below 1); without bullet time the real step.
    virtual int Update(int realMs) = 0;
    /// Deletes the level's bullet time.
    virtual void Destroy() = 0;
    /// Bullet time's block of the level's checkpoint; `SaveLoad` false when it is cut off.
    virtual void SaveSave(CMemoryStream& stream) = 0;
    virtual bool SaveLoad(CMemoryStream& stream) = 0;

    /// The installed bullet-time services, or null.
    static IBulletTimeServices* Get() { return s_instance; }
    /// Whether services are installed and bullet time is active.
    static bool IsActiveNow() { return s_instance != nullptr && s_instance->IsActive(); }
    /// Installs `services` (not owned; null removes them).
    static void Set(IBulletTimeServices* services) { s_instance = services; }

private:
    inline static IBulletTimeServices* s_instance = nullptr;
};
