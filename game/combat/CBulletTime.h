#pragma once

class CMemoryStream;

/// The slow-motion singleton, reached through `CBulletTime::Singleton` (null while no level
/// exists). It scales the game's frame time: entering ramps the time factor from 1 down to the
/// slow factor over 400 ms, leaving ramps it back, and the play clock sums the scaled steps. Slow
/// motion uses up a charge that recharges while it is off. While the ramps and slow motion run it
/// bends the pitch of the sound groups (keeping a list of story sounds at their own pitch), plays
/// its start and end sounds, shows the HUD glow and, on devices that have it, desaturates the
/// picture. The level creates it when a level starts loading and destroys it with the level. Times
/// in ms. Game thread only.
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

    /// Length of each ramp.
    static constexpr int RAMP_MS = 400;
    /// The charge a reset starts from.
    static constexpr int DEFAULT_CHARGE = 9500;
    /// The level's post effect that desaturates the picture.
    static constexpr int DESATURATE_POST_EFFECT = 6;
    /// The HUD clip shown while slow motion runs.
    static constexpr const char* GLOW_CLIP = "glow_slow";
    static constexpr const char* SOUND_IN = "sfx_slow_motion_in";
    static constexpr const char* SOUND_OUT = "sfx_slow_motion_out";

    /// Sounds that keep pitch 1 whatever the time factor.
    static const char* const s_soundsAtNormalPitch[43];
    /// Sounds that forbid the slow-motion sounds while they play.
    static const char* const s_forbiddingSounds[8];
    /// Forbids the slow-motion sounds only while the player watches a cinematic.
    static constexpr const char* FORBIDDING_IN_CINEMATIC = "m_mexico";

    static CBulletTime* Singleton;
    /// Whether the device has the high-graphics effects, which bullet time's desaturation needs;
    /// the application installs it. Without it the device has none.
    static bool (*s_isHighGraphicsDevice)();

    CBulletTime();
    ~CBulletTime();
    CBulletTime(const CBulletTime&) = delete;
    CBulletTime& operator=(const CBulletTime&) = delete;

    /// True while bullet time is enabled and entering or running.
    bool IsActive() const { return enabled && (state == BT_ENTERING || state == BT_ACTIVE); }

    /// Once per frame, before anything else of the frame, with the real frame time: the time
    /// factor of the state, the charge, the sound pitches, the desaturation, the glow, this frame's
    /// scaled step and the play clock.
    void Update(float realMs);
    /// The scaled step of this frame, at least 1.
    int GetTimeDelta() const { return timeDelta; }
    /// The play clock: the sum of the scaled steps.
    int GetPlayTime() const { return playTime; }
    float GetTimeFactor() const { return timeFactor; }

    /// Starts entering slow motion (nothing while disabled, entering or active); `drain` false,
    /// or a player watching a cinematic, lets it run without using up the charge.
    void Activate(bool drain);
    /// Starts leaving slow motion (nothing while inactive or leaving).
    void Deactivate();
    /// Disabling deactivates first.
    void SetEnabled(bool on);
    /// Adds `ms` to the charge (negative removes), kept within 0 … the maximum.
    void AddCharge(int ms);
    /// The charge the HUD shows.
    int GetCurrentCharge() const { return displayedCharge; }
    int GetMaximumCharge() const { return maximumCharge; }

    /// Inactive with a full default charge; the glow stopped at its first frame and hidden.
    void Reset();
    /// Sets the time factor until the next `Update` recomputes it.
    void SetTimeFactor(float factor) { timeFactor = factor; }
    void SetMaximumCharge(int ms) { maximumCharge = ms; }
    /// Recharge in ms per second.
    void SetRechargeSpeed(int msPerSecond) { rechargeSpeed = msPerSecond; }
    /// The slow factor back to 0.5.
    void ResetTargetTimeFactor() { slowFactor = 0.5f; }

    /// True when a sound that forbids the slow-motion sounds plays.
    bool SFXThatForbidsBulletTimeSFXIsPlaying() const;

    /// The checkpoint block: float slow factor, int play clock, int displayed charge, int charge
    /// (big-endian).
    void SaveSave(CMemoryStream& stream) const;
    /// Reads the block back, then the time factor is 1 and the state inactive (the time in the
    /// state stays). A slow factor that is not finite or not in (0, 1] becomes 0.5 and the charges
    /// are kept within 0 … the maximum (logged). False, nothing changed, when the block is cut off.
    bool SaveLoad(CMemoryStream& stream);

    BULLET_TIME_STATE state = BT_INACTIVE;
    /// Real time spent in the current state.
    int stateTime = 0;
    /// Instance name of the HUD glow clip.
    const char* glow = GLOW_CLIP;
    int maximumCharge = DEFAULT_CHARGE;
    /// The charge the HUD shows; follows `charge` at the recharge speed.
    int displayedCharge = DEFAULT_CHARGE;
    int charge = DEFAULT_CHARGE;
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
    /// Lowest pitch of the "SFX" and "VFX" sound groups.
    float effectsMinPitch = 0.5f;
    /// Lowest pitch of the "MUSIC" sound group.
    float musicMinPitch = 0.8f;

private:
    /// Nothing when `s` is the current state; entering straight from leaving reverses the ramp
    /// from where it is.
    void setState(BULLET_TIME_STATE s);
    /// The sound groups follow the time factor; the listed sounds stay at pitch 1.
    void updatePitches() const;
    /// Runs or stops the desaturation post effect with strength `d`.
    void updateDesaturation(float d) const;
};
