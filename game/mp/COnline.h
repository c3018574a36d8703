#pragma once

class ZentraLeaderBoard;

/// The online manager's session object of the online services. The online manager owns it while a
/// session is open; leaving online play deletes it.
class COnline
{
public:
    COnline() = default;
    virtual ~COnline();
    COnline(const COnline&) = delete;
    COnline& operator=(const COnline&) = delete;

    /// The leaderboard component of the signed-in player; owned, null when none was made.
    ZentraLeaderBoard* m_leaderBoard = nullptr;
};
