#pragma once

#include "engine/core/vector3d.h"

#include <cstddef>
#include <vector>

class CArmorManager;
class CGameObject;
class IComponent;

/// One participant of a multiplayer match, held in `MpManager`'s player list by player index: its
/// game object, its match statistics, two time-stamped position histories, the connectivity
/// bookkeeping of the match manager, its active skill and an armour manager of its own. The record
/// owns its game object and its armour manager. Main thread only.
class MpPlayer
{
public:
    /// Skill factors by skill id 0..18 (see the Get...Factor operations).
    static constexpr int SKILL_COUNT = 19;
    static const float E_SKILL_VALUES[SKILL_COUNT];
    /// Kill flags: a headshot; a kill that followed the killer's previous one closely.
    static constexpr int KILL_FLAG_HEADSHOT = 1;
    static constexpr int KILL_FLAG_STREAK = 4;
    /// Component type of the remote player component.
    static constexpr int REMOTE_PLAYER_COMPONENT_TYPE = 34;

    /// Makes the armour manager through the installed factory (none without one). The second
    /// argument is always 0 and has no effect.
    MpPlayer(int index, int);
    /// Frees the histories, the armour manager and the game object.
    ~MpPlayer();
    MpPlayer(const MpPlayer&) = delete;
    MpPlayer& operator=(const MpPlayer&) = delete;

    /// One position of the player at a match time.
    struct PlayerPosition
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        /// Match time in ms.
        int time = 0;
    };

    /// The participant's game object (owned; deleted with the record); null when none is bound.
    CGameObject* m_object = nullptr;
    /// Armour state of this participant (owned); null when no armour factory is installed.
    CArmorManager* m_armor = nullptr;
    /// Multiplayer skill id 0..18, 0 none.
    int m_activeSkill = 0;
    /// Player index 0..11, the slot in the match manager's list.
    int m_index;
    /// Team: 0 none, 1 or 2 in team games.
    int m_team = 0;
    /// Set when the participant dies or changes team, cleared when it respawns.
    bool m_awaitingRespawn = false;
    /// Who killed this participant last (not a team mate, not itself); not owned.
    MpPlayer* m_lastKiller = nullptr;
    /// Whom this participant killed last; not owned.
    MpPlayer* m_lastVictim = nullptr;
    /// Time of the last kill (ms), written by the server's damage handling; 0 after a death.
    int m_lastKillTime = 0;
    /// Time the participant last took damage (ms); health regenerates 6000 ms after it.
    int m_lastDamageTime = 0;
    /// Total experience points (the career total, loaded when the match starts).
    int m_experience = 0;
    int m_kills = 0;
    int m_deaths = 0;
    /// Consecutive quick kills.
    int m_killStreak = 0;
    /// The render time the avatar was drawn at on the previous frame (ms); 0 before the first.
    int m_lastRenderTime = 0;
    /// How far the peer's clock runs ahead of the match clock, in ms.
    int m_timeOffset = 0;
    /// Positions received from the peer, oldest first (fewer than 64).
    std::vector<PlayerPosition> m_receivedPositions;
    /// Where the participant was drawn, oldest first, each frame appended by its player component,
    /// which keeps fewer than 64 samples.
    std::vector<PlayerPosition> m_renderedPositions;
    /// Where the avatar respawned; zero when no respawn is pending.
    vitrel::core::vector3d<float> m_respawnPosition;
    /// Match time (ms) of the last respawn.
    int m_respawnTime = 0;
    /// Interpolations that ran past the newest sample (extrapolations, disconnects) in the current
    /// connectivity window, the window's start (ms), the judged state (0 good, 1 low, 2 bad) and
    /// since when it is bad (ms; 0 not bad).
    int m_extrapolationCount = 0;
    int m_disconnectCount = 0;
    int m_connectivityWindowStart = 0;
    int m_connectivityState = 0;
    int m_badSince = 0;
    /// The participant's aim pitch in degrees, as it last reported it.
    float m_aimPitch = 0.0f;
    /// What the participant does (bit 0 moving, 1 sprinting, 2 crouching, 3 diving, 4 aiming,
    /// 5 shooting animation, 6 nothing loaded).
    int m_actionBits = 0;

    /// Taking part in the running round (not waiting to join or respawn).
    bool m_inPlay = false;
    /// The participant is dead until it respawns.
    bool m_dead = false;
    /// How far behind the match clock its avatar is drawn (ms).
    int m_renderDelay = 0;
    /// Where the participant was last known to be.
    vitrel::core::vector3d<float> m_lastKnownPosition;

    /// Last killer, last victim, last kill time, experience, kills, deaths and streak become 0.
    void ResetStatistics();
    /// Clears the timers, the connectivity counters and both histories, then the statistics; the
    /// object, armour, skill, index, team, clock offset, respawn data and connectivity state stay.
    void Reset();

    /// The multiplayer level (1 to 72) of the experience total.
    int GetPlayerLevel() const;
    /// Always 0: a kill registered by the server grants no experience through it.
    int GetXPGain(int killFlags) const;
    /// Factors of the active skill; 1 where the skill grants none.
    float GetHealthRegenFactor() const;
    float GetReloadAnimScale() const;
    float GetRunAnimFactor() const;
    float GetSprintAnimFactor() const;
    /// Skills 10..12: 2 with a chance of 5, 10 or 15 percent (one `random(0, 100)` draw), else 1.
    float GetDamageFactor() const;

    /// Counts a kill of `victim` by this participant.
    void OnKill(MpPlayer* victim, int experienceGain, int killFlags);
    /// Counts a death of this participant by `killer`.
    void OnDeath(MpPlayer* killer, int deathAnimation);
    /// The object's remote player component, or null (no object, or the local player).
    IComponent* GetRemotePlayerComponent() const;

    /// Appends `position` to `m_renderedPositions`, then drops the oldest samples beyond
    /// `kRenderedPositionsKept`.
    void AddRenderedPosition(const PlayerPosition& position);
    /// Most samples `m_renderedPositions` keeps.
    static constexpr std::size_t kRenderedPositionsKept = 63;

    /// The position at match time `time`: with fewer than two samples the object's position (the
    /// origin without one); a sample at exactly that time as it is; else along the segment around
    /// it, extrapolated along the first or last segment outside the span. Two samples of one time
    /// give the later one (no division).
    vitrel::core::vector3d<float> GetPositionInTime(const std::vector<PlayerPosition>& history,
                                                    int time) const;
    /// The newest index of `history` whose time is at or before `time`; -1 when none is.
    static int GetIndexOfPositionInTime(const std::vector<PlayerPosition>& history, int time);
};
