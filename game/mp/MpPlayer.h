#pragma once

#include <cstddef>
#include <vector>

class CGameObject;

/// One position sample of a participant: world position and match time in ms.
struct PlayerPosition
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int time = 0;
};

/// One participant of a multiplayer match, held in `MpManager`'s player list by player index. This
/// form holds the match statistics that the achievements read.
class MpPlayer
{
public:
    /// The second argument is always 0 and has no effect.
    MpPlayer(int index, int);
    /// Deletes the participant's game object.
    ~MpPlayer();
    MpPlayer(const MpPlayer&) = delete;
    MpPlayer& operator=(const MpPlayer&) = delete;

    /// The participant's game object (owned), null until the match's level makes it.
    CGameObject* m_object = nullptr;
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

    /// Player index 0..11, the slot in the match manager's list.
    int m_index;
    /// Team: 0 none, 1 or 2 in team games.
    int m_team = 0;
    /// Total experience points (the career total, loaded when the match starts).
    int m_experience = 0;
    int m_kills = 0;
    int m_deaths = 0;
    /// Consecutive quick kills.
    int m_killStreak = 0;

    /// The multiplayer level (1 to 72) of the experience total.
    int GetPlayerLevel() const;
    /// Playback-speed multipliers of the run and sprint animations from the active skill; 1 without
    /// one (no skills exist in this form).
    float GetRunAnimFactor() const { return 1.0f; }
    float GetSprintAnimFactor() const { return 1.0f; }
};
