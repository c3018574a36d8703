#pragma once

#include "engine/core/vector3d.h"

#include <cstddef>
#include <vector>

class CGameObject;

/// One participant of a multiplayer match, held in `MpManager`'s player list by player index. This
/// form holds the match statistics that the achievements read.
class MpPlayer
{
public:
    /// The second argument is always 0 and has no effect.
    MpPlayer(int index, int);
    MpPlayer(const MpPlayer&) = delete;
    MpPlayer& operator=(const MpPlayer&) = delete;

    /// Player index 0..11, the slot in the match manager's list.
    int m_index;
    /// Team: 0 none, 1 or 2 in team games.
    int m_team = 0;
    /// Taking part in the running round (not waiting to join or respawn).
    bool m_inPlay = false;
    /// Total experience points (the career total, loaded when the match starts).
    int m_experience = 0;
    int m_kills = 0;
    int m_deaths = 0;
    /// Consecutive quick kills.
    int m_killStreak = 0;
    /// The participant that killed this one last; null when none (kept until the team changes).
    MpPlayer* m_lastKiller = nullptr;

    /// The multiplayer level (1 to 72) of the experience total.
    int GetPlayerLevel() const;
    /// Playback-speed multipliers of the run and sprint animations from the active skill; 1 without
    /// one (no skills exist in this form).
    float GetRunAnimFactor() const { return 1.0f; }
    float GetSprintAnimFactor() const { return 1.0f; }
    /// The factor on the player's reload animation from its active skill; 1 without one.
    float GetReloadAnimScale() const { return 1.0f; }

    /// One position of the player at a match time.
    struct PlayerPosition
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        /// Match time in ms.
        int time = 0;
    };

    /// The player's game object; null when none is bound.
    CGameObject* m_object = nullptr;
    /// How far the peer's clock runs ahead of the match clock, in ms.
    int m_timeOffset = 0;
    /// Positions received from the peer, oldest first.
    std::vector<PlayerPosition> m_receivedPositions;
    /// Set when the participant dies or changes team, cleared when it respawns.
    bool m_awaitingRespawn = false;
    /// Where the participant was drawn, oldest first, each frame appended by its player component,
    /// which keeps fewer than 64 samples.
    std::vector<PlayerPosition> m_renderedPositions;
    /// Most samples `m_renderedPositions` keeps.
    static constexpr std::size_t kRenderedPositionsKept = 63;
    /// Appends `position` to `m_renderedPositions`, then drops the oldest samples beyond
    /// `kRenderedPositionsKept`.
    void AddRenderedPosition(const PlayerPosition& position);
    /// What the participant does (bit 0 moving, 1 sprinting, 2 crouching, 3 diving, 4 aiming,
    /// 5 shooting animation, 6 nothing loaded).
    int m_actionBits = 0;
    /// The participant is dead until it respawns.
    bool m_dead = false;
    /// The participant's aim pitch in degrees, as it last reported it.
    float m_aimPitch = 0.0f;
    /// How far behind the match clock its avatar is drawn, and the match time drawn now (ms).
    int m_renderDelay = 0;
    int m_renderTime = 0;
    /// Where the participant was last known to be.
    vitrel::core::vector3d<float> m_lastKnownPosition;

    // Clock sync and position replication.
    /// The newest index of `history` whose time is at or before `time`; -1 when none is.
    static int GetIndexOfPositionInTime(const std::vector<PlayerPosition>& history, int time);
    /// Match time (ms) of the last respawn; where the avatar respawned, zero when none is pending.
    int m_respawnTime = 0;
    vitrel::core::vector3d<float> m_respawnPosition;
    /// Interpolations that ran past the newest sample (extrapolations, disconnects) in the current
    /// connectivity window, the window's start (ms), the judged state (0 good, 1 low, 2 bad) and
    /// since when it is bad (ms; 0 not bad).
    int m_extrapolationCount = 0;
    int m_disconnectCount = 0;
    int m_connectivityWindowStart = 0;
    int m_connectivityState = 0;
    int m_badSince = 0;
    void ResetStatistics();
    void OnKill(MpPlayer* victim, int experience, int flags);
    void OnDeath(MpPlayer* killer, int animation);
    /// The active skill (0 none).
    int m_activeSkill = 0;

    /// The damage multiplier of the player's active skill; 1 without one.
    float GetDamageFactor() const { return 1.0f; }
    /// The position at match time `time`, interpolated between the two samples around it; the
    /// oldest or newest sample outside their span; the origin for an empty history.
    static vitrel::core::vector3d<float> GetPositionInTime(const std::vector<PlayerPosition>& history,
                                                           int time);
};
