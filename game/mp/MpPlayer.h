#pragma once

/// One participant of a multiplayer match, held in `MpManager`'s player list by player index. This
/// form holds the match statistics that the achievements read.
class MpPlayer
{
public:
    /// The second argument is always 0 and has no effect.
    MpPlayer(int index, int);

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
    /// Set while the player waits for the server's respawn; cleared by the respawn.
    bool m_bRespawnPending = false;

    /// The multiplayer level (1 to 72) of the experience total.
    int GetPlayerLevel() const;
};
