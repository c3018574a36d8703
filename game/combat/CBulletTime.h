#pragma once

class CMemoryStream;

/// The slow-motion singleton, reached through `CBulletTime::Singleton` (null while no level
/// exists). It scales the game's frame time: entering ramps the time factor from 1 down to the
/// slow factor over 400 ms, leaving ramps it back, and the play clock sums the scaled steps. Slow
/// motion uses up a charge that recharges while it is off. This form runs the clock, the ramps,
/// the charge and the switches; the sounds, the HUD glow and the desaturation effect come with the
/// level's presentation. The level creates it when a level starts loading and destroys it with
/// the level. Times in ms. Game thread only.
class CBulletTime
{
public:
    /// 0 inactive, 1 entering, 2 active, 3 leaving.
    enum BULLET_TIME_STATE
    {
        BT_INACTIVE = 0,
        BT_ENTERING = 1,
        BT_ACTIVE = 2,
        BT_LEAVING = 3
    };

    static CBulletTime* Singleton;

    CBulletTime();
    ~CBulletTime();
    CBulletTime(const CBulletTime&) = delete;
    CBulletTime& operator=(const CBulletTime&) = delete;

    /// True while bullet time is enabled and entering or running.
    bool IsActive() const { return enabled && (state == BT_ENTERING || state == BT_ACTIVE); }

    /// Once per frame with the real frame time: the time factor of the state, the charge, this
    /// frame's scaled step and the play clock.
    void Update(float realMs);
    /// The scaled step of this frame, at least 1.
    int GetTimeDelta() const { return timeDelta; }
    /// The play clock: the sum of the scaled steps.
    int GetPlayTime() const { return playTime; }
    float GetTimeFactor() const { return timeFactor; }

    /// Starts entering slow motion (nothing while disabled, entering or active); `drain` false
    /// lets it run without using up the charge.
    void Activate(bool drain);
    /// Starts leaving slow motion (nothing while inactive or leaving).
    void Deactivate();
    /// Disabling deactivates first.
    void SetEnabled(bool on);
    /// Adds `ms` to the charge (negative removes), kept within 0 … the maximum.
    void AddCharge(int ms);
    int GetCurrentCharge() const { return displayedCharge; }
    int GetMaximumCharge() const { return maximumCharge; }

    /// The checkpoint block: float slow factor, int play clock, int displayed charge, int charge
    /// (big-endian).
    void SaveSave(CMemoryStream& stream) const;
    /// Reads the block back, then the time factor is 1 and the state inactive (the time in the
    /// state stays). False, nothing changed, when the block is cut off.
    bool SaveLoad(CMemoryStream& stream);

    BULLET_TIME_STATE state = BT_INACTIVE;
    /// Real time spent in the current state.
    int stateTime = 0;
    int maximumCharge = 9500;
    /// The charge the HUD shows; follows `charge` at the recharge speed.
    int displayedCharge = 9500;
    int charge = 9500;
    /// Recharge in ms per second.
    int rechargeSpeed = 475;
    int timeDelta = 0;
    int playTime = 0;
    float timeFactor = 1.0f;
    /// Time factor of full slow motion.
    float slowFactor = 0.5f;
    bool drainCharge = true;
    /// False in multiplayer: bullet time is never active.
    bool enabled = true;

private:
    /// Nothing when `s` is the current state; entering straight from leaving reverses the ramp
    /// from where it is.
    void setState(BULLET_TIME_STATE s);
};
