#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

/// The game's web component of the online leaderboard. It keeps the signed-in player's own record
/// as last read from the leaderboard; the rest of the game takes the player's online experience
/// from it. Lives inside `COnline` while the player is signed in. Main thread only.
class ZentraLeaderBoard : public ZentraWebComponent
{
public:
    /// Value of a record entry that has not been received yet.
    static constexpr int NOT_RECEIVED = -666666;
    /// Entries of the player's record: position, xp, mp, kill, death, win, hd, md, cash, rwd,
    /// ar1..ar3, am1..am9, un1..un3.
    static constexpr int RECORD_SIZE = 25;
    enum ERecord
    {
        RECORD_POSITION = 0,
        RECORD_XP = 1
    };

    /// Takes its configuration and makes its HTTP client; every record entry not received yet.
    ZentraLeaderBoard();
    ~ZentraLeaderBoard() override;

    void Update() override;

    /// The player's experience as last read from the leaderboard; 0 until it has been read.
    int getCurrentPlayerLeaderboardXP() const { return RecordValue(RECORD_XP); }
    /// The player's rank as last read; 0 until it has been read.
    int getCurrentPlayerLeaderboardPosition() const { return RecordValue(RECORD_POSITION); }
    /// The request state; 0 at construction.
    int getLeaderboardState() const { return m_state; }

    int m_state = 0;
    int m_size = NOT_RECEIVED;
    int m_record[RECORD_SIZE];

private:
    int RecordValue(int index) const { return m_record[index] == NOT_RECEIVED ? 0 : m_record[index]; }
};
